#pragma once

#include "cashbook/CashbookRecord.h"
#include "controls/ColumnDef.h"

#include <QList>
#include <QString>

class Recordset;

// Sub-detail lines of a cashbook row: the rows whose ParentNumber is the row's Number, shown in
// a further grid under the row. The lines must add up to the row's Amount; leaving their level
// checks that, offers to adjust the row to the lines ("Discrepancy") and keeps the row's
// HasChildren in step with whether lines remain.
namespace SplitRules {

// The lines of a row, ordered by the month rule (SortDate, group key, ReferenceCode).
CashbookRecord::Statement LinesQuery(qint64 parentNumber);

// The columns of a sub-detail grid: the month grid's columns of the kind, every one editable,
// with a caption on the first column only ("Sub-details").
QList<ColumnDef> Columns(bool payment);
inline constexpr char FirstCaption[] = "Sub-details";

// The sum of the lines in currency arithmetic (ten-thousandths of a dollar, no rounding to
// cents): every line's Amount except the withholding and superannuation lines ("PAYG", "SUPER")
// of a wages line; reversal lines count with their negative amounts.
struct Sum {
    qint64 units = 0; // ten-thousandths
    int lines = 0;    // every line, those left out of the sum included
    double total() const { return double(units) / 10000.0; }
};
Sum AddUp(Recordset& lines); // moves lines' position
qint64 CurrencyUnits(double amount);

inline constexpr char DiscrepancyTitle[] = "Discrepancy";
// The question when the lines do not add up to the row's amount; the three amounts "$#,##0.00".
QString DiscrepancyText(double total, double parentAmount);

// Leaving the level of lines under the parent row (parent stands on it; lines is a clone of the
// level's rows). With lines whose sum differs from the row's Amount it asks the "Discrepancy"
// question (OK, Cancel; Cancel the default); OK sets the row's Amount to the sum. The row's
// HasChildren becomes whether a line remains, written in either case. True when the level may
// close. Under a read-only row (a reversal) nothing is asked or written. Raises DbError (nothing
// written).
bool Leave(Recordset& parent, Recordset& lines);

} // namespace SplitRules
