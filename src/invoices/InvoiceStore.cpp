/*
 * Implements the invoice store for one ledger: table and counter names chosen per ledger, the SQL
 * of the invoice list and its lines, adding and deleting invoices, the client's delivery address,
 * and the print commands. Adding and deleting both go through InvoicePosting, each with an audit
 * entry built by headerEntry and followed by Commit. A delete first checks the delete right, then
 * checks for allocations, then asks the user, then checks for allocations again inside a
 * Transaction before removing anything. The delivery look-ups read BClients through two parallel
 * column lists. The print functions only set report parameters and show the document.
 */
#include "invoices/InvoiceStore.h"

#include "accounts/PeriodService.h"
#include "base/AppError.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/ClientStore.h"
#include "cashbook/InvoicePosting.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace InvoiceStore {

namespace {

// DeliveryColumns and PostalColumns must stay the same length and in the same order of roles.
// DefaultDelivery selects them as one joined list and reads the postal set by offsetting by
// DeliveryColumns.size().
const QStringList DeliveryColumns = {QStringLiteral("ShipAddress"), QStringLiteral("ShipSuburb"),
                                     QStringLiteral("ShipState"), QStringLiteral("ShipPostcode"),
                                     QStringLiteral("ShipName")};
const QStringList PostalColumns = {QStringLiteral("Address"), QStringLiteral("Suburb"), QStringLiteral("State"),
                                   QStringLiteral("Postcode"), QStringLiteral("Name")};


// The audit row of an invoice header: no account, amount 0, record kind 1.
AuditWriter::Entry headerEntry(const char* action, InvoiceLedger::Ledger ledger, qint64 number)
{
    // Fields not set here keep the Entry's defaults. The record is whatever number the caller
    // passes, 0 when the invoice is not yet numbered.
    AuditWriter::Entry audit;
    audit.action = QString::fromLatin1(action);
    audit.area = AuditArea(ledger);
    audit.record = number;
    audit.recordKind = 1;
    return audit;
}

} // namespace

QString InvoiceTable(InvoiceLedger::Ledger ledger) { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices); }
QString LineTable(InvoiceLedger::Ledger ledger) { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines); }
QString PaymentTable(InvoiceLedger::Ledger ledger) { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments); }
// OfLedger picks the first name for the debtor ledger and the second for the creditor ledger; the
// other two counter functions below work the same way.
QString InvoiceCounter(InvoiceLedger::Ledger ledger)
{
    return CounterName::OfLedger(ledger, CounterName::DebtorInvoice, CounterName::CreditorInvoice);
}
QString LineCounter(InvoiceLedger::Ledger ledger)
{
    return CounterName::OfLedger(ledger, CounterName::DebtorInvoiceLine,
                                 CounterName::CreditorInvoiceLine);
}
QString TemplateCounter(InvoiceLedger::Ledger ledger)
{
    return CounterName::OfLedger(ledger, CounterName::DebtorTemplate, CounterName::CreditorTemplate);
}

// Every ledger value other than Creditors gets the debtor wording.
QString AuditArea(InvoiceLedger::Ledger ledger)
{
    return ledger == InvoiceLedger::Ledger::Creditors ? QStringLiteral("creditor invoices") : QStringLiteral("debtor invoices");
}

QString ListSql(InvoiceLedger::Ledger ledger)
{
    // Nearly every row is an invoice (template headers are few), and likely() tells the planner so:
    // without it the TemplateNumber index looks selective, and every read of the list, a first
    // page included, sorted all of the ledger's rowids. The term stays open to the index, which
    // serves the list narrowed to one client (TemplateNumber, Client) as before.
    return QStringLiteral("SELECT * FROM %1 WHERE likely(TemplateNumber = 0) ORDER BY rowid").arg(InvoiceTable(ledger));
}

QString LinesSql(InvoiceLedger::Ledger ledger)
{
    // The single placeholder takes the invoice number.
    return QStringLiteral("SELECT * FROM %1 WHERE InvoiceNumber = ? ORDER BY SortDate, LineNumber").arg(LineTable(ledger));
}

qint64 AddInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& client, const QDate& today,
                  const QString& user, const QDateTime& now)
{
    InvoicePosting posting(db, ledger, user, now);
    // The audit entry carries record 0 because the number is only known once AddInvoice returns
    // it.
    const qint64 number = posting.AddInvoice({.Date = today, .Client = client}, headerEntry(AuditWriter::Added, ledger, 0));
    posting.Commit();
    return number;
}

bool HasAllocations(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number)
{
    // The number is bound twice, once per placeholder. A row means a payment names the invoice
    // directly or names one of its lines. LIMIT 1 stops at the first match, and an invalid scalar
    // (no row) means no allocation.
    return Db::scalar(db,
                      QStringLiteral("SELECT 1 FROM %1 WHERE InvoiceNumber = ? OR InvoiceLineNumber IN "
                                     "(SELECT LineNumber FROM %2 WHERE InvoiceNumber = ?) LIMIT 1")
                          .arg(PaymentTable(ledger), LineTable(ledger)),
                      {number, number})
        .isValid();
}

DeleteOutcome DeleteInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title,
                            const QString& user, const QDateTime& now)
{
    try {
        // The delete right is checked before anything else, so a user without it sees no question
        // and no payments message.
        if (!UserRights::CheckMayDelete(db)) return DeleteOutcome::NotAllowed;
        // Shared by the check before the question and the one inside the transaction, so both
        // refusals show the same message and return the same outcome.
        auto refuse = [&] {
            prompt().msgBox(nullptr, QString::fromLatin1(HasPaymentsText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), title);
            return DeleteOutcome::HasPayments;
        };
        // The first check is made before asking, so the user is not asked to confirm a delete that
        // would be refused anyway.
        if (HasAllocations(db, ledger, number)) return refuse();
        const int answer = prompt().msgBox(nullptr, QString::fromLatin1(DeleteQuestion),
                                           int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                           QString::fromLatin1(DeleteTitle));
        // DefaultButton2 makes No the default choice; any answer other than Yes ends here without
        // a transaction.
        if (answer != MsgBox::Yes) return DeleteOutcome::NotConfirmed;
        Transaction tx(db);
        // Another user may have paid the invoice while the question was open.
        if (HasAllocations(db, ledger, number)) {
            // The rollback comes before refuse() opens its message box, so the transaction does
            // not stay open while the message is shown.
            tx.rollback();
            return refuse();
        }
        InvoicePosting posting(db, ledger, user, now);
        posting.RemoveInvoice(number, headerEntry(AuditWriter::Deleted, ledger, number));
        posting.Commit();
        // The posting is committed before the outer transaction, so the removed lines, header and
        // audit row all land in the same commit.
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const AppError& e) {
        // Any AppError from the checks, the posting or the commit ends up here as a Critical
        // message box, and the outcome is Failed.
        prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), title);
        return DeleteOutcome::Failed;
    }
}


std::optional<QStringList> DefaultDelivery(QSqlDatabase db, const QString& client)
{
    // Ten columns are selected: the five delivery columns, then the five postal columns.
    const QStringList all = DeliveryColumns + PostalColumns;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT %1 FROM BClients WHERE [Number] = ?").arg(all.join(", ")), {client});
    if (!q.next()) return std::nullopt;
    // No delivery street: the client has no default delivery address, the postal one serves.
    const int first = vb::IsNull(q.value(0)) ? DeliveryColumns.size() : 0;
    QStringList out;
    // vb::Text turns a Null column into empty text.
    for (int i = 0; i < DeliveryColumns.size(); ++i) out << vb::Text(q.value(first + i));
    return out;
}

bool MakeDefaultDelivery(QSqlDatabase db, const QString& client, const QStringList& delivery)
{
    QVariantMap columns;
    for (int i = 0; i < DeliveryColumns.size(); ++i) {
        // QStringList::value gives empty text past the end, so a list shorter than five stores
        // Null in the remaining columns.
        const QString v = delivery.value(i);
        columns.insert(DeliveryColumns[i], v.isEmpty() ? QVariant() : QVariant(v));
    }
    return ClientStore::Update(db, client, columns);
}

QString ClientFilter(const QString& client)
{
    // The client code goes through Db::SqlQuote before it is placed between the single quotes of
    // the filter text.
    return QStringLiteral("Client = '%1'").arg(Db::SqlQuote(client));
}

QStringList StatementPresets(QSqlDatabase db, const QString& client, const QDate& today)
{
    const std::optional<PeriodService::Period> period = PeriodService::ReportActivePeriod(db);
    // With no active period the start preset is "1:" followed by nothing.
    const QString start = period ? vb::FormatDate(period->PeriodStart, QStringLiteral("dd/mm/yyyy")) : QString();
    // Takes the 1st of today's month, adds a month and goes back a day, giving the month's last
    // day (28 to 31 as the month has).
    const QDate end = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    return {QStringLiteral("1:") + start, QStringLiteral("2:") + vb::FormatDate(end, QStringLiteral("dd/mm/yyyy")),
            QStringLiteral("32:") + client, QStringLiteral("4:1")};
}

void PrintInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number, bool credit, bool balance)
{
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Invoice"));
    report->SetParameter(QStringLiteral("Spec"), InvoiceLedger::Prefix(ledger));
    report->SetParameter(QStringLiteral("Table"), QStringLiteral("Invoice"));
    report->SetParameter(QStringLiteral("Credit"), credit);
    report->SetParameter(QStringLiteral("Balance"), balance);
    report->SetParameter(QStringLiteral("Number"), number);
    // The connection name is passed so the report can read through the same connection as the
    // caller.
    report->SetParameter(QStringLiteral("Connection"), db.connectionName());
    report->ShowDocument();
}

void PrintMedicalInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number, bool balance)
{
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("MedicalInvoice"));
    report->SetParameter(QStringLiteral("Spec"), InvoiceLedger::Prefix(ledger));
    report->SetParameter(QStringLiteral("Table"), QStringLiteral("Invoice"));
    report->SetParameter(QStringLiteral("Balance"), balance);
    report->SetParameter(QStringLiteral("Number"), number);
    report->SetParameter(QStringLiteral("Connection"), db.connectionName());
    report->ShowDocument();
}

bool PrintStatement(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& client, const QDate& today)
{
    const QString spec = InvoiceLedger::Prefix(ledger);
    long flags = ReportEngine::StartDateFlag | ReportEngine::EndDateFlag | ReportEngine::DetailFlag
                 | ReportEngine::NumberFlag;
    std::shared_ptr<ReportOptions> options;
    // ShowOptions fills options from the dialog. On Cancelled, no report is opened.
    if (reportEngine().ShowOptions(flags, options, StatementPresets(db, client, today)) == ReportEngine::Cancelled)
        return false;
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Statement"));
    report->SetParameter(QStringLiteral("StartDate"), options->StartDate);
    report->SetParameter(QStringLiteral("EndDate"), options->EndDate);
    report->SetParameter(QStringLiteral("Number"), options->Number);
    // Detail is passed as qint64; the statement treats any value above 0 as "add credits and
    // payments".
    report->SetParameter(QStringLiteral("Detail"), qint64(options->Detail));
    report->SetParameter(QStringLiteral("Spec"), spec);
    report->ShowDocument();
    return true;
}

} // namespace InvoiceStore
