#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class Recordset;

// The rules of editing a worksheet's lines before the upload, for the payments grid and the
// receipts grid: which lines may be edited, the check of a date cell as it is left, the check of
// a line before it is stored (and its tick for the upload), what a cell's drop-down button opens,
// which cell a pick fills and where the type-ahead of a cell completes from. The screen only hands
// the grids' events to these functions and applies what they answer.
namespace WorksheetLineRules {

// Column positions in the payments grid.
namespace PayCol {
enum { WillImport = 0, Date = 1, PaymentType = 2, PaymentNumber = 3, Description = 4, Account = 5, Amount = 6 };
}
// Column positions in the receipts grid.
namespace RecCol {
enum { WillImport = 0, Date = 1, Description = 2, Account = 3, Amount = 4 };
}

// A line may be edited, its tick included, until it is uploaded (Imported; Null counts as not).
bool MayEdit(const QVariant& imported);

// The back colour of an uploaded line (&HBBGGRR: red 255, green 224, blue 192), 0 for the others.
inline constexpr quint32 ImportedColour = 0xC0E0FF;
quint32 LineColour(const QVariant& imported);

// The check of a date cell as it is left (column Date of either grid): eight characters without
// "/" become dd/mm/yyyy in newValue; a value that is then no date brings the "Date" message.
// Answers the grid's response: 0 takes newValue, 1 keeps the cell in editing.
int CheckDateCell(QVariant& newValue);

// The check of a line before the grid stores it; rs stands on the line with its edited values.
// The fields are tested in the order of the table; when any fails, the texts are asked together
// (Retry or Cancel) and the answer is the grid's response (1 keep editing, 2 undo the line's
// changes) with the leftmost failing column. A line that passes is ticked for the upload unless
// it was ticked when it became current (then the user's choice stands).
struct LineCheck {
    int response = 0; // 0 store
    int column = -1;  // where the cursor goes when refused
    QString message;  // the texts asked, one a line
};
LineCheck CheckLine(bool payment, Recordset& rs, bool willImportOnEntry);

// What a cell's drop-down button opens: the picker's Action (0 nothing, 1 date, 2 accounts,
// 3 payment types, 4 payees of earlier payments), its ExtraData and whether the picker's right
// edge meets the cell's (the account lists) rather than its left edge.
struct DropDown {
    int action = 0;
    QString extraData;
    bool rightAligned = false;
};
DropDown DropDownFor(bool payment, int column);

// The column a pick of that Action fills in the grid on view; -1 when it fills none there.
int PickColumn(bool payment, int action);

// The source of the type-ahead of a cell: the date completed from the clock, a statement whose
// first column completes the text, or empty.
QString CompletionSource(bool payment, int column, const QString& text, const QDate& today);

} // namespace WorksheetLineRules
