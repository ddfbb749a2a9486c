#include "LedgerFixture.h"

#include "ledger/AccountAmount.h"

// An account's amount over a run of days, straight from the cashbook.
class AccountAmountTest : public LedgerFixture { };

TEST_F(AccountAmountTest, AccrualsCountTheirDaysWithoutAnExtraDay)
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
        {"2025-01-01", "2025-01-15", 14 * d},
        {"2025-01-16", "2025-01-31", 15 * d},
        {"2024-12-01", "2025-03-31", 30 * d},
        {"2025-01-10", "2025-01-20", 10 * d},
        {"2025-01-31", "2025-02-28", 0},
        {"2024-12-01", "2025-01-01", 0},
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
