#include "GridScreenTest.h"
#include "UserInput.h"

#include "controls/widgets/RecordNavigator.h"
#include "ledger/Budget.h"
#include "ledger/LedgerCharts.h"
#include "platform/widgets/QtReportEngine.h"
#include "ledger/screens/frmBudget.h"
#include "controls/screens/frmPicker.h"
#include "ledger/screens/frmNewBudget.h"
#include "platform/Vb.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLegendMarker>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QToolButton>

// The budget sheet over a small chart: income 1000 with the sub-accounts 1001 (over 1001.1) and
// 1002, the expense 4000, and a hidden expense 5000.
class BudgetSheetTest : public GridScreenTest {
protected:
    // Pins the clock to 12 Dec 2026 9:00, so the new-budget dialog offers the name "Dec-2026" from
    // 01/12/2026, and the budget() helper's defaults use the same values.
    void SetUp() override
    {
        GridScreenTest::SetUp();
        services.clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); };
        // Empties the chart first, so the sheet sees only the six accounts inserted below.
        Db::exec(db(), "DELETE FROM BAccounts");
        // Arguments are code, parent, level, role, HasChildren, Visible. The tree is 1000 over
        // 1001 and 1002, 1001 over 1001.1, plus 4000, and 5000 with Visible 0.
        account("1000", "0", 0, "I", 1, 1);
        account("1001", "1000", 1, "I", 1, 1);
        account("1001.1", "1001", 2, "I", 0, 1);
        account("1002", "1000", 1, "I", 0, 1);
        account("4000", "0", 0, "E", 0, 1);
        account("5000", "0", 0, "E", 0, 0);
    }
    void TearDown() override
    {
        form.reset();
        GridScreenTest::TearDown();
    }
    void account(const QString& code, const QString& parent, int level, const QString& role, int hasChildren, int visible)
    {
        // Every account gets TaxCode 'GST', CashItem 1 and the description "Account <code>".
        // StartRange is the code read as a number, so "1001.1" gives 1001.1.
        Db::exec(db(),
                 "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], ReportRole, TaxCode, HasChildren, "
                 "CashItem, Visible, StartRange) VALUES (?, ?, ?, ?, ?, 'GST', ?, 1, ?, ?)",
                 {code, parent, QStringLiteral("Account ") + code, level, role, hasChildren, visible, code.toDouble()});
    }
    // Returns the number CreateBudget gives the new budget. The tests pass that number to set(),
    // get() and detailRows().
    qint64 budget(const QString& name = "Dec-2026", const QString& start = "01/12/2026")
    {
        return Budget::CreateBudget(db(), Budget::ReadNewBudget(name, start, "100"));
    }
    void set(qint64 number, const QString& account, const QString& column, double v)
    {
        // The column name is spliced in through Db::identifier because a placeholder can bind only
        // values, not a column. The value, the budget number and the account are bound.
        Db::exec(db(), QStringLiteral("UPDATE BBudgetDetails SET %1 = ? WHERE [Number] = ? AND Account = ?").arg(Db::identifier(column)),
                 {v, number, account});
    }
    double get(qint64 number, const QString& account, const QString& column)
    {
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BBudgetDetails WHERE [Number] = ? AND Account = ?").arg(Db::identifier(column)),
                          {number, account})
            .toDouble();
    }
    // Counts every detail row of one budget, including the sub-account rows that opening a level
    // adds.
    int detailRows(qint64 number) { return Db::scalar(db(), "SELECT COUNT(*) FROM BBudgetDetails WHERE [Number] = ?", {number}).toInt(); }
    void openSheet() { form = open<frmBudget>(); }
    // Level 0 is the top grid. value() yields a null pointer for a level that is not open.
    DataFlexGrid* grid(int level = 0) { return form->dgLines.value(level); }
    // Selects the account's row in the top grid before pressing More detail, because the button
    // acts on the current row.
    void moreDetailOn(const QString& account)
    {
        clickCell(grid(), rowOf(grid(), "Account", account), 0);
        QTest::mouseClick(form->cmdMoreDetail, Qt::LeftButton);
    }

    std::unique_ptr<frmBudget> form;
};

// Months take three columns each from column 2: forecast, actual and variance. Column 2 is
// December's forecast, and November, month 11, ends at 2 + 3·11 + 2 = 37.
TEST_F(BudgetSheetTest, ShowsTheLastBudgetAndStepsThroughThem)
{
    openSheet();
    // With no budget the sheet shows the NoBudgets panel instead of TheLot and disables Print and
    // Actions.
    EXPECT_EQ(form->adoSource->Caption(), " no budgets");
    EXPECT_FALSE(form->TheLot->isVisible());
    EXPECT_TRUE(form->NoBudgets->isVisible());
    EXPECT_FALSE(form->cmdPrint->isEnabled());
    EXPECT_FALSE(form->cmdActions->isEnabled());

    budget("First", "01/07/2026");
    budget();
    budget("Third", "01/01/2027");
    // The sheet opens on the last budget made, so the caption counts it as 3 of 3.
    openSheet();
    EXPECT_EQ(form->adoSource->Caption(), " budget 3 of 3");
    EXPECT_EQ(form->txtName->text(), "Third");
    form->adoSource->MoveTo(2);
    EXPECT_EQ(form->adoSource->Caption(), " budget 2 of 3");
    EXPECT_EQ(form->lblDesc->text(), "Budget 'Dec-2026' from 01/12/2026 to 30/11/2027");
    EXPECT_EQ(form->cboSwitch->currentText(), "Dec-2026");
    EXPECT_EQ(grid()->Columns(2).Caption, "December\r\nForecast");
    EXPECT_EQ(grid()->Columns(37).Caption, "November\r\nVariance");
    // Top-level shown accounts only.
    EXPECT_EQ(rows(grid()), 2);

    // Twelve clicks only reach an offset of 10, after which Next is disabled. Months before the
    // offset are hidden with width 0: column 31 is month 9's variance (2 + 3·9 + 2), and column
    // 32, month 10's forecast, is shown.
    for (int i = 0; i < 12; ++i) QTest::mouseClick(form->cmdNextCol, Qt::LeftButton);
    EXPECT_EQ(form->Offset(), 10);
    EXPECT_FALSE(form->cmdNextCol->isEnabled());
    EXPECT_EQ(grid()->Columns(31).Width, 0);
    EXPECT_EQ(grid()->Columns(32).Width, 0.11);
    // Moving to another budget puts the offset back to 0. Budget 1 starts in July, so its first
    // fill box reads "Jul".
    form->adoSource->MoveTo(1);
    EXPECT_EQ(form->Offset(), 0);
    EXPECT_FALSE(form->cmdPrevCol->isEnabled());
    EXPECT_TRUE(form->cmdNextCol->isEnabled());
    EXPECT_EQ(form->chkFillMonth[0]->text(), "Jul");

    // The chooser lists the budgets by name and moves to the one chosen.
    form->cboSwitch->showPopup();
    // The popup is opened and closed before the items are read, as a user would open the chooser.
    form->cboSwitch->hidePopup();
    ASSERT_EQ(form->cboSwitch->count(), 3);
    // The items are in name order, not budget order: "Dec-2026" is budget 2 but comes first, and
    // "Third" is third.
    EXPECT_EQ(form->cboSwitch->itemText(0), "Dec-2026");
    EXPECT_EQ(form->cboSwitch->itemText(2), "Third");
    // Choosing item 2 moves the navigator to the budget of that name, here budget 3.
    emit form->cboSwitch->activated(2);
    EXPECT_EQ(form->adoSource->Caption(), " budget 3 of 3");
    EXPECT_EQ(form->cboSwitch->currentText(), "Third");
}

TEST_F(BudgetSheetTest, AForecastOnAnExpenseLineIsStoredNegative)
{
    const qint64 n = budget();
    set(n, "4000", "Actual_0", -40);
    openSheet();
    // Column 2 is month 0's forecast. The typed 250 is stored as -250, and the variance is -40 -
    // (-250) = 210.
    type(grid(), rowOf(grid(), "Account", "4000"), 2, "250");
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(get(n, "4000", "Forecast_0"), -250);
    EXPECT_EQ(get(n, "4000", "Variance_0"), 210); // the actual + 250

    // Column 5 is month 1's forecast. A typed -30 is also stored as -30, so an entry on an expense
    // line is stored negative whichever sign was typed.
    type(grid(), rowOf(grid(), "Account", "4000"), 5, "-30");
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(get(n, "4000", "Forecast_1"), -30);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(BudgetSheetTest, ALineWithSubDetailsIsEditedOnlyThere)
{
    const qint64 n = budget();
    Budget::CreateSubRows(db(), n, "1000");
    openSheet();
    type(grid(), rowOf(grid(), "Account", "1000"), 2, "500");
    // The commit result is not asserted, since the edit is expected to be refused.
    grid()->Commit();
    ASSERT_FALSE(prompt.messages.isEmpty());
    // The refusal is reported with Budget::SubDetailsMessage under "Operation cancelled", and the
    // stored forecast stays 0.
    EXPECT_EQ(prompt.messages[0].text, Budget::SubDetailsMessage);
    EXPECT_EQ(prompt.messages[0].title, "Operation cancelled");
    EXPECT_EQ(get(n, "1000", "Forecast_0"), 0);
}

// A second budget with the same figures checks that Fill writes only to the budget on screen,
// which is n, the last one made.
TEST_F(BudgetSheetTest, FillCopiesTheMonthIntoTheLineAndItsSubDetails)
{
    const qint64 other = budget("Other", "01/01/2027");
    const qint64 n = budget("Jan-2027", "01/01/2027");
    for (qint64 b : {other, n}) {
        Budget::CreateSubRows(db(), b, "1000");
        set(b, "1000", "Forecast_0", 100);
        set(b, "1001", "Forecast_0", 60);
        set(b, "1002", "Forecast_0", 40);
    }
    openSheet();
    clickCell(grid(), rowOf(grid(), "Account", "1000"), 2);
    QTest::mouseClick(form->cmdFill, Qt::LeftButton);
    ASSERT_TRUE(form->Fill->isVisible());
    EXPECT_EQ(form->FillLabel->text(), "Select the columns to be filled with the January forecast value:");
    EXPECT_FALSE(form->chkFillMonth[0]->isEnabled());
    // Clearing boxes 3 to 11 leaves months 1 and 2 to fill, so Forecast_3 stays 0.
    for (int k = 3; k < 12; ++k) form->chkFillMonth[k]->setChecked(false);
    QTest::mouseClick(form->cmdFillOK, Qt::LeftButton);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_FALSE(form->Fill->isVisible());
    // The line's 100 and its sub-details' 60 and 40 are each copied into the chosen months, while
    // the other budget keeps 0.
    for (const char* col : {"Forecast_1", "Forecast_2"}) {
        EXPECT_EQ(get(n, "1000", col), 100);
        EXPECT_EQ(get(n, "1001", col), 60);
        EXPECT_EQ(get(n, "1002", col), 40);
        EXPECT_EQ(get(other, "1001", col), 0);
        EXPECT_EQ(get(other, "1000", col), 0);
    }
    EXPECT_EQ(get(n, "1000", "Forecast_3"), 0);
}

TEST_F(BudgetSheetTest, PrintingAsksForOptionsAndPassesTheBudgetsPeriod)
{
    const qint64 n = budget();
    openSheet();
    // The scripted report service answers its calls with these values. choose() sets the options
    // the dialog would return: detail 1 and chart type 3.
    services.reports.answers = {1, 1};
    services.reports.choose = [](ReportOptions& o) {
        o.Detail = 1;
        o.ChartType = 3;
    };
    // Both print menu entries are triggered in turn, and the service records six calls between
    // them.
    form->mnuPrint->findChild<QAction*>("mnuPrintSheet")->trigger();
    form->mnuPrint->findChild<QAction*>("mnuPrintChart")->trigger();
    ASSERT_EQ(services.reports.calls.size(), 6);
    EXPECT_EQ(services.reports.calls[0].kind, "ShowOptions");
    EXPECT_EQ(services.reports.calls[0].value.toLongLong(), 4);
    EXPECT_EQ(services.reports.calls[3].value.toLongLong(), 512);
    ASSERT_EQ(services.reports.reports.size(), 1);
    const auto& doc = *services.reports.reports[0];
    EXPECT_EQ(doc.name(), "budget");
    // The sheet report gets four named parameters in this order. The end date is the start plus
    // twelve months less a day, 01/12/2026 to 30/11/2027.
    EXPECT_EQ(doc.parameters().names(), QStringList({"startdate", "enddate", "number", "detail"}));
    EXPECT_EQ(doc.parameter("startdate").toString(), "01/12/2026");
    EXPECT_EQ(doc.parameter("enddate").toDate(), QDate(2027, 11, 30));
    EXPECT_EQ(doc.parameter("number").toLongLong(), n);
    EXPECT_EQ(doc.parameter("detail").toLongLong(), 1);
    ASSERT_EQ(services.reports.charts.size(), 1);
    EXPECT_EQ(services.reports.charts[0]->name(), "ChartBudget");
    EXPECT_EQ(services.reports.charts[0]->parameters().names(), QStringList({"startdate", "enddate", "number", "charttype"}));
    // The chart gets the chart type from the options instead of the detail level.
    EXPECT_EQ(services.reports.charts[0]->parameter("charttype").toLongLong(), 3);
}

// Month 3 is March for a December start. The sub-details 70 + 50 = 120 differ from the line's 100
// by 20. Month 0's 5 and 5 would add to 10 against 5, but only the March difference is reported
// and adjusted below.
TEST_F(BudgetSheetTest, ASubDetailLevelThatDiffersAsksBeforeItCloses)
{
    const qint64 n = budget();
    Budget::CreateSubRows(db(), n, "1000");
    set(n, "1000", "Forecast_3", 100);
    set(n, "1001", "Forecast_3", 70);
    set(n, "1002", "Forecast_3", 50);
    set(n, "1000", "Forecast_0", 5);
    set(n, "1001", "Forecast_0", 5);
    openSheet();
    moreDetailOn("1000");
    ASSERT_EQ(form->dgLines.size(), 2);
    // The corner of each grid shows its level number followed by a full stop.
    EXPECT_EQ(grid(1)->CornerText(), "1.");
    EXPECT_EQ(grid(1)->Columns(0).Caption, "Sub-accounts");
    EXPECT_EQ(rows(grid(1)), 2);
    // While a level is open the grid under it is disabled and Less detail becomes available.
    EXPECT_FALSE(grid(0)->isEnabled());
    EXPECT_TRUE(form->cmdLessDetail->isEnabled());
    screenshot(form.get(), "frmBudget_subdetail");

    // Cancel on the discrepancy keeps the level open, so LessDetail returns false and the sheet
    // keeps both grids.
    prompt.answers = {MsgBox::Cancel};
    EXPECT_FALSE(form->LessDetail());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The total of the sub-detail forecast figures you have entered for the month of March ($120.00) does not "
              "match the consolidated total entered on the previous screen ($100.00).\r\n\r\nClick OK to adjust the "
              "consolidated figure by $20.00 to match the sub-details amount, or click Cancel to continue editing the "
              "sub-details.");
    EXPECT_EQ(prompt.messages[0].title, "Discrepancy");
    EXPECT_EQ(form->dgLines.size(), 2);

    // A recalculation waits for the level to close.
    set(n, "4000", "Actual_0", 777);
    prompt.answers = {MsgBox::Cancel};
    QTest::mouseClick(form->cmdRecalculate, Qt::LeftButton);
    EXPECT_EQ(get(n, "4000", "Actual_0"), 777);
    EXPECT_EQ(form->dgLines.size(), 2);

    // OK makes the consolidated March figure 120 to match the sub-details. Month 0's 5 and month
    // 4's 0 are not changed.
    prompt.answers = {MsgBox::OK};
    EXPECT_TRUE(form->LessDetail());
    EXPECT_EQ(form->dgLines.size(), 1);
    EXPECT_TRUE(grid(0)->isEnabled());
    EXPECT_EQ(get(n, "1000", "Forecast_3"), 120);
    EXPECT_EQ(get(n, "1000", "Forecast_0"), 5);
    EXPECT_EQ(get(n, "1000", "Forecast_4"), 0);

    // With the level closed, Recalculate runs and rewrites the actual, so the marker 777 is gone.
    QTest::mouseClick(form->cmdRecalculate, Qt::LeftButton);
    EXPECT_NE(get(n, "4000", "Actual_0"), 777);
}

// Opening a level on 1000 adds detail rows for its two sub-accounts, 1001 and 1002. Closing it
// with every figure still zero removes them again without a prompt.
TEST_F(BudgetSheetTest, AnAllZeroLevelIsRemovedWhenItCloses)
{
    const qint64 n = budget();
    const int before = detailRows(n);
    openSheet();
    moreDetailOn("1000");
    ASSERT_EQ(form->dgLines.size(), 2);
    EXPECT_EQ(detailRows(n), before + 2);
    EXPECT_TRUE(form->LessDetail());
    EXPECT_EQ(detailRows(n), before);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(BudgetSheetTest, ANewBudgetIsMadeFromTheDialogAndDeletedAgain)
{
    openSheet();
    int step = 0;
    // The handler runs when the dialog becomes modal. The first Create with "abc" is refused and
    // leaves the dialog open, which is recorded as step 1.
    polls.whenModal<frmNewBudget>([&](frmNewBudget* dialog) {
        EXPECT_EQ(dialog->txtName->text(), "Dec-2026");
        EXPECT_EQ(dialog->txtDate->text(), "01/12/2026");
        EXPECT_EQ(dialog->txtBalance->text(), "0.00");
        screenshot(dialog, "frmNewBudget");
        dialog->txtBalance->setText("abc");
        QTest::mouseClick(dialog->cmdCreate, Qt::LeftButton);
        step = dialog->isVisible() ? 1 : 2;
        // Quotes in the name are stored as typed, and "$1,500.00" is read as 1500.
        dialog->txtName->setText(R"(Ann's "plan")");
        dialog->txtBalance->setText("$1,500.00");
        QTest::mouseClick(dialog->cmdCreate, Qt::LeftButton);
    });
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    EXPECT_EQ(step, 1); // refused, still open
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("The opening cash at bank \"abc\" is not an amount."));
    EXPECT_EQ(Db::scalar(db(), "SELECT BudgetName FROM BBudget").toString(), R"(Ann's "plan")");
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningBalance FROM BBudget").toDouble(), 1500);
    EXPECT_EQ(form->adoSource->Caption(), " budget 1 of 1");
    EXPECT_EQ(form->Flow[1]->text(), "$1,500.00");
    screenshot(form.get(), "frmBudget");

    // Answering Yes to the delete question removes the budget and its detail rows. The budget is
    // number 1 because it was the only one made in an empty table.
    prompt.answers = {MsgBox::Yes};
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BBudget").toInt(), 0);
    EXPECT_EQ(detailRows(1), 0);
    EXPECT_EQ(form->adoSource->Caption(), " no budgets");
}

TEST_F(BudgetSheetTest, TheStartDateIsChosenAndSavedOrRefused)
{
    const qint64 n = budget();
    openSheet();
    // Clicking the date button opens the picker, and setting the picker's value writes dd/mm/yyyy
    // into the date box.
    QTest::mouseClick(form->cboDate, Qt::LeftButton);
    GetPicker()->setValue(QDate(2027, 1, 15));
    EXPECT_EQ(form->txtDate->text(), "15/01/2027");
    // SaveSheet stores the date as yyyy-mm-dd. The month columns move with it, so column 2 becomes
    // January.
    EXPECT_TRUE(form->SaveSheet(false));
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM BBudget WHERE [Number] = ?", {n}).toString(), "2027-01-15");
    EXPECT_EQ(grid()->Columns(2).Caption, "January\r\nForecast");

    form->txtDate->setText("01/03/2027");
    // Cancel in the Actions menu puts back the date that was last saved.
    form->mnuActions->findChild<QAction*>("mnuActionCancel")->trigger();
    EXPECT_EQ(form->txtDate->text(), "15/01/2027");

    // An empty box and an impossible day are each refused with one message, and the stored date is
    // kept.
    for (const char* typed : {"", "31/02/2027"}) {
        prompt.messages.clear();
        form->txtDate->setText(typed);
        EXPECT_FALSE(form->SaveSheet(false)) << typed;
        ASSERT_EQ(prompt.messages.size(), 1) << typed;
        EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM BBudget WHERE [Number] = ?", {n}).toString(), "2027-01-15");
    }
}

TEST_F(BudgetSheetTest, ClosingTheSheetClosesItsLevelsFirst)
{
    const qint64 n = budget();
    // 1001 holds 10 for month 2 while 1000 holds 0, so closing the level raises a discrepancy.
    Budget::CreateSubRows(db(), n, "1000");
    set(n, "1001", "Forecast_2", 10);
    openSheet();
    // A click in the margin of a line with sub-accounts opens its level.
    QTableView* t = grid()->innerGrid();
    const int row = rowOf(grid(), "Account", "1000");
    // The click lands in the row's header section, 3 pixels below its top edge so it falls inside
    // that row. A header click on a line with sub-accounts opens its level.
    QTest::mouseClick(t->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(t->verticalHeader()->width() / 2, t->verticalHeader()->sectionViewportPosition(row) + 3));
    ASSERT_EQ(form->dgLines.size(), 2);

    // Closing the form first closes its levels, so Cancel on the discrepancy keeps the form and
    // the level open.
    prompt.answers = {MsgBox::Cancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->dgLines.size(), 2);
    prompt.answers = {MsgBox::OK};
    // OK adjusts 1000 to its sub-details' 10, and then the form closes.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(get(n, "1000", "Forecast_2"), 10);
}

TEST_F(BudgetSheetTest, LevelsNestAndCloseFromTheTop)
{
    const qint64 n = budget();
    openSheet();
    moreDetailOn("1000");
    // Opening 1001's level on top of 1000's gives level 2, and level 1 is disabled under it.
    clickCell(grid(1), rowOf(grid(1), "Account", "1001"), 0);
    QTest::mouseClick(form->cmdMoreDetail, Qt::LeftButton);
    ASSERT_EQ(form->dgLines.size(), 3);
    EXPECT_EQ(grid(2)->CornerText(), "2.");
    EXPECT_FALSE(grid(1)->isEnabled());
    type(grid(2), rowOf(grid(2), "Account", "1001.1"), 2, "30");

    // Closing the form closes level 2 and then level 1, asking once for each. Every prompt gets
    // OK, so 30 rises through 1001 to 1000.
    prompt.answers = {MsgBox::OK, MsgBox::OK};
    EXPECT_TRUE(form->close());
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(prompt.messages[0].text.contains("December ($30.00)"));
    EXPECT_TRUE(prompt.messages[1].text.contains("December ($30.00)"));
    for (const char* a : {"1000", "1001", "1001.1"}) EXPECT_EQ(get(n, a, "Forecast_0"), 30) << a;
}

// The program's chart windows behind an options dialog that answers with a chart type.
class ChartTypeEngine : public ReportEngine {
public:
    std::shared_ptr<ReportChart> OpenChart(const QString& name) override { return QtReportEngine::instance().OpenChart(name); }
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override { return QtReportEngine::instance().OpenReport(name); }
    long ShowOptions(long&, std::shared_ptr<ReportOptions>& options, const QStringList& = {}) override
    {
        if (!options) options = std::make_shared<ReportOptions>();
        options->ChartType = chartType;
        return Confirmed;
    }
    long chartType = 1;
};

TEST_F(BudgetSheetTest, TheChartDrawsEachMonthsForecastBesideItsActual)
{
    // Header figures: forecast 1500 - 250k, and an actual of 1200 - 300k for the first six months,
    // then 0. Month 0's forecast is 1500 and month 3's actual is 1200 - 900 = 300.
    const qint64 n = budget("Cafe plan");
    // Figures as a recalculation leaves them in the header.
    for (int k = 0; k < Budget::Months; ++k)
        Db::exec(db(), QStringLiteral("UPDATE BBudget SET Forecast_%1 = ?, Actual_%1 = ? WHERE [Number] = ?").arg(k),
                 {1500.0 - 250 * k, k < 6 ? 1200.0 - 300 * k : 0.0, n});
    // Registers the ledger's chart builders in services.chartBuilders before the sheet is opened,
    // ahead of the chart menu entry being triggered.
    LedgerCharts::Register(services.chartBuilders);
    ChartTypeEngine engine;
    // The sheet asks this local engine for options, so the test sets the chart type without a
    // dialog.
    services.reportEngine = &engine;
    openSheet();
    form->mnuPrint->findChild<QAction*>("mnuPrintChart")->trigger();

    // A QPointer becomes null if the window is deleted, so the checks after reopening read the new
    // window.
    QPointer<frmReportChart> window = QtReportEngine::instance().lastChartWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Cash flow budget 'Cafe plan' from 01/12/2026 to 30/11/2027");
    QChart* chart = window->view()->chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(chart->series()[0]);
    ASSERT_NE(bars, nullptr);
    // Type 1 draws one bar series with two sets, forecast first, one bar per month.
    ASSERT_EQ(bars->count(), 2); // the forecast and the actual
    EXPECT_EQ(bars->barSets()[0]->at(0), 1500);
    EXPECT_EQ(bars->barSets()[1]->at(3), 300);
    EXPECT_TRUE(chart->legend()->isVisible());
    QStringList legend;
    for (QLegendMarker* m : chart->legend()->markers()) legend << m->label();
    EXPECT_EQ(legend, QStringList({"Forecast", "Actual"}));
    // The month axis runs from the budget's first month, December, to November.
    auto* months = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->categories().first(), "Dec");
    EXPECT_EQ(months->categories().last(), "Nov");
    window->resize(900, 600);
    screenshot(window, "budget_chart_bars");
    window->close();

    // The pie choice draws the two series as lines over the months.
    engine.chartType = 0;
    form->mnuPrint->findChild<QAction*>("mnuPrintChart")->trigger();
    window = QtReportEngine::instance().lastChartWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->view()->chart()->series().size(), 2);
    window->resize(900, 600);
    screenshot(window, "budget_chart_lines");
    window->close();
}

// A start date emptied or mistyped is refused, once, under the exclamation icon, by each way that
// would save it: the navigator's arrow, Print and Add new stop there (no budget is made, no
// dialog opens), the budget stays on the screen and its date as stored. Deleting the budget takes
// what was typed over it away with it: the screen moves on without a word.
TEST_F(BudgetSheetTest, AStartDateRefusedIsToldOnceAndStopsWhatItRefuses)
{
    // Budget 1, "First", stays throughout. It is where the screen lands when the budget on show is
    // deleted.
    budget("First", "01/07/2026");
    // Any dialog a way opens is recorded and answered, so the table never waits on one: the new
    // budget's is taken as it offers itself, any other given up.
    QStringList dialogs;
    // The watcher keeps the loop from waiting on a dialog. It records each modal dialog's class,
    // presses Create on a new-budget dialog and rejects any other.
    polls.whenever([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                   [&](QWidget* shown) {
                       auto* d = static_cast<QDialog*>(shown);
                       dialogs << QString::fromLatin1(d->metaObject()->className());
                       if (auto* made = qobject_cast<frmNewBudget*>(d)) QTest::mouseClick(made->cmdCreate, Qt::LeftButton);
                       else d->reject();
                   });
    enum class Way { Arrow, Print, AddNew, Delete };
    const QList<QPair<const char*, Way>> ways = {
        {"the arrow", Way::Arrow}, {"Print, Budget sheet", Way::Print}, {"Add new", Way::AddNew}, {"Delete", Way::Delete}};
    // A valid date such as 05/12/2026 is tried only with Delete, because the other ways would save
    // it.
    for (const char* typed : {"", "abc", "05/12/2026"}) {
        for (const auto& [name, way] : ways) {
            const bool date = vb::ParseDate(typed).isValid();
            if (date && way != Way::Delete) continue; // a date is saved: the other tests' matter
            SCOPED_TRACE(std::string(name) + " after \"" + typed + "\"");
            // Each way starts from the first budget and a second one, shown.
            for (qint64 made; (made = Db::scalar(db(), "SELECT MAX([Number]) FROM BBudget WHERE [Number] > 1").toLongLong()) != 0;) {
                prompt.answers = {MsgBox::Yes};
                ASSERT_TRUE(Budget::DeleteBudget(db(), made));
            }
            // The new budget, "Dec-2026", is stored from 2026-12-01. That stored value is what the
            // refusal must leave in place.
            const qint64 n = budget();
            const auto stored = [&] { return Db::scalar(db(), "SELECT [Date] FROM BBudget WHERE [Number] = ?", {n}).toString(); };
            openSheet();
            ASSERT_EQ(form->adoSource->Caption(), " budget 2 of 2");
            // Real clicks and keys replace the whole date box, as a user would.
            ASSERT_TRUE(UserInput::click(form->txtDate));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
            ASSERT_TRUE(UserInput::type(typed));
            prompt.messages.clear();
            dialogs.clear();
            switch (way) {
            case Way::Arrow: ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious)); break;
            case Way::Print:
                ASSERT_TRUE(UserInput::click(form->cmdPrint));
                // The print menu opens asynchronously, so the test waits for it before clicking
                // the centre of the sheet entry.
                ASSERT_TRUE(QTest::qWaitFor([&] { return form->mnuPrint->isVisible(); }, kPatienceMs));
                ASSERT_TRUE(UserInput::click(form->mnuPrint,
                                             form->mnuPrint->actionGeometry(form->mnuPrint->findChild<QAction*>("mnuPrintSheet")).center()));
                break;
            case Way::AddNew: ASSERT_TRUE(UserInput::click(form->cmdAddNew)); break;
            case Way::Delete:
                prompt.answers = {MsgBox::Yes};
                ASSERT_TRUE(UserInput::click(form->cmdDelete));
                break;
            }
            // Lets queued events run before the messages and dialogs are read.
            QApplication::processEvents();
            const auto told = [&] {
                QStringList texts;
                for (const auto& m : prompt.messages) texts << m.text;
                return texts.join(" | ").toStdString();
            };
            // value(0) gives an empty message when none was shown, so the checks fail instead of
            // reading past the list.
            const ScriptedPrompt::Message first = prompt.messages.value(0);
            if (way == Way::Delete) {
                // Deleting asks only its own question. What was typed goes with the budget, and
                // the screen shows "First" with its date.
                EXPECT_EQ(prompt.messages.size(), 1) << told();
                EXPECT_EQ(first.text, Budget::DeleteQuestion);
                EXPECT_EQ(form->adoSource->Caption(), " budget 1 of 1");
                EXPECT_EQ(form->txtName->text(), "First");
                EXPECT_EQ(form->txtDate->text(), "01/07/2026");
                EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BBudget").toInt(), 1);
            } else {
                EXPECT_EQ(prompt.messages.size(), 1) << told();
                EXPECT_EQ(first.text, QString("The start date \"%1\" is not a date. Please enter it as dd/mm/yyyy.").arg(typed));
                // The flags are masked down to the bits compared with MsgBox::Exclamation, the
                // icon for invalid input.
                EXPECT_EQ(first.flags & 0x70, int(MsgBox::Exclamation)) << "the icon of invalid input";
                EXPECT_EQ(first.title, "Budget");
                EXPECT_TRUE(dialogs.isEmpty()) << "opened: " << dialogs.join(", ").toStdString();
                EXPECT_EQ(form->adoSource->Caption(), " budget 2 of 2");
                EXPECT_EQ(form->txtName->text(), "Dec-2026");
                EXPECT_EQ(stored(), "2026-12-01");
                EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BBudget").toInt(), 2) << "no budget is made";
            }
            // No way reaches the report service, not even Print.
            EXPECT_TRUE(services.reports.calls.isEmpty());
            // Each pass opens a fresh sheet.
            form.reset();
        }
    }
}
