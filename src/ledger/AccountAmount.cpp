#include "ledger/AccountAmount.h"

#include "platform/Db.h"
#include "platform/Vb.h"

QString AccruedDaysSql()
{
    // date() drops a time of day, so a day counts whole.
    // A range that ends before the accrual starts, or before it starts itself, holds no day.
    return QStringLiteral("max(0, julianday(min(date(t.AccruedTo), ?)) - julianday(max(date(t.AccruedFrom), ?)))");
}

double GetAccountAmount(QSqlDatabase db, const QString& Account, const QDate& FromDate, const QDate& ToDate)
{
    if (!FromDate.isValid() || !ToDate.isValid() || ToDate < FromDate) return 0.0;
    const QString from = vb::SqlDate(FromDate);
    const QString to = vb::SqlDate(ToDate);
    const QString dayAfter = vb::SqlDate(ToDate.addDays(1));

    const double cash = Db::scalar(db,
        "SELECT TOTAL(t.Amount) FROM BTransactions AS t WHERE t.Account = ? "
        "AND t.HasChildren = 0 AND t.Accrued = 0 AND t.[Date] >= ? AND t.[Date] < ?",
        {Account, from, dayAfter})
                            .toDouble();
    const double accrued = Db::scalar(db,
        QStringLiteral("SELECT TOTAL(t.AccruedDaily * %1) FROM BTransactions AS t "
                       "WHERE t.Account = ? AND t.HasChildren = 0 AND t.Accrued <> 0 "
                       "AND t.AccruedFrom < ? AND t.AccruedTo >= ?")
            .arg(AccruedDaysSql()),
        {to, from, Account, dayAfter, from})
                               .toDouble();
    return cash + accrued;
}
