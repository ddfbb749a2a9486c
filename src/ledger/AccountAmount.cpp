#include "AccountAmount.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <algorithm>

double GetAccountAmount(const QString& Account, const QDate& FromDate, const QDate& ToDate)
{
    if (!FromDate.isValid() || !ToDate.isValid() || ToDate < FromDate) return 0.0;
    QSqlDatabase db = env().Connection();
    const QString from = vb::SqlDate(FromDate);
    const QString dayAfter = vb::SqlDate(ToDate.addDays(1));

    double total = Db::scalar(db,
                              "SELECT TOTAL(Amount) FROM BTransactions WHERE Account = ? AND Accrued = 0 "
                              "AND HasChildren = 0 AND [Date] >= ? AND [Date] < ?",
                              {Account, from, dayAfter})
                       .toDouble();

    QSqlQuery q = Db::exec(db,
                           "SELECT AccruedFrom, AccruedTo, AccruedDaily FROM BTransactions WHERE Account = ? "
                           "AND Accrued <> 0 AND HasChildren = 0 AND AccruedFrom < ? AND AccruedTo >= ?",
                           {Account, dayAfter, from});
    while (q.next()) {
        const QDate start = std::max(vb::DateFromSql(q.value(0)), FromDate);
        const QDate end = std::min(vb::DateFromSql(q.value(1)), ToDate);
        if (!start.isValid() || !end.isValid() || end < start) continue;
        total += q.value(2).toDouble() * double(start.daysTo(end) + 1);
    }
    return total;
}
