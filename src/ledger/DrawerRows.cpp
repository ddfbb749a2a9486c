#include "ledger/DrawerRows.h"

#include "platform/InvoiceLedger.h"
#include "platform/ReferenceCodes.h"

namespace DrawerRows {

QString TopLevel(const QString& alias)
{
    // The code is written into the statement itself, as the partial index of the unbanked drawer
    // rows names it. The payments of the bills' invoices are found once per statement, from the bills (none
    // outside a medical practice), not looked up for every payment of an invoice.
    // "+" keeps the index of the top-level rows out: the rows are sought through the indexes of the
    // unbanked drawer rows and of the banking days.
    return QStringLiteral("(+%1.ParentNumber = 0 AND %1.PaymentType IN ('Cash', 'Cheque', 'Credit Card Manual') "
                          "AND (%1.CashDraw <> 0 OR (%1.ReferenceCode = %2 AND %1.[Number] IN (SELECT dl.ParentNumber "
                          "FROM MBills AS dm INNER JOIN %3 AS dp ON dp.InvoiceNumber = dm.InvoiceNumber "
                          "INNER JOIN BTransactions AS dl ON dl.[Number] = dp.TransactionNumber))))")
        .arg(alias, ReferenceCode::Sql({ReferenceCode::DebtorPayment}),
             InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Payments));
}

QString MayHoldAny()
{
    return QStringLiteral("(EXISTS (SELECT 1 FROM MTimesheets) OR EXISTS (SELECT 1 FROM MBills))");
}

QString BankedDay(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1.BankedCashDraw <> 0 AND %1.BankedDate IS NOT NULL THEN date(%1.BankedDate) END")
        .arg(alias);
}

} // namespace DrawerRows
