#include "medical/AppointmentSearch.h"

#include "controls/SearchQuery.h"
#include "platform/Db.h"
#include "platform/TextFold.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace AppointmentSearch {

namespace {
constexpr int Columns = 16;

QString likePattern(const QString& word)
{
    return QLatin1Char('%') + SearchQuery::EscapeLike(TextFold::Fold(word)) + QLatin1Char('%');
}

// A name as the search compares it: its UTF-8 bytes case folded.
QByteArray foldedKey(const QString& name) { return TextFold::Fold(name).toUtf8(); }
} // namespace

QString Hit::Text() const
{
    return QStringLiteral("%1 (%2 %3)").arg(Name, Date.toString(QStringLiteral("d/MM/yy")), Time.left(5));
}

std::optional<QList<Hit>> Find(QSqlDatabase db, const QString& text)
{
    if (text.size() < 3) return std::nullopt;
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList patterns;
    for (const QString& word : words) patterns << likePattern(word);
    // One pass over the slots: each name column gives its name when it holds every word, the
    // slot is read when any column does. The words are bound once in the list and once in the test.
    QStringList names, matches;
    QVariantList values;
    for (int n = 0; n < Columns; ++n) {
        const QString field = QStringLiteral("l.Client_%1").arg(n);
        QStringList tests{field + QLatin1String(" IS NOT NULL")}; // spares empty columns the pattern match
        for (const QString& pattern : patterns) {
            tests << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(TextFold::Sql(field));
            values << pattern;
        }
        const QString all = tests.join(QLatin1String(" AND "));
        names << QStringLiteral("CASE WHEN %1 THEN %2 END").arg(all, field);
        matches << QLatin1Char('(') + all + QLatin1Char(')');
    }
    values += values;
    const QString sql = QStringLiteral("SELECT l.LineNumber, s.[Date], l.[Time], %1 FROM MTimesheetLines l "
                                       "INNER JOIN MTimesheets s ON l.SheetNumber = s.[Number] WHERE %2 "
                                       "ORDER BY s.[Date] DESC, l.[Time] DESC, l.LineNumber DESC")
                            .arg(names.join(QLatin1String(", ")), matches.join(QLatin1String(" OR ")));
    QSqlQuery q = Db::exec(db, sql, values);
    QList<Hit> hits;
    while (q.next()) {
        const Hit slot{q.value(0).toLongLong(), QDate::fromString(q.value(1).toString().left(10), Qt::ISODate),
                       q.value(2).toString(), QString()};
        // A slot's names once each, alphabetical, compared case folded as the search compares
        // them; of two spellings of one name the later column's stays.
        QList<std::pair<QByteArray, QString>> found;
        for (int n = 0; n < Columns; ++n) {
            const QVariant name = q.value(3 + n);
            if (name.isNull()) continue;
            const QString value = name.toString();
            const QByteArray key = foldedKey(value);
            const auto same = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == key; });
            if (same == found.end())
                found.append({key, value});
            else
                same->second = value;
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, name] : found) {
            Hit hit = slot;
            hit.Name = name;
            hits << hit;
        }
    }
    return hits;
}

} // namespace AppointmentSearch
