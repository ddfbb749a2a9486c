/*
 * Keeps parameters in an ordered list and finds names by a case-insensitive linear scan, so
 * items() and names() keep the order of setting.
 */
#include "platform/ReportParameters.h"

#include "platform/Vb.h"

#include <QStringList>

int ReportParameters::indexOf(const QString& name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportParameters::set(const QString& name, const QVariant& value)
{
    const int i = indexOf(name);
    if (i < 0)
        m_items.append({name, value});
    else
        m_items[i] = {name, value};
}

bool ReportParameters::contains(const QString& name) const { return indexOf(name) >= 0; }

QVariant ReportParameters::value(const QString& name) const
{
    const int i = indexOf(name);
    // An unset name gives an invalid QVariant, so text() reads it as empty.
    return i < 0 ? QVariant() : m_items[i].second;
}

QStringList ReportParameters::names() const
{
    QStringList out;
    for (const auto& item : m_items)
        out << item.first;
    return out;
}

QDate ReportParameters::date(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Display text is tried before a stored SQL date. An unset parameter or unreadable text ends
    // as an invalid date.
    const QDate d = vb::ParseDate(v.toString());
    return d.isValid() ? d : vb::DateFromSql(v);
}
