#include "medical/AppointmentSearch.h"

#include "platform/Db.h"

#include <QStringList>

namespace AppointmentSearch {

namespace {
constexpr int Columns = 16;

QString likePattern(const QString& word)
{
    QString escaped = word;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
} // namespace

QString Hit::Text() const
{
    return QStringLiteral("%1 (%2 %3)").arg(Name, Date.toString(QStringLiteral("d/MM/yy")), Time.left(5));
}

std::optional<QList<Hit>> Find(QSqlDatabase db, const QString& text)
{
    if (text.size() < 3) return std::nullopt;
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList parts;
    QVariantList values;
    for (int n = 0; n < Columns; ++n) {
        const QString field = QStringLiteral("l.Client_%1").arg(n);
        QStringList tests;
        for (const QString& word : words) {
            tests << QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(field);
            values << likePattern(word);
        }
        parts << QStringLiteral("SELECT l.LineNumber, s.[Date], l.[Time], %1 AS Client FROM MTimesheetLines l "
                                "INNER JOIN MTimesheets s ON l.SheetNumber = s.[Number] WHERE %2")
                     .arg(field, tests.join(QLatin1String(" AND ")));
    }
    const QString sql = parts.join(QLatin1String(" UNION ")) + QLatin1String(" ORDER BY 2 DESC, 3 DESC, 1 DESC, 4");
    QSqlQuery q = Db::exec(db, sql, values);
    QList<Hit> hits;
    while (q.next())
        hits << Hit{q.value(0).toLongLong(), QDate::fromString(q.value(1).toString().left(10), Qt::ISODate),
                    q.value(2).toString(), q.value(3).toString()};
    return hits;
}

} // namespace AppointmentSearch
