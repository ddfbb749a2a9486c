#pragma once

#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "controls/DataFlexGridCore.h"
#include "platform/Recordset.h"

#include <QDate>
#include <QSqlDatabase>

// A month's top payments or receipts in a grid of the cashbook's own columns, over the connection,
// as the cashbook window lists them; the test wires the handlers it needs and calls Populate.
class CashbookMonthGrid {
public:
    CashbookMonthGrid(QSqlDatabase db, bool payment, const QDate& dayInMonth)
    {
        const CashbookRecord::Statement month = CashbookRecord::MonthQuery(payment, dayInMonth);
        rs.Open(db, month.sql, month.values);
        grid.setRecordset(&rs);
        const QList<ColumnDef> columns = CashbookRowRules::Columns(payment);
        grid.setCols(int(columns.size()));
        for (int i = 0; i < columns.size(); ++i) grid.setColumns(i, columns[i]);
    }
    ~CashbookMonthGrid()
    {
        grid.events() = {};
        grid.setRecordset(nullptr);
    }
    CashbookMonthGrid(const CashbookMonthGrid&) = delete;
    CashbookMonthGrid& operator=(const CashbookMonthGrid&) = delete;

    Recordset rs;
    DataFlexGridCore grid;
};
