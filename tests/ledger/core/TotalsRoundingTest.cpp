#include "LedgerFixture.h"

#include "ledger/TotalsRun.h"
#include "platform/Money.h"

#include <cmath>
#include <cstring>
#include <random>

// The totals run rounds its held rows to the cent in C++: every figure must be the one SQL's
// round(x, 2) gives, to the bit, or the books would move by a cent against the statements.
class TotalsRoundingTest : public LedgerFixture {
protected:
    double sqlRound(double x)
    {
        const QVariant v = Db::scalar(db(), "SELECT round(?, 2)", {x});
        return v.isNull() ? TotalsSql::kNull : v.toDouble();
    }
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }
};

TEST_F(TotalsRoundingTest, HalvesAndNearHalvesRoundAsSqlRoundsThem)
{
    TotalsRun run(db(), "Anna", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
    // Halves held exactly and not (1.005 is 1.00499…), their negatives, values a unit of the last
    // place either side of a half, the net of GST amounts, large amounts, zeros and Null.
    std::vector<double> cases = {0.125, 0.135, 1.005, 2.675, 1.115, 0.285, 10.005, 1234.565, 123456.785, 0.005,
        0.015, 4.445, 99999.995, 1e7 + 0.005, 19999999.995, 2e7 + 0.005, 1e12 + 0.005, 0.0, -0.0, -0.001, 0.001,
        12.34, 100.0 / 1.1, 110.0 / 1.1, 33.33 / 1.1, 0.1 + 0.2, 1e15, TotalsSql::kNull};
    for (double half : {0.125, 1.005, 2.675, 1234.565, 0.005}) {
        cases.push_back(std::nextafter(half, 0.0));
        cases.push_back(std::nextafter(half, 10.0));
    }
    for (std::size_t i = 0, n = cases.size(); i < n; ++i) cases.push_back(-cases[i]);
    for (double x : cases) EXPECT_TRUE(sameBits(run.cents(x), sqlRound(x))) << x;
}

TEST_F(TotalsRoundingTest, AmountsOfEveryKindRoundAsSqlRoundsThem)
{
    TotalsRun run(db(), "Anna", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
    std::mt19937_64 random(39);
    int decidedHere = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 whole = qint64(random() % 2000000000) - 1000000000;
        // Cents, tenths of a cent (a half in ten), the part without GST of cents, and sums.
        const double x = i % 4 == 0 ? whole / 100.0
            : i % 4 == 1          ? whole / 1000.0
            : i % 4 == 2          ? whole / 100.0 / 1.1
                                  : whole / 100.0 + 0.1 + 0.2 - 0.3;
        double rounded = 0;
        decidedHere += Money::CentsAsSql(x, &rounded);
        ASSERT_TRUE(sameBits(run.cents(x), sqlRound(x))) << x;
    }
    // Most are decided without the database.
    EXPECT_GT(decidedHere, 18000);
}
