#!/usr/bin/env bash
# The layers' rules, checked over the sources under src.
#   bash scripts/check-layers.sh              checks the sources
#   bash scripts/check-layers.sh --self-test  runs the ledger rule on its probe lines instead
set -euo pipefail
cd "$(dirname "$0")/.."

# The perl lines the checks below share: reportLine lists a line found $bad; codeOfLine sets $code
# to the line's code, its comments (// to the end of the line outside a string, /* ... */ over
# lines) left out.
reportLine='
  print "$ARGV:$.: $_" if $bad;
  close ARGV if eof;
'
# Stops the check when anything was found: the message's lines, then what was found.
refuse() {
  [ -z "$found" ] && return 0
  printf '%s\n' "$@" >&2
  echo "$found" >&2
  exit 1
}
codeOfLine='
  $inBlock = 0 if eof;
  my $line = $_;
  if ($inBlock) { next unless $line =~ s/^.*?\*\///; $inBlock = 0; }
  $line =~ s/\/\*.*?\*\///g;
  if ($line =~ s/\/\*.*$//) { $inBlock = 1; }
  # A comment: from // outside a string to the end of the line.
  my $code = ""; my $inString = 0;
  for (my $i = 0; $i < length $line; ++$i) {
    my $c = substr($line, $i, 1);
    if ($inString) { $i++ if $c eq "\\"; $inString = 0 if $c eq "\""; }
    elsif ($c eq "\"") { $inString = 1; }
    elsif (substr($line, $i, 2) eq "//") { last; }
    $code .= $c;
  }
'
# A ledger is a letter only where InvoiceLedger reads it (src/platform/InvoiceLedger.h): no code
# normalises a ledger's letter by hand (a type's or a ledger's text cut to its first letter, a
# letter compared as a character, a list of the two letters), and no code names a ledger's table
# itself: InvoiceLedger::TableName names them. Refused: a table's full name anywhere in a string
# ("DInvoicePayments", "SELECT ... FROM CInvoiceLines AS l"), a table's kind in a string of its own
# or composed with a letter ("%1InvoiceLines", letter + "Invoices", .arg(l, "InvoiceLines"),
# Prefix(ledger) + "..."). A kind that is also a plain word ("Invoices", "Quotes") stands alone as
# a caption or a title.
kinds=$(perl -0ne 'print join "|", /"([A-Za-z]+)"/g for /kinds\[\]\s*=\s*\{(.*?)\}/s' src/platform/InvoiceLedger.h)
[ -n "$kinds" ] || { echo "check-layers: no table kinds found in src/platform/InvoiceLedger.h" >&2; exit 1; }
# Lists the lines of the files given that read a ledger's letter or name a ledger's table by hand.
ledgerByHand() {
  KINDS="$kinds" perl -ne "$codeOfLine"'
    BEGIN {
      $kinds = $ENV{KINDS};
      %plainWords = map { $_ => 1 } qw(Invoices Quotes);   # kinds that are words of their own too
      $compound = join "|", grep { !$plainWords{$_} } split /\|/, $kinds;
    }
    my $bad = 0;
    $bad = 1 if $code =~ /\w*(type|ledger|letter|table)\w*(\(\))?\s*\.\s*left\(1\)/i;
    $bad = 1 if $code =~ /\w*(type|ledger|letter|table)\w*(\(\))?\s*[=!]=\s*\x27[CDcd]\x27/i;
    $bad = 1 if $code =~ /\{\s*(QStringLiteral\(|QLatin1String\()?"[CD]"\)?\s*,\s*(QStringLiteral\(|QLatin1String\()?"[CD]"\)?\s*\}/;
    $bad = 1 if $code =~ /%\d($kinds)\b/;
    $bad = 1 if $code =~ /\+\s*(QStringLiteral\(|QLatin1String\()?"($kinds)"/;
    $bad = 1 if $code =~ /\btable\s*\(\s*"($kinds)"/;
    $bad = 1 if $code =~ /\bPrefix\s*\([^()]*\)\s*\+/;
    while ($code =~ /"((?:[^"\\]|\\.)*)"/g) {
      my $text = $1;
      $bad = 1 if $text =~ /(?<![A-Za-z0-9_])[DC]($kinds)\b/;
      $bad = 1 if $compound ne "" && $text =~ /(?<![A-Za-z0-9_])($compound)\b/;
    }
    $bad = 1 if $code =~ /\.arg\s*\([^;]*?(QStringLiteral\(|QLatin1String\()?"($kinds)"/;
  '"$reportLine" "$@" || true
}

# The probes of the rules above: each line a ledger check must refuse or pass.
ledgerProbes=(
  'refuse|QSqlQuery q = Db::exec(db, QStringLiteral("SELECT * FROM DInvoiceLines WHERE LineNumber = ?"), {line});'
  'refuse|const char* payments = "DInvoicePayments";'
  'refuse|{"CInvoiceSchedules", "Number"},'
  'refuse|"INNER JOIN [CPurchaseOrderLines] AS l ON l.PurchaseOrderNumber = o.[Number] "'
  'refuse|const QString t = QString("%1%2").arg(l, "InvoiceLines");'
  'refuse|const QString t = QStringLiteral("%1%2").arg(letter, QStringLiteral("Invoices"));'
  'refuse|const QString t = QStringLiteral("%1InvoiceLines").arg(letter);'
  'refuse|const QString t = letter + QStringLiteral("Invoices");'
  'refuse|const QString t = InvoiceLedger::Prefix(ledger) + kind;'
  'refuse|QString kind = "QuoteCostLines";'
  'refuse|if (type.left(1).toUpper() == "C") return;'
  "refuse|if (*ledgerType == 'C') return;"
  'refuse|for (const char* l : {"C", "D"}) {}'
  'pass|QStringLiteral("SELECT * FROM %1 WHERE LineNumber = ?").arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines))'
  'pass|// the DInvoiceLines rows of the day, "DInvoicePayments" as well'
  'pass|QString t; /* "CInvoiceLines" */'
  'pass|addScreenEntry(m, "mnuDInvoices", "&Invoices", "frmInvoices", Open::New, InvoiceLedger::Ledger::Debtors);'
  'pass|model.title = QStringLiteral("Invoices");'
  'pass|openLedger(QStringLiteral("Debtor") + QStringLiteral(" Invoices"), sql);'
  'pass|inline const QString DebtorTemplate = QStringLiteral("DInvoiceTemplate");'
  'pass|QStringLiteral("SELECT InvoiceLineNumber, Amount FROM %1 WHERE InvoiceNumber = ?").arg(table)'
)
if [ "${1:-}" = --self-test ]; then
  probe=$(mktemp --suffix=.cpp)
  trap 'rm -f "$probe"' EXIT
  wrong=0
  for row in "${ledgerProbes[@]}"; do
    expect=${row%%|*}
    printf '%s\n' "${row#*|}" >"$probe"
    got=pass
    [ -n "$(ledgerByHand "$probe")" ] && got=refuse
    if [ "$got" != "$expect" ]; then
      echo "check-layers self-test: the ledger check should $expect, but did $got: ${row#*|}" >&2
      wrong=$((wrong + 1))
    fi
  done
  [ "$wrong" -eq 0 ] || exit 1
  echo "check-layers self-test: the ledger check refused and passed its ${#ledgerProbes[@]} probes as it should"
  exit 0
fi

# The rules of the books take their connection and their numbers from the caller: a core file of
# a subsystem that writes the books names neither the program's environment (env()) nor a number
# taken through it (NextNumber); numbers come from Counters::Next on the caller's connection.
# The screens (screens/, widgets/) hand the current connection in.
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
# System account roles are named once too, in src/platform/SystemRoles.h, and reference codes in
# src/platform/ReferenceCodes.h: no code under src (comments aside) spells one out as a C++ string
# or an SQL text literal, nor composes a code from a piece of one ("D" + "INV"). A role that is also
# the name of something else (a column, a report, a tax code, a payee) is refused only where it
# names an account's role: as the argument of GetSystemAccount, a run's role() or RoleAccount, or compared with SpecialRole.
# Counters likewise, outside src/platform/CounterNames.h, in any case ("DInvoice", 'dquote'); one
# that is also another word (a column, a report, a screen) only where it names a counter: handed
# to Counters, or compared with the Counter column in a statement.
roles=$(grep -oE '^inline const QString [A-Za-z]+ = QStringLiteral\("[A-Za-z]+"\)' src/platform/SystemRoles.h \
          | grep -oE '"[A-Za-z]+"' | tr -d '"' | paste -sd'|')
counters=$(grep -oE '^inline const QString [A-Za-z]+ = QStringLiteral\("[A-Za-z]+"\)' src/platform/CounterNames.h \
          | grep -oE '"[A-Za-z]+"' | tr -d '"' | paste -sd'|')
found=$(ROLES="$roles" CODES="$codes" COUNTERS="$counters" perl -ne "$codeOfLine"'
  BEGIN {
    %words = map { $_ => 1 } qw(Depreciation Wages GST ATO);          # roles that are other names too
    %codeWords = map { $_ => 1 } qw(REV PAYG SUPER LOAN BANK);        # codes that are other words too
    @roles = split /\|/, $ENV{ROLES}; @codes = split /\|/, $ENV{CODES};
    $plainRoles = join "|", grep { !$words{$_} } @roles;
    $wordRoles = join "|", grep { $words{$_} } @roles;
    $plainCodes = join "|", grep { !$codeWords{$_} } @codes;
    $wordCodes = join "|", grep { $codeWords{$_} } @codes;
    %counterWords = map { lc($_) => 1 } qw(Transaction audit Period Budget Depreciation ChequeBatch Timesheet
                                           Operator procedure bill);   # counters that are other names too
    @counters = split /\|/, $ENV{COUNTERS};
    $plainCounters = join "|", grep { !$counterWords{lc $_} } @counters;
    $wordCounters = join "|", grep { $counterWords{lc $_} } @counters;
  }
  my $bad = 0;
  $bad = 1 if $plainRoles ne "" && $code =~ /["\x27]($plainRoles)["\x27]/;
  $bad = 1 if $wordRoles ne ""
              && ($code =~ /(SystemAccount|\brole|RoleAccount|systemAccount)\(([^(),]*,\s*)?(QStringLiteral\(|QLatin1String\()?"($wordRoles)"/
                  || $code =~ /SpecialRole\s*(=|IN|NOT IN)[^;]*\x27($wordRoles)\x27/i);
  $bad = 1 if $plainCodes ne "" && $code =~ /"($plainCodes)"/;
  $bad = 1 if $wordCodes ne "" && $code =~ /"($wordCodes)"/ && $code =~ /ReferenceCode|\bcode\b/i;
  $bad = 1 if $code =~ /"(INV|INVLINE|INVREV)"/;
  if ($ARGV ne "src/platform/CounterNames.h") {
    $bad = 1 if $plainCounters ne "" && $code =~ /["\x27]($plainCounters)["\x27]/i;
    $bad = 1 if $wordCounters ne ""
                && ($code =~ /Counters::\w+\s*(\(|\w+\()([^(),]*,\s*)?(QStringLiteral\(|QLatin1String\(|QString::fromLatin1\()?"($wordCounters)"/i
                    || $code =~ /\bCounter\s*(=|IN|NOT IN)[^;]*\x27($wordCounters)\x27/i);
  }
'"$reportLine" $(find src -name '*.cpp' -o -name '*.h' | grep -vE '^src/platform/(SystemRoles|ReferenceCodes)\.h$' | sort) || true)
refuse "A system account's role, a reference code or a counter is spelled out; name it through SystemRole" \
       "(SystemRole::Sql in a statement), ReferenceCode or CounterName:"


found=$(ledgerByHand $(find src -name '*.cpp' -o -name '*.h' | grep -vE '^src/platform/InvoiceLedger\.h$' | sort))
refuse "A ledger's letter is read or a ledger's table named by hand; take the typed ledger (InvoiceLedger::Parse at" \
       "the edge) and name its tables through InvoiceLedger::TableName:"

# A role is named through SystemRole in any case: no code spells one out in other letters
# ("profitonsale"), compares an account's role with a text of its own, or composes one from a
# role and a tail of its own (tag + "Refund": SystemRole::RefundOf).
tails=$(ROLES="$roles" perl -e '
  my @r = split /\|/, $ENV{ROLES}; my %t;
  for my $a (@r) { for my $b (@r) { $t{substr($a, length $b)} = 1 if $a ne $b && index($a, $b) == 0; } }
  print join "|", sort keys %t;')
found=$(ROLES="$roles" TAILS="$tails" perl -ne "$codeOfLine"'
  BEGIN {
    %words = map { $_ => 1 } qw(Depreciation Wages GST ATO);
    @roles = split /\|/, $ENV{ROLES};
    $plainRoles = join "|", grep { !$words{$_} } @roles;
    $wordRoles = join "|", grep { $words{$_} } @roles;
    $tails = $ENV{TAILS};
  }
  my $bad = 0;
  $bad = 1 if $code =~ /["\x27]($plainRoles)["\x27]/i;
  $bad = 1 if $code =~ /(special(Key|Role)|SpecialRole)\s*[!=]=\s*(QStringLiteral\(|QLatin1String\(|QByteArray\()?"/i;
  $bad = 1 if $code =~ /\brole\w*\s*:\s*\{\s*(QStringLiteral\(|QLatin1String\()?"/i;
  $bad = 1 if $code =~ /(SystemAccount|\brole|RoleAccount|systemAccount)\(([^(),]*,\s*)?(QStringLiteral\(|QLatin1String\()?"($wordRoles)"/i;
  $bad = 1 if $tails ne "" && $code =~ /\+\s*(QStringLiteral\(|QLatin1String\()?"($tails)"/;
'"$reportLine" $(find src -name '*.cpp' -o -name '*.h' | grep -vE '^src/platform/SystemRoles\.h$' | sort) || true)
refuse "A system account's role is spelled in other letters, compared as a text or composed; name it through" \
       "SystemRole:"

# A window made by name (through the window registry) is reached through an interface it
# implements (src/controls/widgets/WindowProtocol.h), never by name: no code calls a method by its
# name (QMetaObject::invokeMethod with a name, Q_ARG), connects to a signal by its name (SIGNAL,
# SLOT), asks whether a window has a method or a signal, or sets or
# reads a window's property by its name outside that window's own files (a property a window
# declares with Q_PROPERTY, or a ledger's letter handed over as "LedgerLetter").
found=$(perl -ne "$codeOfLine"'
  BEGIN {
    # Each property name with the windows that declare it.
    for my $h (glob("src/*/screens/*.h")) {
      open my $fh, "<", $h or next;
      (my $base = $h) =~ s{.*/|\.h$}{}g;
      while (<$fh>) { $declared{$2}{$base} = 1 while /Q_PROPERTY\(\s*([A-Za-z0-9_:<>]+)\s+([A-Za-z_]+)/g; }
    }
  }
  (my $base = $ARGV) =~ s{.*/|\.(h|cpp)$}{}g;
  my $bad = 0;
  $bad = 1 if $code =~ /invokeMethod\s*\([^;]*?,\s*(QStringLiteral\(|QLatin1String\()?"/;
  $bad = 1 if $code =~ /\bQ_(RETURN_)?ARG\s*\(|indexOf(Method|Signal|Slot)\s*\(|\b(SIGNAL|SLOT)\s*\(/;
  $bad = 1 if $code =~ /"LedgerLetter"/;
  while ($code =~ /(setProperty|property)\s*\(\s*"([A-Za-z_]+)"/g) {
    $bad = 1 if $declared{$2} && !$declared{$2}{$base};
  }
'"$reportLine" $(find src -name '*.cpp' -o -name '*.h' | sort) || true)
refuse "A window is called or its property read or set by name; reach it through its interface in" \
       "src/controls/widgets/WindowProtocol.h:"
echo "check-layers: the books' core files take connection and numbers from their callers; codes, counters and roles are named once;"
echo "  ledgers are typed below the edge and windows reached through their interfaces"
