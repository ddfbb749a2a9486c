/*
 * Turns an amount and two date texts into the accrual dialog's figures. Compute parses both dates
 * and measures the span in days and in month boundaries, then derives a rounded amount per day.
 * From those it builds the Period text and a two-line Info text: the adjusted amount, then how
 * much has accrued by the moment given. IsValidRange applies the stricter test a confirmation
 * needs, on the same parsing.
 */
#include "cashbook/AccrualCalc.h"

#include "platform/Vb.h"
#include "platform/Money.h"

namespace AccrualCalc {

qint64 PeriodDays(const QDate& from, const QDate& to) { return from.daysTo(to); }

qint64 PeriodMonths(const QDate& from, const QDate& to)
{
    // Only year and month count, never the day: 31 January to 1 February of one year gives 0 * 12
    // + 1 = 1, while 1 January to 31 January gives 0.
    return qint64(to.year() - from.year()) * 12 + (to.month() - from.month());
}

double AmountDaily(double amount, qint64 days)
{
    if (days <= 0) return 0;
    // Example: 100 over 30 days is 3.33333…, kept as 3.3333.
    return Money::Four(amount / double(days));
}

double AmountValue(const QString& text) { return vb::IsNumeric(text) ? vb::ToNumber(text) : 0.0; }

std::optional<Figures> Compute(const QString& amountText, const QString& fromText, const QString& toText,
    const QDateTime& now)
{
    const QDate from = vb::ParseDate(fromText);
    const QDate to = vb::ParseDate(toText);
    if (!from.isValid() || !to.isValid()) return std::nullopt;

    Figures f;
    f.PeriodDays = PeriodDays(from, to);
    f.PeriodMonths = PeriodMonths(from, to);
    // Both counts are already set, and may be zero or negative here, while AmountDaily and Period
    // keep their defaults.
    if (f.PeriodDays <= 0) {
        f.Info = QString::fromLatin1(InvalidRangeInfo);
        return f;
    }
    const double amount = AmountValue(amountText);
    f.AmountDaily = AmountDaily(amount, f.PeriodDays);
    const QString twoPlaces = QStringLiteral("0.00");
    // At four or more boundaries Info divides the unrounded amount by the months: 1200 from 1
    // January to 1 May gives "Monthly adjusted amount is 300.00"; below that it shows the rounded
    // daily figure.
    if (f.PeriodMonths >= 4) {
        f.Period = QString::number(f.PeriodMonths) + QStringLiteral(" months");
        f.Info = QStringLiteral("Monthly adjusted amount is ")
            + vb::FormatNumber(amount / double(f.PeriodMonths), twoPlaces);
    } else {
        f.Period = QString::number(f.PeriodDays) + QStringLiteral(" days");
        f.Info = QStringLiteral("Daily adjusted amount is ") + vb::FormatNumber(f.AmountDaily, twoPlaces);
    }
    f.Info += QLatin1Char('\n');

    // Whole calendar days from the first day to now, whatever the time of day.
    double toDate = 0;
    const QDate today = now.date();
    // Since the end day is not included, reaching it means the whole amount has accrued; otherwise
    // it is elapsed days times the rounded daily amount: 3000 over 30 days with today 10 days
    // after the first gives 1000, today on the first day gives 0, and before it stays 0.
    if (today >= to)
        toDate = amount;
    else if (today >= from)
        toDate = double(from.daysTo(today)) * f.AmountDaily;
    f.Info += QStringLiteral("Amount to date is ") + vb::FormatNumber(toDate, twoPlaces);
    return f;
}

bool IsValidRange(const QString& fromText, const QString& toText)
{
    const QDate from = vb::ParseDate(fromText);
    const QDate to = vb::ParseDate(toText);
    // The same condition as a positive PeriodDays in Compute.
    return from.isValid() && to.isValid() && from < to;
}

} // namespace AccrualCalc
