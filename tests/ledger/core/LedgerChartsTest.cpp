#include "DataFileFixture.h"
#include "SampleQuarter.h"

#include "ledger/LedgerCharts.h"
#include "platform/Db.h"

namespace {

// The new file's chart of accounts with a quarter's cashbook rows: a purchase, a sale, one split
// payment, and one row before and one after the period.
class ProfitLossChartTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        InsertSampleQuarter(db());
        // As the menu's expense chart passes them.
        parameters.set("startdate", "01/07/2024");
        parameters.set("enddate", "30/09/2024");
        parameters.set("role", "'C','E'");
        parameters.set("roledesc", "Expense,Cost,OtherExpense");
        parameters.set("description", "Expenses");
        parameters.set("charttype", 0);
    }
    ReportParameters parameters;
};

TEST_F(ProfitLossChartTest, ExpenseChartSumsTheAccountsOfItsRoles)
{
    const auto values = LedgerCharts::ProfitLossValues(parameters, db());
    ASSERT_EQ(values.size(), 2); // largest first
    EXPECT_EQ(values[0].first, "Purchases");
    // The profit and loss statement's lines: without GST, to the cent.
    EXPECT_NEAR(values[0].second, 375.00, 0.001);
    EXPECT_EQ(values[1].first, "Electricity and gas");
    EXPECT_NEAR(values[1].second, 209.23, 0.001); // (200.00 + 30.15) / 1.1: split lines, not their parent

    parameters.set("fractionofsales", true);
    const auto fraction = LedgerCharts::ProfitLossValues(parameters, db());
    ASSERT_EQ(fraction.size(), 2);
    EXPECT_NEAR(fraction[1].second, 209.23 / 1800.0 * 100.0, 0.001); // of the income without GST
}

TEST_F(ProfitLossChartTest, TheChartIsOneSeriesNamedAfterItsRoles)
{
    ChartModel chart = LedgerCharts::ProfitLoss(parameters, db());
    EXPECT_EQ(chart.title, "Expenses from 01/07/2024 to 30/09/2024");
    EXPECT_EQ(chart.categories, QStringList({"Purchases", "Electricity and gas"}));
    ASSERT_EQ(chart.series.size(), 1);
    EXPECT_EQ(chart.series[0].name, "Expense, cost and other expense");
    EXPECT_EQ(chart.series[0].values, QList<double>({375.00, 209.23}));
    EXPECT_FALSE(chart.percent);

    parameters.set("fractionofsales", true);
    chart = LedgerCharts::ProfitLoss(parameters, db());
    EXPECT_EQ(chart.title, "Expenses as a fraction of sales from 01/07/2024 to 30/09/2024");
    EXPECT_TRUE(chart.percent);

    // A role list with a quote of its own is read for its letters only, never pasted.
    parameters.set("role", "'E'); DELETE FROM BTransactions; --");
    EXPECT_NO_THROW(LedgerCharts::ProfitLoss(parameters, db()));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 7);

    struct Case {
        const char* roles;
        const char* label;
    };
    for (const Case& c : {Case{"Income,OtherIncome", "Income and other income"},
                          Case{"Expense,Cost,OtherExpense", "Expense, cost and other expense"},
                          Case{"Cost", "Cost"}, Case{" , ", ""}, Case{"", ""}})
        EXPECT_EQ(LedgerCharts::RolesLabel(c.roles), c.label) << c.roles;
}

} // namespace
