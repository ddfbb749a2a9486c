#include "BooksFixture.h"
#include "MonthRuns.h"

#include "ledger/TotalsOptions.h"

using namespace MonthRuns;

// The twelve months of one totals run against twelve runs of one month each, on a year of books
// written through the program's writers (a split, a reversal, an accrual over the year's end,
// wages with PAYG and superannuation, an asset, rows the bank has not presented), under both
// accounting models.
class MonthlyTotalsTest : public BooksFixture {
protected:
    static constexpr const char* kModels[] = {"Cash Accounting", "Accruals Accounting"};
    static constexpr const char* kUser = "Tester";
};

TEST_F(MonthlyTotalsTest, EachMonthOfOneRunIsWhatARunOfThatMonthGives)
{
    using namespace TotalsOptions;
    const MonthRuns::Case cases[] = {
        {KeepTaxInclusive | SkipDerivations, "the budget's"},
        {0, "every derivation"},
        {ReconciledOnly, "reconciled rows by their dates"},
        {CumulativeBalances | SkipOutstandingInvoices, "cumulative balances"},
        {TaxFormTiming | KeepTaxInclusive, "the tax forms' timing"},
    };
    // A year from its first day, and one from the middle of a month, so accruals and rows fall on
    // either side of every month's end.
    for (const QDate& start : {QDate(2024, 7, 1), QDate(2024, 8, 15)})
        for (const char* model : kModels) {
            env().SaveSetting("AccountingModel", model);
            for (const auto& c : cases) ExpectSameMonths(db(), kUser, start, c.options, QStringLiteral("%1, %2").arg(model, c.name));
        }
}

// Accruals that end inside the year keep their share of the year in every month after their
// end, one begun before the year counts its days from the year's start, one ends on a month's
// last day and one on the first day of a month; each month's figures are still those of a run of
// that month alone.
TEST_F(MonthlyTotalsTest, AccrualsEndingInTheYearKeepTheirYearToDate)
{
    using namespace TotalsOptions;
    accrued(QDate(2024, 5, 20), "4009", 910, QDate(2024, 5, 20), QDate(2024, 9, 15), "Cover to September", QDate(2024, 5, 21));
    accrued(QDate(2024, 8, 1), "4009", 305.5, QDate(2024, 8, 1), QDate(2024, 10, 31), "Cover to October", QDate(2024, 8, 2));
    accrued(QDate(2024, 12, 3), "4014", 1234.56, QDate(2024, 12, 3), QDate(2025, 2, 1), "Rent to February", QDate());
    accrued(QDate(2025, 1, 9), "4009", 60, QDate(2025, 1, 9), QDate(2025, 1, 10), "One day", QDate());
    const QList<Month> months = Monthly(db(), kUser, QDate(2024, 7, 1), KeepTaxInclusive | SkipDerivations);
    // After its end in February an accrual's account has nothing in the month and the same year to date.
    EXPECT_DOUBLE_EQ(months[8].value("4014").amount, 0);
    EXPECT_NE(months[8].value("4014").ytd, 0);
    EXPECT_DOUBLE_EQ(months[8].value("4014").ytd, months[10].value("4014").ytd);
    for (const QDate& start : {QDate(2024, 7, 1), QDate(2024, 8, 15)})
        for (const char* model : kModels) {
            env().SaveSetting("AccountingModel", model);
            for (const int options : {KeepTaxInclusive | SkipDerivations, 0})
                ExpectSameMonths(db(), kUser, start, options, QStringLiteral("%1, %2").arg(model).arg(options));
        }
}

TEST_F(MonthlyTotalsTest, TheMonthsHoldTheBooksFigures)
{
    using namespace TotalsOptions;
    const QList<Month> months = Monthly(db(), kUser, QDate(2024, 7, 1), KeepTaxInclusive | SkipDerivations);
    // The sale of 5 July in July alone, and in the year to every later month.
    EXPECT_DOUBLE_EQ(months[0].value("1001.1").amount, 11000);
    EXPECT_DOUBLE_EQ(months[1].value("1001.1").amount, 0);
    EXPECT_DOUBLE_EQ(months[11].value("1001.1").ytd, 11000);
    // The insurance accrued from October: a share in each month from then on, none before.
    EXPECT_DOUBLE_EQ(months[2].value("4009").amount, 0);
    for (int k = 3; k < Budget::Months; ++k) EXPECT_NE(months[k].value("4009").amount, 0) << k;
    // The motor vehicle's split lines roll up into their parent in August.
    EXPECT_DOUBLE_EQ(months[1].value("4003").amount, months[1].value("4003.1").amount + months[1].value("4003.2").amount);
    EXPECT_NE(months[1].value("4003").amount, 0);
}

TEST_F(MonthlyTotalsTest, TheBudgetTakesEachMonthAsARunOfThatMonthGivesIt)
{
    using namespace TotalsOptions;
    const QDate start(2024, 7, 1);
    for (const char* model : kModels) {
        env().SaveSetting("AccountingModel", model);
        const qint64 n = Budget::CreateBudget(db(), Budget::ReadNewBudget(model, "01/07/2024", "0"));
        for (const char* parent : {"1001", "4003"}) Budget::CreateSubRows(db(), n, parent);
        Db::exec(db(), "UPDATE BBudgetDetails SET Forecast_3 = -75 WHERE [Number] = ?", {n});
        Budget::RecalculateBudget(db(), kUser, n, start);
        int checked = 0;
        for (int k = 0; k < Budget::Months; ++k) {
            const Month expected = Single(db(), kUser, start, k, KeepTaxInclusive | SkipDerivations);
            QSqlQuery q = Db::exec(db(),
                                   QStringLiteral("SELECT Account, Actual_%1, Variance_%1, COALESCE(Forecast_%1, 0) FROM "
                                                  "BBudgetDetails WHERE [Number] = ?")
                                       .arg(k),
                                   {n});
            while (q.next()) {
                const QString account = q.value(0).toString();
                ASSERT_TRUE(expected.contains(account)) << qPrintable(account);
                const double amount = expected.value(account).amount;
                EXPECT_NEAR(q.value(1).toDouble(), amount, 1e-6) << model << " " << qPrintable(account) << " month " << k;
                EXPECT_NEAR(q.value(2).toDouble(), amount - q.value(3).toDouble(), 1e-6)
                    << model << " " << qPrintable(account) << " month " << k;
                checked += amount != 0;
            }
        }
        EXPECT_GT(checked, 12) << model;
    }
}
