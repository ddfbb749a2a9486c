#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Depreciation of the assets the cashbook marks as depreciable: the monthly schedule of an
// asset (shared scratch table ZDepreciation), the depreciation of a range over all assets, and
// each user's cost and accumulated depreciation per asset account (ZDepreciationTotals).
// Date ranges here end before ToDate: callers pass the day after the last day to include.

// The last day of the calendar month of d.
QDate EndOfMonth(const QDate& d);

// Replaces the asset's rows of ZDepreciation with its schedule from the purchase date: one row
// per period (the purchase's month from its day, then calendar months, the last ending at
// ToDate) that starts on or after FromDate and before ToDate. Method 1 (prime cost) charges
// StartingAmount × Rate / 100 a year, method 2 (diminishing value) the written-down value at the
// start of each depreciation year × Rate / 100; each year runs from one anniversary of the
// purchase to the next and is charged by its days; no charge goes past the written-down value,
// and the schedule ends after the period that leaves it below 1. Returns the sum of the rows
// written; 0 when PurchaseDate is not a date. Raises DbError.
double CalculateAssetDepreciation(QSqlDatabase db, qint64 Number, const QString& Account, const QVariant& PurchaseDate,
    double StartingAmount, int Method, double Rate, const QDate& FromDate, const QDate& ToDate);

// A sale's gain (a loss when negative or nothing) as CalculateDepreciation books it: its period
// and year-to-date figures, and the special role of the accounts whose totals rows take it.
struct SaleGain {
    double period, yearToDate;
    QString role; // "ProfitOnSale" or "LossOnSale"
};

// Runs the schedule of every asset of QDepreciation (each up to the earlier of its sale date and
// ToDate) and returns minus the total depreciation of the range. With WithTotals it also rebuilds
// the user's ZDepreciationTotals: per asset account the cost and depreciation of the assets still
// held, Remove set when every asset of the account was sold before ToDate (the
// day after the range); and it adds each sale's
// gain to the user's totals rows of the "ProfitOnSale" account, a loss (or nothing gained) to
// those of "LossOnSale". Proceeds that were never recorded count as 0. *Since (when given)
// receives minus the depreciation of the periods starting on or after SinceDate: what a run from
// SinceDate would return; *Period likewise from PeriodStart, so the totals engine needs one run for
// the year to date and the period. A sale's gain is worked on its proceeds without GST and goes to
// the year to date when sold on or after SinceDate, to the period when sold on or after
// PeriodStart. Runs in one transaction, joining the caller's. Raises DbError. With Gains, each
// sale's gain goes there instead, in the order of the assets, and the totals rows are left to
// the caller.
double CalculateDepreciation(QSqlDatabase db, const QString& Username, const QDate& FromDate, const QDate& ToDate,
    bool WithTotals, const QDate& SinceDate = QDate(), double* Since = nullptr, const QDate& PeriodStart = QDate(),
    double* Period = nullptr, QList<SaleGain>* Gains = nullptr);
