/*
 * Checks AccrualCalc::Compute, which turns amount text and a from and to date text into period and
 * daily figures against a given clock, and AccrualCalc::IsValidRange. It also checks PopupCells,
 * which lists the grid columns and values a reconciliation or accrual popup writes back. Each row
 * of the table in the first test gives the inputs and every figure expected from them.
 */
#include "cashbook/AccrualCalc.h"
#include "cashbook/PopupCells.h"

#include <gtest/gtest.h>

namespace AC = AccrualCalc;

TEST(AccrualCalcTest, FiguresOfARange)
{
    // Amount to date counts days from the start to this day: 1 March to 11 March is 10 days, so
    // the first case gives 10 × 10 = 100.
    const QDateTime now(QDate(2026, 3, 11), QTime(23, 30)); // the 11th, late in the day
    // AmountDaily is kept to four places: 1,200 / 365 becomes 3.2877, and 1 July 2025 to 11 March
    // 2026 is 253 days, so 3.2877 × 253 = 831.7881, shown as 831.79. "$1,200.00" reads as 1,200;
    // "abc" gives zero figures but still a value.
    struct Case {
        const char* amount;
        const char* from;
        const char* to;
        qint64 days;
        qint64 months;
        double daily;
        const char* period;
        const char* info;
    } const cases[] = {
        {"310", "01/03/2026", "01/04/2026", 31, 1, 10, "31 days", "Daily adjusted amount is 10.00\nAmount to date is 100.00"},
        {"1200", "01/07/2025", "01/07/2026", 365, 12, 3.2877, "12 months",
            "Monthly adjusted amount is 100.00\nAmount to date is 831.79"},
        {"100", "01/03/2026", "04/03/2026", 3, 0, 33.3333, "3 days", "Daily adjusted amount is 33.33\nAmount to date is 100.00"},
        {"900", "01/01/2026", "01/04/2026", 90, 3, 10, "90 days", "Daily adjusted amount is 10.00\nAmount to date is 690.00"},
        {"1200", "01/01/2027", "01/05/2027", 120, 4, 10, "4 months", "Monthly adjusted amount is 300.00\nAmount to date is 0.00"},
        {"$1,200.00", "31/01/2026", "01/02/2026", 1, 1, 1200, "1 days", "Daily adjusted amount is 1200.00\nAmount to date is 1200.00"},
        {"abc", "01/03/2026", "01/04/2026", 31, 1, 0, "31 days", "Daily adjusted amount is 0.00\nAmount to date is 0.00"},
        {"0.001", "01/03/2026", "05/03/2026", 4, 0, 0.0002, "4 days", "Daily adjusted amount is 0.00\nAmount to date is 0.00"},
        {"0.0006", "01/03/2026", "05/03/2026", 4, 0, 0.0002, "4 days", "Daily adjusted amount is 0.00\nAmount to date is 0.00"}, // halves to the even neighbour
        {"310", "01/04/2026", "01/04/2026", 0, 0, 0, "", "[Invalid date range]"},
        {"310", "01/05/2026", "01/04/2026", -30, -1, 0, "", "[Invalid date range]"},
    };
    // An empty or reversed range still yields figures, with 0 or negative days and the info
    // "[Invalid date range]"; the small amounts give 0.00025 and 0.00015 a day, both kept as
    // 0.0002.
    for (const Case& c : cases) {
        const std::optional<AC::Figures> f = AC::Compute(c.amount, c.from, c.to, now);
        ASSERT_TRUE(f.has_value()) << c.from;
        EXPECT_EQ(f->PeriodDays, c.days) << c.from << " " << c.to;
        EXPECT_EQ(f->PeriodMonths, c.months) << c.from << " " << c.to;
        EXPECT_DOUBLE_EQ(f->AmountDaily, c.daily) << c.amount << " " << c.from;
        EXPECT_EQ(f->Period, c.period) << c.from;
        EXPECT_EQ(f->Info, c.info) << c.from;
    }
    // A box without a date changes nothing.
    EXPECT_FALSE(AC::Compute("310", "31/02/2026", "01/04/2026", now).has_value());
    EXPECT_FALSE(AC::Compute("310", "01/03/2026", "", now).has_value());
}

TEST(AccrualCalcTest, OnlyARealRangeMayBeConfirmed)
{
    // Only both dates parsed with the end after the start pass; the same day twice fails.
    EXPECT_TRUE(AC::IsValidRange("01/03/2026", "02/03/2026"));
    EXPECT_FALSE(AC::IsValidRange("01/03/2026", "01/03/2026"));
    EXPECT_FALSE(AC::IsValidRange("02/03/2026", "01/03/2026"));
    EXPECT_FALSE(AC::IsValidRange("31/02/2026", "01/04/2026"));
    EXPECT_FALSE(AC::IsValidRange("01/03/2026", "soon"));
}

TEST(PopupCellsTest, ReconciliationAndAccrualCellsOfEitherGrid)
{
    using PopupCells::Cell;
    // The first flag picks the grid: false writes columns 6 and 7, true columns 4 and 5; the
    // second is the reconciled state, and with it off the date cell is an empty string.
    EXPECT_EQ(PopupCells::ReconChange(false, true, QVariant("31/03/2026")),
        (QList<Cell>{{6, true}, {7, QString("31/03/2026")}}));
    EXPECT_EQ(PopupCells::ReconChange(true, false, QVariant()), (QList<Cell>{{4, false}, {5, QString()}}));

    // Confirmed, the cells are the flag, both dates parsed from their text and the amount; on the
    // other grid the columns are two lower, and unconfirmed leaves the dates null and the amount
    // 0.
    EXPECT_EQ(PopupCells::AccrueConfirmed(false, true, "01/03/2026", "01/04/2026", 10),
        (QList<Cell>{{8, true}, {9, QDate(2026, 3, 1)}, {10, QDate(2026, 4, 1)}, {11, 10.0}}));
    const QList<Cell> cleared = PopupCells::AccrueConfirmed(true, false, "01/03/2026", "01/04/2026", 10);
    ASSERT_EQ(cleared.size(), 4);
    EXPECT_EQ(cleared[0], (Cell{6, false}));
    EXPECT_EQ(cleared[1].Column, 7);
    EXPECT_TRUE(cleared[1].Value.isNull());
    EXPECT_TRUE(cleared[2].Value.isNull());
    EXPECT_EQ(cleared[3], (Cell{9, 0.0}));
}
