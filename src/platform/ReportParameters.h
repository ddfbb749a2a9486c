#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The named parameters of a report or chart, in the order they were set. Names are compared
// without regard to case; setting a name again replaces its value and keeps its place, with the
// name as last written.
class ReportParameters {
public:
    void set(const QString& name, const QVariant& value);
    bool contains(const QString& name) const;
    // The value, or an invalid QVariant when the parameter was never set.
    QVariant value(const QString& name) const;
    QString text(const QString& name) const { return value(name).toString(); }
    // The value as a date: a date, the options dialog's "dd/mm/yyyy" or a stored date text; an
    // invalid date when it is none of these.
    QDate date(const QString& name) const;

    QList<QPair<QString, QVariant>> items() const { return m_items; }
    QStringList names() const;
    int size() const { return int(m_items.size()); }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> m_items;
};
