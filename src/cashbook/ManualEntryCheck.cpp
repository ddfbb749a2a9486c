/*
 * Decides before a new cashbook row whether it may go ahead, reading the accounting model, then
 * the remembered answer or the dialog's, and mapping the answer to a Decision.
 */
#include "cashbook/ManualEntryCheck.h"

#include "platform/AppEnvironment.h"
#include "platform/Vb.h"

namespace ManualEntryCheck {

Decision ConfirmManualEntry(QSqlDatabase db, bool paymentsOnView, bool invoicesAvailable, const QString& remembered,
    const std::function<int()>& ask)
{
    Decision d;
    // Any model other than this exact text leaves the default Decision: nothing is refused or
    // opened.
    if (AppEnvironment::GetSetting(db, QStringLiteral("AccountingModel")) != QLatin1String("Accruals Accounting"))
        return d;
    int answer = int(vb::Val(remembered));
    // A remembered 0 means asking; with no ask function the answer stays 0 and the row goes ahead.
    if (answer == 0 && ask) answer = ask();
    switch (answer) {
    case No:
        d.Cancel = 1;
        break;
    case JumpToInvoices:
        d.Cancel = 1;
        d.OpenInvoices = invoicesAvailable;
        // Without invoices, Ledger stays empty.
        if (invoicesAvailable) d.Ledger = paymentsOnView ? InvoiceLedger::Ledger::Creditors : InvoiceLedger::Ledger::Debtors;
        break;
    default: // Yes, a closed dialog and anything else let the row go ahead
        break;
    }
    return d;
}

QString RememberedText(int answer, bool neverAskAgain)
{
    return neverAskAgain ? QString::number(answer) : QStringLiteral("0");
}

} // namespace ManualEntryCheck
