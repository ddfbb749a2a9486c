#pragma once

#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The rules of the users screen: which users a viewer sees, who may open the screen, what a user
// row must hold before it is written, and the writes of the password and permission panels.
// Rows are named by their rowid (the recordset's bookmark).
namespace UserRules {

// The statement of the users list and its values: the viewer's own row and every user of a
// lower access level (a user whose level is Null is never listed).
QString ListSql();
QVariantList ListValues(const QString& userName, int accessLevel);

// True when the user's row allows editing of users and permissions (AllowUsers).
bool MayEditUsers(QSqlDatabase db, const QString& userName);
QString RefusedMessage();
// The title of every message refusing an action for want of the right to it.
inline constexpr char RefusedTitle[] = "Access denied";

// The validation message of a user row about to be written ("" when it may be written): the
// name must not be empty and no other row may carry it (names compare without case). rowid:
// the row's own rowid, or an invalid QVariant for a new row.
QString NameProblem(QSqlDatabase db, const QString& name, const QVariant& rowid);

// The five permission columns, in the order of chkRule(0) to chkRule(4).
QStringList PermissionColumns();
// Captions of chkRule(0) to chkRule(4).
QStringList PermissionCaptions();

// The permission flags of a row (Null reads as false), in PermissionColumns order.
QList<bool> Permissions(QSqlDatabase db, const QVariant& rowid);
void SetPermissions(QSqlDatabase db, const QVariant& rowid, const QList<bool>& flags);

// The user name stored in a row ("" when the row is gone).
QString StoredName(QSqlDatabase db, const QVariant& rowid);

// Stores the digest of password in the row. Raises DbError.
void SetPassword(QSqlDatabase db, const QVariant& rowid, const QString& password);

QString DeleteSelfMessage();
QString MismatchMessage();
QString PasswordUpdatedMessage(const QString& userName);

} // namespace UserRules
