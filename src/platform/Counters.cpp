/*
 * Hands out record numbers from UNumbers rows. Reserve moves a counter forward by a block in one
 * statement, and GiveBack moves it back when no one has taken a number since. Block wraps both for
 * loops that post over several transactions.
 */
#include "platform/Counters.h"

#include "platform/Db.h"

#include <algorithm>

namespace Counters {

qint64 Next(QSqlDatabase db, const QString& counter) { return Reserve(db, counter, 1); }

qint64 Reserve(QSqlDatabase db, const QString& counter, qint64 count)
{
    count = std::max<qint64>(count, 1);
    QVariant v = Db::scalar(db, "UPDATE UNumbers SET NextNumber = COALESCE(NextNumber, 1) + ? "
                                "WHERE Counter = ? COLLATE NOCASE RETURNING NextNumber - ?",
                            {count, counter, count});
    // RETURNING gives the new value minus count, which is the block's first number. At NextNumber
    // 7 with count 3, the row becomes 10 and 7 comes back. When there is no row, no value comes
    // back.
    if (v.isValid()) return v.toLongLong();
    // A counter without a row starts at 1.
    Db::exec(db, "INSERT INTO UNumbers (Counter, Description, NextNumber, Configurable) VALUES (?, ?, ?, 0)",
             {counter, counter, count + 1});
    return 1;
}

bool GiveBack(QSqlDatabase db, const QString& counter, qint64 first, qint64 end)
{
    if (first >= end) return false;
    return Db::scalar(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = ? COLLATE NOCASE AND NextNumber = ? "
                          "RETURNING 1",
                      {first, counter, end})
        .isValid();
}

qint64 Block::next(QSqlDatabase db, qint64 wanted)
{
    if (m_next >= m_end) {
        wanted = std::max<qint64>(wanted, 1);
        m_next = Reserve(db, m_counter, wanted);
        m_end = m_next + wanted;
        m_reservedFrom = m_next;
    }
    return m_next;
}

void Block::rolledBack()
{
    // What this transaction reserved went back to the counter with it; what an earlier one
    // committed is still the loop's.
    m_end = std::min(m_end, m_reservedFrom);
    m_next = std::min(m_next, m_end);
}

void Block::finish(QSqlDatabase db)
{
    // Only the unused tail is given back, and only when no one has reserved since; otherwise those
    // numbers stay skipped.
    if (m_next < m_end && GiveBack(db, m_counter, m_next, m_end)) m_end = m_next;
}

} // namespace Counters
