#include "AnotherUserSaving.h"
#include "LedgerFixture.h"

#include <cstdlib>
#include <new>

#include <QSqlError>

// The short totals run of the read-ahead's last turn takes the write lock, runs and gives back
// what it wrote, however it ends: here it ends in an allocation that fails part-way through.

namespace {
// Allocations on this thread until one fails (-1: none fails); counted while counting is on.
thread_local long t_failIn = -1;
thread_local long t_counted = 0;
thread_local bool t_counting = false;
} // namespace

void* operator new(std::size_t size)
{
    if (t_counting) {
        ++t_counted;
        if (t_failIn >= 0 && t_failIn-- == 0) throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class TryAccountTotalsTest : public LedgerFixture {};

TEST_F(TryAccountTotalsTest, AnExceptionPartWayGivesBackTheLockAndTheWait)
{
    row("2024-07-10", "1001", 100);
    row("2024-08-10", "4001", 40, -1);
    line("D", "2024-09-05", "1001", 110, 50, 0.1);
    const QStringList before = dump("ZAccountTotals");

    // The allocations of a whole run (its statements already prepared by an earlier one), then a
    // run failing at points spread over them.
    ASSERT_TRUE(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), 0));
    t_counted = 0;
    t_counting = true;
    ASSERT_TRUE(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), 0));
    t_counting = false;
    const long all = t_counted;
    ASSERT_GT(all, 100);
    for (const long at : {all / 10, all / 3, all / 2, all * 9 / 10}) {
        SCOPED_TRACE(at);
        t_failIn = at;
        t_counting = true;
        EXPECT_THROW(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), 0), std::bad_alloc);
        t_counting = false;
        t_failIn = -1;
        EXPECT_FALSE(Db::inTransaction(db()));
        // Another user's posting takes the lock at once.
        {
            QSqlDatabase other = Db::open("TryAccountTotalsOther", env().ConnectionString());
            {
                const NoWait noWait(other);
                QSqlQuery begin(other);
                EXPECT_TRUE(begin.exec("BEGIN IMMEDIATE")) << begin.lastError().text().toStdString();
                Db::exec(other, "ROLLBACK").finish();
            }
            other.close();
        }
        QSqlDatabase::removeDatabase("TryAccountTotalsOther");
        // And this user's save waits for another user's, as it did before the run.
        EXPECT_TRUE(SavesWhileAnotherUserSaves(db(), std::chrono::milliseconds(200)));
        EXPECT_EQ(dump("ZAccountTotals"), before);
    }
}

} // namespace
