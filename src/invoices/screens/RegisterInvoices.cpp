#include "invoices/screens/RegisterInvoices.h"

#include "invoices/screens/frmAutoPayments.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmInvoiceTemplates.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmPayment.h"
#include "invoices/screens/frmSelectClient.h"
#include "invoices/screens/wizSchedule.h"
#include "invoices/InvoiceReports.h"
#include "invoices/LedgerReports.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterInvoices()
{
    WindowRegistry& registry = WindowRegistry::instance();
    // Each owner makes its own client form, binds it with Table and keeps it; the client
    // selection, payment and credit dialogs likewise belong to the screen that made them.
    registry.registerScreen(QStringLiteral("frmClients"), [] { return new frmClients; });
    registry.registerScreen(QStringLiteral("frmSelectClient"), [] { return new frmSelectClient; });
    registry.registerScreen(QStringLiteral("frmPayment"), [] { return new frmPayment; });
    registry.registerScreen(QStringLiteral("frmInvoiceReverse"), [] { return new frmInvoiceReverse; });
    // A new invoice screen for each opener, which sets Table.
    registry.registerScreen(QStringLiteral("frmInvoices"), [] { return new frmInvoices; });
    // A new scheduled payments wizard for each opener, which sets cn.
    registry.registerScreen(QStringLiteral("wizSchedule"), [] { return new wizSchedule; });
    // A new invoice templates screen for each opener, which sets Table.
    registry.registerScreen(QStringLiteral("frmInvoiceTemplates"), [] { return new frmInvoiceTemplates; });
    // The start-up offers the scheduled payments and loan repayments that have fallen due.
    services().commands.add(CommandKeys::ProcessDueScheduledPayments, [] { frmAutoPayments::ProcessDueScheduledPayments(); });
    // The debtor and creditor reports read the invoice tables.
    services().reportBuilders.add(QStringLiteral("AgedSummary"), std::make_shared<LedgerReports::AgedSummary>());
    services().reportBuilders.add(QStringLiteral("OverdueSummary"), std::make_shared<LedgerReports::OverdueSummary>());
    services().reportBuilders.add(QStringLiteral("TaxReport"), std::make_shared<LedgerReports::TaxReport>());
    services().reportBuilders.add(QStringLiteral("Statement"), std::make_shared<InvoiceReports::Statement>());
    services().reportBuilders.add(QStringLiteral("Invoice"), std::make_shared<InvoiceReports::Invoice>());
    services().reportBuilders.add(QStringLiteral("MedicalInvoice"), std::make_shared<InvoiceReports::MedicalInvoice>());
    services().reportBuilders.add(QStringLiteral("MedicalInvoiceList"), std::make_shared<InvoiceReports::InvoiceList>());
}
