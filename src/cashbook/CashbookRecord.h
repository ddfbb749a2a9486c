#pragma once

#include "platform/ReferenceCodes.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The cashbook row (BTransactions), shared by every part of the program that posts money: its
// reference codes, the month rule that places and orders rows in the cashbook's month view, the
// insert under the posting call (CashbookPosting, which every writer of cashbook rows uses), and
// the removal of a deleted row's sub-detail lines with the invoice payments they made.
namespace CashbookRecord {

// Reference codes (ReferenceCode) and what they mark, named in src/platform/ReferenceCodes.h.
using ReferenceCode::CashDrawBanking;
using ReferenceCode::CreditorPaidLine;
using ReferenceCode::CreditorPayment;
using ReferenceCode::DebtorPaidLine;
using ReferenceCode::DebtorPayment;
using ReferenceCode::InvoiceCredit;
using ReferenceCode::LoanDrawdown;
using ReferenceCode::LoanRepayment;
using ReferenceCode::Reversal;
using ReferenceCode::Superannuation;
using ReferenceCode::Withholding;

// True for the codes of rows the cashbook grids show read-only: "REV", "BANK" (a banking's amount
// is the sum of the takings it took; only its Rec cell opens, CashbookRowRules::CellOpens), and
// every code holding "INVREV". Case is ignored, as the data file compares codes.
bool IsReadOnlyCode(const QString& code);
// True for "BANK", the code of a banking of the cash drawer's takings (case ignored).
bool IsBankingCode(const QString& code);

// A statement with its values bound in order.
struct Statement {
    QString sql;
    QVariantList values;
};

// "WITH RECURSIVE doomed(n) AS (...) ": the row numbered by the first bound value and every row
// beneath it at any depth, to lead a statement that reads "doomed".
QString SubtreeWalk();

// The month rule. A row belongs to the month of its SortDate: from the first of the month up to,
// not including, the first of the next (a SortDate with a time of day on the last day is in).
// The condition is "SortDate >= ? AND SortDate < ?"; its values are the two days.
Statement MonthCondition(const QDate& dayInMonth);

// The order of the month rule, with a leading blank: by SortDate; then by the group key, the
// row's ReferenceNumber when that is not 0 and its own Number otherwise, so a reversal follows
// the row it reverses and a wages line is followed by its withholding and superannuation lines;
// then by ReferenceCode, a missing and an empty code first and alike; then by Number.
extern const QString MonthOrder;

// A row's account as the lists show it, in SQL over the row's alias and the alias of the account
// it is joined to (LEFT JOIN BAccounts): its code and the account's description, or its code as
// stored and "(account missing)" when the chart holds no such account (another program removed
// it, or left the row without one), so the row is still listed and counted.
QString AccountLabel(const QString& row = QStringLiteral("t"), const QString& account = QStringLiteral("a"));
inline constexpr char AccountMissing[] = "(account missing)";

// The month view of one kind: the top rows (ParentNumber 0) of payments or receipts in the month.
Statement MonthQuery(bool payment, const QDate& dayInMonth);
// The month view narrowed to one account: every row of the kind in the month booked to the
// account that has no sub-detail lines, split lines included. An empty account gives the month
// view.
Statement AccountFilterQuery(bool payment, const QString& account, const QDate& dayInMonth);

// Rows another program left incomplete are completed so every reader reaches them on its index:
// a Null ParentNumber becomes 0 and a top row's Null Payment false (a receipt), a Null Date takes
// the SortDate and a top row's Null SortDate the Date. The statements, each on an index that holds
// the Null; CompleteRows runs them in one transaction (the login does, once the user is in).
QList<Statement> CompletionStatements();
void CompleteRows(QSqlDatabase db);

// Adds one cashbook row with the named columns (for CashbookPosting and test set-ups only; write
// rows through CashbookPosting) (names as in BTransactions, values bound; QDate
// and QDateTime values are stored in the data file's text forms). Number must be given. A
// missing or Null SortDate is taken from Date, so the row is listed in its date's month, and a
// missing or Null ReferenceNumber is 0. Runs as one statement on the caller's transaction, if
// any. Raises DbError.
void Insert(QSqlDatabase db, const QVariantMap& fields);

// Called after a cashbook row was deleted, with its number: every row beneath it at any depth is
// deleted, and every invoice payment record that names the row or one beneath it, whatever their
// codes, is given back first: the paid invoice lines' StillDue rises by the sum of those payments,
// and the payment records are deleted, in both ledgers. The takings a deleted bank row of the
// cash drawer banked are not deleted: they go back to the drawer unbanked first
// (ReturnBankedTakings). A row whose reversal stands (Reversal::DeleteRefusal) is refused before
// anything changes: AppError with the refusal's text, on which the caller undoes the row's own
// deletion. All in one transaction (joining the caller's); 0 does nothing. Raises DbError
// (nothing is then changed).
void DeleteRelated(QSqlDatabase db, qint64 Number);

// A line of a banking of the cash drawer (a row beneath a "BANK" row, at any depth) is deleted only
// with its bank row, which gives the takings back to the drawer: deleted alone it would leave the
// bank row's amount without the lines that make it up. True for such a row; the refusal says so.
bool IsBankingLine(QSqlDatabase db, qint64 Number);
inline constexpr char BankingLineNotDeleted[] =
    "A line of a banking of the cash drawer's takings cannot be deleted on its own. Delete its \"Bank\" row instead "
    "(untick its Rec cell first if the bank has presented it): the takings go back to the drawer unbanked, to be banked "
    "again.";

// A banking of the cash drawer the bank has presented (its "Bank" row ticked by its Rec cell, the
// tick reaching its lines) is not taken apart while it stands ticked: its takings would go back to
// the drawer still marked presented, and the bank reconciliation would count money the drawer
// holds. True for a "BANK" row that is ticked; the refusal says to untick it first.
bool IsTickedBanking(QSqlDatabase db, qint64 Number);
inline constexpr char TickedBankingNotDeleted[] =
    "This banking has been ticked as presented by the bank: its \"Bank\" row cannot be deleted while it is ticked. "
    "Untick its Rec cell first (its lines are unticked with it), then delete it.";

// The banking numbered Number undone, before its row goes: the rows beneath it that a banking
// marked banked (BankedCashDraw) become top-level rows again, unbanked (ParentNumber 0, BankedDate
// Null, BankedCashDraw false), its takings and payouts alike (a payout an earlier version banked as a
// top-level row marked banked on the banking's day is unmarked too); its retained-cash rows stay
// beneath it, to be deleted with it. Nothing happens for a row no
// banking made. Runs on the caller's transaction. Raises DbError.
void ReturnBankedTakings(QSqlDatabase db, qint64 Number);

// Gives back the loan repayments of cashbook rows being deleted or reversed: every "LOANPMT" line
// (a child row, naming its schedule line by ReferenceNumber) beneath the row numbered Number, and
// the row itself when includeRow, raises its line's StillDue by its amount, up to the line's
// Total, so the repayment is due again. Runs on the caller's transaction, if any. Raises DbError.
void GiveBackLoanLines(QSqlDatabase db, qint64 Number, bool includeRow);

} // namespace CashbookRecord
