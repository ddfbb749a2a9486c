/*
 * Checks that two users running the totals engine at once, each on a named connection of their
 * own, end with exactly the rows each gets from running alone. The test first runs both users one
 * after the other on the fixture's connection and records each user's rows from ZAccountTotals and
 * ZDepreciationTotals. It then empties the work tables and starts two threads that repeat the same
 * runs fifteen times each. A DbError inside a thread is counted rather than rethrown, and the main
 * thread reads the count after both joins.
 */
#include "LedgerFixture.h"

#include <QSqlDatabase>
#include <atomic>
#include <thread>

using namespace TotalsOptions;

// Two users running the totals at the same time, each on a connection of their own.
class ConcurrentTotalsTest : public LedgerFixture {
public:
    struct Run {
        QString user;
        QDate from, to;
        int options;
    };
    // The failure counter is shared by both threads, which is why it is atomic.
    void runOn(const QString& connection, const Run& r, int times, std::atomic<int>* failures)
    {
        try {
            {
                // The inner scope destroys this handle before removeDatabase is called, because Qt
                // warns when a connection is removed while a handle to it is still alive.
                QSqlDatabase own = Db::open(connection, env().ConnectionString());
                // Uses the same arguments as the sequential runs, starting three months before the
                // period, so the results can be compared with those runs.
                for (int i = 0; i < times; ++i)
                    CalculateAccountTotals(own, r.user, r.from.addMonths(-3), r.from, r.to, r.options);
                own.close();
            }
            QSqlDatabase::removeDatabase(connection);
        } catch (const DbError& e) {
            qWarning("%s", qPrintable(e.description()));
            ++*failures;
        }
    }
    // Account totals come before depreciation totals, and QStringList equality depends on order,
    // so both sides must be built this way.
    QStringList results(const QString& user)
    {
        return dump("ZAccountTotals", user) + dump("ZDepreciationTotals", user);
    }
};

TEST_F(ConcurrentTotalsTest, EachUserEndsWithTheRowsOfTheirOwnRunAlone)
{
    account("5501", "0", 0, "A", "NT");
    account("4006", "4000", 1, "E", "NT", "Depreciation");
    rule("1001", "1001", "5001", "D");
    rule("4001", "5001", "4001", "C");
    for (int day = 1; day <= 28; ++day) {
        row(QString("2025-03-%1").arg(day, 2, 10, QChar('0')), "1001", 10 * day);
        row(QString("2025-04-%1").arg(day, 2, 10, QChar('0')), "4001", 3 * day, -1);
    }
    line("D", "2025-03-05", "1001", 110, 50, 0.1);
    asset(1, "5501", "2024-07-01", 1000, 1, 10);

    const Run anna{"Anna", QDate(2025, 3, 1), QDate(2025, 3, 31), 0};
    // Ben's period and option differ from Anna's, so the two users' rows are told apart, as the
    // ASSERT_NE below requires.
    const Run ben{"Ben", QDate(2025, 4, 1), QDate(2025, 4, 30), KeepTaxInclusive};
    for (const Run& r : {anna, ben})
        CalculateAccountTotals(db(), r.user, r.from.addMonths(-3), r.from, r.to, r.options);
    const QStringList annaAlone = results("Anna");
    const QStringList benAlone = results("Ben");
    ASSERT_FALSE(annaAlone.isEmpty());
    ASSERT_NE(annaAlone, benAlone);
    // Emptying the tables ensures that rows found after the threads finish come from the
    // concurrent runs and are not left over from the sequential ones.
    for (const char* table : {"ZAccountTotals", "ZAccountTotalsYTD", "ZAccountLookup", "ZDepreciationTotals"})
        Db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));

    std::atomic<int> failures{0};
    std::thread first([&] { runOn("anna", anna, 15, &failures); });
    std::thread second([&] { runOn("ben", ben, 15, &failures); });
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(results("Anna"), annaAlone);
    EXPECT_EQ(results("Ben"), benAlone);
}
