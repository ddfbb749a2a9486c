#!/usr/bin/env bash
# Runs every benchmark at 100,000 and 1,000,000 rows and writes one markdown table: benchmark,
# case, rows, median ms of the repetitions, the peak memory of the process that ran the case.
# Builds nothing: the benchmark programs must be built already (targets of the same name).
#
#   bench/run_all.sh [table.md]        (the table also goes to standard output)
#
# Each case runs in a process of its own under /usr/bin/time, so its peak memory is its own.
# The data files are made once per program and size, before anything is timed, and kept in a
# temporary folder for the run (QV_BENCH_CACHE, see BenchDataFile.h); the totals, budget and
# statements programs share theirs. Pin the whole run to the cores it may use, e.g.
#   taskset -c 2-7 bench/run_all.sh /tmp/benches.md
#
# Settings (environment):
#   BENCH_BIN   the folder of the programs (build/bin beside this folder)
#   SIZES       the row counts ("100000 1000000")
#   REPS        repetitions per case (3; cases that set their own keep them), each case's process
#               after a warm-up run of the same case in a process of its own
#   REPS_<program>  the same for one program (backup_bench: 1, its cases time three rounds each)
#   REPS_<rows>     the same for one size; a program's setting comes first
#   WARMUP      0 leaves the warm-up runs out (1)
#   JOBS        cases run at once (6, one to a core of 2-7); fewer lengthens the run and steadies
#               the figures
#   BACKUP_MB_<rows>  the backup's data file size in MB standing for that many rows
#   ONLY        an extended regular expression: only the programs whose name matches
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${BENCH_BIN:-$here/../build/bin}"
sizes="${SIZES:-100000 1000000}"
reps="${REPS:-3}"
jobs="${JOBS:-6}"
only="${ONLY:-.}"
out="${1:-}"
: "${REPS_backup_bench:=1}"
: "${REPS_1000000:=$reps}"
warmup="${WARMUP:-1}"
# The backup's rows are about 2,500 to the MB, written 50,000 at a time until the size is reached.
: "${BACKUP_MB_100000:=38}"
: "${BACKUP_MB_1000000:=390}"
export REPS_backup_bench REPS_1000000

[ -x /usr/bin/time ] || { echo "run_all.sh: /usr/bin/time is needed" >&2; exit 1; }
[ -d "$bin" ] || { echo "run_all.sh: no programs in $bin" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
export QV_BENCH_CACHE="$work/files"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/jobs" "$QV_BENCH_CACHE"

# Programs that take their size as --rows=N (the totals' data file) and the one that takes MB.
rows_flag="totals_bench budget_bench statements_bench"
programs=()
for p in "$bin"/*_bench; do
  name="$(basename "$p")"
  [[ "$name" =~ $only ]] && programs+=("$name")
done

started="$(date -u '+%Y-%m-%d %H:%M:%S UTC')"
load_before="$(uptime)"

# One job: a line "program;filter;rows;arguments;environment".
jobfile="$work/jobs.txt"
: > "$jobfile"
prime="$work/prime.txt"
: > "$prime"
for name in "${programs[@]}"; do
  p="$bin/$name"
  if [[ " $rows_flag " == *" $name "* ]]; then
    # The list comes from a small file; the cases are the same at every size.
    cases="$(env -u QV_BENCH_CACHE "$p" --rows=1000 --side-by-side=0 --benchmark_list_tests=true 2>/dev/null | grep '^BM_' || true)"
    for rows in $sizes; do
      if [ "$name" = totals_bench ]; then printf '%s;%s;%s;%s;%s\n' "$name" '' "$rows" "--rows=$rows" '' >> "$prime"; fi
      for c in $cases; do
        printf '%s;%s;%s;%s;%s\n' "$name" "$c" "$rows" "--rows=$rows --side-by-side=0" '' >> "$jobfile"
      done
      # The closing figures: the bare scan, the covering-index sum and the totals side by side.
      # The whole processes: start, open, the read-ahead of a login, the totals of the year, close
      # (totals_process).
      if [ "$name" = totals_bench ]; then
        printf '%s;%s;%s;%s;%s\n' "$name" 'side-by-side' "$rows" "--rows=$rows" '' >> "$jobfile"
        printf '%s;%s;%s;%s;%s\n' "$name" 'processes' "$rows" "--rows=$rows --processes=5" '' >> "$jobfile"
      fi
    done
  elif [ "$name" = backup_bench ]; then
    cases="$(env -u QV_BENCH_CACHE QV_BENCH_MB=1 "$p" --benchmark_list_tests=true 2>/dev/null | grep '^BM_' || true)"
    for rows in $sizes; do
      var="BACKUP_MB_$rows"
      mb="${!var:-}"
      [ -n "$mb" ] || { echo "run_all.sh: set $var" >&2; continue; }
      printf '%s;%s;%s;%s;%s\n' "$name" '' "$rows" '' "QV_BENCH_MB=$mb" >> "$prime"
      for c in $cases; do printf '%s;%s;%s;%s;%s\n' "$name" "$c" "$rows" '' "QV_BENCH_MB=$mb" >> "$jobfile"; done
    done
  else
    # The size is one of the arguments of a case (the first, or the second after a report's number).
    cases="$(env -u QV_BENCH_CACHE "$p" --benchmark_list_tests=true 2>/dev/null | grep '^BM_' || true)"
    for rows in $sizes; do
      mine="$(grep -E "/$rows(/|$)" <<< "$cases" || true)"
      [ -n "$mine" ] || continue
      printf '%s;%s;%s;%s;%s\n' "$name" "/$rows(/|\$)" "$rows" '' '' >> "$prime"
      for c in $mine; do printf '%s;%s;%s;%s;%s\n' "$name" "$c" "$rows" '' '' >> "$jobfile"; done
    done
  fi
done

# The largest first: the longest cases start while the others fill the remaining slots.
sort -t';' -k3,3nr -s "$jobfile" > "$jobfile.sorted" && mv "$jobfile.sorted" "$jobfile"

# Makes the data files first, JOBS at a time (each program stops once its file is made).
make_file() {
  local n="$1" name filter rows args envs
  IFS=';' read -r name filter rows args envs <<< "$(sed -n "${n}p" "$prime")"
  echo "making the data file of $name at $rows rows $envs" >&2
  # shellcheck disable=SC2086
  env QV_BENCH_PREPARE=1 $envs "$bin/$name" $args ${filter:+"--benchmark_filter=$filter"} < /dev/null \
    > "$work/prime$n.log" 2>&1 ||
    { echo "run_all.sh: $name did not make its data file:" >&2; tail -5 "$work/prime$n.log" >&2; }
}
export -f make_file
export work prime bin
seq 1 "$(wc -l < "$prime")" | xargs -P "$jobs" -I{} bash -c 'make_file {}'

# Runs job number n of the list; writes its json, its peak memory and its output.
run_job() {
  local n="$1" line name filter rows args envs
  line="$(sed -n "${n}p" "$jobfile")"
  IFS=';' read -r name filter rows args envs <<< "$line"
  local base="$work/jobs/$n" var="REPS_$name" size="REPS_$rows" r
  r="${!var:-${!size:-$reps}}"
  if [ "$filter" = side-by-side ] || [ "$filter" = processes ]; then
    # shellcheck disable=SC2086
    env $envs /usr/bin/time -f %M -o "$base.mem" "$bin/$name" $args '--benchmark_filter=^$' > "$base.log" 2>&1 || true
  else
    if [ "$warmup" != 0 ]; then
      # The warm-up: the same case once, in a process of its own, so the timed process finds the
      # data file in the system's cache as a user's second report would.
      # shellcheck disable=SC2086
      env $envs "$bin/$name" $args "--benchmark_filter=^${filter}\$" --benchmark_repetitions=1 \
        > "$base.warmup.log" 2>&1 || true
    fi
    # shellcheck disable=SC2086
    env $envs /usr/bin/time -f %M -o "$base.mem" "$bin/$name" $args "--benchmark_filter=^${filter}\$" \
      "--benchmark_repetitions=$r" --benchmark_report_aggregates_only=true \
      "--benchmark_out=$base.json" --benchmark_out_format=json > "$base.log" 2>&1 || true
  fi
  echo "done $name $filter" >&2
}
export -f run_job
export work jobfile bin reps warmup
count="$(wc -l < "$jobfile")"
seq 1 "$count" | xargs -P "$jobs" -I{} bash -c 'run_job {}'

finished="$(date -u '+%Y-%m-%d %H:%M:%S UTC')"
load_after="$(uptime)"

table="$work/table.md"
python3 - "$jobfile" "$work/jobs" "$reps" > "$table" <<'PY'
import json, os, re, sys
jobfile, folder, reps = sys.argv[1], sys.argv[2], sys.argv[3]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
print("| benchmark | case | rows | median ms | peak MB |")
print("|---|---|---:|---:|---:|")
for n, line in enumerate(open(jobfile), 1):
    name, case, rows, args, envs = (line.rstrip("\n").split(";") + [""] * 5)[:5]
    base = os.path.join(folder, str(n))
    try:
        peak = "%.0f" % (int(open(base + ".mem").read().split()[-1]) / 1024.0)
    except (OSError, ValueError, IndexError):
        peak = "?"
    log = open(base + ".log", errors="replace").read() if os.path.exists(base + ".log") else ""
    shown = rows
    m = re.search(r"Data file: (\d+) cashbook rows", log)
    if m and name == "backup_bench":
        shown = m.group(1)
    if case == "processes":
        found = re.findall(r"^  (Start alone|Cash Accounting|Accruals Accounting)\s+whole process\s+([\d.]+) ms, peak\s+([\d.]+) MB(?:; first run\s+([\d.]+) ms, later runs\s+([\d.]+) ms, ratio ([\d.]+))?(?:; read-ahead ([\d.]+) ms, longest turn ([\d.]+) ms)?", log, re.M)
        for label, ms, mb, first, later, ratio, ahead, turn in found:
            what = "whole process: %s" % label.lower()
            if first:
                what += " (first run %s ms, later runs %s ms, ratio %s" % (first, later, ratio)
                what += ", after a read-ahead of %s ms, longest turn %s ms)" % (ahead, turn) if ahead else ")"
            print("| %s | %s, median of 5 | %s | %s | %s |" % (name, what, shown, ms, mb))
        if not found:
            print("| %s | whole processes | %s | failed | %s |" % (name, shown, peak))
        continue
    if case == "side-by-side":
        for label, ms in re.findall(r"^  (bare scan|covering-index sum|totals, Options \d)\s+([\d.]+) ms", log, re.M):
            print("| %s | side by side: %s (median of 5) | %s | %s | %s |" % (name, label, shown, ms, peak))
        continue
    median, note = "failed", ""
    try:
        runs = json.load(open(base + ".json"))["benchmarks"]
        err = [r for r in runs if r.get("error_occurred")]
        med = [r for r in runs if r.get("aggregate_name") == "median"]
        one = [r for r in runs if r.get("run_type") == "iteration"]
        pick = med[0] if med else (one[len(one) // 2] if one else None)
        if err:
            median = "error: " + err[0].get("error_message", "")
        elif pick:
            median = "%.2f" % (pick["real_time"] * scale.get(pick.get("time_unit", "ns"), 1e-6))
            if pick.get("label"):
                case += " (%s)" % pick["label"].replace("|", "/")
    except (OSError, ValueError, KeyError):
        tail = log.strip().splitlines()[-1:] or [""]
        median = "failed: " + tail[0][:80].replace("|", "/")
    print("| %s | %s | %s | %s | %s |" % (name, case, shown, median, peak))
PY

{
  echo "# Benchmarks at ${sizes// / and } rows"
  echo
  echo "Commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?'), started $started, finished $finished;"
  echo "$reps repetitions per case (median of them; ${REPS_1000000} at 1000000 rows, ${REPS_backup_bench} for backup_bench;"
  echo "cases with their own count keep it), each after a warm-up run ($warmup), $jobs at once, the data files made before the timing,"
  echo "cores $(taskset -pc $$ 2>/dev/null | sed 's/.*: //' || echo '?'), peak MB = the case's own process (/usr/bin/time -f %M)."
  echo
  echo "- uptime before: \`${load_before# }\`"
  echo "- uptime after: \`${load_after# }\`"
  echo
  cat "$table"
} > "$work/out.md"
[ -n "$out" ] && cp "$work/out.md" "$out"
cat "$work/out.md"
