/*
 * Formats report values for display and gives the model its lookups. formatValue picks a writer
 * per kind. Money and dates go through hand-written digit loops because long lists call them once
 * per row, and the general formatters are kept for values outside the loops' ranges. A section
 * hands out a row reader that either calls its stream or walks its held rows, and the model finds
 * sections and fields by a linear scan.
 */
#include "platform/ReportModel.h"

#include "platform/Money.h"
#include "platform/Vb.h"

#include <QLocale>
#include <cmath>

namespace Report {

namespace {
double number(const QVariant& value) { return value.toDouble(); }

QString grouped(double value, int decimals)
{
    // Grouping always follows Australian English, whatever the user's locale: a comma between
    // thousands and a dot before the decimals.
    static const QLocale australian(QLocale::English, QLocale::Australia);
    return australian.toString(value, 'f', decimals);
}

// A sum of money already to the cent, without its sign, as grouped() writes it to two decimals:
// written digit by digit, as a long list has one in every row.
QString groupedCents(double value)
{
    // Negative values, NaN and values from 1e13 up go to the locale writer; the loop below needs a
    // non-negative count of cents that fits its buffer.
    if (!(value >= 0 && value < 1e13))
        return grouped(value, 2);
    // Rounds to whole cents, then writes from the end of the buffer backwards. 1234567.8 becomes
    // 123456780 cents and is written 0, 8, '.', 7, 6, 5, ',', 4, 3, 2, ',', 1, giving
    // "1,234,567.80".
    qint64 cents = std::llround(value * 100);
    char text[32];
    int at = sizeof text;
    text[--at] = char('0' + cents % 10);
    cents /= 10;
    text[--at] = char('0' + cents % 10);
    cents /= 10;
    text[--at] = '.';
    int digits = 0;
    // A do-while, so a value under one dollar still gets its leading 0: 0.05 gives 5 cents,
    // written "0.05".
    do {
        if (digits > 0 && digits % 3 == 0)
            text[--at] = ',';
        text[--at] = char('0' + cents % 10);
        cents /= 10;
        ++digits;
    } while (cents > 0);
    return QString::fromLatin1(text + at, qsizetype(sizeof text) - at);
}

// A date as "dd/MM/yyyy", written digit by digit (the date's own formatter reads its pattern on
// every call).
QString dayMonthYear(const QDate& d)
{
    // Years outside 1 to 9999 go to QDate's own formatter, since the loop below writes exactly
    // four year digits.
    if (d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    // Day and month each take two digits and a slash at offsets 0-2 and 3-5, and the year fills
    // 6-9: day 5 and month 3 start the text "05/03/".
    const int parts[] = {d.day(), d.month()};
    char text[10];
    for (int i = 0; i < 2; ++i) {
        text[3 * i] = char('0' + parts[i] / 10);
        text[3 * i + 1] = char('0' + parts[i] % 10);
        text[3 * i + 2] = '/';
    }
    for (int i = 9, y = d.year(); i >= 6; --i, y /= 10)
        text[i] = char('0' + y % 10);
    return QString::fromLatin1(text, 10);
}
} // namespace

QString formatValue(const QVariant& value, Kind kind)
{
    // A null or invalid value is empty for every kind, before any conversion.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case Kind::Text:
    case Kind::Markup:
        return value.toString();
    case Kind::Date: {
        // A date value is used as it is. Anything else is tried as a stored SQL date, then as
        // display text, and is shown as its own text when neither reads.
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : vb::DateFromSql(value);
        if (!d.isValid())
            d = vb::ParseDate(value.toString());
        return d.isValid() ? dayMonthYear(d) : value.toString();
    }
    case Kind::Money: {
        // The sign is split off after Money::Cents so the minus stands before the dollar sign:
        // -1234.5 shows as "-$1,234.50".
        const double v = Money::Cents(number(value));
        const QString text = QStringLiteral("$") + groupedCents(std::fabs(v));
        return v < 0 ? QStringLiteral("-") + text : text;
    }
    case Kind::Percent:
        // Percent values are fractions of one: 0.125 becomes "12.50%".
        return grouped(number(value) * 100.0, 2) + QStringLiteral("%");
    case Kind::Number: {
        const double v = number(value);
        // Whole values below 1e15 show with no decimals (1234 as "1,234"); all others show with
        // two.
        if (v == std::floor(v) && std::fabs(v) < 1e15)
            return grouped(v, 0);
        QString text = grouped(v, 2);
        return text;
    }
    }
    return value.toString();
}

bool isNegative(const QVariant& value, Kind kind)
{
    if (kind != Kind::Money && kind != Kind::Number && kind != Kind::Percent)
        return false;
    if (!value.isValid() || value.isNull())
        return false;
    // The comparison is made after rounding to hundredths, so -0.004 rounds to zero and is not
    // counted as negative.
    return std::round(number(value) * 100.0) < 0;
}

RowReader Section::read() const
{
    if (stream)
        return stream();
    // Without a stream, the reader captures this section and its own position, so it must not
    // outlive the section object.
    return [this, at = qsizetype(0)](Row& row) mutable {
        if (at >= rows.size())
            return false;
        row = rows[at++];
        return true;
    };
}

} // namespace Report

Report::Section& ReportModel::addSection(const QString& target, const QList<Report::Column>& columns)
{
    // Targets are not checked for duplicates, and section() finds the first one added. The
    // returned reference points into sections and may not survive a later addSection.
    sections.append(Report::Section{target, columns, {}, false, {}});
    return sections.last();
}

Report::Section* ReportModel::section(const QString& target)
{
    for (Report::Section& s : sections)
        if (s.target == target)
            return &s;
    return nullptr;
}

const Report::Section* ReportModel::section(const QString& target) const
{
    // The const overload reuses the same scan and hands the result back as const.
    return const_cast<ReportModel*>(this)->section(target);
}

void ReportModel::setField(const QString& id, const QVariant& value, Report::Kind kind)
{
    // Setting an id again replaces its value and kind in place, keeping the field's position.
    for (Report::Field& f : fields)
        if (f.id == id) {
            f.value = value;
            f.kind = kind;
            return;
        }
    fields.append(Report::Field{id, value, kind});
}

const Report::Field* ReportModel::field(const QString& id) const
{
    for (const Report::Field& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

int ReportModel::rowCount() const
{
    int n = 0;
    for (const Report::Section& s : sections)
        n += int(s.rows.size());
    return n;
}

bool ReportModel::isEmpty() const
{
    // A field counts as content even when its value is null, and a streamed section counts even if
    // its reader would yield no rows.
    if (!fields.isEmpty())
        return false;
    for (const Report::Section& s : sections)
        if (!s.rows.isEmpty() || s.stream)
            return false;
    return true;
}
