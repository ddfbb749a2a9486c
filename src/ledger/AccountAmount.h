#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <limits>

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

// One accrued row as the totals count it, signed by its multiplier: spread evenly over its days,
// from its first day (AccruedFrom) up to its end (AccruedTo; no day is added for the end, as the
// accrual dialog divides). Each day takes its amount over its days where the stored daily amount
// is that rounded (to 4 places), so that its days add up to the amount to the cent; else the
// stored daily amount. Days are SQL's day numbers (julianday) of the dates without their time of
// day. A Null value is NaN, and what it touches is Null (NaN), as in SQL.
struct AccruedSpread {
    double daily = 0;    // each day's amount, signed
    double firstDay = 0; // julianday(date(AccruedFrom))
    double endDay = 0;   // julianday(date(AccruedTo))

    // The columns a statement selects for it (row alias t), five in this order: Amount,
    // AccruedDaily, AmountMultiplier and the day numbers of AccruedFrom and AccruedTo. Each
    // date's day number is worked out once per row; the arithmetic is left to Of.
    static QString ColumnsSql();
    // The spread of those five values.
    static AccruedSpread Of(double amount, double storedDaily, double multiplier, double firstDay, double endDay);

    // Its days before a day: none before its first day, all of them from its end on.
    double daysBefore(double day) const;
    // What it accrued before a day, as the days give it (not rounded).
    double before(double day) const { return daily * daysBefore(day); }
    // What it accrued before a day to the cent (round, as SQL rounds), or the part of that
    // without GST (divisor: 1 and the rate; Null when 0) to the cent. Running totals to the cent:
    // the share of any run of days is the running total to the day after its last day less the
    // one to its first day, so the shares of consecutive runs add up to the row's amount and its
    // part without GST, to the cent, and nothing is left once the spread ends.
    template <class Cents>
    double centsBefore(double day, const Cents& cents, double divisor = 1) const
    {
        return divisor == 0 ? std::numeric_limits<double>::quiet_NaN() : cents(before(day) / divisor);
    }
    template <class Cents>
    double share(double first, double dayAfter, const Cents& cents, double divisor = 1) const
    {
        return centsBefore(dayAfter, cents, divisor) - centsBefore(first, cents, divisor);
    }
};

// The day number SQL's julianday gives a date (at its midnight).
double SqlDayNumber(const QDate& day);
