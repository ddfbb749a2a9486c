#pragma once

#include "ledger/AccountTotals.h"
#include "ledger/Budget.h"
#include "platform/Db.h"

#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The months of a budget's year totalled by one run of the account totals and by a run of each
// month alone, to compare: each account's Amount and YTD.
namespace MonthRuns {

// A set of options a test runs the months with, and its name in failures.
struct Case {
    int options;
    const char* name;
};

struct Figure {
    double amount = 0;
    double ytd = 0;
};
using Month = QMap<QString, Figure>;

inline QList<QDate> Ends(const QDate& start)
{
    QList<QDate> list;
    for (int k = 0; k < Budget::Months; ++k) list << Budget::MonthPeriod(start, k).to;
    return list;
}

inline Month Read(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    Month m;
    QSqlQuery q = Db::exec(db, sql, values);
    while (q.next()) m.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
    return m;
}

// What a run of month k alone gives: each account's first row.
inline Month Single(QSqlDatabase db, const QString& user, const QDate& start, int k, int options)
{
    const Budget::Period p = Budget::MonthPeriod(start, k);
    CalculateAccountTotals(db, user, start, p.from, p.to, options);
    return Read(db,
                "SELECT Account, Amount, YTD FROM ZAccountTotals WHERE rowid IN (SELECT MIN(rowid) FROM "
                "ZAccountTotals WHERE Username = ? AND Account IS NOT NULL GROUP BY Account)",
                {user});
}

// The twelve months of one run.
inline QList<Month> Monthly(QSqlDatabase db, const QString& user, const QDate& start, int options)
{
    CalculateMonthlyAccountTotals(db, user, start, Ends(start), options);
    QList<Month> months;
    for (int k = 0; k < Budget::Months; ++k)
        months << Read(db, "SELECT Account, Amount, YTD FROM temp.TotalsMonths WHERE Month = ?", {k});
    return months;
}

// Every month of one run against a run of that month alone; where names the case in failures.
inline void ExpectSameMonths(QSqlDatabase db, const QString& user, const QDate& start, int options, const QString& where)
{
    const QList<Month> months = Monthly(db, user, start, options);
    ASSERT_EQ(months.size(), Budget::Months);
    for (int k = 0; k < Budget::Months; ++k) {
        const Month expected = Single(db, user, start, k, options);
        const QString month = QStringLiteral("%1, from %2, month %3").arg(where, start.toString(Qt::ISODate)).arg(k);
        EXPECT_EQ(expected.keys(), months[k].keys()) << qPrintable(month);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const Figure f = months[k].value(it.key());
            EXPECT_NEAR(it->amount, f.amount, 1e-6) << qPrintable(month + " account " + it.key() + " amount");
            EXPECT_NEAR(it->ytd, f.ytd, 1e-6) << qPrintable(month + " account " + it.key() + " year to date");
        }
    }
}

} // namespace MonthRuns
