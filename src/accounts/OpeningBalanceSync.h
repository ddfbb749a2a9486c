#pragma once

#include <QDate>
#include <QSqlDatabase>

// The opening balances (BOpeningBalances) brought in line with the chart of accounts whenever the
// opening balances screen shows a period, and the screen's writes to the periods.
namespace OpeningBalanceSync {

// For the period `number` starting on `start`, in one transaction (joining the caller's): every
// account without a row in the period gets one (amount 0, dated start; existing rows are kept),
// and the rows of accounts that no longer exist are deleted from every period. Raises DbError.
void Sync(QSqlDatabase db, qint64 number, const QDate& start);

// Makes the period the only active one, in one transaction. Raises DbError (nothing changes).
void MakeCurrent(QSqlDatabase db, qint64 number);

// Moves the opening date of every row of the period to date. Raises DbError.
void MoveOpeningDate(QSqlDatabase db, qint64 number, const QDate& date);

} // namespace OpeningBalanceSync
