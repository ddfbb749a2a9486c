#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The first account totals run on a connection reads the year's pages from the file into the
// connection's cache, takes memory for them and prepares its statements: several times the time
// of the runs after it. Started after login, the read-ahead does that work from the event loop
// while the menu waits for the user, in short turns with the user's clicks and keys handled
// between them: the cashbook a month of the year a turn, then the unpaid invoice lines
// (ReadAheadAccountTotals); these read, and write only the connection's own work tables. Its last
// turn runs the totals of the year's last day and rolls them back (TryAccountTotals), for the
// steps the reading does not reach: the write lock for a moment when it is free, none when it is
// not.
// Nothing in the books or the user's results changes.
// It stops by itself when the connection is closed or inside a transaction (a posting or a report
// at work, which reads what it needs itself), and at any failure (it is only a read-ahead).
namespace TotalsReadAhead {

// Starts reading ahead the year from yearStart to toDate for user on db's connection (by its
// name), in place of any read-ahead under way; nothing without a running application.
void Start(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& toDate, int options = 0);

// The turns left: the months of the year not read yet and the two last turns; 0 once the
// read-ahead is done or stopped.
int TurnsLeft();

void Stop();

} // namespace TotalsReadAhead
