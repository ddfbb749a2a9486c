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

QString OrderTable(const QString& letter) { return InvoiceLedger::Letter(letter) + QStringLiteral("PurchaseOrders"); }
QString LineTable(const QString& letter) { return InvoiceLedger::Letter(letter) + QStringLiteral("PurchaseOrderLines"); }
namespace {

// Purchase orders are the creditors' alone: their counters have no debtors' pair.
const QString& creditorsOnly(const QString& letter, const QString& counter)
{
    if (InvoiceLedger::Parse(letter) != InvoiceLedger::Ledger::Creditors)
        throw AppError(QStringLiteral("Purchase orders are kept for the creditor ledger only."));
    return counter;
}

} // namespace

QString OrderCounter(const QString& letter) { return creditorsOnly(letter, CounterName::PurchaseOrder); }
QString LineCounter(const QString& letter) { return creditorsOnly(letter, CounterName::PurchaseOrderLine); }

QString ListSql(const QString& letter) { return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(OrderTable(letter)); }

QString LinesSql(const QString& letter)
{
    return QStringLiteral("SELECT * FROM %1 WHERE PurchaseOrderNumber = ? ORDER BY [Date], rowid").arg(LineTable(letter));
}

qint64 AddPurchaseOrder(QSqlDatabase db, const QString& letter, const QDate& today)
{
    Transaction tx(db);
    const qint64 number = Counters::Next(db, OrderCounter(letter));
    Db::exec(db, QStringLiteral("INSERT INTO %1 ([Number], [Date], Client) VALUES (?, ?, ?)").arg(OrderTable(letter)),
             {number, vb::SqlDate(today), QString::fromLatin1(NoSupplier)});
    tx.commit();
    return number;
}

DeleteOutcome DeletePurchaseOrder(QSqlDatabase db, const QString& letter, qint64 number, const QString& title)
{
    return ConfirmedDelete::Run(db, QString::fromLatin1(DeleteQuestion), title, [&] {
        Transaction tx(db);
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE PurchaseOrderNumber = ?").arg(LineTable(letter)), {number});
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(OrderTable(letter)), {number});
        tx.commit();
    });
}

void PrintPurchaseOrder(QSqlDatabase db, const QString& letter, double number)
{
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Invoice"));
    report->SetParameter(QStringLiteral("Number"), number);
    report->SetParameter(QStringLiteral("Table"), QStringLiteral("PurchaseOrder"));
    report->SetParameter(QStringLiteral("Spec"), InvoiceLedger::Letter(letter));
    report->SetParameter(QStringLiteral("Connection"), db.connectionName());
    report->ShowDocument();
}

} // namespace PurchaseOrderStore
