#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The figures of an accrual: a cashbook row's amount spread evenly from a first day up to, not
// including, an end day. The accrual dialog shows them and the row keeps the amount per day.
namespace AccrualCalc {

// Days from the first day to the end (end − first).
qint64 PeriodDays(const QDate& from, const QDate& to);
// Month boundaries crossed between the two days (31 January to 1 February counts 1).
qint64 PeriodMonths(const QDate& from, const QDate& to);
// The amount per day as currency: four decimals, a half to the even neighbour; 0 when days is
// 0 or less.
double AmountDaily(double amount, qint64 days);

// The value of the dialog's amount text; a text that is not a number counts as 0.
double AmountValue(const QString& text);

// "Period" and "Info" of the dialog for a valid pair of days.
struct Figures {
    qint64 PeriodDays = 0;
    qint64 PeriodMonths = 0;
    double AmountDaily = 0;
    QString Period; // "31 days", "12 months"; empty for an invalid range
    QString Info;   // two lines, or "[Invalid date range]"
};

// The figures of amount spread over the range of the two date texts, as at now. An end on or
// before the first day gives "[Invalid date range]", an empty Period and a daily amount of 0.
// nullopt when either text is not a date (the dialog then keeps what it shows).
std::optional<Figures> Compute(const QString& amountText, const QString& fromText, const QString& toText,
    const QDateTime& now);

// True when both texts are dates and the end comes after the first day: the only range an
// accrual may be confirmed with.
bool IsValidRange(const QString& fromText, const QString& toText);

// Refusal of a confirmation with an invalid range (title "Date").
inline constexpr char InvalidRangeMessage[]
    = "The date range you have entered is invalid. Please check the dates and try again.";
inline constexpr char InvalidRangeInfo[] = "[Invalid date range]";

} // namespace AccrualCalc
