#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What the cashbook's reconciliation and accrual popups write into the current row of the
// deepest grid of the kind on view, as cell positions of that grid and their values. The grid
// stores the row in its usual way when it is left or committed.
namespace PopupCells {

struct Cell {
    int Column = 0;
    QVariant Value;
    bool operator==(const Cell&) const = default;
};

// The reconciliation popup has closed: Reconciled and ReconciledDate (payments 6 and 7, receipts
// 4 and 5). A missing date (Null) is written as empty text.
QList<Cell> ReconChange(bool showReceipts, bool reconciled, const QVariant& reconciledDate);

// The accrual dialog was confirmed: Accrued, AccruedFrom, AccruedTo, AccruedDaily (payments 8 to
// 11, receipts 6 to 9). An accrued row gets the range as dates and the amount per day; otherwise
// both dates are Null and the daily amount 0.
QList<Cell> AccrueConfirmed(bool showReceipts, bool accrued, const QString& fromText, const QString& toText,
    double amountDaily);

} // namespace PopupCells
