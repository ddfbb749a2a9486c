/*
 * Tests the monthly depreciation schedule that CalculateAssetDepreciation writes to ZDepreciation,
 * and the all-asset run CalculateDepreciation with its per-account rows in ZDepreciationTotals. It
 * also tests how the totals engine books depreciation and asset sales. Each test starts with two
 * asset accounts, 5501 and 5502. The schedule helper reads one month's row and fails the test when
 * that row is missing. The case table runs every case on one fixture, so each case seeds a stray
 * row and empties the table afterwards.
 */
#include "LedgerFixture.h"

#include "ledger/Depreciation.h"

#include <functional>

using namespace TotalsOptions;

// The depreciation schedule of one asset, the run over all assets with its totals, and what
// the totals engine makes of them.
class DepreciationTest : public LedgerFixture {
public:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        account("5501", "0", 0, "A", "NT");
        account("5502", "0", 0, "A", "NT");
    }
    // An absent row gives an invalid QVariant, which fails the check and reads as 0. The column
    // name is pasted into the SQL, so it must be a column of ZDepreciation.
    double schedule(int year, int month, const char* column = "AmountDepreciated")
    {
        const QVariant v = Db::scalar(db(),
            QStringLiteral("SELECT %1 FROM ZDepreciation WHERE [Year] = ? AND [Month] = ?").arg(QLatin1String(column)),
            {year, month});
        EXPECT_TRUE(v.isValid()) << year << "-" << month;
        return v.toDouble();
    }
    int scheduleRows() { return Db::scalar(db(), "SELECT COUNT(*) FROM ZDepreciation").toInt(); }
    // Always writes the schedule for asset number 1 on account 5501.
    double depreciate(const QString& purchase, double cost, int method, double rate, const QDate& from, const QDate& to)
    {
        return CalculateAssetDepreciation(db(), 1, "5501", purchase, cost, method, rate, from, to);
    }
};

TEST(EndOfMonthTest, LastDayOfTheMonth)
{
    // The first two cases cover leap and common Februaries, and the last shows that a date already
    // on the last day maps to itself.
    EXPECT_EQ(EndOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(EndOfMonth(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(EndOfMonth(QDate(2025, 12, 31)), QDate(2025, 12, 31));
}

TEST_F(DepreciationTest, PrimeCostSplitsTheAnniversaryMonth)
{
    // A rate of 10 on 12000 is 1200 a year. March 2020 charges 17 days, 15 to 31 March, at
    // 1200/365, about 55.89.
    const double result = depreciate("2020-03-15", 12000, 1, 10, QDate(1900, 1, 1), QDate(2021, 4, 1));
    EXPECT_NEAR(schedule(2020, 3), 1200.0 / 365 * 17, 1e-9);
    EXPECT_NEAR(schedule(2020, 3), 55.89, 0.005);
    // Both years on either side of 15 March 2021 have 365 days, so the split month still comes to
    // 31 days at 1200/365, about 101.92.
    EXPECT_NEAR(schedule(2021, 3), 1200.0 / 365 * 31, 1e-9);
    EXPECT_NEAR(schedule(2021, 3), 101.92, 0.005);
    // The schedule runs from March 2020 through March 2021.
    EXPECT_EQ(scheduleRows(), 13);
    // The result is the sum of all charges, and the last row's written-down value is the cost less
    // that sum.
    EXPECT_NEAR(result, Db::scalar(db(), "SELECT SUM(AmountDepreciated) FROM ZDepreciation").toDouble(), 1e-9);
    EXPECT_NEAR(schedule(2021, 3, "WDVRemaining"), 12000 - result, 1e-9);
}

TEST_F(DepreciationTest, ScheduleEdgesByCase)
{
    struct Case {
        const char* name;
        const char* purchase;
        double cost;
        int method;
        double rate;
        QDate from, to;
        std::function<void(DepreciationTest&, double result)> check;
    };
    const QDate early(1900, 1, 1);
    const std::vector<Case> cases = {
        {"diminishing value: the year from 1 July is charged on its opening value", "2020-07-01", 1000, 2, 20, early,
            QDate(2021, 8, 1),
            [](DepreciationTest& t, double) {
                // Diminishing value at 20 on 1000 is 200 for the first year, so July 2020 is 31
                // days at 200/365.
                EXPECT_NEAR(t.schedule(2020, 7), 200.0 / 365 * 31, 1e-9);
                EXPECT_NEAR(t.schedule(2021, 6, "WDVRemaining"), 800, 1e-9);
                // The second year is charged on its opening value of 800, which gives 160 a year.
                EXPECT_NEAR(t.schedule(2021, 7), 160.0 / 365 * 31, 1e-9);
            }},
        {"bought on 31 January: 30 days of the old year and 1 of the new", "2021-01-31", 365, 1, 10, early,
            QDate(2022, 3, 1),
            [](DepreciationTest& t, double) {
                // Cost 365 at 10 is 36.5 a year, or 0.1 a day, and January 2021 holds only the
                // 31st.
                EXPECT_NEAR(t.schedule(2021, 1), 0.1, 1e-9);
                // Both years have 365 days, so January 2022's 31 days give 3.1 at 0.1 a day.
                EXPECT_NEAR(t.schedule(2022, 1), 3.1, 1e-9);
            }},
        {"29 February: the anniversary in a common year is 1 March", "2020-02-29", 36600, 1, 1, early,
            QDate(2021, 4, 1),
            [](DepreciationTest& t, double) {
                // 366 a year over a first year of 366 days is 1 a day.
                EXPECT_NEAR(t.schedule(2021, 2), 366.0 / 366 * 28, 1e-9); // all of February is the first year
                EXPECT_NEAR(t.schedule(2021, 3), 366.0 / 365 * 31, 1e-9); // March 2021 to March 2022: 365 days
            }},
        {"a charge past the written-down value is cut to it and ends the schedule", "2021-01-01", 100, 1, 1200, early,
            QDate(2022, 1, 1),
            [](DepreciationTest& t, double result) {
                // 1200 on a cost of 100 would charge about 101.9 in January alone, so the charge
                // is cut to 100.
                EXPECT_EQ(t.scheduleRows(), 1);
                EXPECT_DOUBLE_EQ(t.schedule(2021, 1), 100);
                EXPECT_DOUBLE_EQ(t.schedule(2021, 1, "WDVRemaining"), 0);
                EXPECT_DOUBLE_EQ(result, 100);
            }},
        {"the row that leaves less than 1 is the last", "2021-01-01", 100, 1, 100, early, QDate(2030, 1, 1),
            [](DepreciationTest& t, double) {
                // 100 a year over the 365 days of 2021 leaves about 8.49 after November and about
                // 0 after December, so no row follows even though ToDate is 2030.
                EXPECT_EQ(t.scheduleRows(), 12);
                EXPECT_LT(t.schedule(2021, 12, "WDVRemaining"), 1.0);
                EXPECT_GE(t.schedule(2021, 11, "WDVRemaining"), 1.0);
            }},
        {"rows from FromDate on, with the earlier depreciation in their value", "2020-03-15", 12000, 1, 10,
            QDate(2020, 6, 1), QDate(2020, 8, 1),
            [](DepreciationTest& t, double result) {
                EXPECT_EQ(t.scheduleRows(), 2);
                // Only June and July are written: 61 days at 1200/365.
                EXPECT_NEAR(result, 1200.0 / 365 * 61, 1e-9);
                // The value at the end of July counts all 139 days from 15 March.
                EXPECT_NEAR(t.schedule(2020, 7, "WDVRemaining"), 12000 - 1200.0 / 365 * 139, 1e-9);
            }},
        {"a period straddling FromDate gets no row", "2020-03-15", 12000, 1, 10, QDate(2020, 6, 15), QDate(2020, 8, 1),
            [](DepreciationTest& t, double) { EXPECT_EQ(t.scheduleRows(), 1); }},
        {"ending on or before the purchase: nothing", "2020-03-15", 12000, 1, 10, early, QDate(2020, 3, 15),
            [](DepreciationTest& t, double result) {
                EXPECT_EQ(t.scheduleRows(), 0);
                EXPECT_EQ(result, 0);
            }},
        {"an unknown method charges nothing", "2020-03-15", 12000, 7, 10, early, QDate(2020, 6, 1),
            [](DepreciationTest& t, double result) {
                // Rows for March, April and May are still written, each with no charge.
                EXPECT_EQ(t.scheduleRows(), 3);
                EXPECT_EQ(result, 0);
            }},
        {"a purchase date that is no date: nothing", "soon", 12000, 1, 10, early, QDate(2020, 6, 1),
            [](DepreciationTest& t, double result) {
                EXPECT_EQ(t.scheduleRows(), 0);
                EXPECT_EQ(result, 0);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1999 row must be gone after every run, so the row counts cover only the case's own
        // schedule, even in the cases that write nothing.
        Db::exec(db(), "INSERT INTO ZDepreciation ([Number], [Year], [Month]) VALUES (1, 1999, 1)"); // replaced
        const double result = depreciate(c.purchase, c.cost, c.method, c.rate, c.from, c.to);
        c.check(*this, result);
        // Empties the table so the next case starts with only its seeded row.
        Db::exec(db(), "DELETE FROM ZDepreciation");
    }
}

TEST_F(DepreciationTest, AllAssetsGiveMinusTheirSumAndOneTotalsRowPerAccount)
{
    asset(1, "5501", "2020-03-15", 12000, 1, 10);
    asset(2, "5501", "2021-01-01", 1000, 2, 20);
    asset(3, "5502", "2021-01-01", 500, 1, 10);
    // Runs every asset with totals, and the result is minus the sum of every schedule row.
    const double result = CalculateDepreciation(db(), "Tester", QDate(1900, 1, 1), QDate(2022, 1, 1), true);
    const double sum = Db::scalar(db(), "SELECT SUM(AmountDepreciated) FROM ZDepreciation").toDouble();
    EXPECT_GT(sum, 0);
    EXPECT_NEAR(result, -sum, 1e-9);
    QSqlQuery q
        = Db::exec(db(), "SELECT Account, Cost, Depreciation, [Remove] FROM ZDepreciationTotals ORDER BY Account");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "5501");
    // Assets 1 and 2 are both on 5501: 12000 + 1000.
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 13000);
    // Each asset's depreciation to the cent.
    EXPECT_NEAR(q.value(2).toDouble(),
        Db::scalar(db(), "SELECT SUM(AmountDepreciated) FROM ZDepreciation WHERE Account = '5501'").toDouble(), 0.01);
    // No asset is sold, so none is marked for removal.
    EXPECT_EQ(q.value(3).toInt(), 0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "5502");
    // One totals row per account: two accounts, two rows.
    EXPECT_FALSE(q.next());

    // Without totals another user's rows and this user's stay as they are.
    Db::exec(db(), "INSERT INTO ZDepreciationTotals (Username, Account, Cost) VALUES ('Other', '5501', 1)");
    const double from2021 = CalculateDepreciation(db(), "Tester", QDate(2021, 1, 1), QDate(2022, 1, 1), false);
    // The other user's inserted row plus Tester's two rows from before make three.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZDepreciationTotals").toInt(), 3);
    EXPECT_LT(from2021, 0);

    // The part of a run to date from a later day is what a run from that day gives.
    double since = 0;
    // Passing a later date and an out pointer leaves the full result unchanged and fills since
    // with the part from that date on.
    EXPECT_NEAR(
        CalculateDepreciation(db(), "Tester", QDate(1900, 1, 1), QDate(2022, 1, 1), true, QDate(2021, 1, 1), &since),
        result, 1e-9);
    EXPECT_NEAR(since, from2021, 1e-9);
}

TEST_F(DepreciationTest, ASoldAssetLeavesOnlyItsOwnValueOutOfItsAccount)
{
    account("2004", "0", 0, "I", "NT", "ProfitOnSale");
    account("4011", "0", 0, "E", "NT", "LossOnSale");
    asset(1, "5501", "2024-07-01", 1000, 1, 10, "2025-01-01", 900);
    asset(2, "5501", "2024-07-01", 2000, 1, 10);
    totals("2025-06-01", "2025-06-30", 0, "2024-07-01");
    // Asset 2 runs a full 365-day year at 200 a year, so its written-down value is 1800.
    EXPECT_NEAR(value("5501", "RealAmount"), 2000 - 200, 1e-9); // the second's written-down value
    // Asset 1 charges 184 days, July to December 2024, at 100 a year before its sale on 1 January.
    const double soldValue = 1000 - 100.0 / 365 * 184;
    // Sold in January: the loss (to the cent) is the year's, not June's.
    EXPECT_NEAR(value("4011", "RealYTD"), 900 - soldValue, 0.005);
    EXPECT_EQ(value("4011", "RealAmount"), 0);
    EXPECT_EQ(value("2004", "RealAmount"), 0);

    // Every asset sold: the account reads 0. The second sale's proceeds were never recorded:
    // they count as 0, a loss of its whole written-down value.
    Db::exec(db(), "UPDATE BDepreciation SET SellDate = '2025-02-01' WHERE [Number] = 2");
    totals("2025-06-01", "2025-06-30", 0, "2024-07-01");
    EXPECT_EQ(value("5501", "RealAmount"), 0);
    // Asset 2 reaches 1 February after 215 days at 200 a year.
    EXPECT_NEAR(value("4011", "RealYTD"), (900 - soldValue) + (0 - (2000 - 200.0 / 365 * 215)), 0.01);
}

TEST_F(DepreciationTest, AGainOnSaleCountsOnceOnTheProfitAccountsOwnRow)
{
    account("2004", "0", 0, "I", "NT", "ProfitOnSale");
    account("4006", "0", 0, "E", "NT", "Depreciation");
    row("2025-03-02", "2004", 50);
    row("2025-03-03", "4006", 5, -1);
    // Asset 1 is sold at a rate of 0 for 1200 on a cost of 1000, a gain of 200. Added to the
    // posted 50, this makes the 250 checked below.
    asset(1, "5501", "2024-07-01", 1000, 1, 0, "2025-03-01", 1200);
    // Asset 2 is 3650 at 10, which is 365 a year, or 1 a day.
    asset(2, "5502", "2025-01-01", 3650, 1, 10);
    totals("2025-03-01", "2025-03-31", 0, "2024-07-01");
    EXPECT_EQ(rowsOf("2004"), 1);
    EXPECT_DOUBLE_EQ(value("2004", "RealAmount"), 250);
    // The depreciation account's own row and the depreciation row: the period's and to date.
    EXPECT_EQ(rowsOf("4006"), 2);
    // March's 31 days at 1 a day, shown negative.
    EXPECT_NEAR(
        Db::scalar(db(), "SELECT Amount FROM ZAccountTotals WHERE Account = '4006' ORDER BY rowid DESC").toDouble(),
        -31.0, 1e-9);
    // January to March 2025 is 90 days, because asset 2 was bought on 1 January.
    EXPECT_NEAR(
        Db::scalar(db(), "SELECT YTD FROM ZAccountTotals WHERE Account = '4006' ORDER BY rowid DESC").toDouble(), -90.0,
        1e-9);
    // No derivations: no sale rows, no depreciation row.
    totals("2025-03-01", "2025-03-31", SkipDerivations, "2024-07-01");
    // Only 4006's posted row is left, and 2004 holds just its posted 50.
    EXPECT_EQ(rowsOf("4006"), 1);
    EXPECT_DOUBLE_EQ(value("2004", "RealAmount"), 50);
}
