#include "documents/screens/RegisterDocuments.h"

#include "documents/PurchaseOrderReports.h"
#include "platform/Services.h"

void RegisterDocuments()
{
    // Registered after the invoices' own "Invoice": a purchase order prints through it too.
    services().reportBuilders.add(QStringLiteral("Invoice"), std::make_shared<PurchaseOrderReports::InvoiceOrPurchaseOrder>());
}
