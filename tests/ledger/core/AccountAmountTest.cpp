#include "LedgerFixture.h"

#include "ledger/AccountAmount.h"

// An account's amount over a run of days, straight from the cashbook.
class AccountAmountTest : public LedgerFixture { };

// An accrual's days in a range run up to the day after its last (never past the accrual's end):
// the days of consecutive ranges add up to the accrual's 30.
TEST_F(AccountAmountTest, AccrualsCountTheirDaysUpToTheDayAfterTheRange)
{
    const double d = 2.5;
    accrual("4001", "2025-01-01", "2025-01-31", d);
    struct Case {
        const char* from;
        const char* to;
        double expected;
    };
    const Case cases[] = {
        {"2025-01-01", "2025-01-31", 30 * d},
        {"2025-01-01", "2025-01-15", 15 * d},
        {"2025-01-16", "2025-01-31", 15 * d},
        {"2024-12-01", "2025-03-31", 30 * d},
        {"2025-01-10", "2025-01-20", 11 * d},
        {"2025-01-31", "2025-02-28", 0},
        {"2024-12-01", "2025-01-01", 1 * d},
        {"2024-12-01", "2024-12-31", 0},
        {"2025-02-01", "2025-02-28", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "4001", QDate::fromString(c.from, Qt::ISODate),
                             QDate::fromString(c.to, Qt::ISODate)),
            c.expected)
            << c.from << " to " << c.to;
}

TEST_F(AccountAmountTest, RowsAsStoredInTheRangeOfOneAccountOnly)
{
    row("2025-01-01", "4001", 10, -1);                       // no multiplier applied
    row("2025-01-31 23:59:00", "4001", 20, -1);              // any time on the last day
    row("2025-02-01", "4001", 400);                          // the day after
    row("2025-01-15", "4001", 800, 1, {{"HasChildren", 1}}); // a split parent never counts
    row("2025-01-15", "4001.1", 1600);                       // nor a child account
    accrual("4001", "2025-01-01", "2025-01-11", 1000);
    Db::exec(db(), "UPDATE BTransactions SET HasChildren = 1 WHERE Accrued <> 0"); // a split accrual
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "4001", QDate(2025, 1, 1), QDate(2025, 1, 31)), 30);
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "4999", QDate(1900, 1, 1), QDate(2099, 1, 1)), 0);
}

// The total from 1900 to a day, read by month, follows every change of the cashbook's rows as the
// whole-history sum does: new rows, changed dates, accounts and amounts, split and removed rows,
// in past months, the day's month and the future, whatever case the account is written in.
TEST_F(AccountAmountTest, TheTotalByMonthFollowsEveryChangeOfTheRows)
{
    const QDate today(2025, 3, 10);
    auto check = [&](const char* step) {
        for (const QString& account : {QStringLiteral("4001"), QStringLiteral("1001"), QStringLiteral("abc")})
            for (const QDate& day : {today, QDate(2025, 2, 28), QDate(2025, 1, 1), QDate(1900, 1, 1), QDate(1899, 12, 31)})
                EXPECT_DOUBLE_EQ(GetAccountTotal(db(), account, day), GetAccountAmount(db(), account, QDate(1900, 1, 1), day))
                    << step << " " << account.toStdString() << " " << day.toString(Qt::ISODate).toStdString();
    };
    check("empty");
    const qint64 january = row("2025-01-15", "4001", 10.25);
    row("2025-01-31 23:59:00", "4001", 20.5, -1);
    row("2025-02-01", "4001", 40);
    row("2025-03-10", "4001", 80);                               // the day itself
    row("2025-03-11", "4001", 160);                              // after it
    row("1899-12-31", "4001", 320);                              // before 1900
    row("1900-01-01", "4001", 640);
    row("2025-02", "4001", 1.5);                                 // a date cut short still counts
    const qint64 other = row("2025-02-14", "ABC", 5);            // accounts compare without case
    row("2025-02-20", "abc", 7);
    accrual("4001", "2025-01-01", "2025-03-31", 2.5);
    check("written");
    // Every month is summed now; each change below leaves its months to be summed again.
    Db::exec(db(), "UPDATE BTransactions SET Amount = 11.75 WHERE Number = ?", {january});
    check("amount");
    Db::exec(db(), "UPDATE BTransactions SET [Date] = '2025-03-01' WHERE Number = ?", {january});
    check("date");
    Db::exec(db(), "UPDATE BTransactions SET Account = '1001' WHERE Number = ?", {january});
    check("account");
    Db::exec(db(), "UPDATE BTransactions SET HasChildren = 1 WHERE Number = ?", {other});
    check("split");
    Db::exec(db(), "DELETE FROM BTransactions WHERE Account = '4001' AND [Date] = '2025-02-01'");
    check("removed");
    // 20.50 on 31 January, 80 on the day, 1.50 in February, 640 in 1900 and 69 days of accrual
    // (1 January to the day itself).
    EXPECT_DOUBLE_EQ(GetAccountTotal(db(), "4001", today), 20.5 + 80 + 1.5 + 640 + 69 * 2.5);
}

// The month sums and the rows summed again come from the account's index, however long its
// history: no reading of the whole cashbook or of the month table.
TEST_F(AccountAmountTest, TheTotalByMonthReadsItsIndexes)
{
    auto plan = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery q = Db::exec(db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
        QStringList steps;
        while (q.next()) steps << q.value(3).toString();
        return steps.join(QLatin1Char('\n'));
    };
    const QString refresh = plan(AccountMonthsRefreshSql(), {"1900-01-01", "4001", "1900-01", "2025-03"});
    EXPECT_TRUE(refresh.contains("BAccountMonths USING INDEX sqlite_autoindex_BAccountMonths_1 (Account=? AND Month>? AND Month<?)")) << refresh.toStdString();
    EXPECT_TRUE(refresh.contains("BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=? AND Date>? AND Date<?)"))
        << refresh.toStdString();
    EXPECT_FALSE(refresh.contains("SCAN")) << refresh.toStdString();
    const QString months = plan(AccountMonthsSql(), {"4001", "1900-01", "2025-03"});
    EXPECT_TRUE(months.contains("BAccountMonths USING INDEX sqlite_autoindex_BAccountMonths_1 (Account=? AND Month>? AND Month<?)")) << months.toStdString();
}
