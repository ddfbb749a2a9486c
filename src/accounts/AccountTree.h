#pragma once

#include <QSqlDatabase>
#include <QString>

// Reading the account tree (BAccounts: Account and ParentAccount).
namespace AccountTree {

// True when account is ancestor or lies beneath it: the row of account is found, and its code or
// its parent's code is compared with ancestor, then the parent's row is taken, and so on. False
// when a code has no row (the top-level parent "0" has none) or either code is empty. Codes
// compare without regard to case, as the data file compares them. Raises DbError.
bool IsWithin(QSqlDatabase db, const QString& ancestor, const QString& account);

} // namespace AccountTree
