#pragma once

#include "platform/InvoiceLedger.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class Recordset;
class Transaction;

// The rules of the invoice screen's line grid without the grid: the arithmetic that keeps a
// line's quantity, price, GST rate, GST amount, total and outstanding amount together, the
// numbering and checks of a line before it is written, and the audit rows of a saved or removed
// line. A line's write and its audit row commit together: the check opens the transaction the
// write joins, and the audit after the write commits it.
namespace InvoiceLineRules {

// The grid's columns this arithmetic reads and writes.
enum Column { DateCol = 0, DescriptionCol = 1, AccountCol = 2, QtyCol = 3, PriceCol = 4, RateCol = 5,
              TaxAmountCol = 6, TotalCol = 7, StillDueCol = 8 };

// One line's figures; Tax is the GST rate as a fraction of one, TaxAmount the tax of one unit.
struct Figures {
    double Quantity = 0;
    double Price = 0;
    double Tax = 0;
    double TaxAmount = 0;
    double TotalDue = 0;
    double StillDue = 0;
};

// The line after a change of the column (its new value already in the figures). A change of Qty,
// Price or GST Rate works out the total and keeps what was paid: Still Due = total - (old Total -
// old Still Due). A typed Total works the price back and moves Still Due by the change it makes.
// Nothing is rounded. Other columns: nothing (nullopt). A Total typed where the price cannot be
// worked back (see TotalAccepted) is not worked out either.
std::optional<Figures> Recalculate(int column, const Figures& line);

// The GST rate of an account of the chart: its tax code's rate (0 for an account without a known
// code); nothing for an account the chart does not hold. Raises DbError.
std::optional<double> AccountRate(QSqlDatabase db, const QString& account);

// The line after its account changed from oldAccount (its rate already the figures' Tax): the new
// account's rate, with the total worked out again keeping what was paid, while the line's rate is
// the one the old account gave (with no account of the chart before, startingRate: the rate a new
// line starts with). A rate typed on the line, or an account the chart does not hold, leaves the
// line as it is (nullopt). Raises DbError.
std::optional<Figures> AfterAccountChange(QSqlDatabase db, const QString& oldAccount, const QString& newAccount,
                                          const Figures& line, double startingRate);

// Why a line on the account may not charge GST at the rate (a fraction of one): the rate is not
// the one the account's tax code carries (0 for a code without GST, or an unknown code). The
// message names the account, its code and the code's rate. Empty when the rate is the code's, or
// the account is blank or not in the chart. Raises DbError.
QString RateRefusal(QSqlDatabase db, const QString& account, double rate);

// A Total can only be typed on a line with a quantity and a GST rate other than -100 %.
bool TotalAccepted(double quantity, double tax);
inline constexpr char TotalRefusedText[] =
    "A total can only be typed on a line with a quantity other than 0 and a GST rate other than -100%. "
    "Enter the quantity and the price instead.";

// The refusals of a line with a payment allocated to it, and of a removal of a stored line by a
// user without the delete right (UserRights).
inline constexpr char HasPaymentsText[] =
    "This line has payments allocated to it. Delete or reverse those payments in the cashbook before "
    "deleting the line.";

// "debtor invoice lines" or "creditor invoice lines".
QString AuditArea(InvoiceLedger::Ledger ledger);

// "&Credit line": what may still be credited of a line (the credit lines that point at it
// carry negative amounts and quantities). A line with nothing left to credit, a credit line and a
// line whose total is 0 are refused with text; otherwise at least one unit is offered.
struct CreditOffer {
    bool ok = false;
    QString text;
    double MaxQuantity = 0;
    double MaxAmount = 0;
};
CreditOffer CreditCheck(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);
inline constexpr char FullyReversedText[] = "This line item has already been fully reversed.";
inline constexpr char ReversalLineText[] = "You cannot reverse a reversal line item.";

// "&Show original bill": the patient bill posted to a debtor invoice, if any.
struct Bill {
    qint64 SheetNumber = 0;
    qint64 SheetLineNumber = 0;
    int BoundColumn = 0;
};
std::optional<Bill> BillOf(QSqlDatabase db, qint64 invoiceNumber);

// The posted patient bill a debtor invoice line was posted from (the bill's own invoice, or the
// day's Medicare or veterans' bulk-bill invoice), named for the user; nothing for another line.
struct BillOfLine {
    qint64 Number = 0;
    QString Patient;
    QDate Day;
};
std::optional<BillOfLine> PostedBillOfLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);
// The question that comes before such a line is deleted.
QString DeleteBillLineQuestion(const BillOfLine& bill);

// What the screen keeps for its line grid between the grid's events.
class LineSave {
public:
    LineSave();
    ~LineSave();

    bool IsNewLine = false;
    double LineStillDue = 0;
    QString LineAuditAction;
    qint64 DeletedLineNumber = 0;
    QString DeletedLineAccount;
    qint64 DeletedLineBill = 0; // the posted patient bill the line came from, 0 for none

    // A new row was started (its defaults set).
    void NewLine();
    // The row entered (or a started row dropped): its outstanding amount is remembered; a
    // started row that is left or undone is no longer new.
    void RowEntered(const QVariant& stillDue, bool onNewRow);

    // Before the grid writes the row (the row's edit buffer): a missing LineNumber is taken from
    // the ledger's line counter with the invoice's number; SortDate follows a valid Date. The
    // messages of the failed checks, in the row's field order, each followed by CR LF; empty when
    // the row may be written, and then the write's transaction is open on db. A GST rate the line's
    // account does not carry (RateRefusal) is refused with the other checks, "Account" failing, on
    // a new line or where the rate or the account changes: a stored line's rate stays as printed.
    QString BeforeUpdate(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, qint64 invoiceNumber);
    // The field of the first failed check of the last BeforeUpdate ("Date", "Description" or
    // "Account"); empty when none failed.
    QString FailingField;
    // After the grid wrote the row: its audit row when its StillDue changed, then the commit.
    // True when an audit row was written. Raises DbError (the write is then rolled back).
    bool AfterUpdate(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, const QString& user, const QDateTime& now);
    // Rolls back a write that the grid did not finish (its Update failed): nothing is kept.
    void Abandon();
    bool WritePending() const { return m_pending != nullptr; }

    // Before a stored line is removed (row on it): the delete right and the refusal of a line
    // with payments allocated to it are checked, and a line posted from a patient bill is removed
    // only after the user's Yes to a question naming the bill (messages shown, true: keep the
    // line); the line is remembered. A started row may always go.
    bool BeforeDelete(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, bool startedRow, const QString& title);
    // After the removal: the bill the line came from is no longer posted (so it can be posted
    // again), and the audit row when the line still had something due. Runs in the caller's
    // transaction. True when an audit row was written. Raises DbError.
    bool AfterDelete(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& user, const QDateTime& now);

private:
    std::unique_ptr<Transaction> m_pending;
};

} // namespace InvoiceLineRules
