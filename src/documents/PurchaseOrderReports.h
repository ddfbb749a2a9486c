#pragma once

#include "platform/ReportBuilder.h"

// The printed purchase order, and the "Invoice" report that prints either an invoice or a
// purchase order.
//
// "Invoice" with Table "PurchaseOrder" (Spec the ledger letter, "C"; "Number" the order): the
// invoice page headed "Purchase Order" with the order's number and date, the supplier's name and
// address, the delivery address and name, the lines (date, description, quantity, price, the
// line's whole GST and its total), the totals (lines excluding GST, their GST, freight and its
// GST, total), the special instructions and the conditions of purchase orders (the text template
// "PurchaseOrderNotes"). An order of no such number gives the no-data page. Any other Table is
// an invoice (InvoiceReports::Invoice).
namespace PurchaseOrderReports {

class PurchaseOrder : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

// Registered as "Invoice" in place of the invoices' own builder: a purchase order to
// PurchaseOrder, everything else to InvoiceReports::Invoice.
class InvoiceOrPurchaseOrder : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

} // namespace PurchaseOrderReports
