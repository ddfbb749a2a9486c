/*
 * Keeps the client list's writes and look-ups in one place. NewClientNumber derives an unused
 * code, and Add, Update and Remove build bound statements from column maps. StillNamed checks that
 * a code taken on a window still belongs to a client before a record naming it is written.
 */
#include "cashbook/ClientStore.h"

#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace ClientStore {

QString NewClientNumber(QSqlDatabase db, const QString& name)
{
    QString compact = name;
    compact.remove(QChar(' '));
    // "Acme Pty Ltd" becomes "AcmePtyLtd", then "ACMEPT". If that is taken, "ACMEPT1", "ACMEPT2"
    // and so on are tried.
    const QString base = compact.left(6).toUpper();

    // Codes are compared in capitals, so an existing "acmept" also counts as taken.
    QSet<QString> taken;
    QSqlQuery q = Db::exec(db, "SELECT [Number] FROM BClients");
    while (q.next()) taken.insert(q.value(0).toString().toUpper());
    q.finish();

    QString candidate = base;
    for (qint64 n = 1; taken.contains(candidate.toUpper()); ++n) candidate = base + QString::number(n);
    return candidate;
}

void Add(QSqlDatabase db, const QVariantMap& columns)
{
    QStringList names, marks;
    QVariantList values;
    // The map iterates in key order, so names, marks and values stay aligned. Each name passes
    // Db::identifier before it is bracketed.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << QLatin1Char('[') + Db::identifier(it.key()) + QLatin1Char(']');
        marks << QStringLiteral("?");
        values << it.value();
    }
    Db::exec(db, QStringLiteral("INSERT INTO BClients (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")), values);
}

bool Update(QSqlDatabase db, const QString& number, const QVariantMap& columns)
{
    // With nothing to set, no statement runs and false is returned, the same answer as for a
    // missing client.
    if (columns.isEmpty()) return false;
    QStringList sets;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        sets << QLatin1Char('[') + Db::identifier(it.key()) + QStringLiteral("] = ?");
        values << it.value();
    }
    // The number goes last because it binds the WHERE placeholder, which follows the SET values.
    values << number;
    QSqlQuery q = Db::exec(db, QStringLiteral("UPDATE BClients SET %1 WHERE [Number] = ?").arg(sets.join(", ")), values);
    return q.numRowsAffected() > 0;
}

bool Remove(QSqlDatabase db, const QString& number)
{
    QSqlQuery q = Db::exec(db, QStringLiteral("DELETE FROM BClients WHERE [Number] = ?"), {number});
    return q.numRowsAffected() > 0;
}

QString FirstNamed(QSqlDatabase db, const QString& name)
{
    return vb::Text(Db::scalar(db, QStringLiteral("SELECT [Number] FROM BClients WHERE [Name] = ? ORDER BY rowid LIMIT 1"),
                               {name}));
}

QVariant NameOf(QSqlDatabase db, const QString& number)
{
    return Db::scalar(db, QStringLiteral("SELECT [Name] FROM BClients WHERE [Number] = ?"), {number});
}

QString NotFoundMessage(const QString& number)
{
    return QStringLiteral("The client %1 was not found. Another user may have changed or deleted it.").arg(number);
}

bool StillNamed(QSqlDatabase db, const QString& code, const QString& stored)
{
    // An empty code and the code the record already held pass without a query; only a newly taken
    // code must still have a client row.
    return code.isEmpty() || code == stored || NameOf(db, code).isValid();
}

void CheckStillNamed(QSqlDatabase db, const QString& code, const QString& stored)
{
    if (!StillNamed(db, code, stored)) throw DbError(-1, NotFoundMessage(code));
}

namespace {
// The code in the row's field, and the one it was read with.
QString codeIn(const Recordset& row, const QString& field) { return vb::Nz(row.Value(field), QString()).toString(); }
QString storedIn(const Recordset& row, const QString& field)
{
    // OriginalValue is the value the row was read with, and Nz turns a NULL into an empty string.
    return vb::Nz(row.OriginalValue(row.FieldIndex(field)), QString()).toString();
}
} // namespace

bool StillNamed(const Recordset& row, const QString& field)
{
    return StillNamed(row.Connection(), codeIn(row, field), storedIn(row, field));
}

void CheckStillNamed(const Recordset& row, const QString& field)
{
    CheckStillNamed(row.Connection(), codeIn(row, field), storedIn(row, field));
}

QStringList Names(QSqlDatabase db, Listed listed)
{
    // The NOT EXISTS clause lets every client through while no client is marked as a lender, so
    // the lenders list falls back to all clients.
    QSqlQuery q = Db::exec(db, listed == Listed::Lenders
                                   ? QStringLiteral("SELECT [Name] FROM BClients WHERE Lender <> 0 OR NOT EXISTS "
                                                    "(SELECT 1 FROM BClients WHERE Lender <> 0) ORDER BY [Name]")
                                   : QStringLiteral("SELECT [Name] FROM BClients ORDER BY [Name]"));
    QStringList names;
    while (q.next()) names << vb::Text(q.value(0));
    return names;
}

} // namespace ClientStore
