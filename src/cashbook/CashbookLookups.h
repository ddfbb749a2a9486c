#pragma once

#include <QDate>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// What the cashbook's grids look up for the user, at every level: what a cell's drop-down
// button opens, the source of the type-ahead completion of a cell, the marks of a row (margin
// sign and back colour) and the values the reconciliation and depreciation dialogs start from.
namespace CashbookLookups {

// What a drop-down opens.
enum class Opens { Nothing, Picker, Recon, Accrue, Depreciate, DepSell };
struct DropDown {
    Opens opens = Opens::Nothing;
    int action = 0;        // the picker's Action: 1 date, 2 accounts, 3 payment types, 4 payment details
    QString extraData;     // with the account picker: "P" or "R", the side whose accounts are listed
    bool rightAligned = false; // right edges of popup and cell aligned; otherwise the left edges
};
DropDown DropDownFor(bool payment, int column);
// Whether that drop-down is one of the row's dialogs (the Rec, Adj and Dep cells).
bool OpensDialog(bool payment, int column);

// The source of the completion of the text typed into a cell: a date completed from the clock
// ("15/" gives "15/" + today "mm/yyyy", "15/11/" gives "15/11/" + today "yyyy"), a statement
// whose first column completes it, or empty (nothing is completed).
QString CompletionSource(bool payment, int column, const QString& text, const QDate& today);
// The date part of it: the text completed from the clock when it ends with its first or second
// "/", else empty.
QString DateCompletion(const QString& text, const QDate& today);
// The statement that completes a payee (payment) or a description (receipt): the details of the
// cashbook's rows of that kind.
QString DetailsSource(bool payment);

// Row back colours (&HBBGGRR).
inline constexpr quint32 ReversalColour = 0xC0E0FF;     // "REV" rows
inline constexpr quint32 WagesLineColour = 0xD5F0FF;    // "PAYG" and "SUPER" payments
inline constexpr quint32 OtherSideColour = 0xC1D2FF;    // the account is not one of the side's
inline constexpr char HeaderToolTip[] = " Click on a column heading to sort the view by that field ";

// The accounts of one side (data-entry role "P" or "A" for payments, "R" or "A" for receipts),
// read in one query; compared without regard to case.
QSet<QString> SideAccounts(QSqlDatabase db, bool payment);
bool IsSideAccount(const QSet<QString>& side, const QString& account);

// The marks of a row: "+" in the margin when it has lines; its colour (0: the grid's own).
struct Marks {
    QString margin;
    quint32 colour = 0;
};
Marks RowMarks(bool payment, bool hasChildren, const QString& code, const QString& account, const QSet<QString>& side);

// The reconciliation date proposed: the row's ReconciledDate while it is reconciled, else its Date.
QVariant ReconProposedDate(bool reconciled, const QVariant& reconciledDate, const QVariant& date);

// The value the depreciation dialog proposes: the row's amount (0 when empty) without the tax of
// the account's tax code, amount / (1 + rate), "0.00"; divided by 1 when the account has no tax
// code row. Raises DbError.
QString DepreciationAmount(QSqlDatabase db, const QString& account, const QVariant& amount);

} // namespace CashbookLookups
