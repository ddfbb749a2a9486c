#pragma once

#include "platform/InvoiceLedger.h"
#include "platform/ReportBuilder.h"

// The printed documents of one client or one invoice, read from the invoice tables.
//
// "Statement" (Spec "D" or "C"; "Number" a client code, or empty for every client; "StartDate",
// "EndDate"; "Detail" above 0 adds each invoice's credits and payments under it): per client a
// first row "Brought forward" (what the client's invoices dated before the
// period still owe), then each invoice dated in the period with its total, what was credited,
// what was paid and what is still due, and the client's total; a grand total when several
// clients are listed. For every invoice, total - credited - paid = still due, as the invoice
// tables keep them.
//
// "Invoice" (Spec "D" or "C", "Number" the invoice, "Credit", "Balance"; "Table" "Invoice"): the
// invoice page with the business header, the client block, the terms, the lines and the totals
// (sales excluding GST, GST, freight and its GST, total). Lines that do not fit on the front page
// go on to the second page, marked "page 2". With "Credit" True it prints the credit note: only
// the credit lines, amounts shown positive, under the heading "Credit Note" and the word
// "Credit" in the totals. With "Balance" True it prints the reprint: the heading says so and the
// amount paid and the balance owing stand above the totals. A creditor invoice is worded for a
// purchase ("Purchase Invoice", "Purchases", the supplier's reference).
namespace InvoiceReports {

// "MedicalInvoiceList" (Spec "D"; "list" invoice numbers each after a comma, as the overdue
// invoices command passes them; "balance"): every listed invoice on its own invoice pages, one
// after the other, each starting on a new page. Numbers that name no invoice are passed over.
//
// How many lines the front page holds; the rest go on the second page.
inline constexpr int FrontPageLines = 20;

class Statement : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class Invoice : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

// "MedicalInvoice" (Spec "D", "Number" the invoice, "Balance"): the memorandum of fees of a
// patient's invoice: the business header, the date and "Account number", the patient's name and
// address in the envelope window, each line with what it charged ("Subtotal", TotalDue) and what
// is still owed ("Balance Owing", StillDue), and their totals. With "Balance" True it is the
// receipt: headed "Receipt", its last column the amount paid on each line (TotalDue - StillDue).
class MedicalInvoice : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class InvoiceList : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

// The client's name as the reports show it: its Name, or its code when it has none.
QString ClientName(QSqlDatabase db, const QString& code);

// An invoice as the lists name it: a creditor invoice by the supplier's reference where it has
// one, else by its number.
QString ShownNumber(InvoiceLedger::Ledger ledger, qint64 number, const QString& reference);

// The words of a client's term: "30 days from invoice date", "7 days from end of month" (a Null
// or blank term is the default one).
QString TermWords(const QVariant& term);

} // namespace InvoiceReports
