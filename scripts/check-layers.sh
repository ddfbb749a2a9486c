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

# Counters and reference codes are named once: a counter's name in src/platform/CounterNames.h, a
# cashbook row's reference code in src/platform/ReferenceCodes.h. No file spells a code as an SQL
# text literal ('DINV') or hands Counters a name of its own spelling.
codes=$(grep -oE '\[\] = "[A-Z]+"' src/platform/ReferenceCodes.h | grep -oE '[A-Z]+' | paste -sd'|')
found=$(grep -rnE "'($codes)'" src --include='*.cpp' --include='*.h' | grep -v '^src/platform/ReferenceCodes\.h:' || true)
found+=$(grep -rnE 'Counters::(Next\([^,]*, *|Block [A-Za-z]+\()(QStringLiteral|QLatin1String|QString::fromLatin1|")' src \
           --include='*.cpp' --include='*.h' || true)
if [ -n "$found" ]; then
  echo "A reference code or a counter is spelled out; name it through ReferenceCode (ReferenceCode::Sql in a" >&2
  echo "statement) or CounterName:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-layers: the books' core files take connection and numbers from their callers; codes and counters are named once"
