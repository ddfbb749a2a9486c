/*
 * Maps the appointment grid's practitioner columns to active MOperators rows. Read loads them by
 * BoundColumn, then Number. The methods at and gridColumnOf translate between a 1-based grid
 * position (after the time column) and BoundColumn, and procedureColourQuery builds the grid's
 * colour SQL from the same list.
 */
#include "medical/PractitionerColumns.h"

#include "platform/Db.h"

PractitionerColumns PractitionerColumns::Read(QSqlDatabase db)
{
    QList<Column> columns;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], BoundColumn, [Name] FROM MOperators "
                                              "WHERE Active <> 0 ORDER BY BoundColumn, [Number]"));
    while (q.next()) columns.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString()});
    return PractitionerColumns(columns);
}

const PractitionerColumns::Column* PractitionerColumns::at(int gridColumn) const
{
    // Grid column 0 is the time column, so column k is list entry k-1. For example, with three
    // practitioners at(3) is the third and at(4) is nullptr.
    if (gridColumn < 1 || gridColumn > count()) return nullptr;
    return &m_columns[gridColumn - 1];
}

int PractitionerColumns::gridColumnOf(int boundColumn) const
{
    for (int i = 0; i < count(); ++i)
        if (m_columns[i].BoundColumn == boundColumn) return i + 1;
    return -1;
}

QString PractitionerColumns::procedureColourQuery(qint64 sheet, qint64 lineNumber, quint32 colour) const
{
    // Only numbers of the program's own go into the text; the practitioners' numbers by column.
    QString byColumn;
    for (int i = 0; i < count(); ++i)
        byColumn += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(m_columns[i].Number);
    // A CASE needs at least one WHEN, so an empty list gets a branch that matches no column.
    if (byColumn.isEmpty()) byColumn = QStringLiteral(" WHEN -1 THEN -1");
    return QStringLiteral("SELECT %1 AS Colour FROM MProcedures WHERE SheetNumber = %2 AND SheetLineNumber = %3 AND Operator = "
                          "(CASE {1}%4 END) AND COALESCE(TRIM([Procedure]), '') <> '' LIMIT 1")
        .arg(colour)
        .arg(sheet)
        .arg(lineNumber)
        .arg(byColumn);
}
