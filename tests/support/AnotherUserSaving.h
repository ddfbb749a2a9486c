#pragma once

#include "platform/Db.h"
#include "platform/OwnConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

// Another user's save on a connection of their own, in a thread of its own: write runs in a
// transaction that stays open for a moment before its commit. A command of this user started
// meanwhile reads the file as it was before the save and then waits for the lock, which is where
// a check made outside the command's transaction goes stale.
class AnotherUserSaving {
public:
    AnotherUserSaving(const QString& path, std::function<void(QSqlDatabase)> write,
                      std::chrono::milliseconds hold = std::chrono::milliseconds(400))
    {
        std::promise<void> begun;
        std::future<void> ready = begun.get_future();
        m_thread = std::thread([this, path, write = std::move(write), hold, begun = std::move(begun)]() mutable {
            bool written = false;
            try {
                OwnConnection own(path, false);
                Transaction t(own.db());
                write(own.db());
                written = true;
                begun.set_value();
                std::this_thread::sleep_for(hold);
                t.commit();
                m_committed = true;
            } catch (...) {
                if (!written) begun.set_exception(std::current_exception());
            }
        });
        try {
            ready.get(); // raises what the write raised
        } catch (...) {
            m_thread.join();
            throw;
        }
    }
    ~AnotherUserSaving() { join(); }
    // Waits for the save to end; true when it was committed.
    bool join()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_committed;
    }

private:
    std::thread m_thread;
    bool m_committed = false;
};

// This user saves (the cashbook's counter moved on by one, in a transaction of mine) while another
// user's save of the same counter (by ten) holds the data file for hold: the save waits for the
// other one and goes through, and both are stored.
inline testing::AssertionResult SavesWhileAnotherUserSaves(QSqlDatabase mine,
                                                          std::chrono::milliseconds hold = std::chrono::milliseconds(300))
{
    const auto counter = [&] {
        return Db::scalar(mine, "SELECT NextNumber FROM UNumbers WHERE Counter = 'Transaction'").toInt();
    };
    const int before = counter();
    AnotherUserSaving other(mine.databaseName(), [](QSqlDatabase theirs) {
        Db::exec(theirs, "UPDATE UNumbers SET NextNumber = NextNumber + 10 WHERE Counter = 'Transaction'");
    }, hold);
    try {
        Transaction tx(mine);
        Db::exec(mine, "UPDATE UNumbers SET NextNumber = NextNumber + 1 WHERE Counter = 'Transaction'");
        tx.commit();
    } catch (const std::exception& e) {
        other.join();
        return testing::AssertionFailure() << "this user's save failed: " << e.what();
    }
    if (!other.join()) return testing::AssertionFailure() << "the other user's save was not stored";
    if (counter() != before + 11)
        return testing::AssertionFailure() << "the counter moved from " << before << " to " << counter() << ", not by 11";
    return testing::AssertionSuccess();
}
