/*
 * Finds a client code from a payee or name, with both sides folded by TextFold, and FindOrAdd adds
 * a client when none is found.
 */
#include "cashbook/ClientLookup.h"

#include "cashbook/ClientStore.h"
#include "controls/SearchQuery.h"
#include "platform/Db.h"
#include "platform/TextFold.h"

namespace ClientLookup {

QString FirstNameContaining(QSqlDatabase db, const QString& text)
{
    // The column and the text are folded alike. EscapeLike makes "%" and "_" literal under ESCAPE
    // '\', and rowid order picks the earliest-added match.
    return Db::scalar(db,
                      QStringLiteral("SELECT [Number] FROM BClients WHERE %1 LIKE '%' || ? || '%' "
                                     "ESCAPE '\\' ORDER BY rowid LIMIT 1")
                          .arg(TextFold::Sql(QStringLiteral("[Name]"))),
                      {SearchQuery::EscapeLike(TextFold::Fold(text))})
        .toString();
}

QString FirstNamed(QSqlDatabase db, const QString& name)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT [Number] FROM BClients WHERE %1 = ? ORDER BY rowid LIMIT 1")
                          .arg(TextFold::Sql(QStringLiteral("[Name]"))),
                      {TextFold::Fold(name)})
        .toString();
}

QString FindOrAdd(QSqlDatabase db, const QString& payee)
{
    // Returns before searching, because an empty text would make the pattern '%%' match every
    // client.
    if (payee.isEmpty()) return {};
    const QString found = FirstNameContaining(db, payee);
    if (!found.isEmpty()) return found;
    const QString code = ClientStore::NewClientNumber(db, payee);
    ClientStore::Add(db, {{QStringLiteral("Number"), code}, {QStringLiteral("Name"), payee}});
    return code;
}

} // namespace ClientLookup
