#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The amount of an account over a run of days, straight from the cashbook: what the audit rows
// record as an account's new total.

// The account's amount over the days from FromDate to ToDate, both included: the sum of Amount
// (as stored, no multiplier) over its rows that are not accrued and have no split lines, plus,
// for its accrued rows without split lines whose accrual overlaps those days, the daily amount
// times the overlapping days (the earlier of AccruedTo and ToDate less the later of AccruedFrom
// and FromDate: no day is added for the last day, as the accrual dialog divides). Rows of child
// accounts are not included. Raises DbError.
double GetAccountAmount(QSqlDatabase db, const QString& Account, const QDate& FromDate, const QDate& ToDate);

// The account's total from 1 January 1900 to ToDate (GetAccountAmount over those days), the
// whole months before ToDate's month read from their sums in BAccountMonths, so it costs the same
// however long the account's history. A month whose rows changed since it was summed (its Amount
// Null, as the cashbook's triggers leave it) is summed again and stored first: runs in the
// caller's transaction, or in one of its own. Agrees with GetAccountAmount to the last bits of
// the floating sum (added by month). Raises DbError.
double GetAccountTotal(QSqlDatabase db, const QString& Account, const QDate& ToDate);

// The statements of GetAccountTotal (for the query-plan tests): the stale months summed again,
// binding the first day, the account, the first month and ToDate's month ("yyyy-MM"); the sum of
// the months, binding the account, the first month and ToDate's month.
QString AccountMonthsRefreshSql();
QString AccountMonthsSql();

// SQL of the days of an accrual (row alias t) that fall in a range, as GetAccountAmount counts
// them: from the later of AccruedFrom and the first day up to the earlier of AccruedTo and the
// day after the last day. AccruedDaily is the amount of each day from AccruedFrom up to AccruedTo,
// so the days of consecutive ranges add up to the accrual's. The statement binds the last day,
// then the first, where the text stands.
QString AccruedDaysSql();
// The same days with the last and the first day given as SQL terms (columns of a table of ranges).
QString AccruedDaysSql(const QString& last, const QString& first);
// SQL of an accrual's amount of a day (row alias t): its amount over its days where AccruedDaily
// is that amount rounded (to 4 places), so that its days add up to the amount to the cent; else
// AccruedDaily as stored.
QString AccruedDailySql();
