#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The practitioner columns of the appointment grid: column 0 is the time, column k (k = 1 ... n)
// the k-th active practitioner in the order of BoundColumn, bound to the slot field
// "Client_" & BoundColumn. Everything that must know a column's practitioner (bills, procedure
// notes, colours, clearing an appointment) takes Number and BoundColumn from here, never from the
// column's position, so an inactive or deleted practitioner never hands its column to another.
class PractitionerColumns {
public:
    struct Column {
        qint64 Number = 0;
        int BoundColumn = 0;
        QString Name;
        QString Field() const { return QStringLiteral("Client_%1").arg(BoundColumn); }
    };

    PractitionerColumns() = default;
    explicit PractitionerColumns(QList<Column> columns) : m_columns(std::move(columns)) {}

    // The active practitioners, ORDER BY BoundColumn. Raises DbError.
    static PractitionerColumns Read(QSqlDatabase db);

    int count() const { return int(m_columns.size()); }
    const QList<Column>& columns() const { return m_columns; }
    // The practitioner of grid column k (1 ... count()); nullptr for the time column or beyond.
    const Column* at(int gridColumn) const;
    // The grid column of the practitioner whose BoundColumn that is; -1 when it has none.
    int gridColumnOf(int boundColumn) const;

    // A colour query for the grid's Current event: the first field is Colour when the slot has a
    // procedure with text for the practitioner of the cell's column ("{1}", the column index - 1,
    // is bound by the grid and mapped here to that practitioner's Number).
    QString procedureColourQuery(qint64 sheet, qint64 lineNumber, quint32 colour) const;

private:
    QList<Column> m_columns;
};
