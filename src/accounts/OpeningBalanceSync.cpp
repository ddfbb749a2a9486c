/*
 * Keeps BOpeningBalances in step with the chart and writes period dates for the opening balances
 * screen. Sync and MakeCurrent each run two statements inside one Transaction, so both take effect
 * or neither does. MoveStart and MoveEnd share moveDate: it re-reads the stored dates, refuses a
 * stale or invalid change, and only then writes. The three refusal functions return a message, or
 * an empty string when there is nothing to refuse, and callers may also use them on their own
 * before any write.
 */
#include "accounts/OpeningBalanceSync.h"

#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

namespace OpeningBalanceSync {

void Sync(QSqlDatabase db, qint64 number, const QDate& start)
{
    // commit is reached only after both statements succeed; a DbError thrown by either one skips
    // it.
    Transaction tx(db);
    // The key on (Account, Period) keeps the rows a period already has.
    Db::exec(db,
             QStringLiteral("INSERT OR IGNORE INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                            "SELECT Account, ?, ?, 0 FROM BAccounts"),
             {number, vb::SqlDate(start)});
    // This delete covers every period, not only `number`, so an account removed from the chart
    // loses its openings everywhere.
    Db::exec(db, QStringLiteral("DELETE FROM BOpeningBalances "
                                "WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE BAccounts.Account = BOpeningBalances.Account)"));
    tx.commit();
}

void MakeCurrent(QSqlDatabase db, qint64 number)
{
    Transaction tx(db);
    // Clearing every row before setting the one leaves at most one period active. A number that
    // matches no row leaves none active.
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET Active = 0"));
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET Active = 1 WHERE [Number] = ?"), {number});
    tx.commit();
}

namespace {

// Day first, the form the refusal messages name dates in.
QString shownDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Writes the period's start (else its end) in one transaction: only over the date the user was
// shown, so another user's save since is not written over, and only when the period still ends
// on or after its start as stored then. A start takes every opening of the period with it.
void moveDate(QSqlDatabase db, qint64 number, bool isStart, const QDate& shown, const QDate& date)
{
    Transaction tx(db);
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT PeriodStart, PeriodEnd FROM UPeriods WHERE [Number] = ?"), {number});
    if (!q.next()) throw DbError(Recordset::RowGoneError, QString::fromLatin1(Recordset::RowGoneText));
    const QDate start = vb::DateFromSql(q.value(0));
    const QDate end = vb::DateFromSql(q.value(1));
    q.finish();
    // The check uses the stored date against the one the user was shown. For example, if the
    // screen showed 01/07/2024 but another user has since stored 01/08/2024, the change is refused
    // and nothing is written.
    if ((isStart ? start : end) != shown) throw DbError(Recordset::RowChangedError, QString::fromLatin1(Recordset::RowChangedText));
    // The refusal is judged against the dates as stored now, not the ones shown.
    const QString refusal = isStart ? StartRefusal(start, end, date) : EndRefusal(start, end, date);
    if (!refusal.isEmpty()) throw AppError(refusal);
    Db::exec(db,
             isStart ? QStringLiteral("UPDATE UPeriods SET PeriodStart = ? WHERE [Number] = ?")
                     : QStringLiteral("UPDATE UPeriods SET PeriodEnd = ? WHERE [Number] = ?"),
             {vb::SqlDate(date), number});
    // Only a start move rewrites the period's opening dates, so they stay on its first day, as
    // DateRefusal requires.
    if (isStart) Db::exec(db, QStringLiteral("UPDATE BOpeningBalances SET OpeningDate = ? WHERE Period = ?"), {vb::SqlDate(date), number});
    tx.commit();
}

} // namespace

void MoveStart(QSqlDatabase db, qint64 number, const QDate& shown, const QDate& start) { moveDate(db, number, true, shown, start); }

void MoveEnd(QSqlDatabase db, qint64 number, const QDate& shown, const QDate& end) { moveDate(db, number, false, shown, end); }

QString StartRefusal(const QDate& start, const QDate& end, const QDate& typed)
{
    if (!typed.isValid()) return QString::fromLatin1(InvalidDateText);
    // When the end is no date, any valid start passes. For example, with an end of 30/06/2025,
    // typing 01/07/2025 is refused, and the message names 30/06/2025 and the start that is kept.
    if (!end.isValid() || typed <= end) return {};
    return QStringLiteral("The accounting period cannot start after its end, %1, so its start stays %2. To move the "
                          "whole period later, change its end first, then its start.")
        .arg(shownDate(end), shownDate(start));
}

QString EndRefusal(const QDate& start, const QDate& end, const QDate& typed)
{
    if (!typed.isValid()) return QString::fromLatin1(InvalidDateText);
    // This mirrors StartRefusal: a start that is no date lets any valid end pass, and an end on
    // the start day itself is allowed.
    if (!start.isValid() || typed >= start) return {};
    return QStringLiteral("The accounting period cannot end before its start, %1, so its end stays %2. To move the "
                          "whole period earlier, change its start first, then its end.")
        .arg(shownDate(start), shownDate(end));
}

QString DateRefusal(const QDate& periodStart, const QVariant& date)
{
    // When periodStart is no date, every date passes. For example, with a start of 01/07/2024, a
    // date of 02/07/2024 or no date at all is refused.
    if (!periodStart.isValid() || vb::DateFromSql(date) == periodStart) return {};
    return QStringLiteral("Every opening balance of this period counts from its first day, %1: an opening cannot "
                          "be dated another day.")
        .arg(shownDate(periodStart));
}

} // namespace OpeningBalanceSync
