#pragma once

#include <QSqlDatabase>
#include <QString>

// The numbering of records (UNumbers): the one way every part of the program takes a number.
namespace Counters {

// A new number of the named counter (case ignored), taken on the given connection, so the number
// joins the transaction of the posting that uses it. A counter without a row starts at 1.
// Raises DbError.
qint64 Next(QSqlDatabase db, const QString& counter);

// count (at least 1) consecutive numbers of the counter taken in one statement, as Next takes one;
// answers the first. Another user's numbers come before or after the whole block, never inside it.
qint64 Reserve(QSqlDatabase db, const QString& counter, qint64 count);

// Gives back the numbers first .. end - 1 at the end of a block: the counter goes back to first
// when it still stands at end (no one has taken a number since); answers whether it did.
bool GiveBack(QSqlDatabase db, const QString& counter, qint64 first, qint64 end);

// The numbers of a loop that writes many records over one or more transactions (an upload), taken
// a block at a time. next() answers the number the next record is to carry, reserving a block
// when none is left: call it outside any savepoint that may roll back, so the reservation stands
// with the transaction. A number handed out but not used (its record failed) is handed out again.
// Once the reserving transaction committed (committed()), the block is the loop's alone, across
// later transactions too; when it rolled back (rolledBack()), the numbers it reserved are
// forgotten. finish() gives back, inside the last transaction, the numbers left unused.
class Block {
public:
    explicit Block(const QString& counter) : m_counter(counter) {}

    qint64 next(QSqlDatabase db, qint64 wanted);
    void used() { ++m_next; }
    void committed() { m_reservedFrom = m_end; }
    void rolledBack();
    void finish(QSqlDatabase db);

private:
    QString m_counter;
    qint64 m_next = 0, m_end = 0; // the numbers m_next .. m_end - 1 are still to use
    qint64 m_reservedFrom = 0;    // from here on, reserved in the transaction that is open
};

} // namespace Counters
