#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The first account totals run on a connection reads the year's pages from the file into the
// connection's cache, takes memory for them and prepares its statements: several times the time
// of the runs after it. Started after login, the read-ahead does that work from the event loop
// while the menu waits for the user, in short turns with the user's clicks and keys handled
// between them: the cashbook's ordinary rows a week a turn, the year's accrued rows a part of the
// chart (64 accounts) a turn, then the unpaid invoice lines a month a turn
// (ReadAheadAccountTotals), none of them long enough at a
// million rows for a click to wait on it; these read, and write only the connection's own work
// tables. Then the closings of the periods before, which the year opens with, from the first one
// not kept on, a part a turn in the same way (TotalsCarry::Parts), each worked out from its parts
// in a turn of its own (TryCarriedClosing). Its last turn runs the totals of the year's last day
// and rolls them back (TryAccountTotals), for the steps the reading does not reach. A turn that
// works something out holds the write lock for a moment when it is free, none when it is not.
// Nothing in the books or the user's results changes.
// It stops by itself when the connection is closed or inside a transaction (a posting or a report
// at work, which reads what it needs itself), and at any failure (it is only a read-ahead).
namespace TotalsReadAhead {

// Starts reading ahead the year from yearStart to toDate for user on db's connection (by its
// name), in place of any read-ahead under way; nothing without a running application.
void Start(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& toDate, int options = 0);

// The parts left, a turn each: the weeks of the cashbook and the months of the invoice lines not
// read yet, the accruals until they are read, the parts of the closing at hand (counted once it
// is planned) and the last day's run; 0 once the read-ahead is done or stopped. A part cut off at
// its turn's budget is taken again at the next turn.
int TurnsLeft();

void Stop();

// The time a turn reads before the part at hand is cut off: 35 ms (a test sets less).
void SetTurnBudget(qint64 ms);

} // namespace TotalsReadAhead
