#pragma once

#include "cashbook/InvoicePosting.h"
#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The invoice tables of one ledger (DInvoices, DInvoiceLines, DInvoicePayments and their "C"
// twins) as the invoice screen reads and writes them: the table and counter names of the
// ledger, the rows the screen lists, a new invoice and the delete of one (each with its
// audit row, in one transaction), the client look-ups of the invoice's client box and delivery
// address, and the values the print commands hand to the report engine.
namespace InvoiceStore {

QString InvoiceTable(InvoiceLedger::Ledger ledger);  // "DInvoices"
QString LineTable(InvoiceLedger::Ledger ledger);     // "DInvoiceLines"
QString PaymentTable(InvoiceLedger::Ledger ledger);  // "DInvoicePayments"
QString InvoiceCounter(InvoiceLedger::Ledger ledger); // "DInvoice"
QString LineCounter(InvoiceLedger::Ledger ledger);    // "DInvoiceLine"
QString TemplateCounter(InvoiceLedger::Ledger ledger); // "DInvoiceTemplate"
// The audit area of an invoice header: "debtor invoices" or "creditor invoices".
QString AuditArea(InvoiceLedger::Ledger ledger);

// The invoices the screen lists, in the order they were added: the ledger's headers whose
// TemplateNumber is 0 (template rows hang on headers of their own that are never listed). The
// rows are read in rowid order as stored, never sorted first; the (TemplateNumber, Client) index
// still serves the list narrowed to one client, and the number's own index a find by number.
QString ListSql(InvoiceLedger::Ledger ledger);
// The lines of one invoice (its Number bound), ordered by SortDate, then LineNumber.
QString LinesSql(InvoiceLedger::Ledger ledger);

// Adds an invoice for the client, dated today: the number from the ledger's counter, the row and
// its "added" audit row (naming user) in one transaction on db, the counter drawn there. Returns
// the number. Raises DbError; nothing is then written and no number is used.
qint64 AddInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& client, const QDate& today,
                  const QString& user, const QDateTime& now);

// True when a payment is allocated to the invoice or to one of its lines.
bool HasAllocations(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number);

// The screen's "Remove current invoice": the delete right, the refusal of an invoice with
// payments allocated to it, the question, then the lines, the header and the "deleted" audit row
// in one transaction. The messages go through the prompt; a failure is shown with title.
enum class DeleteOutcome { Deleted, NotAllowed, HasPayments, NotConfirmed, Failed };
DeleteOutcome DeleteInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title,
                            const QString& user, const QDateTime& now);

inline constexpr char DeleteQuestion[] =
    "Are you sure you want to permanently delete this invoice and all of its associated data ?..";
inline constexpr char DeleteTitle[] = "Confirmation";
inline constexpr char HasPaymentsText[] =
    "This invoice has payments allocated to it. Delete or reverse those payments in the cashbook before "
    "deleting the invoice.";

// "&Use default": the client's default delivery address (ShipAddress, ShipSuburb, ShipState,
// ShipPostcode, ShipName), or its postal address (Address, Suburb, State, Postcode, Name) when
// it has no delivery street; a Null column gives the empty text. Nothing for a code of no client.
std::optional<QStringList> DefaultDelivery(QSqlDatabase db, const QString& client);
// "Make this &default": stores the five texts (in the order above) as the client's default
// delivery address; an empty text is stored as Null. False, and nothing written, when the code
// names no client.
bool MakeDefaultDelivery(QSqlDatabase db, const QString& client, const QStringList& delivery);
inline constexpr char NoClientToUpdateText[] =
    "The delivery address cannot be stored as a default because this invoice's client is not in the "
    "client list.";

// The filter of "Filter by this client" over the listed invoices.
QString ClientFilter(const QString& client);

// The starting values of the statement's options dialog on today: "1:" the start of the newest
// active accounting period (empty when none is active), "2:" the last day of this month, "32:"
// the client code and "4:1".
QStringList StatementPresets(QSqlDatabase db, const QString& client, const QDate& today);

// The print commands, through the services' report engine; each raises ReportError or DbError.
// "Invoice" with Spec, Table "Invoice", Credit, Balance, Number and Connection.
void PrintInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number, bool credit, bool balance);
// "MedicalInvoice" with Spec, Table "Invoice", Balance, Number and Connection.
void PrintMedicalInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number, bool balance);
// The options dialog (flags 39) and, unless it is cancelled, "Statement" with StartDate, EndDate,
// Number, Detail and Spec. False when the dialog was cancelled.
bool PrintStatement(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& client, const QDate& today);

} // namespace InvoiceStore
