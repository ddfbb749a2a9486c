/*
 * SQL and messages behind the users screen, where each function stands alone over the QSqlDatabase
 * it is given. Rows are addressed by rowid. The permission read and write both use
 * PermissionColumns, so their flag lists follow its order, and PermissionCaptions mirrors that
 * order for the check boxes.
 */
#include "startup/UserRules.h"

#include "platform/Db.h"
#include "platform/UserRights.h"
#include "startup/PasswordDigest.h"

#include <QStringList>

namespace UserRules {

QString ListSql()
{
    return QStringLiteral("SELECT * FROM UUsers WHERE UUsers.Username = ? OR UUsers.AccessLevel < ?");
}

// The order matches the two placeholders of ListSql: the viewer's name first, then the level that
// the other listed users must be below.
QVariantList ListValues(const QString& userName, int accessLevel) { return {userName, accessLevel}; }

bool MayEditUsers(QSqlDatabase db, const QString& userName)
{
    return UserRights::HasRight(db, userName, QStringLiteral("AllowUsers"));
}

QString RefusedMessage()
{
    return QStringLiteral("You are not allowed to edit users and permissions.");
}

QString NameProblem(QSqlDatabase db, const QString& name, const QVariant& rowid)
{
    if (name.isEmpty()) return QStringLiteral("User name cannot be empty.");
    QString sql = QStringLiteral("SELECT COUNT(*) FROM UUsers WHERE Username = ?");
    QVariantList values{name};
    // An existing row is left out of the count so that saving it unchanged does not clash with
    // itself; a null or invalid rowid counts every row.
    if (rowid.isValid() && !rowid.isNull()) {
        sql += QStringLiteral(" AND rowid <> ?");
        values << rowid;
    }
    // Any other row carrying the name is a duplicate; an empty return means the name passes.
    if (Db::scalar(db, sql, values).toInt() > 0)
        return QStringLiteral("A user named '%1' already exists.").arg(name);
    return QString();
}

QStringList PermissionColumns()
{
    return {QStringLiteral("AllowUsers"), QStringLiteral("NotifySchedules"), QStringLiteral("NotifyLoans"),
            QStringLiteral("AllowDeletes"), QStringLiteral("AllowMaintenance")};
}

QStringList PermissionCaptions()
{
    return {QStringLiteral("Allow editing of users and permissions:"),
            QStringLiteral("Notify about overdue scheduled payments:"),
            QStringLiteral("Notify about overdue load payments:"), QStringLiteral("Allow deletions"),
            QStringLiteral("Show maintenance menu")};
}

QList<bool> Permissions(QSqlDatabase db, const QVariant& rowid)
{
    QList<bool> flags;
    const QStringList columns = PermissionColumns();
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT %1 FROM UUsers WHERE rowid = ?").arg(columns.join(", ")), {rowid});
    // When no row is found every flag is false, and the list still has one entry per column.
    const bool found = q.next();
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = found ? q.value(i) : QVariant();
        flags << (v.isValid() && !v.isNull() && v.toInt() != 0);
    }
    return flags;
}

void SetPermissions(QSqlDatabase db, const QVariant& rowid, const QList<bool>& flags)
{
    const QStringList columns = PermissionColumns();
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i) {
        sets << columns[i] + QStringLiteral(" = ?");
        // Flags missing from a short list are written as 0, so every permission column is set on
        // each call.
        values << (i < flags.size() && flags[i] ? 1 : 0);
    }
    // The rowid goes last to meet the WHERE placeholder after the SET values.
    values << rowid;
    Db::exec(db, QStringLiteral("UPDATE UUsers SET %1 WHERE rowid = ?").arg(sets.join(", ")), values);
}

QString StoredName(QSqlDatabase db, const QVariant& rowid)
{
    return Db::scalar(db, QStringLiteral("SELECT Username FROM UUsers WHERE rowid = ?"), {rowid}).toString();
}

void SetPassword(QSqlDatabase db, const QVariant& rowid, const QString& password)
{
    // The row receives the result of MakePasswordDigest, not the typed text.
    Db::exec(db, QStringLiteral("UPDATE UUsers SET Password = ? WHERE rowid = ?"), {MakePasswordDigest(password), rowid});
}

QString DeleteSelfMessage()
{
    return QStringLiteral(
        "Deleting yourself may result in you being locked out of the system, so this operation is not allowed.");
}

QString MismatchMessage() { return QStringLiteral("Passwords do not match, try again."); }

QString PasswordUpdatedMessage(const QString& userName)
{
    return QStringLiteral("Password for user '") + userName + QStringLiteral("' has been updated successfully.");
}

} // namespace UserRules
