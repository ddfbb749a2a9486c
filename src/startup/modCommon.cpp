/*
 * Small text helpers shared by the screens. Client numbers come from ClientLookup, on the current
 * connection unless one is given. The other helpers cut fixed-width lines into fields, collapse
 * whitespace, and double quotes for SQL literals.
 */
#include "modCommon.h"

#include "cashbook/ClientLookup.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QSet>

namespace modCommon {

QString NewClientNumber(const QString& name) { return NewClientNumber(env().Connection(), name); }

QString NewClientNumber(QSqlDatabase db, const QString& name) { return ClientLookup::NewClientNumber(db, name); }

QStringList SplitFixedWidth(const QString& line, const QList<int>& widths)
{
    QStringList fields;
    int start = 0;
    // A negative width counts as zero. A field starting past the line's end is empty, and a field
    // the line only partly covers gets what remains: "ABCDE" with widths {2,2,3} gives "AB", "CD",
    // "E".
    for (int w : widths) {
        fields << (start < line.size() ? line.mid(start, qMax(0, w)) : QString());
        start += qMax(0, w);
    }
    return fields;
}

QString CollapseWhitespace(const QString& text)
{
    QString s = text;
    s.replace('\t', ' ');
    s.replace("\r\n", " ");
    while (s.contains("  ")) s.replace("  ", " ");
    if (s.startsWith(' ')) s.remove(0, 1);
    if (s.endsWith(' ')) s.chop(1);
    return s;
}

static QString quoteWith(const QString& text, const QString& quote)
{
    QString s = text;
    // Doubled quotes are collapsed before every quote is doubled, so "O''Brien" becomes "O'Brien"
    // and then "O''Brien" again.
    s.replace(quote + quote, quote);
    s.replace(quote, quote + quote);
    return s;
}

QString SqlQuote(const QString& text) { return quoteWith(text, "'"); }

QString SqlQuoteDouble(const QString& text) { return quoteWith(text, "\""); }

} // namespace modCommon
