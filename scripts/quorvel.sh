#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   scripts/quorvel.sh run          install what is missing, build both programs, start quorvel
#   scripts/quorvel.sh run-medical  the same, starting the medical practitioners' edition, quorvel-medical
#   scripts/quorvel.sh test         install what is missing, build both programs, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build_dir=${BUILD_DIR:-build}

packages=(cmake g++ make ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev libgl-dev
          qt6-multimedia-dev libxlsxwriter-dev zlib1g-dev libsqlite3-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth xdotool imagemagick fonts-dejavu-core sqlite3 poppler-utils python3)
# The tests also open the exported files in a spreadsheet program, as a user would.
[ "$mode" = test ] && packages+=(libreoffice-calc-nogui x11-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # sudo starts apt-get with an environment of its own (env_reset): env hands the setting through.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
# Ninja starts the compilations with far less work of its own than make does. A build folder made
# earlier keeps the generator and the build type it was made with.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f "$build_dir/CMakeCache.txt" ] && configure=()
cmake -S . -B "$build_dir" "${configure[@]}" >/dev/null
# Starting either program builds both, with their libraries and help, so that the install
# (cmake --install) finds everything it installs; the tests build everything.
case "$mode" in
  run|run-medical) cmake --build "$build_dir" -j "$jobs" --target quorvel quorvel-medical ;;
  *) cmake --build "$build_dir" -j "$jobs" ;;
esac

case "$mode" in
  run)
    exec "$build_dir/bin/quorvel" "${@:2}"
    ;;
  run-medical)
    exec "$build_dir/bin/quorvel-medical" "${@:2}"
    ;;
  test)
    cd "$build_dir"
    # The two programs started on a virtual screen and driven by keystrokes run on their own,
    # after the rest: keystrokes sent at a fixed pace go astray on a machine busy with other tests.
    ctest --output-on-failure -j "$jobs" --timeout 900 -E 'EndToEnd\.'
    ctest --output-on-failure --timeout 900 -R 'EndToEnd\.'
    ;;
  *)
    echo "usage: $0 run|run-medical|test" >&2
    exit 2
    ;;
esac
