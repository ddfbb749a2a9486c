#include "BooksFixture.h"

#include "ledger/FinancialStatements.h"
#include "ledger/LedgerSheets.h"

namespace {

// The profit and loss statement and the balance sheet of the fixture's year.
class FinancialStatementsTest : public BooksFixture {
protected:
    ReportModel profitLoss(ReportParameters p) { return ProfitLossReport().Build(p, db()); }
    ReportModel balanceSheet(ReportParameters p) { return BalanceSheetReport().Build(p, db()); }
    static ReportParameters detail(ReportParameters p, int level)
    {
        p.set("Detail", level);
        return p;
    }
    // The sum of a section's top-level lines (detail rows at no indent and the totals of captions).
    static double topLines(const ReportModel& m, const QString& target)
    {
        double sum = 0;
        for (const Report::Row& r : m.section(target)->rows)
            if (r.style != Report::Style::Caption && !r.cells[0].toString().startsWith(QChar(0x00A0)))
                sum += r.cells[1].toDouble();
        return sum;
    }
};

TEST_F(FinancialStatementsTest, ProfitAndLossTotalsAddUpToTheNetProfit)
{
    const ReportModel m = profitLoss(detail(period(), 3));
    ASSERT_FALSE(m.isEmpty());
    // Amounts ex GST: sales 11,000 and 2,200 with GST are 12,000.
    EXPECT_DOUBLE_EQ(field(m, "IncomeTotals"), 12000);
    EXPECT_DOUBLE_EQ(field(m, "CostTotals"), 3000);
    EXPECT_TRUE(labels(m, "IncomeDetail").contains("1001.1 Sales - goods"));
    // The chart's "Income" account is the section's caption: not captioned or totalled again.
    EXPECT_FALSE(labels(m, "IncomeDetail").contains("Income"));
    EXPECT_FALSE(labels(m, "IncomeDetail").contains("Total Income"));
    // Each section's total is the sum of its top-level lines, and the totals follow one another.
    for (const char* s : {"Income", "Cost", "Expense"})
        EXPECT_NEAR(topLines(m, QString(s) + "Detail"), field(m, QString(s) + "Totals"), 0.005) << s;
    EXPECT_NEAR(field(m, "GrossTotals"), field(m, "IncomeTotals") - field(m, "CostTotals"), 0.005);
    EXPECT_NEAR(field(m, "NetTotals"), field(m, "IncomeTotals") - field(m, "CostTotals") - field(m, "ExpenseTotals")
                                           - field(m, "InterestTotals"),
                0.005);
    // Wages gross of PAYG, super, the accrued insurance (273 of 364 days, ex GST), the computer's
    // depreciation from January, the rent cheque; the office supplies and their return cancel out.
    const QStringList expenses = labels(m, "ExpenseDetail");
    EXPECT_FALSE(expenses.contains("4012 Office supplies"));
    auto amountOf = [&](const QString& label) {
        const int i = int(expenses.indexOf(label));
        return i < 0 ? -1.0 : m.section("ExpenseDetail")->rows[i].cells[1].toDouble();
    };
    EXPECT_DOUBLE_EQ(amountOf("4020 Wages and salaries"), 2000);
    EXPECT_NEAR(amountOf("4009 Insurance"), 1200.0 / 364 * 273 / 1.1, 0.005);
    EXPECT_GT(amountOf("4006 Depreciation"), 300);
    // A split payment shows its lines under their account at detail 3, one line at detail 0.
    EXPECT_TRUE(expenses.contains("Total 4003 Motor vehicle expenses"));
    const ReportModel top = profitLoss(detail(period(), 0));
    EXPECT_EQ(labels(top, "ExpenseDetail"), QStringList{"Expenses"});
    EXPECT_DOUBLE_EQ(field(top, "NetTotals"), field(m, "NetTotals"));
}

TEST_F(FinancialStatementsTest, YearToDateAndPercentageColumnsWhenAsked)
{
    ReportParameters p = detail(period("01/01/2025", "30/06/2025"), 1);
    p.set("ShowYTD", true);
    p.set("ShowPercentage", true);
    const ReportModel m = profitLoss(p);
    ASSERT_EQ(m.section("IncomeDetail")->columns.size(), 4);
    EXPECT_EQ(m.section("IncomeDetail")->columns[2].caption, "Year to date");
    // The half year's income is the deposit; the year to date holds the July sale too.
    const QVariantList income = m.field("IncomeTotals")->value.toList();
    EXPECT_DOUBLE_EQ(income[0].toDouble(), 2000);
    EXPECT_DOUBLE_EQ(income[1].toDouble(), 12000);
    EXPECT_EQ(income[2].toString(), "100.00%");
    const QVariantList cost = m.field("CostTotals")->value.toList();
    EXPECT_DOUBLE_EQ(cost[0].toDouble(), 0);
    EXPECT_DOUBLE_EQ(cost[1].toDouble(), 3000);
    const Report::Row& rent = m.section("ExpenseDetail")->rows.at(int(labels(m, "ExpenseDetail").indexOf("4014 Rent")));
    EXPECT_DOUBLE_EQ(rent.cells[3].toDouble(), 0.5); // 1,000 of 2,000 income
    EXPECT_EQ(m.field("IncomeCaptions")->value.toList().value(1).toString(), "Year to date");
    // Without them the statement has its two columns.
    EXPECT_EQ(profitLoss(period()).section("IncomeDetail")->columns.size(), 2);
}

TEST_F(FinancialStatementsTest, BalanceSheetBalancesUnderBothModelsWithTheYearsProfit)
{
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        env().SaveSetting("AccountingModel", model);
        const ReportModel pl = profitLoss(detail(period(), 2));
        ReportParameters p = detail(period(), 2);
        p.set("Precalculated", true);
        const ReportModel bs = balanceSheet(p);
        ASSERT_FALSE(bs.isEmpty()) << model;
        EXPECT_NEAR(field(bs, "NetAssets"), field(bs, "ProprietorTotal"), 0.005) << model;
        EXPECT_NEAR(field(bs, "NetAssets"), field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), 0.005) << model;
        for (const char* s : {"ProprietorDetail", "AssetDetail", "LiabilityDetail"})
            EXPECT_NEAR(topLines(bs, s), field(bs, QString(s).replace("Detail", "Total")), 0.005) << model << s;
        // The change in earnings is the profit and loss statement's net profit.
        const QStringList funds = labels(bs, "ProprietorDetail");
        const int earnings = int(funds.indexOf("7004 Share of Profit or Loss for Distribution"));
        ASSERT_GE(earnings, 0) << model;
        EXPECT_NEAR(bs.section("ProprietorDetail")->rows[earnings].cells[1].toDouble(), field(pl, "NetTotals"), 0.005);
        // The computer at cost less its depreciation.
        const QStringList assets = labels(bs, "AssetDetail");
        const double computer = bs.section("AssetDetail")->rows[int(assets.indexOf("5504 Computer equipment"))].cells[1].toDouble();
        const QStringList expenses = labels(pl, "ExpenseDetail");
        const double depreciation
            = pl.section("ExpenseDetail")->rows[int(expenses.indexOf("4006 Depreciation"))].cells[1].toDouble();
        EXPECT_NEAR(computer, 3000 - depreciation, 0.005) << model;
    }
}

TEST_F(FinancialStatementsTest, TheBalanceSheetReusesTheProfitAndLossRun)
{
    const int before = StatementTotals::RunCount();
    profitLoss(period());
    ReportParameters p = period();
    p.set("Precalculated", true);
    balanceSheet(p);
    EXPECT_EQ(StatementTotals::RunCount(), before + 1);
    // Other dates, or no "Precalculated": a run of its own.
    balanceSheet(period("01/07/2024", "31/12/2024"));
    p.set("Precalculated", false);
    balanceSheet(p);
    EXPECT_EQ(StatementTotals::RunCount(), before + 3);
}

TEST_F(FinancialStatementsTest, AnEmptyPeriodOrBadDatesGiveTheNoDataPage)
{
    Db::exec(db(), "DELETE FROM BTransactions");
    Db::exec(db(), "DELETE FROM BOpeningBalances");
    Db::exec(db(), "DELETE FROM BDepreciation");
    EXPECT_TRUE(profitLoss(period()).isEmpty());
    EXPECT_TRUE(balanceSheet(period()).isEmpty());
    EXPECT_TRUE(profitLoss(period("31/12/2024", "01/07/2024")).isEmpty());
    EXPECT_TRUE(profitLoss(period("", "")).isEmpty());
}

TEST_F(FinancialStatementsTest, DepreciationScheduleAndBudgetSheet)
{
    const ReportModel sheet = LedgerSheets::DepreciationSheet().Build(period(), db());
    ASSERT_EQ(sheet.sections.size(), 1);
    const QList<Report::Row>& rows = sheet.sections[0].rows;
    ASSERT_EQ(rows.size(), 3); // the account, the computer, the total
    EXPECT_TRUE(sheet.sections[0].heading);
    EXPECT_EQ(rows[0].cells[0].toString(), "5504 Computer equipment");
    EXPECT_EQ(rows[1].cells[0].toString(), "Point of sale computer");
    const double charged = rows[1].cells[6].toDouble();
    EXPECT_GT(charged, 300);
    EXPECT_DOUBLE_EQ(rows[1].cells[5].toDouble(), 0); // bought within the dates
    EXPECT_NEAR(rows[1].cells[7].toDouble(), 3000 - charged, 0.005);
    EXPECT_DOUBLE_EQ(rows[2].cells[6].toDouble(), charged);
    // The next year opens at this year's closing value.
    const ReportModel next = LedgerSheets::DepreciationSheet().Build(period("01/07/2025", "30/06/2026"), db());
    EXPECT_NEAR(next.sections[0].rows[1].cells[5].toDouble(), 3000 - charged, 0.005);
    EXPECT_NEAR(next.sections[0].rows[1].cells[6].toDouble(), 750, 0.01); // a full year at 25 %

    ReportParameters b;
    b.set("startdate", "01/07/2024");
    b.set("number", 99);
    EXPECT_TRUE(LedgerSheets::BudgetSheet().Build(b, db()).isEmpty());
}

} // namespace
