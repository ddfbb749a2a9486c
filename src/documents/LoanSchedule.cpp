/*
 * Works out loan schedules in memory. RatePerPeriod turns the annual rate into the rate for one
 * repayment interval, and Pmt is the annuity formula. Instalment combines the two for a set of
 * terms. Lines walks the regular repayments in whole cents and appends a residual line for what is
 * still owing. Nothing here reads or writes the data file.
 */
#include "documents/LoanSchedule.h"

#include "invoices/ScheduledPayments.h"
#include "platform/Money.h"

#include <cmath>

namespace LoanSchedule {

double RatePerPeriod(double annualRate, int count, const QString& unitCode)
{
    const int unit = ScheduledPayments::UnitIndex(unitCode);
    if (unit < 0) return 0;
    // For example, 0.06 a year, paid every 1 month (12 periods a year), gives 0.06 x 1 / 12 =
    // 0.005.
    return annualRate * count / ScheduledPayments::Units().at(unit).periodsPerYear;
}

double Pmt(double r, int n, double pv, double fv, int timing)
{
    if (n <= 0) return 0;
    // With no interest, principal and future value are spread evenly. For example, pv 1200 and fv
    // 0 over 12 periods gives 100.
    if (r == 0) return std::fabs(-(pv + fv) / n);
    const double growth = std::pow(1 + r, n);
    // The timing term divides by 1 + r when payments fall at the start of each period.
    return std::fabs(-(pv * growth + fv) * r / ((1 + r * timing) * (growth - 1)));
}

double Instalment(const Terms& t)
{
    const double r = RatePerPeriod(t.annualRate, t.frequency, t.unit);
    // The residual goes in as a negative future value, so the annuity runs the balance down to the
    // residual rather than to zero.
    return Pmt(r, t.number, t.principal, -t.residual, t.inAdvance ? 1 : 0);
}

QList<Line> Lines(const Terms& t)
{
    const double r = RatePerPeriod(t.annualRate, t.frequency, t.unit);
    const double exactInstalment = Instalment(t);
    const double instalment = Money::Cents(exactInstalment);
    // What the schedule leaves owing after its last regular line, worked without rounding: the
    // cents the lines round off come back on the last regular line, so it ends there.
    double owing = t.principal;
    if (!t.interestOnly)
        for (int i = 0; i < t.number; ++i) owing -= exactInstalment - owing * r;
    const double left = Money::Cents(owing);

    QList<Line> lines;
    double balance = Money::Cents(t.principal);
    QDate date = t.first;
    for (int i = 0; i < t.number; ++i) {
        Line l;
        l.date = date;
        // Interest is charged on the balance before this line, already rounded to cents.
        l.interest = Money::Cents(balance * r);
        if (t.interestOnly) l.principal = 0;
        else if (i == t.number - 1) l.principal = Money::Cents(balance - left);
        else l.principal = Money::Cents(instalment - l.interest);
        l.total = Money::Cents(l.principal + l.interest);
        balance = Money::Cents(balance - l.principal);
        l.balance = balance;
        lines << l;
        date = ScheduledPayments::StepDate(date, t.frequency, t.unit);
    }
    // After the loop, date is one step past the last line. The residual line is dated one step
    // back from there, with no interest and a balance of 0.
    if (balance >= 0.01) {
        Line l;
        l.date = ScheduledPayments::StepDate(date, -t.frequency, t.unit);
        l.principal = balance;
        l.total = balance;
        l.residual = true;
        lines << l;
    }
    return lines;
}

} // namespace LoanSchedule
