#include "documents/screens/RegisterDocuments.h"

#include "documents/LoanPayments.h"
#include "documents/LoanReports.h"
#include "documents/PurchaseOrderReports.h"
#include "documents/QuoteReport.h"
#include "documents/screens/frmLoanSchedules.h"
#include "documents/screens/frmPurchaseOrders.h"
#include "documents/screens/frmQuotes.h"
#include "documents/screens/wizLoan.h"
#include "platform/CommandKeys.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

#include <memory>

void RegisterDocuments()
{
    // A new loan schedules screen for each menu command, which sets Table.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmLoanSchedules"), [] { return new frmLoanSchedules; });
    // A new loan wizard for each opener (the loan schedules screen), which sets cn.
    WindowRegistry::instance().registerScreen(QStringLiteral("wizLoan"), [] { return new wizLoan; });
    // A new purchase order screen for each opener, which sets Table.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmPurchaseOrders"), [] { return new frmPurchaseOrders; });
    // Registered after the invoices' own "Invoice": a purchase order prints through it too.
    services().reportBuilders.add(QStringLiteral("Invoice"), std::make_shared<PurchaseOrderReports::InvoiceOrPurchaseOrder>());
    // A new quotation screen for each opener, which sets Table.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmQuotes"), [] { return new frmQuotes; });
    services().reportBuilders.add(QStringLiteral("Quote"), std::make_shared<QuoteReport>());
    // The printed loan schedule of the loan screen's "P&rint".
    services().reportBuilders.add(QStringLiteral("Loan"), std::make_shared<LoanReports::Loan>());
    // The due payments' run posts the loan repayments that have fallen due through the loans' posting.
    services().commands.add(CommandKeys::PayLoanScheduleLine, &LoanPayments::PayLoanScheduleLine);
}
