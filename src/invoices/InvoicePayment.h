#pragma once

#include "cashbook/CashbookPosting.h"
#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The payment of one invoice into the cashbook, without the windows: what the payment dialog
// proposes for either option, the cashbook rows that may already hold the same money, and the
// posting itself: the parent row (or an offered row taken as the parent), its audit row, one child
// and one allocation per line paid, the lines' lower StillDue, and an unallocated child for any
// excess, all in one transaction. The screen shows the dialogs and the messages around it.
namespace InvoicePayment {

// One line of the invoice as the payment reads it, in the grid's order (SortDate, LineNumber).
struct Line {
    qint64 LineNumber = 0;
    QVariant Date;
    QString Description;
    QString Account;
    double StillDue = 0;
};
QList<Line> ReadLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 invoiceNumber);

// What is still due of the invoice's freight with its tax (0 for none): the freight is paid like
// one more line of the invoice, after its lines (see ledger/InvoiceFreight.h).
double FreightDue(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 invoiceNumber);

// What the dialog shows for an option: the account, the amount text and, for the selected lines
// (option 0), the entries to tick: the lines with something due (key "<LineNumber>:") and the
// freight (key "Freight") while any of it is due. Option 1 proposes everything outstanding with
// what is due of the freight, on the lines' shared account; mixed accounts and option 0 propose
// the ledger's default receipt or payment account.
struct Entry {
    QString key;
    QString date;
    QString description;
    QString amount;
};
struct Proposal {
    QString account;
    QString amount;
    QList<Entry> entries;
};
Proposal ChangeOption(QSqlDatabase db, InvoiceLedger::Ledger ledger, int index, const QList<Line>& lines,
                      const QDate& invoiceDate, double freightDue);

// The payment as the dialog hands it over.
struct Request {
    std::optional<InvoiceLedger::Ledger> ledger; // none: the posting is refused
    qint64 invoiceNumber = 0;
    QString invoiceText;     // the invoice number as the screen shows it
    QString amountText;      // "$1,234.50"
    QString dateText;        // "dd/mm/yyyy"
    QString type;
    QString number;
    QString chequeBank, chequeName, chequeBSB, chequeAccount;
    QString details;         // the client's name and, for a debtor, " (invoice n" (closed here)
    QString account;         // the parent's account
    int option = 1;          // 1 the whole invoice, 0 the ticked entries
    QStringList tickedKeys;  // option 0: the keys of the ticked entries, in list order
    bool keepChequeNumber = false; // the user chose to keep a cheque number another payment has
};

// The parent's details: the dialog's text, for a debtor invoice followed by ", " and the type and
// number given, and ")". Empty stays empty.
QString DetailsText(const Request& r);
// The amount read by the money rules ("$1,234.50", "(12.00)"), to the cent; ok false for a text
// that is none.
double ParseAmount(const QString& text, bool* ok);
// The next sub-number of a cheque payment: the leading number of the text plus 0.01, written
// with 15 significant digits ("1234" -> "1234.01", "1234.09" -> "1234.1").
QString NextChequeNumber(const QString& current);

// The cashbook row of an invoice's payment or of one of its lines, dated and sorted by the
// payment's day: a payment when the invoice is a creditor's, a receipt when a debtor's. The
// reference is the invoice (code "DINV"/"CINV" and its number) or the line's own.
CashbookRow PaymentRow(qint64 parent, const QDate& date, const QVariant& type, const QVariant& number,
                       const QVariant& details, bool creditor, const QString& account, double amount,
                       const QVariant& code, const QVariant& reference);

enum class Outcome { Posted, Nothing, Failed };
struct Result {
    Outcome outcome = Outcome::Nothing;
    QString text;          // the completion text, or the failure's description
    QString title;         // "Information", or "Error #n" / "Critical Error"
    qint64 parent = 0;
    double excess = 0;     // the unallocated remainder, rounded to cents (0 when none)
    QString number;        // the payment number posted (after a cheque number clash, the one chosen)
};

// Posts the payment in one transaction on db. assigned: the number of an offered row chosen as
// the parent (checked again here: it must still be an unlinked top row), or 0 for a new parent.
// An amount of 0 writes nothing (Nothing). Any failure rolls everything back (Failed).
// A new cheque payment whose number another top-level cheque payment holds (looked up inside the
// transaction) is rolled back and the user asked: Yes posts again with the then next cheque
// number, No posts again keeping the number.
Result Post(QSqlDatabase db, const Request& r, qint64 assigned, const QString& user, const QDateTime& now);
// Shows a result in its message box: nothing for Nothing.
void Show(const Result& result);

// The walk the invoice and template payments share, inside the posting's transaction.
struct PayLine {
    qint64 LineNumber = 0;
    qint64 InvoiceNumber = 0; // the invoice the line's allocation names
    QString Account;
    double StillDue = 0;
    QVariant Details;         // the details of the line's child row
};
// Writes one child row of the payment's parent and returns its number.
using ChildWriter = std::function<qint64(const QString& account, double paid, const QVariant& details,
                                         const QVariant& code, const QVariant& reference)>;
// Pays lines from amount: all of them in their order (option 1), or those of the ticked keys in
// the keys' order (option 0; the key "Freight" names the freight's line when all holds one and is
// passed over when not; a line that is not in all raises AppError with missingText, "%1" the
// line). Each line takes what remains up to its StillDue, which is lowered (stored to the cent;
// the freight's is what its allocations leave); a line paid something gets a child coded
// <letter>INVLINE with its line number and an allocation naming that child. The walk stops once
// nothing remains. Returns the remainder.
double PayLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QList<PayLine>& all, int option,
                const QStringList& tickedKeys, double amount, const ChildWriter& child, const QString& missingText);
// A remainder of a cent or more becomes one more child on account, with no allocation and no
// reference; *excess gets it to the cent (0 for none). Returns the completion text, with the
// excess sentence when there is one.
QString PostExcess(double remaining, const QString& account, const QVariant& details, const ChildWriter& child,
                   double* excess);

// The cheque form's texts after a cheque payment: the stored cheque of that number when there is
// one, else the payment's number, details and amount with today's date and no body. A number
// that is no whole number finds no stored cheque.
struct Cheque {
    QString Number;
    QString Payee;
    QString Amount; // "$#,##0.00"
    QString Date;   // "dd/mm/yyyy"
    QString Body;
};
Cheque ChequeFields(QSqlDatabase db, const QString& number, const QString& details, const QString& amountText,
                    const QDate& today);
inline constexpr char NoChequeFormText[] =
    "The payment has been posted, but its cheque cannot be printed from here: the cheque form is not available.";

inline constexpr char PostedText[] =
    "A transaction for this payment has been created successfully. You can view it through the transactions screen.";
inline constexpr char AssignedGoneText[] =
    "The cashbook entry chosen for this payment has been changed or linked to another payment since it was offered. "
    "Nothing has been posted: please pay the invoice again.";

} // namespace InvoicePayment
