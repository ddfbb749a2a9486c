#include "cashbook/ClientLookup.h"

#include "cashbook/ClientStore.h"
#include "controls/SearchQuery.h"
#include "platform/Db.h"

namespace ClientLookup {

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
    const QString code = ClientStore::NewClientNumber(db, payee);
    ClientStore::Add(db, {{QStringLiteral("Number"), code}, {QStringLiteral("Name"), payee}});
    return code;
}

} // namespace ClientLookup
