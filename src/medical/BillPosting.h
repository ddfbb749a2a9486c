#pragma once

#include "medical/BillRules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Posting a patient bill to debtor invoices: the patient's own invoice, and the day's bulk-bill
// invoices of the Medicare and the veterans' affairs clients (the settings "MedicareClient" and
// "RepatClient"). The whole posting runs in one transaction: a failure or a refusal writes
// nothing.
namespace BillPosting {

enum class Payer { Medicare, Repat };

// The day's bulk-bill invoice of the payer's client, created when missing (in the caller's
// transaction when one is open); 0 when the payer's setting is empty. Raises DbError.
qint64 DayInvoice(QSqlDatabase db, Payer payer, const QDate& day);
inline qint64 GetMedicareInvoice(QSqlDatabase db, const QDate& day) { return DayInvoice(db, Payer::Medicare, day); }
inline qint64 GetRepatInvoice(QSqlDatabase db, const QDate& day) { return DayInvoice(db, Payer::Repat, day); }

// What the posting sent where: Patient when a line went to the patient's invoice, else Medicare
// or Repat for the first bulk-bill invoice a line went to, None when no line had a posted code.
enum class Outcome { None, Patient, Medicare, Repat };

struct Result {
    bool Ok = false;
    Outcome Posted = Outcome::None;
    qint64 InvoiceNumber = 0;  // the bill's invoice number after a successful posting, or as another user posted it
    QString Error;             // the full message shown when Ok is false
    // Nothing was written because the bill's stored invoice number (read in the posting's
    // transaction) was not the one given: another user posted the bill meanwhile. InvoiceNumber is
    // the stored one, to be offered for re-posting.
    bool PostedMeanwhile = false;
    // The lines of a successful posting that were billed to no one because their code is none of
    // MBillCodes, even without regard to case or blanks (only an earlier build or an older file
    // holds such a line: the Billing cell refuses it). A code of the list the program gives no
    // meaning to is skipped without being named here.
    QList<BillRules::Line> Unbilled;
};

// What the message that ends a posting says of its unbilled lines: each by its item and code, and
// what to do; empty when there are none.
QString UnbilledText(const QList<BillRules::Line>& lines);

// Posts bill number `bill` on `day`. invoiceNumber is the bill's invoice of an earlier posting
// (0 for a first posting, or for a bill whose lines all went to the day's invoices), as the caller
// last read it; when the bill's stored number differs, nothing is written (PostedMeanwhile).
// Otherwise its lines and row are replaced under the same number, unless the invoice, or a
// day-invoice line of this bill, has a payment or a credit recorded (then nothing changes). A
// day's bulk-bill invoice is made only when a line goes to it. The bill keeps the number of its
// patient invoice, or 0 when nothing went to the patient (no such invoice is kept); it stands
// posted either way. Every line of the day's bulk-bill invoices that came from one of this bill's lines is
// removed before the lines are routed again. Every invoice line written is dated `day` (its
// SortDate too, as the invoice line grid writes it), whatever the clock says, and its amount is
// whole cents.
Result Post(QSqlDatabase db, qint64 bill, qint64 invoiceNumber, const QDate& day);

// The invoice "Show invoice" opens for the bill: its patient invoice (invoiceNumber, as the
// panel holds it) or, for a bill without one, the day's bulk-bill invoice that holds its first
// posted line; 0 when there is none (the bill is not posted). Raises DbError.
qint64 InvoiceToShow(QSqlDatabase db, qint64 bill, qint64 invoiceNumber);

// The bill's invoice number as stored: 0 while it is unposted, -1 when the bill is gone.
qint64 StoredInvoice(QSqlDatabase db, qint64 bill);
QString PostedMeanwhileText(qint64 invoice);
// True while the bill stands posted (a deleted line of its invoice takes that back).
bool IsPosted(QSqlDatabase db, qint64 bill);

// Why an earlier posting of the bill may not be re-created; empty when nothing stands in the way.
QString RepostRefusal(QSqlDatabase db, qint64 bill, qint64 invoiceNumber, const QDate& day);

// Removes the day-invoice lines posted from bill line `line` and the line itself, in one
// transaction; refused (false, nothing written) when one of those invoice lines has a payment.
bool DeleteBillLine(QSqlDatabase db, qint64 line);

// True when a day-invoice line posted from one of the bill's lines has a payment allocated.
bool DayLinesPaid(QSqlDatabase db, qint64 bill);
// Removes the day-invoice lines posted from the bill's lines (in the caller's transaction).
void RemoveDayLines(QSqlDatabase db, qint64 bill);

inline constexpr char RepostQuestion[] =
    "This bill has already been posted to an invoice. Would you like to re-create the invoice now?\n\n"
    "(Answering 'Yes' will overwrite any changes you may have made to the invoice since it was created. "
    "Answer 'No' to see the invoice without overwriting it.";
inline constexpr char RepostTitle[] = "Post to invoice";
inline constexpr char PostedPatient[] =
    "The bill was successfully posted to an invoice. Would you like to see the invoice now?";
inline constexpr char PostedMedicare[] =
    "The bill was successfully posted to an invoice. There is no patient component to this bill, would you "
    "like to see the related Medicare invoice now?";
inline constexpr char PostedRepat[] =
    "The bill was successfully posted to an invoice. There is no patient component to this bill, would you "
    "like to see the related Veteran Affairs invoice now?";
inline constexpr char PostedTitle[] = "Posted";
inline constexpr char UnbilledHead[] = "These lines were billed to no one, because their billing code is not in the list:";
inline constexpr char UnbilledAdvice[] = "Choose a billing code from the list for each of them and post the bill again.";
inline constexpr char ErrorText[] = "There was an error posting this bill to an invoice.";
inline constexpr char ErrorTitle[] = "Error";
inline constexpr char PaidRefusal[] =
    "This bill's invoice has payments or credits recorded against it and cannot be re-created.";
inline constexpr char LinePaidRefusal[] =
    "This line has been posted to an invoice that has a payment recorded against it and cannot be deleted.";
// The refusals name where the client is set, by the menu path: Settings > Application > Business details.
inline constexpr char NoMedicareClient[] =
    "No client is set for Medicare bulk-bill invoices. Type the code of the client Medicare is billed as in "
    "\"Medicare client\" under Settings > Application > Business details.";
inline constexpr char NoRepatClient[] =
    "No client is set for veterans' affairs bulk-bill invoices. Type the code of the client veterans' affairs is "
    "billed as in \"Veterans' affairs client\" under Settings > Application > Business details.";
inline constexpr char UnknownPatient[] = "unknown patient";
inline constexpr char BillGone[] = "This bill no longer exists; another user may have removed it.";

} // namespace BillPosting
