#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <algorithm>

// The first account totals run on a connection reads the year's pages from the file into the
// connection's cache, takes memory for them and prepares its statements: several times the time
// of the runs after it. Started after login, the read-ahead does that work from the event loop
// while the menu waits for the user, in short turns with the user's clicks and keys handled
// between them, none of them long enough at a million rows for a click to wait on it. First what
// the year's run keeps (TotalsCarry::Parts): the closings of the periods before, which the year
// opens with, from the first one not kept on, a part a turn (some days of the cashbook, some
// accounts' accruals, some days of the invoice lines), each worked out from its parts in a turn of
// its own (TryCarriedClosing); then, under the accruals model, the year's sums over every payment,
// some payments a turn. Then the year's own rows, a part a turn (ReadAheadAccountTotals: some days
// of the cashbook's ordinary rows, some accounts' accrued rows, some days of the unpaid invoice
// lines), and last the totals of the year's last day, rolled back (TryAccountTotals), for the
// steps the reading does not reach. Each kind of part grows or shrinks by how long its parts take
// (PartSize). A turn that works something out holds the write lock for a moment when it is free,
// none when it is not. Nothing in the books or the user's results changes; a run asked for before
// the read-ahead is done takes what it has gathered and reads the rest itself.
// It stops by itself when the connection is closed or inside a transaction (a posting or a report
// at work, which reads what it needs itself), and at any failure (it is only a read-ahead).
namespace TotalsReadAhead {

// Starts reading ahead the year from yearStart to toDate for user on db's connection (by its
// name), in place of any read-ahead under way; nothing without a running application.
void Start(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& toDate, int options = 0);

// The parts left, a turn each, as large as the parts are now: the days of the cashbook and of the
// invoice lines not read yet, the accruals until they are read, the parts of the closing at hand
// (counted once it is planned) and the last day's run; 0 once the read-ahead is done or stopped. A
// part cut off at its turn's budget is taken again at the next turn, smaller.
int TurnsLeft();

void Stop();

// The time a turn reads before the part at hand is cut off: 30 ms (a test sets less).
void SetTurnBudget(qint64 ms);

// Every part as small as a part can be, and kept so (a test sets it, so that what is gathered in
// parts is gathered in as many as can be): one day of the cashbook, of the accrued rows' reach and
// of the invoice lines, one account of the chart, one invoice line, one payment. Off by default.
void SetSmallestParts(bool smallest);
bool SmallestParts();

// The size of the next part of one kind (days of rows, accounts of the chart, invoice lines or
// payments): twice as large after a part read in under a quarter of the turn's budget, a quarter
// after one cut off at it, from least to most. So a part fits its turn on a large file and a busy
// machine alike, and a part cut off is split rather than read again whole; a part whose time is
// mostly what every part of its kind costs (a statement's set-up) is not split further while it
// fits.
class PartSize {
public:
    PartSize(qint64 first, qint64 least, qint64 most) : m_size(first), m_least(least), m_most(most) {}
    qint64 size() const { return SmallestParts() ? 1 : m_size; }
    // A part of this size was read in ms of a turn of budget ms.
    void read(qint64 ms, qint64 budget)
    {
        if (ms * 4 < budget) m_size = std::min(m_most, m_size * 2);
    }
    // A part of this size was cut off: false when it was as small as a part gets.
    bool cutOff()
    {
        const bool smaller = m_size > m_least && !SmallestParts();
        m_size = std::max(m_least, m_size / 4);
        return smaller;
    }

private:
    qint64 m_size, m_least, m_most;
};

} // namespace TotalsReadAhead
