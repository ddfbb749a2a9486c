#!/usr/bin/env bash
# The rules of the books take their connection and their numbers from the caller: a core file of
# a subsystem that writes the books names neither the program's environment (env()) nor a number
# taken through it (NextNumber); numbers come from Counters::Next on the caller's connection.
# The screens (screens/, widgets/) hand the current connection in.
set -euo pipefail
cd "$(dirname "$0")/.."

books=(cashbook invoices documents medical bankimport)
# A report runs for the signed-in user, whose name only the environment knows.
allowed='^src/invoices/LedgerReports\.cpp:'

found=$(grep -rnE '\benv\(\)|NextNumber' "${books[@]/#/src/}" --include='*.cpp' --include='*.h' \
          | grep -vE '^src/[a-z]+/(.*/)?(screens|widgets)/' | grep -vE "$allowed" || true)
if [ -n "$found" ]; then
  echo "A core file of a books subsystem names env() or NextNumber; pass the connection in and take" >&2
  echo "numbers with Counters::Next:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-layers: the books' core files take connection and numbers from their callers"
