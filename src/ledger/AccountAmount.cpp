#include "ledger/AccountAmount.h"

#include "platform/Db.h"
#include "platform/Vb.h"

QString AccruedDaysSql() { return AccruedDaysSql(QStringLiteral("?"), QStringLiteral("?")); }

QString AccruedDaysSql(const QString& last, const QString& first)
{
    // date() drops a time of day, so a day counts whole.
    // A range that ends before the accrual starts, or before it starts itself, holds no day.
    return QStringLiteral("max(0, julianday(min(date(t.AccruedTo), date(%1, '+1 day'))) "
                          "- julianday(max(date(t.AccruedFrom), %2)))")
        .arg(last, first);
}

QString AccruedDailySql()
{
    const QString days = QStringLiteral("(julianday(date(t.AccruedTo)) - julianday(date(t.AccruedFrom)))");
    return QStringLiteral("(CASE WHEN %1 > 0 AND abs(t.Amount - t.AccruedDaily * %1) <= 0.00005 * %1 + 0.0000001 "
                          "THEN t.Amount / %1 ELSE t.AccruedDaily END)")
        .arg(days);
}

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

// The account's accrued rows without split lines, for the days of their accruals in the range.
double accruedAmount(QSqlDatabase db, const QString& Account, const QString& from, const QString& to,
                     const QString& dayAfter)
{
    return Db::scalar(db,
        QStringLiteral("SELECT TOTAL(%2 * %1) FROM BTransactions AS t "
                       "WHERE t.Account = ? AND t.HasChildren = 0 AND t.Accrued <> 0 "
                       "AND t.AccruedFrom < ? AND t.AccruedTo >= ?")
            .arg(AccruedDaysSql(), AccruedDailySql()),
        {to, from, Account, dayAfter, from})
        .toDouble();
}

const QDate kFirstDay(1900, 1, 1);

} // namespace

double GetAccountAmount(QSqlDatabase db, const QString& Account, const QDate& FromDate, const QDate& ToDate)
{
    if (!FromDate.isValid() || !ToDate.isValid() || ToDate < FromDate) return 0.0;
    const QString from = vb::SqlDate(FromDate);
    const QString dayAfter = vb::SqlDate(ToDate.addDays(1));
    const double cash = cashAmount(db, Account, from, dayAfter);
    return cash + accruedAmount(db, Account, from, vb::SqlDate(ToDate), dayAfter);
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
    const double total = cash + accruedAmount(db, Account, first, to, dayAfter);
    tx.commit();
    return total;
}
