#pragma once

#include "platform/Db.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

// The cashbook rows of the cashbook's benchmarks: kPerMonth rows a month from January 1990, two in
// three of them cheque payments on account 4001, the rest receipts on 1001, in one transaction;
// details(n) gives the n-th row's Details.
namespace CashbookRows {

inline constexpr int kPerMonth = 3000; // 2,000 payments and 1,000 receipts in every month
inline const QDate kFirstMonth(1990, 1, 1);

inline QDate MonthOf(qint64 n) { return kFirstMonth.addMonths(int(n / kPerMonth)); }

inline void Write(QSqlDatabase db, qint64 rows, const std::function<QString(qint64)>& details)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, Details, "
              "Account, Amount, AmountMultiplier, Payment, ReferenceNumber) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (qint64 n = 0; n < rows; ++n) {
        const QDate month = MonthOf(n);
        const QString date = month.addDays(int(n % kPerMonth) * month.daysInMonth() / kPerMonth).toString(Qt::ISODate);
        const bool payment = n % 3 != 0;
        q.bindValue(0, n + 1);
        q.bindValue(1, date);
        q.bindValue(2, date);
        q.bindValue(3, payment ? "Cheque" : "");
        q.bindValue(4, payment ? QString::number(n % 90000) : QString());
        q.bindValue(5, details(n));
        q.bindValue(6, payment ? "4001" : "1001");
        q.bindValue(7, double(n % 500) + 0.5);
        q.bindValue(8, payment ? -1 : 1);
        q.bindValue(9, payment ? 1 : 0);
        if (!q.exec()) qFatal("insert failed");
    }
    tx.commit();
}

} // namespace CashbookRows
