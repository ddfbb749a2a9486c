#pragma once

#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceReports.h"
#include "invoices/InvoiceStore.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

// A client named by rows of every kind that refers to a client by its code: debtor and creditor
// invoices, template lines of both ledgers and their templates' default clients (scheduled
// payments are creditor templates), quotations and their cost lines, purchase orders, loans, a
// patient's bill and the patient row; the cashbook names no client. The client's debtor invoice is
// written through the invoice store and paid in part through the payment posting, so its statement
// has a figure to keep.
namespace ClientUses {

// Each column that names a client, as "Table.Column".
inline const QStringList Columns = {
    "BClients.Number",         "DInvoices.Client",          "CInvoices.Client",
    "DInvoiceLines.TemplateClient", "CInvoiceLines.TemplateClient", "DInvoiceTemplates.DefaultClient",
    "CInvoiceTemplates.DefaultClient", "DQuotes.Client",   "DQuoteCostLines.Supplier",
    "CPurchaseOrders.Client",  "CLoanSchedules.Client",     "MBills.Client",
    "BClientDetails_Patient.Client",
};

// The columns of Columns in which a row names code, spelt as it is (a code differing in case alone
// is another spelling).
inline QStringList Naming(QSqlDatabase db, const QString& code)
{
    QStringList out;
    for (const QString& c : Columns) {
        const QStringList parts = c.split('.');
        if (Db::scalar(db, QString("SELECT COUNT(*) FROM %1 WHERE [%2] = ? COLLATE BINARY").arg(parts[0], parts[1]), {code}).toInt() > 0)
            out << c;
    }
    return out;
}

// The client (code, name) with a row of every kind naming it. Its debtor invoice of 10/02/2025
// holds a line of 110.00 (GST included) and is paid 40.00 on 20/02/2025.
inline void Write(QSqlDatabase db, const QString& code, const QString& name, const QString& user, const QDateTime& now)
{
    Db::exec(db, "INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)", {code, name});
    const QDate day(2025, 2, 10);
    const qint64 invoice = InvoiceStore::AddInvoice(db, InvoiceLedger::Ledger::Debtors, code, day, user, now);
    const qint64 line = Counters::Next(db, InvoiceStore::LineCounter(InvoiceLedger::Ledger::Debtors));
    // The line as the line grid stores it.
    Db::exec(db,
             "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
             "Price, Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, 'Goods', '1001', 1, 100, 0.1, 10, 110, 110)",
             {line, invoice, vb::SqlDate(day), vb::SqlDate(day)});
    InvoicePayment::Request r;
    r.ledger = InvoiceLedger::Ledger::Debtors;
    r.invoiceNumber = invoice;
    r.invoiceText = QString::number(invoice);
    r.amountText = "40.00";
    r.dateText = "20/02/2025";
    r.type = "EFT";
    r.details = name;
    r.account = "5001";
    r.option = 1;
    const InvoicePayment::Result paid = InvoicePayment::Post(db, r, 0, user, now);
    ASSERT_EQ(paid.outcome, InvoicePayment::Outcome::Posted) << paid.text.toStdString();
    InvoiceStore::AddInvoice(db, InvoiceLedger::Ledger::Creditors, code, day, user, now);

    const char* const rows[] = {
        "INSERT INTO DInvoiceTemplates ([Number], DefaultClient) VALUES (71, ?)",
        "INSERT INTO CInvoiceTemplates ([Number], DefaultClient) VALUES (72, ?)",
        "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, TemplateClient) VALUES (9071, 0, ?)",
        "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, TemplateClient) VALUES (9072, 0, ?)",
        "INSERT INTO DQuotes ([Number], Client) VALUES (73, ?)",
        "INSERT INTO DQuoteCostLines (CostLineNumber, QuoteNumber, Supplier) VALUES (74, 73, ?)",
        "INSERT INTO CPurchaseOrders ([Number], Client) VALUES (75, ?)",
        "INSERT INTO CLoanSchedules ([Number], Client) VALUES (76, ?)",
        "INSERT INTO MBills ([Number], Client) VALUES (77, ?)",
        "INSERT INTO BClientDetails_Patient (Client, MCNumber) VALUES (?, '2123 45678 1')",
    };
    for (const char* sql : rows) Db::exec(db, sql, {code});
}

// What the client's statement of February 2025 says is still due.
inline double StillDue(QSqlDatabase db, const QString& code)
{
    ReportParameters p;
    p.set("StartDate", "01/02/2025");
    p.set("EndDate", "28/02/2025");
    p.set("Number", code);
    p.set("Spec", "D");
    const ReportModel m = InvoiceReports::Statement().Build(p, db);
    if (m.sections.isEmpty() || m.sections[0].rows.isEmpty()) return 0;
    return m.sections[0].rows.last().cells.value(6).toDouble();
}

} // namespace ClientUses
