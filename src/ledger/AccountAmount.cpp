#include "ledger/AccountAmount.h"

#include "ledger/RawStatement.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <algorithm>
#include <cmath>

QString AccruedSpread::ColumnsSql()
{
    // date() drops a time of day, so a day counts whole.
    return QStringLiteral("t.Amount, t.AccruedDaily, t.AmountMultiplier, julianday(date(t.AccruedFrom)), "
                          "julianday(date(t.AccruedTo))");
}

AccruedSpread AccruedSpread::Of(double amount, double storedDaily, double multiplier, double firstDay, double endDay)
{
    const double days = endDay - firstDay;
    // A comparison with a Null (NaN) is false, as SQL's CASE takes it.
    const bool evenly = days > 0 && std::abs(amount - storedDaily * days) <= 0.00005 * days + 0.0000001;
    return {(evenly ? amount / days : storedDaily) * multiplier, firstDay, endDay};
}

double AccruedSpread::daysBefore(double day) const
{
    if (std::isnan(day) || std::isnan(firstDay) || std::isnan(endDay)) return std::numeric_limits<double>::quiet_NaN();
    return std::max(0.0, std::min(endDay, day) - firstDay);
}

double SqlDayNumber(const QDate& day) { return double(day.toJulianDay()) - 0.5; }

namespace {

// The account's rows that are not accrued and have no split lines, from the first day (text, as
// stored) to the day before dayAfter.
double cashAmount(QSqlDatabase db, const QString& Account, const QString& from, const QString& dayAfter)
{
    return Db::scalar(db,
        "SELECT TOTAL(t.Amount) FROM BTransactions AS t WHERE t.Account = ? "
        "AND t.HasChildren = 0 AND t.Accrued = 0 AND t.[Date] >= ? AND t.[Date] < ?",
        {Account, from, dayAfter})
        .toDouble();
}

// The account's accrued rows without split lines, for the days of their accruals from the first
// day up to the day after the last (each row's amount as stored, no multiplier).
double accruedAmount(QSqlDatabase db, const QString& Account, const QDate& from, const QDate& dayAfter)
{
    RawStatement q(RawStatement::handleOf(db),
        QStringLiteral("SELECT %1 FROM BTransactions AS t WHERE t.Account = ? AND t.HasChildren = 0 "
                       "AND t.Accrued <> 0 AND t.AccruedFrom < ? AND t.AccruedTo >= ?")
            .arg(AccruedSpread::ColumnsSql())
            .toUtf8()
            .constData());
    q.bindAll({Account, vb::SqlDate(dayAfter), vb::SqlDate(from)});
    const double first = SqlDayNumber(from), after = SqlDayNumber(dayAfter);
    double total = 0;
    while (q.step()) {
        const AccruedSpread s = AccruedSpread::Of(q.real(0), q.real(1), 1, q.real(3), q.real(4));
        const double v = s.daily * (s.daysBefore(after) - s.daysBefore(first));
        if (!std::isnan(v)) total += v;
    }
    return total;
}

const QDate kFirstDay(1900, 1, 1);

} // namespace

double GetAccountAmount(QSqlDatabase db, const QString& Account, const QDate& FromDate, const QDate& ToDate)
{
    if (!FromDate.isValid() || !ToDate.isValid() || ToDate < FromDate) return 0.0;
    const QString from = vb::SqlDate(FromDate);
    const QString dayAfter = vb::SqlDate(ToDate.addDays(1));
    const double cash = cashAmount(db, Account, from, dayAfter);
    return cash + accruedAmount(db, Account, FromDate, ToDate.addDays(1));
}

QString AccountMonthsRefreshSql()
{
    // A month's rows are those whose Date begins with it (from the first day on); the range on
    // Date is the one the account's date index serves.
    return QStringLiteral(
        "UPDATE BAccountMonths SET [Amount] = (SELECT TOTAL(t.Amount) FROM BTransactions AS t "
        "WHERE t.Account = BAccountMonths.[Account] AND t.HasChildren = 0 AND t.Accrued = 0 "
        "AND t.[Date] >= max(BAccountMonths.[Month], ?) AND t.[Date] < BAccountMonths.[Month] || x'FF' "
        "AND substr(t.[Date], 1, 7) = BAccountMonths.[Month]) "
        "WHERE [Account] = ? AND [Month] >= ? AND [Month] < ? AND [Amount] IS NULL");
}

QString AccountMonthsSql()
{
    return QStringLiteral("SELECT TOTAL([Amount]) FROM BAccountMonths WHERE [Account] = ? AND [Month] >= ? AND [Month] < ?");
}

double GetAccountTotal(QSqlDatabase db, const QString& Account, const QDate& ToDate)
{
    if (!ToDate.isValid() || ToDate < kFirstDay) return 0.0;
    const QString first = vb::SqlDate(kFirstDay);
    const QString to = vb::SqlDate(ToDate);
    const QString dayAfter = vb::SqlDate(ToDate.addDays(1));
    const QString firstMonth = first.left(7);
    const QString month = to.left(7); // the rows before it are summed by month
    Transaction tx(db);
    Db::exec(db, AccountMonthsRefreshSql(), {first, Account, firstMonth, month});
    const double months = Db::scalar(db, AccountMonthsSql(), {Account, firstMonth, month}).toDouble();
    const double cash = months + cashAmount(db, Account, month > firstMonth ? month : first, dayAfter);
    const double total = cash + accruedAmount(db, Account, kFirstDay, ToDate.addDays(1));
    tx.commit();
    return total;
}
