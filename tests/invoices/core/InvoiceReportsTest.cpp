/*
 * Checks the statement, invoice and invoice-list reports against a small set of debtor and
 * creditor books built in SetUp. Each test builds a ReportModel through the statement or
 * invoiceReport helpers, which fill ReportParameters and call Build on the fixture's database. It
 * then reads the model's sections, fields and tokens as displayed text through texts and field.
 * Several checks recompute a figure straight from the invoice tables and compare it with the
 * report, so printed and stored amounts are held to agree.
 */
#include "InvoiceBooksFixture.h"

#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceReports.h"

namespace {

// ACME (30-I) with an unpaid invoice of February, and in March an invoice paid in part with one
// line partly credited; BAKER with one March invoice; a creditor invoice with a reference.
class InvoiceReportsTest : public InvoiceBooksFixture {
protected:
    void SetUp() override
    {
        InvoiceBooksFixture::SetUp();
        client("ACME", "Acme Pty Ltd", "30-I");
        // The address and ABN set here are what the invoice's ClientLeft section is expected to
        // print, one value per row.
        Db::exec(db(), "UPDATE BClients SET Address = '1 Long Rd', Suburb = 'Hobart', State = 'TAS', Postcode = '7000', "
                       "ABN = '12 345 678 901' WHERE [Number] = 'ACME'");
        client("BAKER", "Baker & Sons", "07-M");
        client("MILLS", "Northside Flour Mills");
        invoice("D", 10, "2025-02-10", "ACME");
        line("D", 10, "2025-02-10", "February order", "1001.1", 1, 100);
        // The trailing 20 and 2 come out on the invoice as Freight $20.00 and FreightTax $2.00, so
        // invoice 11 carries 22.00 of freight on top of its lines.
        invoice("D", 11, "2025-03-05", "ACME", QString(), 20, 2);
        line("D", 11, "2025-03-05", "Cakes", "1001.1", 4, 25);   // 110.00
        // The line number is kept because the credit row below names it as CreditedLineNumber and
        // its StillDue is rewritten after the credit.
        credited = line("D", 11, "2025-03-05", "Scones", "1001.1", 10, 5); // 55.00
        payInFull("D", 11, "2025-03-20");
        // A credit of 4 scones after the payment: a credit line, the scones line owes 22.00 less.
        Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
                       "Price, Tax, TaxAmount, TotalDue, StillDue, Payed, Credit, CreditedLineNumber) "
                       "VALUES (900, 11, '2025-03-25', '2025-03-05', 'Scones returned', '1001.1', -4, 5, 0.1, 0.5, -22, 0, 1, 1, ?)",
                 {credited});
        // After payInFull the scones line owes nothing; setting its StillDue to -22 leaves invoice
        // 11's lines summing to -22, so with freight of 22.00 the invoice owes 0.00.
        Db::exec(db(), "UPDATE DInvoiceLines SET StillDue = -22 WHERE LineNumber = ?", {credited});
        invoice("D", 12, "2025-03-28", "BAKER");
        line("D", 12, "2025-03-28", "Bread", "1001.1", 1, 80);
        // The reference NFM-77 is what the creditor statement shows in column 2 and the invoice
        // shows as RelatedNumber.
        invoice("C", 5, "2025-03-02", "MILLS", "NFM-77");
        line("C", 5, "2025-03-02", "Flour", "3000.1", 2, 50);
    }
    // The period is March 2025 in dd/MM/yyyy form, so February's invoice 10 becomes the
    // brought-forward row. An empty client gives the all-clients statement, and a nonzero detail
    // adds credit and payment rows under each invoice.
    ReportModel statement(const QString& client, int detail = 0, const QString& spec = "D")
    {
        ReportParameters p;
        p.set("StartDate", "01/03/2025");
        p.set("EndDate", "31/03/2025");
        p.set("Number", client);
        p.set("Detail", detail);
        p.set("Spec", spec);
        return InvoiceReports::Statement().Build(p, db());
    }
    // Credit asks for the credit note instead of the invoice; Balance asks for the reprint that
    // states what was paid and what is owed.
    ReportModel invoiceReport(const QString& spec, qint64 number, bool credit = false, bool balance = false)
    {
        ReportParameters p;
        p.set("Spec", spec);
        p.set("Table", "Invoice");
        p.set("Credit", credit);
        p.set("Balance", balance);
        p.set("Number", number);
        return InvoiceReports::Invoice().Build(p, db());
    }
    // Each cell is formatted by its column's kind, so checks compare displayed strings such as
    // "$110.00" rather than raw numbers.
    static QStringList texts(const Report::Section& s, int column)
    {
        QStringList out;
        for (const Report::Row& r : s.rows)
            out << Report::formatValue(r.cells.value(column), s.columns[column].kind);
        return out;
    }
    static QString field(const ReportModel& m, const QString& id)
    {
        const Report::Field* f = m.field(id);
        return f ? Report::formatValue(f->value, f->kind) : QStringLiteral("<none>");
    }
    qint64 credited = 0;
};

TEST_F(InvoiceReportsTest, AClientsStatementAgreesWithTheInvoiceTables)
{
    const ReportModel m = statement("ACME");
    ASSERT_EQ(m.sections.size(), 1);
    const Report::Section& s = m.sections[0];
    EXPECT_EQ(m.tokens.value("ClientName"), "Acme Pty Ltd");
    EXPECT_EQ(texts(s, 1), (QStringList{"Brought forward", "Acme Pty Ltd", "Total Acme Pty Ltd"}));
    EXPECT_EQ(texts(s, 0), (QStringList{"01/03/2025", "05/03/2025", ""}));
    // Brought forward: February's 110.00. Invoice 11: 187.00 (its lines' 165.00 and the freight's
    // 22.00), 22.00 credited, 165.00 paid on the lines, nothing still due (the lines -22.00, the
    // credit having come after the payment, and the freight 22.00).
    EXPECT_EQ(texts(s, 6), (QStringList{"$110.00", "$0.00", "$110.00"}));
    EXPECT_EQ(texts(s, 3), (QStringList{"", "$187.00", "$187.00"}));
    EXPECT_EQ(texts(s, 4), (QStringList{"", "$22.00", "$22.00"}));
    EXPECT_EQ(texts(s, 5), (QStringList{"", "$165.00", "$165.00"}));
    // Each invoice: total - credited - paid = still due; the still due column adds up.
    const Report::Row& inv = s.rows[1];
    // For invoice 11: 187.00 - 22.00 - 165.00 = 0.00.
    EXPECT_NEAR(inv.cells[3].toDouble() - inv.cells[4].toDouble() - inv.cells[5].toDouble(), inv.cells[6].toDouble(), 0.001);
    // Brought forward 110.00 plus invoice 11's 0.00 gives the 110.00 total.
    EXPECT_NEAR(s.rows[0].cells[6].toDouble() + inv.cells[6].toDouble(), s.rows.last().cells[6].toDouble(), 0.001);
    const double stillDue = Db::scalar(db(), "SELECT SUM(l.StillDue) FROM DInvoiceLines AS l INNER JOIN DInvoices AS i "
                                             "ON i.[Number] = l.InvoiceNumber WHERE i.Client = 'ACME'")
                                    .toDouble()
                                + InvoicePayment::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 11);
    EXPECT_NEAR(s.rows.last().cells[6].toDouble(), stillDue, 0.001);
    EXPECT_EQ(s.rows.last().style, Report::Style::Subtotal);
}

TEST_F(InvoiceReportsTest, DetailShowsCreditsAndPaymentsAndAllClientsGetAGrandTotal)
{
    const ReportModel d = statement("ACME", 1);
    EXPECT_EQ(texts(d.sections[0], 1), (QStringList{"Brought forward", "Acme Pty Ltd", "Credit: Scones returned",
                                                    "Payment", "Total Acme Pty Ltd"}));
    // The credit row sits at level 3, below its invoice's row.
    EXPECT_EQ(d.sections[0].rows[2].level, 3);
    EXPECT_EQ(texts(d.sections[0], 5).last(), "$165.00"); // the lines under an invoice are not summed again

    const ReportModel all = statement(QString());
    EXPECT_EQ(all.tokens.value("ClientName"), "all clients");
    const Report::Section& s = all.sections[0];
    EXPECT_EQ(texts(s, 1).last(), "Total");
    EXPECT_EQ(texts(s, 6).last(), "$198.00"); // 110.00 of ACME (the freight of invoice 11 is still due) and 88.00 of BAKER
    EXPECT_EQ(s.rows.last().style, Report::Style::GrandTotal);

    const ReportModel creditors = statement(QString(), 0, "C");
    // Only the invoice row carries the supplier's reference; the brought-forward and total rows
    // leave it blank.
    EXPECT_EQ(texts(creditors.sections[0], 2), (QStringList{"", "NFM-77", ""}));
}

TEST_F(InvoiceReportsTest, TheInvoiceShowsItsLinesAndTotalsAsStored)
{
    const ReportModel m = invoiceReport("D", 11);
    EXPECT_EQ(m.title, "Tax Invoice");
    EXPECT_EQ(field(m, "InvoiceNumber"), "11");
    EXPECT_EQ(field(m, "InvoiceDate"), "05/03/2025");
    EXPECT_EQ(field(m, "InvoiceTerm"), "30 days from invoice date");
    EXPECT_EQ(field(m, "ActionWord"), "Sales");
    const Report::Section* lines = m.section("Detail");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(texts(*lines, 1), (QStringList{"Cakes", "Scones", "Scones returned"}));
    EXPECT_EQ(texts(*lines, 5), (QStringList{"$110.00", "$55.00", "-$22.00"}));
    // Before tax 100 + 50 - 20 = 130, tax 10 + 5 - 2 = 13, and with freight of 20 + 2 the total is
    // 165.
    EXPECT_EQ(field(m, "TotalBeforeTax"), "$130.00");
    EXPECT_EQ(field(m, "TotalTax"), "$13.00");
    EXPECT_EQ(field(m, "Freight"), "$20.00");
    EXPECT_EQ(field(m, "FreightTax"), "$2.00");
    EXPECT_EQ(field(m, "Total"), "$165.00");
    const double stored = Db::scalar(db(), "SELECT SUM(TotalDue) FROM DInvoiceLines WHERE InvoiceNumber = 11").toDouble()
                          + Db::scalar(db(), "SELECT Freight + FreightTax FROM DInvoices WHERE [Number] = 11").toDouble();
    EXPECT_NEAR(m.field("Total")->value.toDouble(), stored, 0.001);
    const Report::Section* client = m.section("ClientLeft");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(texts(*client, 1), (QStringList{"Acme Pty Ltd", "1 Long Rd", "Hobart TAS 7000", "12 345 678 901"}));
    // A short invoice reveals no optional section such as Page2.
    EXPECT_TRUE(m.shown.isEmpty());
    EXPECT_TRUE(field(m, "ConditionsText").startsWith("Payment is due within the terms shown on this invoice. Please"));

    // The credit note: only the credit line, shown positive, without freight.
    const ReportModel credit = invoiceReport("D", 11, true);
    EXPECT_EQ(credit.title, "Credit Note");
    EXPECT_EQ(field(credit, "Heading"), "Credit Note");
    EXPECT_EQ(field(credit, "ActionWord"), "Credit");
    // The credit line's quantity of -4 is printed as 4.
    EXPECT_EQ(texts(*credit.section("Detail"), 2), QStringList{"4"});
    EXPECT_EQ(texts(*credit.section("Detail"), 5), QStringList{"$22.00"});
    EXPECT_EQ(field(credit, "Total"), "$22.00");
    // The tax of the credit is 10% of its 20.00, so 2.00 of the 22.00.
    EXPECT_EQ(field(credit, "TotalTax"), "$2.00");
    EXPECT_EQ(field(credit, "Freight"), "$0.00");
    EXPECT_EQ(credit.removed, QStringList{"Conditions"}); // nothing is to be paid on a credit note
    // An invoice without credits has no credit note.
    EXPECT_TRUE(invoiceReport("D", 12, true).isEmpty());

    // The reprint: what was paid and what is owed.
    const ReportModel reprint = invoiceReport("D", 10, false, true);
    EXPECT_EQ(field(reprint, "MinorHeading"), "(reprint)");
    // Invoice 10 has no payments, so the whole 110.00 is still owing.
    EXPECT_TRUE(field(reprint, "ConditionsText").startsWith("Amount paid: $0.00.  Balance owing: $110.00.")) << field(reprint, "ConditionsText").toStdString();
}

TEST_F(InvoiceReportsTest, ALongInvoiceGoesOnToTheSecondPageAndACreditorInvoiceIsAPurchase)
{
    invoice("D", 30, "2025-03-10", "BAKER");
    // Thirty lines of quantity 1, priced 1 to 30.
    for (int i = 1; i <= 30; ++i)
        line("D", 30, "2025-03-10", QString("Item %1").arg(i), "1001.1", 1, i);
    const ReportModel m = invoiceReport("D", 30);
    // The first FrontPageLines lines fill the front page and the rest go into Detail2, which is
    // why Page2 is shown.
    EXPECT_EQ(m.section("Detail")->rows.size(), InvoiceReports::FrontPageLines);
    ASSERT_NE(m.section("Detail2"), nullptr);
    EXPECT_EQ(m.section("Detail2")->rows.size(), 30 - InvoiceReports::FrontPageLines);
    EXPECT_EQ(m.shown, QStringList{"Page2"});
    EXPECT_EQ(field(m, "PageNumber"), "page 2");
    EXPECT_EQ(field(m, "Total"), "$511.50"); // (1 + ... + 30) x 1.1
    // BAKER's term differs from ACME's, and the invoice prints it from the client.
    EXPECT_EQ(field(m, "InvoiceTerm"), "7 days from end of month");

    const ReportModel c = invoiceReport("C", 5);
    EXPECT_EQ(c.title, "Purchase Invoice");
    EXPECT_EQ(field(c, "ActionWord"), "Purchases");
    EXPECT_EQ(field(c, "RelatedNumberLabel"), "Supplier's reference");
    EXPECT_EQ(field(c, "RelatedNumber"), "NFM-77");
    // The first column of the client block labels the party as the supplier on a creditor invoice.
    EXPECT_EQ(texts(*c.section("ClientLeft"), 0).first(), "Supplier");
    EXPECT_EQ(field(c, "Total"), "$110.00");
    EXPECT_EQ(c.removed, QStringList{"Conditions"});
    // An invoice that does not exist, or another document's table, gives the no-data page.
    EXPECT_TRUE(invoiceReport("C", 999).isEmpty());
    ReportParameters order;
    order.set("Spec", "C");
    order.set("Table", "PurchaseOrder");
    order.set("Number", 5);
    // Only the Invoice table is reported; a purchase order number gives the empty model.
    EXPECT_TRUE(InvoiceReports::Invoice().Build(order, db()).isEmpty());
}

TEST_F(InvoiceReportsTest, TheInvoiceListPutsEachListedInvoiceOnItsOwnPages)
{
    ReportParameters p;
    // This report's parameter names are lower case, unlike those of the single-invoice report.
    p.set("spec", "D");
    // The leading comma gives an empty entry and 999 has no invoice, so only 10 and 12 produce
    // pages: two FrontPage blocks with one page break between them.
    p.set("list", ",10,999,12");
    p.set("balance", false);
    const ReportModel m = InvoiceReports::InvoiceList().Build(p, db());
    const Report::Field* body = m.field("ReportBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->kind, Report::Kind::Markup);
    const QString html = body->value.toString();
    EXPECT_EQ(html.count("id=\"FrontPage\""), 2);
    EXPECT_EQ(html.count("<div style=\"page-break-before: always\">"), 1);
    EXPECT_TRUE(html.contains("February order"));
    // The ampersand in BAKER's name is escaped in the markup.
    EXPECT_TRUE(html.contains("Baker &amp; Sons"));
    // With balance false no invoice gets the paid-and-owing text.
    EXPECT_FALSE(html.contains("Amount paid"));
    // An empty list, or one of unknown numbers, has no data.
    p.set("list", ",999");
    EXPECT_TRUE(InvoiceReports::InvoiceList().Build(p, db()).isEmpty());
    p.set("list", "");
    EXPECT_TRUE(InvoiceReports::InvoiceList().Build(p, db()).isEmpty());
}

} // namespace
