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
    static const QLocale australian(QLocale::English, QLocale::Australia);
    return australian.toString(value, 'f', decimals);
}
} // namespace

QString formatValue(const QVariant& value, Kind kind)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case Kind::Text:
    case Kind::Markup:
        return value.toString();
    case Kind::Date: {
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : vb::DateFromSql(value);
        if (!d.isValid())
            d = vb::ParseDate(value.toString());
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
    }
    case Kind::Money: {
        const double v = Money::Cents(number(value));
        const QString text = QStringLiteral("$") + grouped(std::fabs(v), 2);
        return v < 0 ? QStringLiteral("-") + text : text;
    }
    case Kind::Percent:
        return grouped(number(value) * 100.0, 2) + QStringLiteral("%");
    case Kind::Number: {
        const double v = number(value);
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
    return std::round(number(value) * 100.0) < 0;
}

RowReader Section::read() const
{
    if (stream)
        return stream();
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
    return const_cast<ReportModel*>(this)->section(target);
}

void ReportModel::setField(const QString& id, const QVariant& value, Report::Kind kind)
{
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
    if (!fields.isEmpty())
        return false;
    for (const Report::Section& s : sections)
        if (!s.rows.isEmpty() || s.stream)
            return false;
    return true;
}
