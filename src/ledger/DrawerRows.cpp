#include "ledger/DrawerRows.h"

#include "platform/ReferenceCodes.h"

namespace DrawerRows {

QString TopLevel(const QString& alias)
{
    // The codes are written into the statement itself, so the partial index of the unbanked drawer
    // rows (CashDraw <> 0 OR ReferenceCode = 'DINV') serves it.
    return QStringLiteral("(%1.ParentNumber = 0 AND %1.PaymentType IN ('Cash', 'Cheque', 'Credit Card Manual') "
                          "AND (%1.CashDraw <> 0 OR (%1.ReferenceCode = %2 AND EXISTS (SELECT 1 FROM BTransactions AS dl "
                          "INNER JOIN DInvoicePayments AS dp ON dp.TransactionNumber = dl.[Number] "
                          "INNER JOIN MBills AS dm ON dm.InvoiceNumber = dp.InvoiceNumber WHERE dl.ParentNumber = %1.[Number]))))")
        .arg(alias, ReferenceCode::Sql({ReferenceCode::DebtorPayment}));
}

QString BankedDay(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1.BankedCashDraw <> 0 AND %1.BankedDate IS NOT NULL THEN date(%1.BankedDate) END")
        .arg(alias);
}

} // namespace DrawerRows
