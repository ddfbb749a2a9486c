#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/OwnConnection.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <atomic>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

// Another user holds the data file for a save longer than this user is willing to wait.
class BusyDataFileTest : public DataFileFixture {
protected:
    // Counts the waits (each new wait starts at 0) and gives up after a few short tries.
    static int countWaits(void* waits, int tries)
    {
        if (tries == 0) ++*static_cast<int*>(waits);
        QThread::msleep(10);
        return tries < 3 ? 1 : 0;
    }
    void countWaitsOn(QSqlDatabase c)
    {
        const QVariant v = c.driver()->handle();
        ASSERT_STREQ(v.typeName(), "sqlite3*");
        sqlite3_busy_handler(*static_cast<sqlite3* const*>(v.data()), &BusyDataFileTest::countWaits, &waits);
    }
    int waits = 0;
};

TEST_F(BusyDataFileTest, ASaveWaitsOnceThenSaysTheFileIsBusy)
{
    OwnConnection holder(db().databaseName(), false);
    OwnConnection mine(db().databaseName(), false);
    countWaitsOn(mine.db());
    Db::exec(holder.db(), "BEGIN IMMEDIATE");

    try {
        Transaction tx(mine.db());
        ADD_FAILURE() << "the transaction began while another user held the file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), Db::Error::Busy);
        EXPECT_EQ(e.description(), BusyError::Text);
    }
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(Db::inTransaction(mine.db()));

    // A write outside a transaction says the same; a guarded step shows it under its own title.
    EXPECT_THROW(Db::exec(mine.db(), "UPDATE UNumbers SET NextNumber = NextNumber + 1"), BusyError);
    EXPECT_FALSE(Guarded::Run("Transactions", [&] { Transaction tx(mine.db()); }));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Busy");
    EXPECT_EQ(prompt.messages[0].text, BusyError::Text);

    // Once the other user's save is over, the next try goes through.
    Db::exec(holder.db(), "ROLLBACK");
    Transaction tx(mine.db());
    Db::exec(mine.db(), "UPDATE UNumbers SET NextNumber = NextNumber + 1");
    tx.commit();
}

// Another user saves again and again, holding the file 40 ms a time with only a moment between
// the saves (as a user running a long list of postings does): each save of this user still gets in
// within its wait, in one of those moments, rather than reporting the file busy.
TEST_F(BusyDataFileTest, ASaveGetsInBetweenAnotherUsersBackToBackSaves)
{
    services.waits.busyTimeoutMs = 2000;
    const QString file = db().databaseName();
    env().CloseConnection();
    OwnConnection mine(file, false);
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread other([&] {
        OwnConnection theirs(file, false);
        while (!stop) {
            try {
                Transaction tx(theirs.db());
                Db::exec(theirs.db(), "UPDATE UNumbers SET NextNumber = NextNumber + 1 WHERE Counter = 'Transaction'");
                QThread::msleep(40);
                tx.commit();
                ++saves;
            } catch (const DbError&) {
                // This user's save came in between: the other one tries again.
            }
            QThread::usleep(1000);
        }
    });
    while (saves < 2) QThread::msleep(5);

    int busy = 0;
    for (int i = 0; i < 8; ++i) {
        try {
            Transaction tx(mine.db());
            Db::exec(mine.db(), "UPDATE UNumbers SET NextNumber = NextNumber + 1 WHERE Counter = 'DInvoice'");
            tx.commit();
        } catch (const BusyError&) {
            ++busy;
        }
    }
    stop = true;
    other.join();
    EXPECT_EQ(busy, 0) << "of 8 saves between the other user's " << saves << " saves";
}

// A step that would rather give up than wait (NoWait) fails at once while another user saves; once
// it is over, however it ended, the connection waits for the other user's save as it did before:
// nested, the wait comes back only with the outermost.
TEST_F(BusyDataFileTest, NoWaitGivesUpAtOnceAndTheWaitComesBackOnEveryWayOut)
{
    const QString file = db().databaseName();
    const auto save = [&] {
        Transaction tx(db());
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = NextNumber + 1 WHERE Counter = 'Transaction'");
        tx.commit();
    };
    EXPECT_TRUE(SavesWhileAnotherUserSaves(db())) << "as the file is opened";
    {
        OwnConnection holder(file, false);
        Db::exec(holder.db(), "BEGIN IMMEDIATE");
        QElapsedTimer gaveUp;
        gaveUp.start();
        try {
            const NoWait outer(db());
            {
                const NoWait inner(db());
                EXPECT_THROW(save(), BusyError);
            }
            EXPECT_THROW(save(), BusyError); // still the outer's: no wait
            throw std::runtime_error("the step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_LT(gaveUp.elapsed(), services.waits.busyTimeoutMs / 2);
        Db::exec(holder.db(), "ROLLBACK");
    }
    EXPECT_TRUE(SavesWhileAnotherUserSaves(db())) << "after a step that gave up and failed";
}
