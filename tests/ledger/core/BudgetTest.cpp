/*
 * Tests budgets in two layers. The first covers pure rules: month periods and names measured from
 * the start day, forecast signs by account type, the source month for fill, reading the new-budget
 * dialog, and the discrepancy question. The second covers the database: creating budgets and
 * sub-detail rows, recalculating actuals and variances, fill, deletion and the budget chart.
 * BudgetTest adds accounts to the fixture's chart that a budget must leave out or show only as
 * sub-details. Its helpers create a budget through ReadNewBudget then CreateBudget, and read or
 * set the per-month columns Forecast_k, Actual_k and Variance_k of BBudgetDetails.
 */
#include "LedgerFixture.h"

#include "ledger/Budget.h"
#include "ledger/LedgerCharts.h"
#include "ledger/TotalsOptions.h"
#include "platform/Db.h"

// Budgets over the ledger fixture's chart: income 1000 with 1001 under it, expense 4000 with 4001,
// made cash items, and a few accounts a budget must leave out.
class BudgetTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Every fixture account becomes a cash item whose StartRange is its code as a number; the
        // accounts added below keep their own values.
        Db::exec(db(), "UPDATE BAccounts SET CashItem = 1, StartRange = CAST(Account AS REAL)");
        // A level-2 child of 1001, which appears only as a sub-detail.
        account("1001.1", "1001", 2, "I", "GST");
        account("2000", "0", 0, "B", "NT");
        account("3000", "0", 0, "C", "GST");
        // 3000 is hidden and not a cash item, yet a new budget still gets a row for it.
        Db::exec(db(), "UPDATE BAccounts SET Visible = 0, CashItem = 0 WHERE Account = '3000'");
        // 4500, 4600 and 4700 have special kinds, and none of them gets a budget row.
        account("4500", "0", 0, "E", "NT", "Depreciation");
        account("4600", "0", 0, "I", "NT", "ProfitOnSale");
        account("4700", "4000", 1, "E", "NT", "LossOnSale");
        // DeleteBudget needs deletes allowed for Tester.
        Db::exec(db(), "INSERT OR REPLACE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }
    qint64 create(const QString& name = "Dec-2026", const QString& start = "01/12/2026", const QString& cash = "0.00")
    {
        // CreateBudget returns the new budget's number: 1 for the first budget, 2 for the next.
        return Budget::CreateBudget(db(), Budget::ReadNewBudget(name, start, cash));
    }
    QStringList accounts(qint64 number)
    {
        QStringList list;
        // Ordered by account code so the list can be compared to a fixed one.
        QSqlQuery q = Db::exec(db(), "SELECT Account FROM BBudgetDetails WHERE [Number] = ? ORDER BY Account", {number});
        while (q.next()) list << q.value(0).toString();
        return list;
    }
    QVariant detail(qint64 number, const QString& account, const QString& column)
    {
        return Db::scalar(db(),
                          QStringLiteral("SELECT %1 FROM BBudgetDetails WHERE [Number] = ? AND Account = ?").arg(Db::identifier(column)),
                          {number, account});
    }
    void setForecast(qint64 number, const QString& account, int k, double v)
    {
        // k is the month index, 0 to 11, placed into the column name.
        Db::exec(db(), QStringLiteral("UPDATE BBudgetDetails SET Forecast_%1 = ? WHERE [Number] = ? AND Account = ?").arg(k),
                 {v, number, account});
    }
};

TEST(BudgetRulesTest, MonthsRunFromTheStartDay)
{
    const struct {
        QDate start;
        int k;
        QDate from, to;
        const char* name;
    } cases[] = {
        {QDate(2025, 1, 31), 0, QDate(2025, 1, 31), QDate(2025, 2, 27), "January"},
        {QDate(2025, 1, 31), 1, QDate(2025, 2, 28), QDate(2025, 3, 27), "February"},
        {QDate(2026, 12, 1), 0, QDate(2026, 12, 1), QDate(2026, 12, 31), "December"},
        {QDate(2026, 12, 1), 1, QDate(2027, 1, 1), QDate(2027, 1, 31), "January"},
        {QDate(2026, 12, 1), 11, QDate(2027, 11, 1), QDate(2027, 11, 30), "November"},
        {QDate(2024, 1, 15), 1, QDate(2024, 2, 15), QDate(2024, 3, 14), "February"},
    };
    for (const auto& c : cases) {
        const Budget::Period p = Budget::MonthPeriod(c.start, c.k);
        EXPECT_EQ(p.from, c.from) << c.k;
        EXPECT_EQ(p.to, c.to) << c.k;
        EXPECT_EQ(Budget::MonthName(c.start, c.k), c.name);
    }
    EXPECT_EQ(Budget::MonthName(QDate(2026, 12, 1), 2, true), "Feb");
    // The year ends the day before the same date a year later.
    EXPECT_EQ(Budget::Description("Dec-2026", QDate(2026, 12, 1)), "Budget 'Dec-2026' from 01/12/2026 to 30/11/2027");
    EXPECT_EQ(Budget::NavigatorCaption(2, 3), " budget 2 of 3");
    EXPECT_EQ(Budget::NavigatorCaption(0, 0), " no budgets");
    // The defaults for a date are the first of its month, a name in the form Mon-yyyy, and zero
    // cash.
    EXPECT_EQ(Budget::NewBudgetDefaults(QDate(2026, 12, 12)), QStringList({"Dec-2026", "01/12/2026", "0.00"}));
}

TEST(BudgetRulesTest, ForecastsAreSignedAndFillStaysInsideTheYear)
{
    // Expense and "c" forecasts are stored negative whatever sign was entered, income keeps its
    // sign, and a null type multiplies by 1.
    EXPECT_EQ(Budget::StoredForecast(250, Budget::Multiplier("E")), -250);
    EXPECT_EQ(Budget::StoredForecast(-250, Budget::Multiplier("E")), -250);
    EXPECT_EQ(Budget::StoredForecast(250, Budget::Multiplier("c")), -250);
    EXPECT_EQ(Budget::StoredForecast(250, Budget::Multiplier("I")), 250);
    EXPECT_EQ(Budget::StoredForecast(0, Budget::Multiplier("E")), 0);
    EXPECT_EQ(Budget::Multiplier(QVariant()), 1);
    // The source month never goes past 11; columns 35 to 37 all read month 11.
    const int cols[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {35, 11}, {36, 11}, {37, 11}};
    for (const auto& c : cols) EXPECT_EQ(Budget::FillSourceMonth(c[0]), c[1]) << c[0];
}

TEST(BudgetRulesTest, TheNewBudgetDialogReadsMoneyAndDates)
{
    const struct {
        const char* start;
        const char* cash;
        bool ok;
        double opening;
    } cases[] = {{"01/12/2026", "$1,500.00", true, 1500}, {"01/12/2026", "1,500.00", true, 1500},
                 {"01/12/2026", "", true, 0},             {"01/12/2026", "-20.5", true, -20.5},
                 {"01/12/2026", "abc", false, 0},         {"31/02/2026", "0.00", false, 0},
                 {"", "0.00", false, 0}};
    for (const auto& c : cases) {
        const Budget::NewBudget b = Budget::ReadNewBudget("x", c.start, c.cash);
        EXPECT_EQ(b.problem.isEmpty(), c.ok) << c.start << " " << c.cash;
        if (c.ok) {
            EXPECT_EQ(b.openingBalance, c.opening) << c.cash;
        }
    }
}

TEST(BudgetRulesTest, TheDiscrepancyQuestionHasItsSingularAndPluralForms)
{
    EXPECT_EQ(Budget::DiscrepancyQuestion({{"March", 120, 100}}),
              "The total of the sub-detail forecast figures you have entered for the month of March ($120.00) does not "
              "match the consolidated total entered on the previous screen ($100.00).\r\n\r\nClick OK to adjust the "
              "consolidated figure by $20.00 to match the sub-details amount, or click Cancel to continue editing the "
              "sub-details.");
    // Each adjustment is the sub-detail total minus the consolidated one: 120 - 100 = 20 and 0 -
    // 50 = -50.
    EXPECT_EQ(Budget::DiscrepancyQuestion({{"March", 120, 100}, {"May", 0, 50}}),
              "The totals of the sub-detail forecast figures you have entered for the months of March, May ($120.00, "
              "$0.00, respectively) do not match the consolidated totals entered on the previous screen ($100.00, "
              "$50.00).\r\n\r\nClick OK to adjust the consolidated figures by $20.00, -$50.00, respectively,  to match "
              "the sub-details amounts, or click Cancel to continue editing the sub-details.");
}

TEST_F(BudgetTest, ANewBudgetHasARowPerTopLevelAccountItCanPlan)
{
    const qint64 n = create();
    EXPECT_EQ(n, 1);
    QSqlQuery q = Db::exec(db(), "SELECT BudgetName, [Date], OpeningBalance, Forecast_3, Actual_11 FROM BBudget");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Dec-2026");
    // The start date is stored in ISO form.
    EXPECT_EQ(q.value(1).toString(), "2026-12-01");
    EXPECT_EQ(q.value(2).toDouble(), 0);
    EXPECT_EQ(q.value(3).toDouble(), 0);
    EXPECT_EQ(q.value(4).toDouble(), 0);
    EXPECT_EQ(accounts(n), QStringList({"1000", "2000", "3000", "4000"}));
    EXPECT_EQ(detail(n, "4000", "Variance_5").toDouble(), 0);

    // Quotes and apostrophes in the name are stored intact.
    const qint64 quoted = create(R"(Tom's "best" plan)", "15/03/2026", "$1,500.00");
    EXPECT_EQ(quoted, 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT BudgetName FROM BBudget WHERE [Number] = 2").toString(), R"(Tom's "best" plan)");
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningBalance FROM BBudget WHERE [Number] = 2").toDouble(), 1500);
}

TEST_F(BudgetTest, SubDetailRowsAreAddedOnceAndRemovedWhole)
{
    const qint64 n = create();
    // Returns the number of rows added, so a second call returns 0.
    EXPECT_EQ(Budget::CreateSubRows(db(), n, "4000"), 1); // 4001; the loss on sale account stays out
    EXPECT_EQ(Budget::CreateSubRows(db(), n, "4000"), 0);
    EXPECT_TRUE(Budget::HasShownSubDetails(db(), n, "4000"));
    EXPECT_FALSE(Budget::HasShownSubDetails(db(), n, "1000"));
    // Removing 4001 leaves only the top-level rows.
    Budget::RemoveRows(db(), n, {"4001"});
    EXPECT_EQ(accounts(n), QStringList({"1000", "2000", "3000", "4000"}));
}

TEST_F(BudgetTest, RecalculationTakesEachMonthsTotalsAndSumsTheShownLeaves)
{
    const qint64 n = create("Dec-2026", "01/12/2026", "$1,000.00");
    Budget::CreateSubRows(db(), n, "1000");
    row("2026-12-05", "1001", 110);
    row("2026-12-20", "4000", 55, -1);
    row("2027-01-10", "1001", 220);
    row("2027-01-11", "3000", 33, -1);
    setForecast(n, "1001", 0, 100);
    setForecast(n, "1000", 0, 999);  // a parent: not a leaf
    setForecast(n, "3000", 0, -7);   // neither shown nor summed
    setForecast(n, "4000", 0, -50);
    setForecast(n, "4000", 1, -60);

    Budget::RecalculateBudget(db(), "Tester", n, QDate(2026, 12, 1));

    QMap<QString, double> expected[2];
    for (int k = 0; k < 2; ++k) {
        const Budget::Period p = Budget::MonthPeriod(QDate(2026, 12, 1), k);
        // The expected actuals come from the fixture's own totals over each month, with the same
        // options.
        totals(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate),
               TotalsOptions::KeepTaxInclusive | TotalsOptions::SkipDerivations, "2026-12-01");
        for (const char* a : {"1000", "1001", "3000", "4000"}) expected[k][a] = value(a, "Amount");
    }
    EXPECT_NE(expected[0]["1001"], 0);
    for (int k = 0; k < 2; ++k)
        for (const char* a : {"1000", "1001", "3000", "4000"}) {
            const double forecast = detail(n, a, QStringLiteral("Forecast_%1").arg(k)).toDouble();
            EXPECT_DOUBLE_EQ(detail(n, a, QStringLiteral("Actual_%1").arg(k)).toDouble(), expected[k][a]) << a << k;
            EXPECT_DOUBLE_EQ(detail(n, a, QStringLiteral("Variance_%1").arg(k)).toDouble(), expected[k][a] - forecast);
        }

    const Budget::Header h = Budget::ReadHeader(db(), n);
    // Only shown leaves are summed: in month 0 that is 1001's 100 plus 4000's -50, giving 50.
    EXPECT_DOUBLE_EQ(h.forecast[0], 50);
    EXPECT_DOUBLE_EQ(h.forecast[1], -60);
    EXPECT_DOUBLE_EQ(h.actual[0], expected[0]["1001"] + expected[0]["4000"]);
    EXPECT_DOUBLE_EQ(h.actual[1], expected[1]["1001"] + expected[1]["4000"]);
    EXPECT_DOUBLE_EQ(h.variance[0], h.actual[0] - 50);

    const Budget::Flow f0 = Budget::CashFlow(h, 0);
    EXPECT_DOUBLE_EQ(f0.forecast, h.forecast[0]);
    // The actual cash flow adds the 1000 opening balance, while the forecast does not.
    EXPECT_DOUBLE_EQ(f0.actual, 1000 + h.actual[0]);
    EXPECT_DOUBLE_EQ(f0.variance, h.variance[0]);
    const Budget::Flow f1 = Budget::CashFlow(h, 1);
    EXPECT_DOUBLE_EQ(f1.actual, 1000 + h.actual[0] + h.actual[1]);
    // Month 1's forecast runs on from month 0: 50 - 60 = -10.
    EXPECT_DOUBLE_EQ(f1.forecast, -10);
}

TEST_F(BudgetTest, FillCopiesAMonthIntoEverySubDetailRowOfThisBudgetOnly)
{
    const qint64 a = create();
    const qint64 b = create();
    for (qint64 n : {a, b}) {
        Budget::CreateSubRows(db(), n, "1000");
        Budget::CreateSubRows(db(), n, "1001");
        setForecast(n, "1001", 0, 10);
        setForecast(n, "1001.1", 0, 4);
    }
    // Copies month 0 into months 1 and 2 of the rows under 1000 in budget a only.
    Budget::FillSubDetails(db(), a, "1000", 0, {1, 2});
    for (const char* col : {"Forecast_1", "Forecast_2"}) {
        EXPECT_EQ(detail(a, "1001", col).toDouble(), 10);
        EXPECT_EQ(detail(a, "1001.1", col).toDouble(), 4);
        EXPECT_EQ(detail(b, "1001", col).toDouble(), 0);
        EXPECT_EQ(detail(a, "1000", col).toDouble(), 0); // the line itself is the grid's to save
    }
    EXPECT_EQ(detail(a, "1001", "Forecast_3").toDouble(), 0);
}

TEST_F(BudgetTest, DeletingAsksAndRemovesTheWholeBudget)
{
    const qint64 a = create();
    const qint64 b = create();
    // The scripted answer is No, so nothing is deleted.
    prompt.answers = {MsgBox::No};
    EXPECT_FALSE(Budget::DeleteBudget(db(), a));
    EXPECT_EQ(accounts(a).size(), 4);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, Budget::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));

    prompt.answers = {MsgBox::Yes};
    EXPECT_TRUE(Budget::DeleteBudget(db(), a));
    EXPECT_TRUE(accounts(a).isEmpty());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BBudget").toInt(), 1);
    EXPECT_EQ(accounts(b).size(), 4);

    // With deletes no longer allowed, the delete is refused with an "Access denied" message.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.messages.clear();
    EXPECT_FALSE(Budget::DeleteBudget(db(), b));
    EXPECT_EQ(prompt.messages.value(0).title, "Access denied");
    EXPECT_EQ(accounts(b).size(), 4);
}

TEST_F(BudgetTest, TheChartShowsEachMonthsStoredForecastAndActual)
{
    const qint64 other = create("Other", "01/12/2026");
    const qint64 n = create("O'Brien's plan", "01/12/2026", "1000");
    row("2026-12-05", "1001", 110);
    row("2026-12-20", "4000", 55, -1);
    row("2027-01-10", "1001", 220);
    setForecast(n, "1000", 0, 100);
    setForecast(n, "4000", 1, -60);
    setForecast(other, "1000", 0, 7777);
    Budget::RecalculateBudget(db(), "Tester", n, QDate(2026, 12, 1));
    Budget::RecalculateBudget(db(), "Tester", other, QDate(2026, 12, 1));

    // As the sheet passes them: the start date's text, the end as a date, the number.
    ReportParameters p;
    p.set("startdate", "01/12/2026");
    p.set("enddate", QDate(2027, 11, 30));
    p.set("number", n);
    p.set("charttype", 1);
    const ChartModel chart = LedgerCharts::BudgetChart(p, db());
    EXPECT_EQ(chart.title, "Cash flow budget 'O'Brien's plan' from 01/12/2026 to 30/11/2027");
    EXPECT_TRUE(chart.periods);
    ASSERT_EQ(chart.categories.size(), Budget::Months);
    EXPECT_EQ(chart.categories.first(), "Dec");
    EXPECT_EQ(chart.categories.last(), "Nov");
    ASSERT_EQ(chart.series.size(), 2);
    EXPECT_EQ(chart.series[0].name, "Forecast");
    EXPECT_EQ(chart.series[1].name, "Actual");
    const Budget::Header h = Budget::ReadHeader(db(), n);
    for (int k = 0; k < Budget::Months; ++k) {
        EXPECT_DOUBLE_EQ(chart.series[0].values.value(k), h.forecast[k]) << k;
        EXPECT_DOUBLE_EQ(chart.series[1].values.value(k), h.actual[k]) << k;
    }
    EXPECT_DOUBLE_EQ(chart.series[0].values[0], 100);
    EXPECT_DOUBLE_EQ(chart.series[0].values[1], -60);
    EXPECT_DOUBLE_EQ(chart.series[0].values[2], 0);
    EXPECT_DOUBLE_EQ(chart.series[1].values[0], h.actual[0]);
    EXPECT_NE(h.actual[0], 0);
    EXPECT_NE(h.actual[1], 0);

    // Another start month names the months from it; an end before the year is out cuts them.
    p.set("startdate", "15/03/2027");
    p.set("enddate", "14/06/2027");
    const ChartModel spring = LedgerCharts::BudgetChart(p, db());
    EXPECT_EQ(spring.categories, QStringList({"Mar", "Apr", "May"}));
    EXPECT_DOUBLE_EQ(spring.series[0].values[0], 100);

    // The other budget has its own figures; no budget of that number gives an empty chart.
    p.set("number", other);
    EXPECT_DOUBLE_EQ(LedgerCharts::BudgetChart(p, db()).series[0].values[0], 7777);
    // n + other is 3, and no budget has that number.
    p.set("number", n + other);
    EXPECT_TRUE(LedgerCharts::BudgetChart(p, db()).isEmpty());
}
