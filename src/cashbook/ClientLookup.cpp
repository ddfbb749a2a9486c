#include "cashbook/ClientLookup.h"

#include "controls/SearchQuery.h"
#include "platform/Db.h"

#include <QSet>

namespace ClientLookup {

QString NewClientNumber(QSqlDatabase db, const QString& name)
{
    QString compact = name;
    compact.remove(QChar(' '));
    const QString base = compact.left(6).toUpper();

    QSet<QString> taken;
    QSqlQuery q = Db::exec(db, "SELECT [Number] FROM BClients");
    while (q.next()) taken.insert(q.value(0).toString().toUpper());
    q.finish();

    QString candidate = base;
    for (qint64 n = 1; taken.contains(candidate.toUpper()); ++n) candidate = base + QString::number(n);
    return candidate;
}

QString FirstNameContaining(QSqlDatabase db, const QString& text)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT [Number] FROM BClients WHERE [Name] LIKE '%' || ? || '%' "
                                     "ESCAPE '\\' ORDER BY rowid LIMIT 1"),
                      {SearchQuery::EscapeLike(text)})
        .toString();
}

QString FindOrAdd(QSqlDatabase db, const QString& payee)
{
    if (payee.isEmpty()) return {};
    const QString found = FirstNameContaining(db, payee);
    if (!found.isEmpty()) return found;
    const QString code = NewClientNumber(db, payee);
    Db::exec(db, QStringLiteral("INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)"), {code, payee});
    return code;
}

} // namespace ClientLookup
