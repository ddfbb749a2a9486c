#pragma once

#include <QSqlDatabase>
#include <QString>

// Where an account stands in the chart's tree (BAccounts.ParentAccount).
namespace AccountTree {

// True when account is ancestor itself or lies anywhere below it in the account tree; False
// when account is not an account of the chart. A cycle in the tree ends the walk (False). Codes
// are compared as the data file compares them, without regard to case. Raises DbError.
bool IsAccountWithin(QSqlDatabase db, const QString& ancestor, const QString& account);

} // namespace AccountTree
