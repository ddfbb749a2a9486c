/*
 * Gives the creditor ledger's purchase order table and counter names, the SQL the purchase order
 * screen lists orders and lines with, and the adding, deleting and printing of one order. Every
 * table and counter name passes through creditorsOnly, so a call for any other ledger throws
 * AppError before SQL is built or run. Adding takes the number from the order counter and inserts
 * the row in one transaction. Deleting runs inside ConfirmedDelete and removes the lines before
 * the order row. Printing opens the "Invoice" report with Table "PurchaseOrder", which
 * InvoiceOrPurchaseOrder sends to the purchase order page.
 */
#include "documents/PurchaseOrderStore.h"

#include "documents/ConfirmedDelete.h"

#include "invoices/InvoiceStore.h"
#include "platform/AppEnvironment.h"
#include "base/AppError.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/InvoiceLedger.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReportDocument.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"


namespace PurchaseOrderStore {

namespace {

// Purchase orders are the creditors' alone: neither their tables nor their counters have a
// debtors' pair.
QString creditorsOnly(InvoiceLedger::Ledger ledger, const QString& name)
{
    // The ledger is checked before the name is handed back, so a debtors' name never reaches an
    // SQL string.
    if (ledger != InvoiceLedger::Ledger::Creditors)
        throw AppError(QStringLiteral("Purchase orders are kept for the creditor ledger only."));
    return name;
}

QString creditorsOnly(InvoiceLedger::Ledger ledger, InvoiceLedger::Table table)
{
    // TableName is evaluated first, and the overload above then refuses any ledger but the
    // creditors'.
    return creditorsOnly(ledger, InvoiceLedger::TableName(ledger, table));
}

} // namespace

QString OrderTable(InvoiceLedger::Ledger ledger) { return creditorsOnly(ledger, InvoiceLedger::Table::PurchaseOrders); }
QString LineTable(InvoiceLedger::Ledger ledger) { return creditorsOnly(ledger, InvoiceLedger::Table::PurchaseOrderLines); }

QString OrderCounter(InvoiceLedger::Ledger ledger) { return creditorsOnly(ledger, CounterName::PurchaseOrder); }
QString LineCounter(InvoiceLedger::Ledger ledger) { return creditorsOnly(ledger, CounterName::PurchaseOrderLine); }

// The screen's list follows rowid, which the header describes as the order the orders were added
// in.
QString ListSql(InvoiceLedger::Ledger ledger) { return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(OrderTable(ledger)); }

QString LinesSql(InvoiceLedger::Ledger ledger)
{
    return QStringLiteral("SELECT * FROM %1 WHERE PurchaseOrderNumber = ? ORDER BY [Date], rowid").arg(LineTable(ledger));
}

qint64 AddPurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QDate& today)
{
    // The counter step and the insert share one transaction. Because of that, the header's promise
    // that nothing is written on DbError covers the counter as well.
    Transaction tx(db);
    const qint64 number = Counters::Next(db, OrderCounter(ledger));
    // An order starts with NoSupplier ("[NEW]") as its Client until a supplier is chosen.
    Db::exec(db, QStringLiteral("INSERT INTO %1 ([Number], [Date], Client) VALUES (?, ?, ?)").arg(OrderTable(ledger)),
             {number, vb::SqlDate(today), QString::fromLatin1(NoSupplier)});
    tx.commit();
    return number;
}

DeleteOutcome DeletePurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title)
{
    return ConfirmedDelete::Run(db, QString::fromLatin1(DeleteQuestion), title, [&] {
        Transaction tx(db);
        // The lines go before their order row, both in one transaction that ConfirmedDelete runs
        // only after its right check and question.
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE PurchaseOrderNumber = ?").arg(LineTable(ledger)), {number});
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(OrderTable(ledger)), {number});
        tx.commit();
    });
}

void PrintPurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number)
{
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Invoice"));
    // The number is passed as a double, and the parameters are set in the order the header lists.
    report->SetParameter(QStringLiteral("Number"), number);
    report->SetParameter(QStringLiteral("Table"), QStringLiteral("PurchaseOrder"));
    // Spec is the ledger's letter ("C"), which the report uses to find the creditors' tables.
    report->SetParameter(QStringLiteral("Spec"), InvoiceLedger::Prefix(ledger));
    report->SetParameter(QStringLiteral("Connection"), db.connectionName());
    report->ShowDocument();
}

} // namespace PurchaseOrderStore
