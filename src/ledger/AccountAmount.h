#pragma once

#include <QDate>
#include <QString>

// The amount of an account over a run of days, from the cashbook.

// The account's amount over the days from FromDate to ToDate, both included: the sum of Amount
// over its cashbook rows that are not accrued and have no split lines, plus, for its accrued
// rows without split lines whose accrual period overlaps those days, the daily accrued amount
// times the overlapping days. Reads the current data file only. Raises DbError.
double GetAccountAmount(const QString& Account, const QDate& FromDate, const QDate& ToDate);
