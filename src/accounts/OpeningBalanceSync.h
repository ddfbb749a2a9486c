#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The opening balances (BOpeningBalances) brought in line with the chart of accounts whenever the
// opening balances screen shows a period, the screen's writes to the periods and the date its
// openings may take.
namespace OpeningBalanceSync {

// For the period `number` starting on `start`, in one transaction (joining the caller's): every
// account without a row in the period gets one (amount 0, dated start; existing rows are kept),
// and the rows of accounts that no longer exist are deleted from every period. Raises DbError.
void Sync(QSqlDatabase db, qint64 number, const QDate& start);

// Makes the period the only active one, in one transaction. Raises DbError (nothing changes).
void MakeCurrent(QSqlDatabase db, qint64 number);

// Every opening of a period counts from the period's start, so the openings stand on that day:
// moves the period's start from `shown` (the start the user was shown) to `start` and every
// opening date of the period with it, in one transaction (joining the caller's). A period whose
// start another user has changed since is not moved (DbError Recordset::RowChangedError), nor one
// deleted since (Recordset::RowGoneError), nor one that would start after its end as stored then
// (AppError with StartRefusal's text). Raises DbError (nothing changes).
void MoveStart(QSqlDatabase db, qint64 number, const QDate& shown, const QDate& start);

// Moves the period's end from `shown` to `end` in one transaction (joining the caller's), refused
// as MoveStart is: an end another user has changed since, a period deleted since, or an end
// before the period's start as stored then (AppError with EndRefusal's text).
// Neither takes a date that is no date (an emptied box): a period always has both its days, so
// the stored date stays and AppError says InvalidDateText.
void MoveEnd(QSqlDatabase db, qint64 number, const QDate& shown, const QDate& end);

// What a period's start or end typed as no date, an empty box as any other text, is refused with.
inline constexpr char InvalidDateText[] = "The date you have entered is invalid. Please check the value and try again.";

// Why the period from `start` to `end` cannot start on `typed`: a period never starts after its
// last day. The text names that day and the start kept, and says to move the end first when the
// whole period is to move later. InvalidDateText when typed is no date. Empty when typed is on or
// before the end (or the end is no date, as a damaged file may hold).
QString StartRefusal(const QDate& start, const QDate& end, const QDate& typed);
// Why the period from `start` to `end` cannot end on `typed`: never before its first day (nor on
// no date at all); the start is to move first when the whole period is to move earlier.
QString EndRefusal(const QDate& start, const QDate& end, const QDate& typed);

// Why an opening of the period starting on periodStart cannot be dated `date`: every opening
// counts from the period's start, so any other day (or none) is refused with a message naming
// it. Empty when date is that day.
QString DateRefusal(const QDate& periodStart, const QVariant& date);

} // namespace OpeningBalanceSync
