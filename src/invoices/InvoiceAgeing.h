#pragma once

#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// How far the unpaid invoices of a ledger are past their due date, for the aged and overdue
// summaries. An invoice falls due a number of days after its date ("I") or after the end of its
// month ("M"), as its client's invoicing term says ("30-I", "07-M"); a client without a term has
// the default one. The ageing of a run is kept per user in ZAged (Number, Client, Date, Balance,
// DaysOverdue), which the overdue invoices command reads after the overdue summary.
namespace InvoiceAgeing {

// The term of a client without one.
inline constexpr char DefaultTerm[] = "30-I";

// The due date of an invoice of that date under the term (Null or blank: the default term; a
// letter other than "M" counts from the invoice's date).
QDate DueDate(const QDate& invoiceDate, const QVariant& term);

// The columns of the aged summary after "Total owed", in order.
enum class Bucket { NotDueYet, Current, Days30, Days60, Days90, Days120 };
inline constexpr int BucketCount = 6;
// Not due yet up to and including the due date; then current for 1 to 29 days overdue, 30, 60
// and 90 for the next thirty days each, 120+ from 120 days.
Bucket BucketOf(int daysOverdue);

// The ledger of a report's Spec: the ledger its letter names, the debtors' when it names none
// (blank); any other text raises AppError rather than being taken for either.
InvoiceLedger::Ledger LedgerOf(const QString& spec);

// One aged invoice.
struct AgedInvoice {
    qint64 Number = 0;
    QString Client;
    QDate Date;
    double Balance = 0; // the sum of its lines' StillDue
    int DaysOverdue = 0; // as of the day of the run; 0 or less is not yet due
};

// Replaces the user's ZAged rows by the invoices of the ledger that still have an
// amount due, aged as of asOf, in one transaction (joining the caller's). Rows of other users are
// not touched. Raises DbError; the user's rows are then as they were.
void RebuildAged(QSqlDatabase db, const QString& Username, InvoiceLedger::Ledger ledger, const QDate& asOf);

// The user's ZAged rows, by client and invoice number.
QList<AgedInvoice> ReadAged(QSqlDatabase db, const QString& Username);

} // namespace InvoiceAgeing
