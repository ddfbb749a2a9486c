/*
 * Tests the tax-form, GST, aged, statement and invoice reports over one seeded quarter of a
 * bakery's books. SetUp fixes the settings and the clock, registers each report builder under a
 * name, and writes the clients, invoices and payments. Some tests call a builder's Build directly
 * and compare its model with sums taken from the invoice-line tables. Others go through print(),
 * which opens a named report through the engine, shows it, saves it as PDF and returns its text.
 * The last two tests check that the subsystems register the reports and that the overdue command
 * lists only this user's late invoices.
 */
#include "core/InvoiceBooksFixture.h"
#include "PdfTools.h"
#include "TestPaths.h"

#include "invoices/InvoiceAgeing.h"
#include "invoices/screens/RegisterInvoices.h"
#include "ledger/screens/RegisterLedger.h"
#include "invoices/InvoiceReports.h"
#include "invoices/LedgerReports.h"
#include "ledger/TaxFormReports.h"
#include "ledger/TaxFormRules.h"
#include "menu/ReportCommands.h"
#include "platform/AppEnvironment.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {


// A quarter (January to March 2025) whose every sale and purchase is an invoice line, each
// invoice paid in full and reconciled within the quarter, and no other taxable cashbook rows;
// an unpaid invoice from December and one of March for the aged reports.
class TaxAndLedgerReportsTest : public InvoiceBooksFixture {
protected:
    void SetUp() override
    {
        InvoiceBooksFixture::SetUp();
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        // Under this model the BAS counts the paid invoices of the quarter, so the first test sums
        // invoices 1 and 2 alone and leaves out the unpaid 3 and 4.
        env().SaveSetting("AccountingModel", "Cash Accounting");
        env().SaveLocalSetting("PrintColour", "1");
        // A fixed clock of 20 April 2025. The aged reports print this date, and days overdue are
        // counted to it, for example 110 days from 31 December.
        services.clock = [] { return QDateTime(QDate(2025, 4, 20), QTime(9, 0)); };
        TaxFormRules::UpdateTaxformAccountLists(db());
        // Each builder goes under the name the tests later pass to print(), and so to OpenReport.
        auto& reports = services.reportBuilders;
        reports.add("BAS", std::make_shared<TaxFormReports::FormReport>("BAS"));
        reports.add("IAS", std::make_shared<TaxFormReports::FormReport>("IAS"));
        reports.add("BASCalculations", std::make_shared<TaxFormReports::CalculationsReport>());
        reports.add("TaxReport", std::make_shared<LedgerReports::TaxReport>());
        reports.add("AgedSummary", std::make_shared<LedgerReports::AgedSummary>());
        reports.add("OverdueSummary", std::make_shared<LedgerReports::OverdueSummary>());
        reports.add("Statement", std::make_shared<InvoiceReports::Statement>());
        reports.add("Invoice", std::make_shared<InvoiceReports::Invoice>());
        reports.add("MedicalInvoiceList", std::make_shared<InvoiceReports::InvoiceList>());

        // BAKER's "07-M" prints on its invoice as "7 days from end of month". ACME's terms make
        // invoice 3 of 1 December due on 31 December, as the overdue test reads them.
        client("ACME", "Acme Pty Ltd", "30-I");
        client("BAKER", "Baker & Sons", "07-M");
        client("MILLS", "Northside Flour Mills", "14-I");
        invoice("D", 1, "2025-01-10", "ACME");
        // A line's TotalDue is quantity × price × 1.1. Here that is (455 + 120 × 0.95) × 1.1 =
        // $625.90, the figure the statement shows for invoice 1.
        line("D", 1, "2025-01-10", "Wedding cake", "1001.1", 1, 455);
        line("D", 1, "2025-01-10", "Bread rolls", "1001.1", 120, 0.95);
        // Each payment falls inside the quarter, so the cash model counts the invoice in full.
        payInFull("D", 1, "2025-01-31");
        invoice("D", 2, "2025-02-03", "BAKER");
        line("D", 2, "2025-02-03", "Catering", "1001.2", 3, 333.30);
        payInFull("D", 2, "2025-03-07");
        invoice("C", 1, "2025-01-05", "MILLS", "NFM-1001");
        line("C", 1, "2025-01-05", "Flour", "3000.1", 12, 38.20);
        line("C", 1, "2025-01-05", "Yeast", "3000.1", 4, 10);
        payInFull("C", 1, "2025-01-20");
        invoice("C", 2, "2025-03-02", "MILLS", "NFM-1044");
        // 212.10 × 1.1 = $233.31, the figure the GST report and the purchase invoice print.
        line("C", 2, "2025-03-02", "Gas", "4007", 1, 212.10);
        payInFull("C", 2, "2025-03-30");
        // Unpaid: outside the BAS (cash model), in the aged reports.
        invoice("D", 3, "2024-12-01", "ACME");
        // The bill is 300 × 1.1 = $330.00, which ACME owes in the aged summary and brings forward
        // on its statement.
        line("D", 3, "2024-12-01", "Christmas order", "1001.1", 1, 300);
        // The bill is dated after the quarter and comes to 10 × 8 × 1.1 = $88.00. It stays out of
        // both tax reports but shows in the aged summary, where the debtors' total is 330 + 88 =
        // $418.00.
        invoice("D", 4, "2025-04-10", "BAKER");
        line("D", 4, "2025-04-10", "Pies", "1001.1", 10, 8);
    }
    void TearDown() override
    {
        // Frees a report window the engine still holds when the test ends.
        if (frmReport* w = QtReportEngine::instance().lastReportWindow())
            delete w;
        InvoiceBooksFixture::TearDown();
    }

    ReportParameters quarter()
    {
        ReportParameters p;
        // Dates go in as dd/MM/yyyy text, the form in which the BAS prints them.
        p.set("StartDate", "01/01/2025");
        p.set("EndDate", "31/03/2025");
        return p;
    }
    double sum(const QString& sql) { return Db::scalar(db(), sql).toDouble(); }

    // The report shown through the engine, saved as PDF with a picture of page 1; the PDF's text.
    QString print(const QString& name, const ReportParameters& parameters, const QString& file)
    {
        auto doc = QtReportEngine::instance().OpenReport(name);
        for (const auto& [key, value] : parameters.items())
            doc->SetParameter(key, value);
        doc->ShowDocument();
        // The unique_ptr deletes the window when print() returns. With no window no PDF is saved,
        // and print() returns an empty string.
        const std::unique_ptr<frmReport> window(QtReportEngine::instance().lastReportWindow());
        const QString pdf = window ? PdfTools::saved(*window, reportOutputDir(), file) : QString();
        return pdf.isEmpty() ? QString() : PdfTools::text(pdf);
    }
};

TEST_F(TaxAndLedgerReportsTest, TheBasOfAnInvoiceQuarterAgreesWithTheGstReportAndTheWorkbook)
{
    const ReportModel bas = TaxFormReports::FormReport("BAS").Build(quarter(), db());
    // The figures are read per user and after the BAS has been built.
    const QHash<QString, double> figures = TaxFormReports::StoredFigures(db(), env().UserName());
    const ReportModel gst = LedgerReports::TaxReport().Build(quarter(), db());
    ASSERT_EQ(gst.sections.size(), 2);
    // The last row of each section is its total: section 0 holds the debtors and section 1 the
    // creditors. Column 4 holds the GST and column 5 the total including GST.
    const Report::Row& debtors = gst.sections[0].rows.last();
    const Report::Row& creditors = gst.sections[1].rows.last();
    ASSERT_EQ(debtors.style, Report::Style::Total);

    // G1 is the total of the sales including GST, to the cent, and so is the GST report's total.
    const double sales = sum("SELECT SUM(TotalDue) FROM DInvoiceLines WHERE InvoiceNumber IN (1, 2)");
    // A tolerance of 0.005 is half a cent, so the two must agree to the cent.
    EXPECT_NEAR(figures.value("G1"), sales, 0.005);
    EXPECT_NEAR(debtors.cells[5].toDouble(), sales, 0.005);
    // Form boxes carry no dollar sign, so each figure is compared as formatted money with the '$'
    // removed.
    const auto money = [](double v) { return Report::formatValue(v, Report::Kind::Money).remove('$'); };
    EXPECT_EQ(bas.field("G1_data")->value.toString(), money(sales));
    // 1A and 1B are the GST on sales and on purchases, each equal to the GST report's to the cent.
    const double salesGst = sum("SELECT SUM(TotalDue - TotalDue / 1.1) FROM DInvoiceLines WHERE InvoiceNumber IN (1, 2)");
    const double purchasesGst = sum("SELECT SUM(TotalDue - TotalDue / 1.1) FROM CInvoiceLines");
    EXPECT_EQ(bas.field("1A_data")->value.toString(), money(salesGst));
    EXPECT_EQ(bas.field("1B_data")->value.toString(), money(purchasesGst));
    EXPECT_EQ(money(debtors.cells[4].toDouble()), money(salesGst));
    EXPECT_EQ(money(creditors.cells[4].toDouble()), money(purchasesGst));
    // Net GST is the GST on sales less the GST on purchases, and box 9 shows the same net.
    EXPECT_EQ(money(gst.field("SummaryTotal")->value.toDouble()), money(salesGst - purchasesGst));
    EXPECT_EQ(bas.field("9_data")->value.toString(), money(salesGst - purchasesGst));

    // The calculations report shows the same box totals as the form.
    const ReportModel calc = TaxFormReports::CalculationsReport().Build(quarter(), db());
    QHash<QString, double> boxTotals;
    // Box totals are found by the label in column 0 and read from column 3. A label that is never
    // found leaves its box out of the hash, and the ASSERT below names that box.
    for (const Report::Row& r : calc.sections[0].rows) {
        const QString label = r.cells[0].toString();
        if (label == "Total for Total sales (G1)")
            boxTotals["G1"] = r.cells[3].toDouble();
        if (label == "Total for Non-capital purchases (G11)")
            boxTotals["G11"] = r.cells[3].toDouble();
        if (label.startsWith("1A "))
            boxTotals["1A"] = r.cells[3].toDouble();
        if (label.startsWith("1B "))
            boxTotals["1B"] = r.cells[3].toDouble();
    }
    for (const char* box : {"G1", "G11", "1A", "1B"}) {
        ASSERT_TRUE(boxTotals.contains(box)) << box;
        EXPECT_EQ(money(boxTotals.value(box)), bas.field(QString(box) + "_data")->value.toString()) << box;
    }
}

TEST_F(TaxAndLedgerReportsTest, EveryReportPrintsItsFirstPage)
{
    // The BAS form with both G1 boxes filled and the answer on 8A.
    const QString bas = print("BAS", quarter(), "bas");
    const QString g1 = Report::formatValue(TaxFormReports::StoredFigures(db(), env().UserName()).value("G1"),
                                           Report::Kind::Money).remove('$');
    // G1 is formatted the way the form fills a box, so counting its text finds both boxes.
    EXPECT_EQ(bas.count(g1), 2) << bas.toStdString();
    for (const char* expected : {"Business Activity Statement", "01/01/2025", "31/03/2025", "Total sales", "GST on sales",
                                 "Yes, the amount at 9 is payable to the ATO"})
        EXPECT_TRUE(bas.contains(expected)) << expected;
    EXPECT_FALSE(bas.contains("G1 description"));
    // Sales GST is about 156.89 against 71.05 on purchases, so box 9 is payable and the refund
    // wording must not appear.
    EXPECT_FALSE(bas.contains("refundable to you"));
    // The figure of G1 stands on the line of its code, right of it.
    const QRectF code = PdfTools::wordBox(QDir(reportOutputDir()).filePath("bas.pdf"), "G1");
    const QRectF figure = PdfTools::wordBox(QDir(reportOutputDir()).filePath("bas.pdf"), g1);
    // wordBox gives an empty rectangle when the word is not in the PDF, so the position checks
    // below need both boxes found.
    ASSERT_FALSE(code.isEmpty());
    ASSERT_FALSE(figure.isEmpty());
    EXPECT_GT(figure.left(), code.right());
    // The two centres may differ by up to 6 PDF units and still count as the same line.
    EXPECT_NEAR(figure.center().y(), code.center().y(), 6);

    const QString ias = print("IAS", quarter(), "ias");
    EXPECT_TRUE(ias.contains("Instalment Activity Statement"));
    EXPECT_TRUE(ias.contains("PAYG instalment income"));

    const QString calc = print("BASCalculations", quarter(), "bascalculations");
    for (const char* expected : {"BAS & IAS Calculations Report", "Total sales (G1)", "Total for 1001.1 - Sales - goods",
                                 "Unreconciled transactions"})
        EXPECT_TRUE(calc.contains(expected)) << expected << "\n" << calc.toStdString();

    const QString gst = print("TaxReport", quarter(), "taxreport");
    for (const char* expected : {"GST Report", "Debtor", "Creditor", "Acme Pty Ltd", "Northside Flour Mills", "$233.31", "Net GST"})
        EXPECT_TRUE(gst.contains(expected)) << expected << "\n" << gst.toStdString();

    ReportParameters debtors;
    // "D" picks the debtors' ledger.
    debtors.set("Spec", "D");
    const QString aged = print("AgedSummary", debtors, "agedsummary");
    for (const char* expected : {"Aged Summary", "20/04/2025", "Acme Pty Ltd", "$330.00", "Baker & Sons", "$88.00", "$418.00"})
        EXPECT_TRUE(aged.contains(expected)) << expected << "\n" << aged.toStdString();
    // Each heading keeps clear of the next: "Total owed", "Not due yet", "Current balance".
    const QString agedPdf = QDir(reportOutputDir()).filePath("agedsummary.pdf");
    // Each pair is the last word of one heading and the first word of the next. The gap between
    // them must be at least 6 units.
    for (const auto& [left, right] : {std::pair{"owed", "Not"}, std::pair{"yet", "Current"}}) {
        const QRectF a = PdfTools::wordBox(agedPdf, left), b = PdfTools::wordBox(agedPdf, right);
        ASSERT_FALSE(a.isEmpty() || b.isEmpty()) << left << " " << right;
        EXPECT_GE(b.left() - a.right(), 6) << left << " " << right;
    }

    const QString overdue = print("OverdueSummary", debtors, "overduesummary");
    for (const char* expected : {"Overdue Summary", "Acme Pty Ltd", "$330.00", "110"})
        EXPECT_TRUE(overdue.contains(expected)) << expected << "\n" << overdue.toStdString();
    // Baker's only unpaid invoice, number 4, is not yet due on 20 April.
    EXPECT_FALSE(overdue.contains("Baker & Sons"));
}

TEST_F(TaxAndLedgerReportsTest, StatementAndInvoicesPrint)
{
    ReportParameters acme;
    acme.set("StartDate", "01/01/2025");
    acme.set("EndDate", "31/03/2025");
    acme.set("Number", "ACME");
    acme.set("Detail", 1);
    acme.set("Spec", "D");
    const QString statement = print("Statement", acme, "statement");
    // Invoice 3 of December comes before the start date and is brought forward as $330.00. Invoice
    // 1 adds $625.90 and is then paid.
    for (const char* expected : {"Statement", "for Acme Pty Ltd", "Brought forward", "$330.00", "$625.90", "Payment",
                                 "Total Acme Pty Ltd"})
        EXPECT_TRUE(statement.contains(expected)) << expected << "\n" << statement.toStdString();

    // A debtor invoice of 30 lines: two pages, "page 2" on the second, the stored total.
    invoice("D", 30, "2025-03-10", "BAKER");
    // Freight of 15 plus its 1.5 tax adds 16.5 to the stored total.
    Db::exec(db(), "UPDATE DInvoices SET Freight = 15, FreightTax = 1.5, RelatedPurchaseOrder = 'PO-4471', "
                   "Notes = 'Leave at the back door' WHERE [Number] = 30");
    for (int i = 1; i <= 30; ++i)
        line("D", 30, "2025-03-10", QString("Pastry box %1").arg(i, 2, 10, QChar('0')), "1001.1", 2, 4.5);
    ReportParameters p;
    p.set("Spec", "D");
    p.set("Table", "Invoice");
    p.set("Credit", false);
    p.set("Balance", false);
    p.set("Number", 30);
    const QString inv = print("Invoice", p, "invoice");
    const QString pdf = QDir(reportOutputDir()).filePath("invoice.pdf");
    EXPECT_EQ(PdfTools::pages(pdf), 2);
    const QString page1 = PdfTools::text(pdf, 1);
    const QString page2 = PdfTools::text(pdf, 2);
    const double stored = sum("SELECT SUM(TotalDue) FROM DInvoiceLines WHERE InvoiceNumber = 30") + 16.5;
    for (const QString& expected : {QString("Tax Invoice"), QString("Harbour Street Bakery"), QString("Baker & Sons"),
                                    QString("7 days from end of month"), QString("PO-4471"), QString("Pastry box 01"),
                                    QString("Sales excluding GST"), QString("$270.00"), QString("$15.00"),
                                    Report::formatValue(stored, Report::Kind::Money)})
        EXPECT_TRUE(page1.contains(expected)) << expected.toStdString() << "\n" << page1.toStdString();
    EXPECT_FALSE(page1.contains("page 2"));
    EXPECT_TRUE(page2.contains("page 2")) << page2.toStdString();
    EXPECT_TRUE(page2.contains("Pastry box 30"));
    EXPECT_FALSE(page1.contains("Pastry box 30"));
    EXPECT_EQ(Report::formatValue(stored, Report::Kind::Money), "$313.50");
    // Renders page 2 alone as a PNG at 60 dpi next to the PDFs.
    PdfTools::run("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", pdf,
                               QDir(reportOutputDir()).filePath("invoice-page2")});

    // A creditor invoice is worded for a purchase.
    p.set("Spec", "C");
    // Creditor invoice 2 carries the supplier's reference NFM-1044.
    p.set("Number", 2);
    const QString purchase = print("Invoice", p, "invoice-creditor");
    for (const char* expected : {"Purchase Invoice", "Purchases excluding GST", "Supplier's reference", "NFM-1044",
                                 "Northside Flour Mills", "$233.31"})
        EXPECT_TRUE(purchase.contains(expected)) << expected << "\n" << purchase.toStdString();

    // The credit note of an invoice with a credit line.
    const qint64 credited = Db::scalar(db(), "SELECT MIN(LineNumber) FROM DInvoiceLines WHERE InvoiceNumber = 30").toLongLong();
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
                   "Price, Tax, TaxAmount, TotalDue, StillDue, Payed, Credit, CreditedLineNumber) "
                   "VALUES (5000, 30, '2025-03-12', '2025-03-10', 'Pastry box 01 returned', '1001.1', -2, 4.5, 0.1, 0.45, -9.9, 0, 1, 1, ?)",
             {credited});
    p.set("Spec", "D");
    p.set("Number", 30);
    // With Credit set, the document becomes a credit note that holds the credit line and none of
    // the invoice's other lines.
    p.set("Credit", true);
    const QString credit = print("Invoice", p, "invoice-credit");
    for (const char* expected : {"Credit Note", "Credit excluding GST", "Pastry box 01 returned", "$9.90"})
        EXPECT_TRUE(credit.contains(expected)) << expected << "\n" << credit.toStdString();
    EXPECT_FALSE(credit.contains("Pastry box 02"));

    // The overdue invoices' list: each invoice on its own pages.
    ReportParameters list;
    // This report takes lower-case parameter names. Its list is a comma-led string of invoice
    // numbers, the same form the overdue command builds.
    list.set("spec", "D");
    list.set("list", ",3,4");
    list.set("balance", false);
    const QString invoices = print("MedicalInvoiceList", list, "medicalinvoicelist");
    const QString listPdf = QDir(reportOutputDir()).filePath("medicalinvoicelist.pdf");
    // Invoices 3 and 4 each take one page, in the order given.
    EXPECT_EQ(PdfTools::pages(listPdf), 2);
    EXPECT_TRUE(PdfTools::text(listPdf, 1).contains("Christmas order"));
    EXPECT_TRUE(PdfTools::text(listPdf, 2).contains("Pies"));
}

TEST_F(TaxAndLedgerReportsTest, TheSubsystemsRegisterTheirReports)
{
    // Registrations are read from fresh and not from the fixture's services, where SetUp already
    // added every name.
    TestServices fresh;
    RegisterLedger();
    RegisterInvoices();
    for (const char* name : {"BAS", "IAS", "BASCalculations", "TaxReport", "AgedSummary", "OverdueSummary", "Statement",
                             "Invoice", "MedicalInvoiceList"})
        EXPECT_TRUE(fresh.reportBuilders.has(name)) << name;
    // The overdue invoices command now has both of its reports.
    EXPECT_TRUE(ReportCommands::Available("mnuDDueInvoices", fresh.reportBuilders));
}

TEST_F(TaxAndLedgerReportsTest, TheOverdueCommandListsTheInvoicesOfThisUsersRun)
{
    // Another user's run of another day leaves rows of their own in ZAged.
    invoice("D", 5, "2024-10-01", "BAKER");
    line("D", 5, "2024-10-01", "Old pies", "1001.1", 1, 50);
    // On 30 June invoices 3, 4 and 5 are all overdue, so the other user's run writes three rows.
    InvoiceAgeing::RebuildAged(db(), "Other", InvoiceLedger::Ledger::Debtors, QDate(2025, 6, 30));
    ASSERT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZAged WHERE Username = 'Other' AND DaysOverdue > 0").toInt(), 3);

    // Only the overdue summary is built when it is shown; the list report is only recorded.
    services.reports.onShowReport = [this](const ReportDocument& d) {
        if (d.name() == "OverdueSummary")
            LedgerReports::OverdueSummary().Build(d.parameters(), db());
    };
    ReportCommands commands(&services.reports);
    commands.mnuDDueInvoices();
    // The command shows the summary first and the invoice list second.
    ASSERT_EQ(services.reports.reports.size(), 2);
    const auto& list = services.reports.reports[1];
    EXPECT_EQ(list->name(), "MedicalInvoiceList");
    // On 20 April: 3 (due 31 December) and 5 (due 31 October) are late; 4 is not yet due.
    EXPECT_EQ(list->parameter("list").toString(), ",3,5");
    // This user's run leaves the other user's rows as they were.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZAged WHERE Username = 'Other'").toInt(), 3);
}

} // namespace
