#pragma once

#include "platform/InvoiceLedger.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The credit of one invoice line: the explanation shown while the user types, the amount
// proposed for a quantity, the checks of the credit dialog, and the posting: a negative line
// added to the same invoice, the credited line's StillDue reduced, and, when the credit exceeds
// what was still unpaid, the excess refunded through the cashbook ("CINVREV": a payment to a
// customer, a receipt from a supplier, on the line's account and recorded against the line as a
// payment of less than nothing) and the line settled.
// The posting runs in one transaction on the connection given.
namespace InvoiceLineCredit {

// The columns of the credited line that the credit uses.
struct Line {
    qint64 LineNumber = 0;
    qint64 InvoiceNumber = 0;
    QString Description;
    QString Account;
    double Price = 0;
    double Tax = 0; // a Null tax counts as 0
    double TotalDue = 0;
    double StillDue = 0;
    QVariant SortDate;
};
// The line of that ledger with that number; raises AppError when there is none.
Line ReadLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);

// The explanation for the line as it stands.
QString InfoText(const Line& line);

// After a change of the quantity text: the quantity kept (at most maxQuantity) and the amount
// proposed for it (quantity x price x (1 + tax), currency format). An empty text changes nothing.
struct Proposal {
    bool changed = false;
    QString quantity;
    QString amount;
};
Proposal Propose(const Line& line, const QString& quantityText, double maxQuantity);

// The dialog's checks before it raises Confirmed: the maximum, a positive quantity, a positive
// amount. A refusal gives its message (title "Notice") and which box takes the focus.
struct Check {
    bool ok = true;
    QString text;
    bool focusAmount = false;
};
Check CheckEntry(const QString& amountText, const QString& quantityText, double maxAmount);
inline constexpr char NoticeTitle[] = "Notice";

// The posting of a confirmed credit of quantity Q and amount A (tax included) on the line.
// An amount that is not quantity x unit price asks the fraction question first (No: nothing).
// What may still be credited is checked again inside the posting's transaction: a credit that
// another user's credit has made too large is refused with a message and writes nothing
// (Refused). The line's StillDue is lowered by the credit relative to what the file holds then.
// Failures roll back and are shown (title "Error"); the connection is the one of the lines.
enum class Outcome { Posted, NotConfirmed, Refused, Failed };
Outcome Post(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber, const QString& quantityText,
             const QString& amountText, const QDateTime& now);

// The refusal of a credit larger than what remains on the line.
QString StillCreditableText(double maxAmount);
inline constexpr char RefusedTitle[] = "Quorvel";

} // namespace InvoiceLineCredit
