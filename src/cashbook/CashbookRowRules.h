#pragma once

#include "accounts/PeriodService.h"
#include "cashbook/CashbookRecord.h"
#include "controls/ColumnDef.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Recordset;

// The rules of typing a row into the cashbook's grids, for payments and receipts and at every
// level: the values a started row begins with, which cells may be opened, the check of one
// cell, and the check and completion of a whole row before it is stored. The screen only hands
// the grid's events to these functions and applies what they answer.
namespace CashbookRowRules {

// Column positions in the payments grids (every level).
namespace PayCol {
enum { Date = 0, PaymentType = 1, PaymentNumber = 2, Details = 3, Account = 4, Amount = 5, Reconciled = 6,
       ReconciledDate = 7, Accrued = 8, AccruedFrom = 9, AccruedTo = 10, AccruedDaily = 11, Depreciation = 12,
       DepreciationNumber = 13, ReferenceCode = 14, ReferenceNumber = 15, Count = 16 };
}
// Column positions in the receipts grids (every level).
namespace RecCol {
enum { Date = 0, Details = 1, Account = 2, Amount = 3, Reconciled = 4, ReconciledDate = 5, Accrued = 6,
       AccruedFrom = 7, AccruedTo = 8, AccruedDaily = 9, Depreciation = 10, DepreciationNumber = 11, Count = 12 };
}

// Where the row is being typed.
struct Context {
    QSqlDatabase db;                // the connection of the grid's recordset
    bool payment = true;            // payments grids, else receipts grids
    int level = 0;                  // 0 the month grid, k a sub-detail level
    int year = 0, month = 0;        // the month on view
    QDateTime now;                  // the clock
    std::optional<PeriodService::Period> period; // the active accounting period; none: no check
    Recordset* parent = nullptr;    // at a sub-detail level: the level above, on the row being split
    int rowsInLevel = 0;            // records already in the level's recordset (the started row not counted)
};

// The columns of the payments grids (16) or of the receipts grids (12), at every level.
QList<ColumnDef> Columns(bool payment);

// The column position of a field in the grid of that kind, or -1.
int Column(bool payment, const QString& field);

// The cells of a started row and their values, by column position.
QMap<int, QVariant> NewRowDefaults(const Context& ctx);

// The latest Date of the rows of one kind (top rows and lines) in a month; Null when none.
QVariant LatestDateInMonth(QSqlDatabase db, bool payment, int year, int month);
CashbookRecord::Statement LatestDateInMonthQuery(bool payment, int year, int month);
// The latest Date of any row of one kind; Null when none (the window's load).
QVariant LatestDateOfKind(QSqlDatabase db, bool payment);
CashbookRecord::Statement LatestDateOfKindQuery(bool payment);
// The reference a new payment proposes: the whole part of the largest value of the references
// of cheque payments, plus 1; "1" when there is none.
QString NextReference(QSqlDatabase db);
CashbookRecord::Statement NextReferenceQuery();
// The reference of the (n+1)-th line at level k of a payment referenced parentReference:
// 105 at level 1 gives 105.01, 105.02 ...; 105.01 at level 2 gives 105.011 ... Empty stays empty.
QString LineReference(const QString& parentReference, int level, int n);

// True when the cell at the display column (the margin counted: position + 1) may be opened on
// a row whose ReferenceCode is code; stored is false for a started row. A stored row of a
// read-only code opens nothing (CashbookRecord::IsReadOnlyCode) but a banking's Rec cell; a line
// opens no Rec cell, and no cell at all beneath a banking.
bool CellOpens(const Context& ctx, int displayColumn, const QVariant& code, bool stored);

// The check of one cell before the grid takes it. newValue may be rewritten. Answers the
// grid's response: 0 takes the value, 1 keeps the cell in edit. When the reference cell is to
// change with it (a payment type chosen), referenceCell holds its new value.
struct CellCheck {
    int response = 0;
    std::optional<QVariant> referenceCell;
};
CellCheck CheckCell(const Context& ctx, int column, QVariant& newValue);

// A date typed into a date cell: eight characters without "/" are read as ddmmyyyy and rewritten
// "dd/mm/yyyy" in newValue. True when the value is then a date.
bool TypedDate(QVariant& newValue);

inline constexpr char DateTitle[] = "Date";
inline constexpr char InvalidDateText[] = "The date you have entered is invalid. Please check the value and try again.";
inline constexpr char PeriodTitle[] = "Accounting Period";
inline constexpr char OutsidePeriodText[] =
    "The date you have entered is outside the current accounting period. Are you sure you want to continue ?";

// The check and completion of a row before the grid stores it: rs stands on the row with its
// edited values. A row without a number gets one (counter "Transaction"), its parent, sign and
// kind; the fields are then checked in the order of the table, the sign set by the account's
// report role and by a withholding line, and SortDate kept with Date. When a field fails, the
// messages are asked together (Retry or Cancel) and the answer is the grid's response (1 keep
// editing, 2 drop the row) with the leftmost failing column. Raises DbError.
struct RowCheck {
    int response = 0;       // 0 store, 1 keep editing, 2 drop the row's changes
    int column = -1;        // the column to go to when refused
    QString message;        // the messages asked, one a line
};
RowCheck CheckRow(const Context& ctx, Recordset& rs);

} // namespace CashbookRowRules
