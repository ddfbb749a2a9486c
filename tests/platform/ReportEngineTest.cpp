#include "DataFileFixture.h"
#include "TestPaths.h"

#include "platform/Db.h"
#include "platform/ReportContent.h"
#include "platform/ReportEngine.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"
#include "platform/widgets/frmReportOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace {

TEST(ReportParametersTest, NamesIgnoreCaseAndKeepTheirOrder)
{
    ReportDocument doc("Cashbook");
    doc.SetParameter("StartDate", "01/07/2024");
    doc.SetParameter("Detail", 1);
    doc.SetParameter("startdate", "02/07/2024"); // the same parameter
    EXPECT_EQ(doc.parameters().names(), QStringList({"startdate", "Detail"}));
    EXPECT_EQ(doc.parameter("STARTDATE"), QVariant("02/07/2024"));
    EXPECT_FALSE(doc.parameter("EndDate").isValid());
    int shown = 0;
    ReportChart chart("ChartProfitLoss", [&shown](ReportChart& c) { shown += c.parameter("Role").isValid(); });
    chart.SetParameter("role", "'I'");
    chart.ShowDocument();
    EXPECT_EQ(shown, 1);
}

TEST(ReportOptionsTest, PropertiesByNameWithTheirTypes)
{
    ReportOptions o;
    o.StartDate = "01/07/2024";
    o.Detail = 2;
    o.ShowYTD = true;
    o.ChartType = 1;
    EXPECT_EQ(o.property("startdate"), QVariant("01/07/2024"));
    EXPECT_EQ(o.property("Detail").typeId(), QMetaType::Int);
    EXPECT_EQ(o.property("charttype").toInt(), 1);
    EXPECT_EQ(o.property("ShowYtd").typeId(), QMetaType::Bool);
    EXPECT_FALSE(o.property("Precalculated").isValid());
}

TEST(ReportEngineTest, PresetsSplitIntoFieldsAndButtons)
{
    const auto p = ReportEngine::ParsePresets({"1:01/07/2024", "8:6001;6002;", "-1:Export", "-2:Export Options",
                                               "nonsense", "2:30/06/2025"});
    ASSERT_EQ(p.fields.size(), 3);
    EXPECT_EQ(p.fields[1], qMakePair(8L, QString("6001;6002;")));
    ASSERT_EQ(p.buttons.size(), 2);
    EXPECT_EQ(p.buttons[0], qMakePair(2L, QString("Export")));
    EXPECT_EQ(p.buttons[1], qMakePair(3L, QString("Export Options")));
}

TEST(ReportContentTest, FillsElementsByIdOutsideComments)
{
    QString html = "<div id=\"Header\"><span id=\"Heading\">x</span><!-- <span id=\"Logo\"></span> -->"
                   "<div id=\"Inner\"><div>a</div></div></div>"
                   "<div id=\"Detail\"><table><thead><tr><td>H</td></tr></thead><tbody class=\"Detail\"></tbody>"
                   "</table></div>";
    EXPECT_FALSE(ReportContent::FillById(html, "Logo", "L")); // only inside a comment
    EXPECT_TRUE(ReportContent::FillById(html, "Inner", "<b>new</b>"));
    EXPECT_TRUE(html.contains("<div id=\"Inner\"><b>new</b></div></div>")); // nested divs matched
    EXPECT_TRUE(ReportContent::AppendDetailRows(html, "<tr><td>row</td></tr>"));
    EXPECT_TRUE(html.contains("<thead><tr><td>H</td></tr></thead><tbody class=\"Detail\"><tr><td>row</td></tr></tbody>"));

    QString body = "<table><tbody id='Detail' class='Detail'><tr><td>1</td></tr></tbody></table>";
    EXPECT_TRUE(ReportContent::AppendDetailRows(body, "<tr><td>2</td></tr>"));
    EXPECT_EQ(body, "<table><tbody id='Detail' class='Detail'><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>");

    EXPECT_EQ(ReportContent::ReplaceTokens("<b>{BusinessName}</b> {Other}", {{"BusinessName", "Smith & <Co>"}}),
              "<b>Smith &amp; &lt;Co&gt;</b> {Other}");
}

class CashbookReportTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        // Top rows of the period, one split payment, one row before and one after the period.
        const char* rows[] = {
            "(1, 0, '2024-07-02', 'Cheque', 'Northside Flour Mills', '3000.1', 412.50, -1, 1, 0)",
            "(2, 0, '2024-07-15', NULL, 'Cafe Rialto catering', '1001', 1980.00, 1, 0, 0)",
            "(3, 0, '2024-08-01', 'EFT', 'City Power & Gas', '4007', 230.15, -1, 1, 1)",
            "(4, 3, '2024-08-01', 'EFT', 'Power usage', '4007', 200.00, -1, 1, 0)",
            "(5, 3, '2024-08-01', 'EFT', 'Gas usage', '4007', 30.15, -1, 1, 0)",
            "(6, 0, '2024-06-30', 'Cash', 'Before the period', '4007', 11.11, -1, 1, 0)",
            "(7, 0, '2024-10-01', 'Cash', 'After the period', '4007', 22.22, -1, 1, 0)",
        };
        for (const char* r : rows)
            Db::exec(db(), QStringLiteral("INSERT INTO BTransactions ([Number], ParentNumber, [Date], PaymentType, "
                                          "Details, Account, Amount, AmountMultiplier, Payment, HasChildren) VALUES ")
                               + r);
    }

    std::shared_ptr<ReportDocument> cashbook(const QString& account = QString(), int detail = 0)
    {
        auto doc = QtReportEngine::instance().OpenReport("Cashbook");
        doc->SetParameter("StartDate", "01/07/2024");
        doc->SetParameter("EndDate", "30/09/2024");
        doc->SetParameter("Account", account);
        doc->SetParameter("Detail", detail);
        return doc;
    }

    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(CashbookReportTest, FillsTheCashbookTemplateFromTheDataFile)
{
    bool found = false;
    const QString tpl = QtReportEngine::LoadTemplate("Cashbook", &found);
    EXPECT_TRUE(found) << "the template library's CASHBOOK template";
    EXPECT_TRUE(tpl.contains("Cashbook Report"));

    const QString html = QtReportEngine::RenderHtml(*cashbook());
    EXPECT_FALSE(html.contains("{BusinessName}"));
    EXPECT_TRUE(html.contains("Harbour Street Bakery"));
    EXPECT_TRUE(html.contains("for the period from <span id=\"HeaderStartDate\">01/07/2024</span> to "
                              "<span id=\"HeaderEndDate\">30/09/2024</span>"));
    EXPECT_TRUE(html.contains("City Power &amp; Gas"));
    EXPECT_FALSE(html.contains("Before the period"));
    EXPECT_FALSE(html.contains("After the period"));
    EXPECT_FALSE(html.contains("Power usage")); // split lines only with detail
    EXPECT_TRUE(QtReportEngine::RenderHtml(*cashbook(QString(), 1)).contains("Power usage"));
    // Balance after the three rows: 1980.00 - 412.50 - 230.15
    EXPECT_TRUE(html.contains("1,337.35"));

    auto empty = cashbook();
    empty->SetParameter("StartDate", "01/01/2023");
    empty->SetParameter("EndDate", "31/01/2023");
    const QString none = QtReportEngine::RenderHtml(*empty);
    EXPECT_TRUE(none.contains("There are no cashbook entries in this period."));
    EXPECT_FALSE(none.contains("Total"));

    const QString only = QtReportEngine::RenderHtml(*cashbook("1001;"));
    EXPECT_TRUE(only.contains("Cafe Rialto catering"));
    EXPECT_FALSE(only.contains("Northside Flour Mills"));
}

TEST_F(CashbookReportTest, SavedPdfHoldsTheRowsOfThePeriod)
{
    auto doc = cashbook();
    doc->ShowDocument();
    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->grab().save(testOutputDir() + "/report_cashbook_window.png");

    const QString pdf = testOutputDir() + "/report_cashbook.pdf";
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* expected : {"Cashbook Report", "Harbour Street Bakery", "01/07/2024", "30/09/2024",
                                 "02/07/2024", "Northside Flour Mills", "412.50", "15/07/2024", "Cafe Rialto catering",
                                 "1,980.00", "01/08/2024", "City Power & Gas", "230.15", "1,337.35"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Before the period"));
    EXPECT_FALSE(text.contains("After the period"));

    QProcess::execute("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", pdf,
                                   testOutputDir() + "/report_cashbook_page"});
    EXPECT_TRUE(QFile::exists(testOutputDir() + "/report_cashbook_page-1.png"));
    EXPECT_FALSE(window->SaveAsPdf("/nonexistent-folder/x.pdf"));
    window->close();
}

TEST_F(CashbookReportTest, OtherReportsOpenTheirTemplateWithTheHeaderFilled)
{
    auto doc = QtReportEngine::instance().OpenReport("TrialBalance");
    doc->SetParameter("StartDate", "01/07/2024");
    doc->SetParameter("EndDate", "30/09/2024");
    const QString html = QtReportEngine::RenderHtml(*doc);
    EXPECT_TRUE(html.contains("Trial Balance Report"));
    EXPECT_TRUE(html.contains("Harbour Street Bakery"));
    EXPECT_FALSE(html.contains("{StartDate}"));

    // A report without a template of its own still opens a page with its name.
    auto back = QtReportEngine::instance().OpenReport("BAS_Back");
    EXPECT_TRUE(QtReportEngine::RenderHtml(*back).contains("BAS_Back"));
}

TEST_F(CashbookReportTest, ExpenseChartSumsTheAccountsOfItsRoles)
{
    auto chart = QtReportEngine::instance().OpenChart("ChartProfitLoss");
    chart->SetParameter("startdate", "01/07/2024");
    chart->SetParameter("enddate", "30/09/2024");
    chart->SetParameter("role", "'C','E'");
    chart->SetParameter("description", "Expenses");
    chart->SetParameter("charttype", 0);
    const auto values = ReportContent::ChartValues(chart->parameters(), db());
    ASSERT_EQ(values.size(), 2); // largest first
    EXPECT_EQ(values[0].first, "Purchases");
    EXPECT_NEAR(values[0].second, 412.50, 0.001);
    EXPECT_EQ(values[1].first, "Electricity and gas");
    EXPECT_NEAR(values[1].second, 200.00 + 30.15, 0.001); // split lines, not their parent

    chart->SetParameter("fractionofsales", true);
    const auto fraction = ReportContent::ChartValues(chart->parameters(), db());
    ASSERT_EQ(fraction.size(), 2);
    EXPECT_NEAR(fraction[1].second, 230.15 / 1980.0 * 100.0, 0.001);

    chart->ShowDocument();
    frmReportChart* window = QtReportEngine::instance().lastChartWindow();
    ASSERT_NE(window, nullptr);
    window->resize(800, 500);
    window->grab().save(testOutputDir() + "/report_chart_expenses.png");
    window->close();
}

class ReportOptionsDialogTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [] { return QDateTime(QDate(2025, 2, 14), QTime(9, 0)); };
    }
};

TEST_F(ReportOptionsDialogTest, ShowsTheFieldsTheFlagsSelect)
{
    ReportOptions start;
    start.Detail = 1;
    frmReportOptions cashbook(15, start, {"8:6001;"});
    cashbook.adjustSize();
    cashbook.grab().save(testOutputDir() + "/report_options_15.png");
    EXPECT_NE(cashbook.findChild<QDateEdit*>("dtpStartDate"), nullptr);
    EXPECT_NE(cashbook.findChild<QDateEdit*>("dtpEndDate"), nullptr);
    EXPECT_NE(cashbook.findChild<QComboBox*>("cboDetail"), nullptr);
    ASSERT_NE(cashbook.findChild<QLineEdit*>("txtAccount"), nullptr);
    EXPECT_EQ(cashbook.findChild<QLineEdit*>("txtAccount")->text(), "6001;");
    EXPECT_EQ(cashbook.findChild<QComboBox*>("cboUser"), nullptr);
    EXPECT_EQ(cashbook.findChild<QCheckBox*>("chkShowYTD"), nullptr);
    EXPECT_EQ(cashbook.options().Detail, 1);

    frmReportOptions bas(67, ReportOptions(), {"-1:Export", "-2:Export Options"});
    bas.adjustSize();
    bas.grab().save(testOutputDir() + "/report_options_bas_quarter.png");
    ASSERT_NE(bas.taxPeriodBox(), nullptr);
    EXPECT_FALSE(bas.startDateEdit()->isEnabled());
    // Starts at the latest quarter that has ended; choosing another quarter sets both dates.
    EXPECT_EQ(bas.options().StartDate, "01/10/2024");
    EXPECT_EQ(bas.options().EndDate, "31/12/2024");
    bas.taxPeriodBox()->setCurrentIndex(2);
    EXPECT_EQ(bas.options().StartDate, "01/07/2024");
    EXPECT_EQ(bas.options().EndDate, "30/09/2024");
    EXPECT_NE(bas.findChild<QPushButton*>("cmdExtra_1"), nullptr);
    EXPECT_EQ(bas.findChild<QPushButton*>("cmdExtra_1")->text(), "Export");

    frmReportOptions monthly(8195, ReportOptions());
    monthly.adjustSize();
    monthly.grab().save(testOutputDir() + "/report_options_bas_month.png");
    EXPECT_EQ(monthly.options().StartDate, "01/01/2025");
    EXPECT_EQ(monthly.options().EndDate, "31/01/2025");

    frmReportOptions all(27 | 32 | 128 | 256 | 512 | 3072, ReportOptions());
    all.adjustSize();
    all.grab().save(testOutputDir() + "/report_options_all.png");
}

TEST_F(ReportOptionsDialogTest, ShowOptionsKeepsTheChoicesAndReturnsZeroOnCancel)
{
    auto clickLater = [](const char* button, std::function<void(frmReportOptions*)> edit = {}) {
        QTimer::singleShot(0, [button, edit] {
            auto* dialog = qobject_cast<frmReportOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (edit)
                edit(dialog);
            dialog->findChild<QPushButton*>(button)->click();
        });
    };
    std::shared_ptr<ReportOptions> options;
    long flags = 15;
    clickLater("cmdOK", [](frmReportOptions* d) {
        d->startDateEdit()->setDate(QDate(2024, 7, 1));
        d->endDateEdit()->setDate(QDate(2024, 9, 30));
        d->findChild<QLineEdit*>("txtAccount")->setText("6001; 1001");
        d->findChild<QComboBox*>("cboDetail")->setCurrentIndex(1);
    });
    EXPECT_EQ(QtReportEngine::instance().ShowOptions(flags, options, {}), 1);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->StartDate, "01/07/2024");
    EXPECT_EQ(options->EndDate, "30/09/2024");
    EXPECT_EQ(options->Account, "6001;1001;");
    EXPECT_EQ(options->Detail, 1);

    // The next dialog starts from those choices; Cancel leaves them.
    clickLater("cmdCancel", [](frmReportOptions* d) {
        EXPECT_EQ(d->startDateEdit()->date(), QDate(2024, 7, 1));
        d->startDateEdit()->setDate(QDate(2020, 1, 1));
    });
    EXPECT_EQ(QtReportEngine::instance().ShowOptions(flags, options, {}), 0);
    EXPECT_EQ(options->StartDate, "01/07/2024");

    // An added button confirms with its own result; an end before the start is refused.
    long bas = 3;
    clickLater("cmdExtra_1", [](frmReportOptions* d) {
        d->endDateEdit()->setDate(QDate(2024, 6, 1));
        d->findChild<QPushButton*>("cmdExtra_1")->click(); // refused: still open
        EXPECT_TRUE(d->isVisible());
        d->endDateEdit()->setDate(QDate(2024, 12, 31));
    });
    EXPECT_EQ(QtReportEngine::instance().ShowOptions(bas, options, {"-1:Export", "-2:Export Options"}), 2);
    EXPECT_EQ(options->EndDate, "31/12/2024");
}

} // namespace
