/*
 * Tests the report side of the program. Parameters and options are read by name without regard to
 * case, and preset strings split into prefilled fields and extra buttons. Reports and charts are
 * refused until a builder is registered under their name. The chart window draws its builder's
 * series and saves them as PDF under a name made from the title, and the options dialog takes its
 * fields from flag bits. The cashbook fixture seeds a business name and a sample quarter, the
 * options fixture fixes the clock at 14 February 2025, and modal dialogs are answered by polls set
 * up before the call that opens them.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "SampleQuarter.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "platform/Db.h"
#include "platform/ReportRenderer.h"
#include "platform/ReportEngine.h"
#include "platform/Prompt.h"
#include "platform/widgets/QtPrompt.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"
#include "platform/widgets/frmReportOptions.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QRegularExpression>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QStandardPaths>
#include <QToolBar>
#include <QAction>

namespace {

TEST(ReportParametersTest, NamesIgnoreCaseAndKeepTheirOrder)
{
    ReportDocument doc("Cashbook");
    doc.SetParameter("StartDate", "01/07/2024");
    doc.SetParameter("Detail", 1);
    doc.SetParameter("startdate", "02/07/2024"); // the same parameter
    // Setting a name again in another case replaces both the value and the stored spelling but
    // keeps the first position, so the order stays startdate, then Detail.
    EXPECT_EQ(doc.parameters().names(), QStringList({"startdate", "Detail"}));
    EXPECT_EQ(doc.parameter("STARTDATE"), QVariant("02/07/2024"));
    // An unset parameter gives an invalid QVariant rather than an empty value.
    EXPECT_FALSE(doc.parameter("EndDate").isValid());
    int shown = 0;
    // The callback receives the chart when ShowDocument runs, so shown reaches 1 only if the role
    // set beforehand, in another case, is visible to it.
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
    // Property names are matched without regard to case and give values of their field's type; a
    // name with no field gives an invalid value.
    EXPECT_EQ(o.property("startdate"), QVariant("01/07/2024"));
    EXPECT_EQ(o.property("Detail").typeId(), QMetaType::Int);
    EXPECT_EQ(o.property("charttype").toInt(), 1);
    EXPECT_EQ(o.property("ShowYtd").typeId(), QMetaType::Bool);
    EXPECT_FALSE(o.property("Precalculated").isValid());
}

TEST(ReportEngineTest, PresetsSplitIntoFieldsAndButtons)
{
    // Each preset is number:text. Positive numbers become field pairs, and negative ones become
    // buttons numbered one above their magnitude, so -1 gives button 2 and -2 gives button 3. The
    // entry with no colon is dropped, which leaves three fields from the six strings.
    const auto p = ReportEngine::ParsePresets({"1:01/07/2024", "8:6001;6002;", "-1:Export", "-2:Export Options",
                                               "nonsense", "2:30/06/2025"});
    ASSERT_EQ(p.fields.size(), 3);
    // The second field keeps its whole text, trailing semicolon included.
    EXPECT_EQ(p.fields[1], qMakePair(8L, QString("6001;6002;")));
    ASSERT_EQ(p.buttons.size(), 2);
    EXPECT_EQ(p.buttons[0], qMakePair(2L, QString("Export")));
    EXPECT_EQ(p.buttons[1], qMakePair(3L, QString("Export Options")));
}

class CashbookReportTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The business name is set so that rendered reports can be checked for it in their
        // heading.
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        InsertSampleQuarter(db());
    }
    void TearDown() override
    {
        polls.endWithTest();
        DataFileFixture::TearDown();
    }

    // The dialogs a test answers once they are up; the polls end with the test.
    WindowPolls polls;
};

// A report without a builder is refused with a message naming it: never a bare template that
// looks like a result.
TEST_F(CashbookReportTest, AReportWithoutABuilderIsRefused)
{
    auto doc = QtReportEngine::instance().OpenReport("TrialBalance");
    doc->SetParameter("StartDate", "01/07/2024");
    // Opening a report that has no builder succeeds; the refusal comes only at Render, as a
    // ReportError.
    EXPECT_THROW(QtReportEngine::Render(*doc), ReportError);

    // The builder is registered after the document was opened and is still found at render, so
    // builders are looked up when rendering.
    services.reportBuilders.add("TrialBalance", [](const ReportParameters&, QSqlDatabase) {
        ReportModel m;
        m.addSection("Detail", {{"Account"}, {"Debits", Report::Kind::Money}}).rows.append({{"1001 Sales", 12.5}});
        return m;
    });
    const RenderedReport page = QtReportEngine::Render(*doc);
    EXPECT_TRUE(page.html.contains("Trial Balance Report"));
    EXPECT_TRUE(page.html.contains("Harbour Street Bakery"));
    // The value 12.5 in a Money column is written as $12.50.
    EXPECT_TRUE(page.html.contains("$12.50"));
    // The StartDate placeholder is filled from the parameter set earlier.
    EXPECT_FALSE(page.html.contains("{StartDate}"));
}

// The chart window draws what the chart's builder gives (the profit and loss figures themselves
// are the ledger's, tested there): one series as a pie or bars, several as bars or lines.
TEST_F(CashbookReportTest, ChartWindowDrawsTheSeriesOfItsBuilder)
{
    auto chart = QtReportEngine::instance().OpenChart("ChartSales");
    chart->SetParameter("charttype", 0);
    EXPECT_THROW(chart->ShowDocument(), ReportError); // no builder: refused, never an empty window

    // The builder reads series and periods on each ShowDocument, so the loop changes what it
    // builds without registering it again.
    int series = 1;
    bool periods = false;
    services.chartBuilders.add("ChartSales", [&](const ReportParameters& p, QSqlDatabase) {
        ChartModel m;
        // The title comes from the chart's own parameters, giving Sales Q1.
        m.title = "Sales " + p.text("quarter");
        m.categories = QStringList{"Jul", "Aug", "Sep"};
        m.periods = periods;
        for (int i = 0; i < series; ++i)
            m.series << ChartModel::Series{QStringLiteral("Series %1").arg(i + 1), {1500.0 * (i + 1), -50, 25}};
        return m;
    });
    chart->SetParameter("quarter", "Q1");
    struct Case {
        int series;
        bool periods;
        int type;
        const char* drawn; // the Qt Charts series class
        int count;
    };
    // At type 0, one series is drawn as a pie without periods but as a line over periods, and two
    // series are drawn as two lines. Type 1 draws one bar series that holds every series as a bar
    // set.
    for (const Case& c : {Case{1, false, 0, "QPieSeries", 1}, Case{1, true, 0, "QLineSeries", 1},
                          Case{2, false, 0, "QLineSeries", 2}, Case{2, true, 1, "QBarSeries", 1},
                          Case{1, false, 1, "QBarSeries", 1}}) {
        series = c.series;
        periods = c.periods;
        chart->SetParameter("charttype", c.type);
        chart->ShowDocument();
        frmReportChart* window = QtReportEngine::instance().lastChartWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Sales Q1");
        const auto drawn = window->view()->chart()->series();
        ASSERT_EQ(drawn.size(), c.count) << c.drawn;
        EXPECT_STREQ(drawn[0]->metaObject()->className(), c.drawn);
        // Amounts up the side as the reports write them.
        if (c.drawn != std::string("QPieSeries")) {
            const auto axes = window->view()->chart()->axes(Qt::Vertical);
            ASSERT_EQ(axes.size(), 1);
            auto* ticks = qobject_cast<QCategoryAxis*>(axes[0]);
            ASSERT_NE(ticks, nullptr);
            // At least one tick label must be a dollar amount with a thousands comma, such as
            // $1,500, since the values reach 1500 and 3000.
            EXPECT_TRUE(ticks->categoriesLabels().filter(QRegularExpression("^\\$\\d,\\d{3}$")).size() > 0)
                << ticks->categoriesLabels().join(' ').toStdString();
        }
        if (auto* bars = qobject_cast<QBarSeries*>(drawn[0])) {
            EXPECT_EQ(bars->count(), c.series);
            // The last bar set carries the last series' name, so with two series it is Series 2.
            EXPECT_EQ(bars->barSets().last()->label(), QStringLiteral("Series %1").arg(c.series));
        }
        window->resize(800, 500);
        window->grab().save(testOutputDir() + QStringLiteral("/report_chart_%1_%2_%3.png").arg(c.series).arg(c.periods).arg(c.type));
        window->close();
    }

    // Save as PDF asks for the file from the user's Documents folder.
    chart->ShowDocument();
    frmReportChart* window = QtReportEngine::instance().lastChartWindow();
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(UserInput::click(bar->widgetForAction(window->findChild<QAction*>("cmdSavePdf"))));
    ASSERT_EQ(prompt.questions.size(), 1);
    // The offered file name is the chart's title with .pdf added: Sales Q1 gives Sales Q1.pdf.
    EXPECT_EQ(prompt.questions[0].extra, "Sales Q1.pdf");
    EXPECT_EQ(prompt.questions[0].folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(prompt.questions[0].owner, window);
    window->close();

    // A title with dates names the file whole, in that folder: its dates' strokes are no folders,
    // and two charts of the same year are offered names of their own.
    prompt.questions.clear();
    const QString saved = QDir(QDir::tempPath()).filePath("chart_save_test.pdf");
    QFile::remove(saved);
    QStringList offered;
    // Each title keeps its en dash, while each slash in the dates becomes a hyphen, so the name
    // stays a single file in Documents.
    for (const char* dates : {"for 01/07/2026\u201331/12/2026", "for 01/01/2026\u201330/06/2026"}) {
        chart->SetParameter("quarter", QString::fromUtf8(dates));
        chart->ShowDocument();
        window = QtReportEngine::instance().lastChartWindow();
        ASSERT_NE(window, nullptr);
        // The scripted prompt answers with a full path in the temp folder, so the PDF is written
        // there whatever folder was offered.
        prompt.texts = {saved};
        ASSERT_TRUE(UserInput::click(window->findChild<QToolBar*>()->widgetForAction(window->findChild<QAction*>("cmdSavePdf"))));
        ASSERT_FALSE(prompt.questions.isEmpty());
        const ScriptedPrompt::Question asked = prompt.questions.takeLast();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        EXPECT_EQ(asked.folder, folder);
        // Joining the offered name to the folder must not step into a subfolder, which a slash
        // left in the name would do.
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(asked.extra)).absolutePath(), QFileInfo(folder).absoluteFilePath())
            << asked.extra.toStdString();
        offered << asked.extra;
        EXPECT_TRUE(QFileInfo(saved).size() > 0);
        EXPECT_TRUE(prompt.messages.isEmpty());
        QFile::remove(saved);
        window->close();
    }
    EXPECT_EQ(offered, (QStringList{QString::fromUtf8("Sales for 01-07-2026\u201331-12-2026.pdf"),
                                    QString::fromUtf8("Sales for 01-01-2026\u201330-06-2026.pdf")}));
}

// The chart window's Save as PDF as the user meets it, in the program's own file dialog: it opens
// in the user's Documents folder (here one of the test's own, named as the desktop names it) on a
// name made of the chart's title, and Return saves the chart there under that name.
TEST_F(CashbookReportTest, TheChartsSaveDialogOpensInDocumentsOnTheChartsTitle)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documents = QDir(home.path()).filePath("My Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile dirs(QDir(home.path()).filePath("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // On Linux, QStandardPaths reads the Documents folder from XDG_DOCUMENTS_DIR in user-dirs.dirs
    // under XDG_CONFIG_HOME once test mode is off; the folder name here contains a space.
    dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    dirs.close();
    // The desktop's folders are read as the program reads them (the tests' own test mode names none).
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const bool testMode = QStandardPaths::isTestModeEnabled();
    QStandardPaths::setTestModeEnabled(false);
    // The guard restores test mode, the environment variable and the scripted prompt even when an
    // ASSERT ends the test early.
    const auto restore = qScopeGuard([&] {
        QStandardPaths::setTestModeEnabled(testMode);
        if (config.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", config);
        services.prompt = &services.scripted;
    });
    // A failure here points at the folder lookup rather than at the save dialog.
    ASSERT_EQ(UserDocumentsFolder(), documents);
    QtPrompt asks;
    // The Qt prompt is used so that the file dialog comes up as the user sees it.
    services.prompt = &asks;

    services.chartBuilders.add("ChartIncome", [](const ReportParameters&, QSqlDatabase) {
        ChartModel m;
        m.title = QString::fromUtf8("P&L Income distribution for 01/07/2026\u201331/12/2026");
        m.categories = QStringList{"Sales", "Interest"};
        m.series << ChartModel::Series{"Income", {1500.0, 20.0}};
        return m;
    });
    auto chart = QtReportEngine::instance().OpenChart("ChartIncome");
    chart->SetParameter("charttype", 0);
    chart->ShowDocument();
    frmReportChart* window = QtReportEngine::instance().lastChartWindow();
    ASSERT_NE(window, nullptr);
    // The expected name is the title with its slashes turned to hyphens and .pdf added; the
    // ampersand and the en dash are kept.
    const QString name = QString::fromUtf8("P&L Income distribution for 01-07-2026\u201331-12-2026.pdf");
    QString startedIn, offered;
    bool answered = false;
    // The poll is registered before the click, because the dialog is modal and the click does not
    // return until it closes.
    polls.whenModal<QFileDialog>([&](QFileDialog* dialog) {
        startedIn = dialog->directory().absolutePath();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        offered = edit ? edit->text() : QString();
        dialog->resize(700, 420);
        EXPECT_TRUE(dialog->grab().save(testOutputDir() + "/report_chart_save_dialog.png"));
        if (edit) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // If Return did not close the dialog, reject closes it so the modal call returns and the
        // checks below can fail.
        if (dialog->isVisible()) dialog->reject();
        answered = true;
    }, WindowPolls::Acts::WithKeys);
    ASSERT_TRUE(UserInput::click(window->findChild<QToolBar*>()->widgetForAction(window->findChild<QAction*>("cmdSavePdf"))));
    ASSERT_TRUE(answered);
    EXPECT_EQ(startedIn, documents);
    EXPECT_EQ(offered, name);
    // A saved file larger than zero shows that Return saved the chart in Documents under the
    // offered name.
    EXPECT_GT(QFileInfo(QDir(documents).filePath(name)).size(), 0);
    window->close();
}

class ReportOptionsDialogTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [] { return QDateTime(QDate(2025, 2, 14), QTime(9, 0)); };
    }
    void TearDown() override
    {
        polls.endWithTest();
        DataFileFixture::TearDown();
    }
    // The dialogs a test answers once they are up; the polls end with the test.
    WindowPolls polls;
};

TEST_F(ReportOptionsDialogTest, ShowsTheFieldsTheFlagsSelect)
{
    ReportOptions start;
    start.Detail = 1;
    // With flags 15 the dialog has start and end dates, detail and account, but no user box or
    // year-to-date box; the preset numbered 8 fills the account box with 6001;.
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

    // With flags 67 a tax period box sets the dates and the start date is disabled; the two
    // negative presets add the Export and Export Options buttons.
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
    // The latest ended month before 14 February 2025 is January 2025.
    EXPECT_EQ(monthly.options().StartDate, "01/01/2025");
    EXPECT_EQ(monthly.options().EndDate, "31/01/2025");

    // Only a picture is taken of the dialog with these bits together; no field is checked.
    frmReportOptions all(27 | 32 | 128 | 256 | 512 | 3072, ReportOptions());
    all.adjustSize();
    all.grab().save(testOutputDir() + "/report_options_all.png");
}

// A whole date typed into a date box is the date typed: over the whole text after Ctrl+A, and with
// the caret in any part of the date.
TEST_F(ReportOptionsDialogTest, ADateTypedIntoADateBoxIsTakenAsTyped)
{
    frmReportOptions dialog(15, ReportOptions());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kPatienceMs));
    QDateEdit* box = dialog.startDateEdit();
    auto* line = box->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Where the caret stands before character `at` of the text "dd/mm/yyyy".
    auto placeOf = [line](int at) {
        const QRect r = line->contentsRect();
        // Adds the width of the text before `at` to the left contents edge and margin; for at 4 on
        // 01/01/2025 the click falls between 01/0 and 1, inside the month.
        const int x = r.left() + line->textMargins().left() + 2 + line->fontMetrics().horizontalAdvance(line->text().left(at));
        return QPoint(x + 1, r.center().y());
    };
    // The last case types digits only, and they are taken as day, month, year: 01022025 is 1
    // February 2025.
    const struct {
        const char* how;
        int at;          // where the click puts the caret
        bool selectAll;  // Ctrl+A after the click
        const char* typed;
        QDate taken;
    } cases[] = {
        {"over the whole text", 4, true, "13/12/2026", QDate(2026, 12, 13)},
        {"caret in the day", 1, false, "13/12/2026", QDate(2026, 12, 13)},
        {"caret in the month", 4, false, "13/12/2026", QDate(2026, 12, 13)},
        {"caret in the year", 8, false, "13/12/2026", QDate(2026, 12, 13)},
        {"caret in the year, one digit day", 8, false, "5/1/2027", QDate(2027, 1, 5)},
        {"over the whole text, no separators", 1, true, "01022025", QDate(2025, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from 1 January 2025, so a date the typing left unchanged shows as a
        // failure.
        box->setDate(QDate(2025, 1, 1));
        ASSERT_TRUE(UserInput::click(line, placeOf(c.at)));
        // The click must give the date box the focus, or the typing would go elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), box);
        if (c.selectAll) {
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        }
        ASSERT_TRUE(UserInput::type(QLatin1String(c.typed)));
        EXPECT_EQ(box->date(), c.taken) << line->text().toStdString();
    }
}

TEST_F(ReportOptionsDialogTest, ShowOptionsKeepsTheChoicesAndReturnsZeroOnCancel)
{
    // Each answer is queued before ShowOptions, which runs the dialog modally; the poll edits the
    // dialog and then clicks the named button.
    auto clickLater = [this](const char* button, std::function<void(frmReportOptions*)> edit = {}) {
        polls.whenModal<frmReportOptions>([button, edit](frmReportOptions* dialog) {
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
    // The typed list 6001; 1001 is stored without spaces and with a semicolon after each account.
    EXPECT_EQ(options->Account, "6001;1001;");
    EXPECT_EQ(options->Detail, 1);

    // The next dialog starts from those choices; Cancel leaves them.
    clickLater("cmdCancel", [](frmReportOptions* d) {
        EXPECT_EQ(d->startDateEdit()->date(), QDate(2024, 7, 1));
        d->startDateEdit()->setDate(QDate(2020, 1, 1));
    });
    // Cancel returns 0, and the start date changed in the dialog is not written back.
    EXPECT_EQ(QtReportEngine::instance().ShowOptions(flags, options, {}), 0);
    EXPECT_EQ(options->StartDate, "01/07/2024");

    // An added button confirms with its own result; an end before the start is refused.
    long bas = 3;
    clickLater("cmdExtra_1", [](frmReportOptions* d) {
        d->endDateEdit()->setDate(QDate(2024, 6, 1));
        // With the end before the start, the extra button is refused and the dialog stays open;
        // the poll then sets a valid end, and its own click that follows closes the dialog.
        d->findChild<QPushButton*>("cmdExtra_1")->click(); // refused: still open
        EXPECT_TRUE(d->isVisible());
        d->endDateEdit()->setDate(QDate(2024, 12, 31));
    });
    // The first extra button, from preset -1, returns 2, the button number that ParsePresets gives
    // it.
    EXPECT_EQ(QtReportEngine::instance().ShowOptions(bas, options, {"-1:Export", "-2:Export Options"}), 2);
    EXPECT_EQ(options->EndDate, "31/12/2024");
}

} // namespace
