#include "invoices/screens/RegisterInvoices.h"

#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmPayment.h"
#include "invoices/screens/frmSelectClient.h"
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
}
