/*
 * Shows the debtor overdue summary, then the invoice pages of every overdue invoice listed in
 * ZAged for the given user.
 */
#include "invoices/OverdueInvoices.h"

#include "platform/Db.h"
#include "platform/ReportEngine.h"

namespace OverdueInvoices {

// Each number is added after a comma (",12,15"), which is the list format MedicalInvoiceList
// reads. With no overdue rows the list is empty.
QString OverdueList(QSqlDatabase db, const QString& Username)
{
    QString list;
    QSqlQuery rows = Db::exec(db,
                              QStringLiteral("SELECT [Number] FROM ZAged WHERE DaysOverdue > 0 AND Username = ? ORDER BY [Number];"),
                              {Username});
    while (rows.next()) list += QLatin1Char(',') + rows.value(0).toString();
    return list;
}

void Show(ReportEngine& engine, QSqlDatabase db, const QString& Username)
{
    std::shared_ptr<ReportDocument> summary = engine.OpenReport(QStringLiteral("OverdueSummary"));
    summary->SetParameter(QStringLiteral("spec"), QStringLiteral("D"));
    summary->ShowDocument();

    std::shared_ptr<ReportDocument> invoices = engine.OpenReport(QStringLiteral("MedicalInvoiceList"));
    invoices->SetParameter(QStringLiteral("spec"), QStringLiteral("D"));
    invoices->SetParameter(QStringLiteral("list"), OverdueList(db, Username));
    // With balance false each invoice prints as the fees memorandum, not the receipt.
    invoices->SetParameter(QStringLiteral("balance"), false);
    invoices->ShowDocument();
}

} // namespace OverdueInvoices
