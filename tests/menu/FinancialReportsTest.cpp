/*
 * Opens each financial report and three charts from their menu entries on the books BooksFixture
 * provides. Each is saved as a PDF under a reports folder and its text is checked. SetUp registers
 * the report and chart builders of four subsystems, writes one audit entry, and creates and
 * recalculates an FY2025 budget, so the audit and budget reports have data. YearEngine is handed
 * to ReportCommands: it forwards window opening to QtReportEngine and answers the options dialog
 * itself. run deletes the previous report window, runs an entry and returns its PDF text.
 */
#include "BooksFixture.h"
#include "PdfTools.h"
#include "TestPaths.h"

#include "accounts/BookReports.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookReports.h"
#include "ledger/Budget.h"
#include "ledger/FinancialStatements.h"
#include "ledger/LedgerCharts.h"
#include "menu/ReportCommands.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"

#include <QChartView>
#include <QDir>
#include <QFile>

namespace {

// mkpath also succeeds when the folder already exists, so each call can return the same path.
QString financialReportsDir()
{
    const QString dir = QDir(testOutputDir()).filePath(QStringLiteral("reports"));
    QDir().mkpath(dir);
    return dir;
}

// The program's report windows behind an options dialog that answers with the fixture's year (or
// the dates a test sets), taking the dialog's presets as the real one does.
class YearEngine : public ReportEngine {
public:
    std::shared_ptr<ReportChart> OpenChart(const QString& name) override { return QtReportEngine::instance().OpenChart(name); }
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override
    {
        return QtReportEngine::instance().OpenReport(name);
    }
    // Fills the options, creating them when null, and returns Confirmed without showing a dialog.
    // The detail level 2, year to date, percentages and chart type 1 are fixed. From the presets
    // only the AccountFlag field is applied, as Account, and other preset fields are ignored.
    long ShowOptions(long&, std::shared_ptr<ReportOptions>& options, const QStringList& presets = {}) override
    {
        if (!options)
            options = std::make_shared<ReportOptions>();
        options->StartDate = start;
        options->EndDate = end;
        options->Detail = 2;
        options->ShowYTD = true;
        options->ShowPercentage = true;
        options->ChartType = 1;
        for (const auto& [bit, value] : ParsePresets(presets).fields)
            if (bit == AccountFlag)
                options->Account = value;
        return Confirmed;
    }
    // A test may change these dates before running entries, as the empty-period test does.
    QString start = QStringLiteral("01/07/2024");
    QString end = QStringLiteral("30/06/2025");
};

// Every financial report opened from its menu entry on the fixture's books, through the builders
// the subsystems register, the renderer and the page painter, to the PDF file.
class FinancialReportsTest : public BooksFixture {
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        env().SaveLocalSetting("PrintColour", "1");
        FinancialStatements::Register(services.reportBuilders);
        BookReports::Register(services.reportBuilders);
        CashbookReports::Register(services.reportBuilders);
        LedgerCharts::Register(services.chartBuilders);
        // One audit entry marks an addition on account 4002 for 550, dated 1 September 2024 within
        // the year. The audit report is expected to show "4002 Advertising" and "$550.00".
        AuditWriter::Write(db(), {AuditWriter::Added, "4002", 550, AuditWriter::CashbookArea(true), 6, 550.0, 0}, env().UserName(),
                           QDateTime(QDate(2024, 9, 1), QTime(9, 30)));
        // The budget starts on 1 July 2024 with 10000 and is recalculated from that date, which
        // gives the budget sheet its monthly figures.
        Budget::NewBudget b{"FY2025", QDate(2024, 7, 1), 10000, {}};
        const qint64 number = Budget::CreateBudget(db(), b);
        Budget::RecalculateBudget(db(), env().UserName(), number, QDate(2024, 7, 1));
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this is harmless when a test opened no window.
        delete QtReportEngine::instance().lastReportWindow();
        delete QtReportEngine::instance().lastChartWindow();
        BooksFixture::TearDown();
    }

    // Runs the entry and saves the report window's PDF; its text ("" when nothing opened).
    QString run(const QString& entry, const QString& file)
    {
        delete QtReportEngine::instance().lastReportWindow();
        ReportCommands commands(&engine);
        // These are EXPECTs rather than ASSERTs, so a failing entry is reported and the caller
        // still checks for an empty result.
        EXPECT_TRUE(ReportCommands::Available(entry, services.reportBuilders)) << entry.toStdString();
        EXPECT_TRUE(commands.Run(entry));
        frmReport* window = QtReportEngine::instance().lastReportWindow();
        // An empty string tells the caller that no report window opened.
        if (!window)
            return QString();
        const QString pdf = PdfTools::saved(*window, financialReportsDir(), file);
        EXPECT_FALSE(pdf.isEmpty()) << file.toStdString();
        return pdf.isEmpty() ? QString() : PdfTools::text(pdf);
    }

    YearEngine engine;
};

TEST_F(FinancialReportsTest, EveryReportOpensFromTheMenuWithTheFiguresOfTheBooks)
{
    struct Case {
        const char* entry;
        const char* file;
        QStringList expected;
    };
    const QList<Case> cases{
        {"mnuBProfitLoss", "profitloss", {"and Loss Statement", "Harbour Street Bakery", "01/07/2024", "30/06/2025",
                                          "1001.1 Sales - goods", "$12,000.00", "Before Tax", "Year to date",
                                          "page 1 of"}},
        {"mnuBBalanceSheet", "balancesheet", {"Balance Sheet", "Total Proprietor's Funds", "Net Assets", "Cash at bank",
                                              "Computer equipment"}},
        {"mnuBTrailBalanceReport", "trialbalance", {"Trial Balance Report", "Opening", "Cafe Rialto",
                                                    "$11,000.00", "$10,000.00"}},
        {"mnuBTrialBalanceSummary", "trialbalancesummary", {"Trial Balance Summary", "5001 Cash at bank", "Total"}},
        {"mnuBGeneralLedgerReport", "generalledger", {"General Ledger Report", "Closing balance", "Radio advertising"}},
        {"mnuBAccountList", "accountlist", {"Chart of Accounts", "Sales - goods", "1001.1", "10.00%"}},
        {"mnuBAudit", "audit", {"Audit Trail", "4002 Advertising", "$550.00"}},
        {"mnuBBankStatement", "bankstatement", {"Bank Reconciliation Statement", "Bank statement balance",
                                                "Add unpresented payments", "$1,100.00", "$2,200.00", "$10,090.00"}},
        {"mnuBChequeSummary", "cheques", {"Payment Summary", "Northside Flour Mills", "$3,300.00", "05/08/2024"}},
        {"mnuBCreditCardSummary", "creditcards", {"Fuel and service", "$330.00"}},
        {"mnuBBpaySummary", "bpay", {"Paper and toner", "-$165.00"}}, // the reversal keeps the row's details
        {"mnuBWagesReport", "wages", {"Wages Report", "Wages J Smith", "$2,000.00", "$400.00", "$1,600.00"}},
        {"mnuBDepreciation", "depreciation", {"Depreciation Schedule", "Point of sale", "computer", "$3,000.00", "Prime", "Closing"}},
        {"mnuBBudgetReport", "budget", {"Cash Flow Budget Sheet", "Jul", "Jun", "Forecast", "Actual", "Variance"}},
    };
    // The loop stops at the first entry whose report did not open or save.
    for (const Case& c : cases) {
        const QString text = run(c.entry, c.file);
        ASSERT_FALSE(text.isEmpty()) << c.entry;
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << c.entry << ": " << e.toStdString() << "\n" << text.toStdString();
    }
    // The payment summary's amount keeps clear of the date presented beside it.
    const QString cheques = QDir(financialReportsDir()).filePath("cheques.pdf");
    // The gap between the amount's right edge and the date's left edge, measured in PDF page
    // units, must be at least 6.
    const QRectF amount = PdfTools::wordBox(cheques, "$3,300.00"), presented = PdfTools::wordBox(cheques, "05/08/2024");
    ASSERT_FALSE(amount.isEmpty() || presented.isEmpty());
    EXPECT_GE(presented.left() - amount.right(), 6);

    // The statements together: the balance sheet reuses the profit and loss run.
    const int runs = StatementTotals::RunCount();
    const QString both = run("mnuBProfitLossBalanceSheet", "balancesheet-after-profitloss");
    EXPECT_TRUE(both.contains("Net Assets"));
    EXPECT_EQ(StatementTotals::RunCount(), runs + 1);
}

TEST_F(FinancialReportsTest, AnEmptyPeriodGivesTheNoDataPage)
{
    // January 2020 lies outside the books' year, so each of these reports has nothing to print.
    engine.start = "01/01/2020";
    engine.end = "31/01/2020";
    for (const char* entry : {"mnuBProfitLoss", "mnuBTrailBalanceReport", "mnuBGeneralLedgerReport", "mnuBBankStatement"}) {
        const QString text = run(entry, QString("nodata-") + entry);
        EXPECT_TRUE(text.contains("Report Contains No Data")) << entry;
    }
}

TEST_F(FinancialReportsTest, ProfitAndLossChartsDrawTheAccountsOfTheirRoles)
{
    ReportCommands commands(&engine);
    for (const char* entry : {"mnuBChartIncome", "mnuBChartExpenses", "mnuBChartExpensesFraction"}) {
        delete QtReportEngine::instance().lastChartWindow();
        ASSERT_TRUE(commands.Run(entry));
        frmReportChart* chart = QtReportEngine::instance().lastChartWindow();
        ASSERT_NE(chart, nullptr) << entry;
        // A title containing "no amounts" would mean the chart found nothing to draw.
        EXPECT_FALSE(chart->windowTitle().contains("no amounts")) << entry;
        chart->resize(900, 600);
        chart->grab().save(QDir(financialReportsDir()).filePath(QString(entry) + ".png"));
        const QString pdf = QDir(financialReportsDir()).filePath(QString(entry) + ".pdf");
        ASSERT_TRUE(chart->SaveAsPdf(pdf));
        // The printed chart carries the footer of every report page.
        const QString printed = PdfTools::text(pdf);
        EXPECT_TRUE(printed.contains(chart->windowTitle())) << entry << printed.toStdString();
        EXPECT_TRUE(printed.contains("page 1 of 1")) << entry;
        // The footer date comes from services.today(), formatted dd/MM/yyyy.
        EXPECT_TRUE(printed.contains("printed " + services.today().toString("dd/MM/yyyy"))) << entry;
    }
}

} // namespace
