#pragma once

#include <QString>

// The account lists of the tax form rules (BTaxFormRules.AccountList): account codes, each
// between double-quote characters, separated by commas without blanks ("1001","1002"). An item
// is matched whole and with its quotes, so "1000" is never found inside "1000.1".
namespace AccountListText {

// The code between double-quote characters: Q(code).
QString Quoted(const QString& code);

// True when the list holds Q(code) (exact, case-sensitive).
bool Contains(const QString& list, const QString& code);

// The list with Q(code) added at its end (Q(code) alone when the list is empty).
QString Append(const QString& list, const QString& code);

// The list without Q(code): every comma followed by Q(code) is removed, then every Q(code)
// followed by a comma, then every remaining Q(code). "1","2","3" less 2 gives "1","3"; an
// only item gives an empty list.
QString Remove(const QString& list, const QString& code);

// The list with every Q(oldCode) read as Q(newCode) (case-sensitive); unchanged when the old code
// stands only inside longer codes.
QString Renumber(const QString& list, const QString& oldCode, const QString& newCode);

} // namespace AccountListText
