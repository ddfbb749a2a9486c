#include "modCommon.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QSet>

namespace modCommon {

QString NewClientNumber(const QString& name) { return NewClientNumber(env().Connection(), name); }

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

QStringList SplitFixedWidth(const QString& line, const QList<int>& widths)
{
    QStringList fields;
    int start = 0;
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
    s.replace(quote + quote, quote);
    s.replace(quote, quote + quote);
    return s;
}

QString SqlQuote(const QString& text) { return quoteWith(text, "'"); }

QString SqlQuoteDouble(const QString& text) { return quoteWith(text, "\""); }

} // namespace modCommon
