#pragma once

#include "platform/ReportBuilder.h"

#include <QDate>

// The debtor and creditor reports read from the invoice tables.
//
// "AgedSummary" (Spec "D" or "C"): one row per client owing anything, with "Total owed" split
// into not due yet, current, 30, 60, 90 and 120+ days as of the report's day, and a total.
// "OverdueSummary" (Spec "D" or "C"): one row per client with an overdue invoice: total owed, not
// due yet, the overdue amount and the days the oldest overdue invoice is late, and a total.
// Both age the invoices afresh for the current user (InvoiceAgeing::RebuildAged), so ZAged holds
// the invoices of this run when the report is shown. The day is "ReportDate" when given, else
// today.
//
// "TaxReport": the GST of the debtor and creditor invoices over "StartDate" to "EndDate", invoice
// by invoice, with totals, and a summary of GST collected less GST paid. Under the accruals model
// an invoice counts with its lines dated in the period; under the cash model with the payments
// allocated to its lines whose cashbook rows are dated in the period. Amounts include tax; the
// tax of an amount at rate r is amount - amount / (1 + r), r the rate of the tax code of the
// line's account, as the activity statement takes it.
namespace LedgerReports {

class AgedSummary : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class OverdueSummary : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class TaxReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

// The report's day: "ReportDate" when given, else today.
QDate ReportDay(const ReportParameters& parameters);

} // namespace LedgerReports
