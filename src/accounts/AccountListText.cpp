/*
 * Edits comma-separated lists of quoted codes by plain text replacement on the quoted form, so
 * each search matches a whole code, never part of a longer one.
 */
#include "accounts/AccountListText.h"

namespace AccountListText {

QString Quoted(const QString& code) { return QLatin1Char('"') + code + QLatin1Char('"'); }

bool Contains(const QString& list, const QString& code) { return list.contains(Quoted(code), Qt::CaseSensitive); }

QString Append(const QString& list, const QString& code)
{
    return list.isEmpty() ? Quoted(code) : list + QLatin1Char(',') + Quoted(code);
}

QString Remove(const QString& list, const QString& code)
{
    const QString q = Quoted(code);
    QString out = list;
    // The comma-before form goes first so a middle or last item leaves with its comma; the next
    // form then takes a first item with the comma after it.
    out.replace(QLatin1Char(',') + q, QString(), Qt::CaseSensitive);
    out.replace(q + QLatin1Char(','), QString(), Qt::CaseSensitive);
    out.replace(q, QString(), Qt::CaseSensitive);
    return out;
}

QString Renumber(const QString& list, const QString& oldCode, const QString& newCode)
{
    QString out = list;
    out.replace(Quoted(oldCode), Quoted(newCode), Qt::CaseSensitive);
    return out;
}

} // namespace AccountListText
