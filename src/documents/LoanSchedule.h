#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The repayment schedule of a loan, without the data file: the rate of one repayment interval,
// the annuity instalment, and the lines from the first repayment to the residual line. The loan
// wizard writes what it returns; the loan screen's rate change uses the same rate per period.
namespace LoanSchedule {

// The annual rate (a fraction of one) over one interval of count units: annual rate x count /
// the unit's periods per year (365, 52, 12, 4, 1). 0 for an unknown unit.
double RatePerPeriod(double annualRate, int count, const QString& unitCode);

// The annuity payment for rate r per period, n periods, present value pv, future value fv and
// timing (0 at the end of each period, 1 at its start), as a positive amount:
// |-(pv (1+r)^n + fv) r / ((1 + r t) ((1+r)^n - 1))|, or |-(pv + fv) / n| when r is 0.
double Pmt(double r, int n, double pv, double fv, int timing);

inline constexpr char InterestOnly[] = "Interest Only Loan";
inline constexpr char Arrears[] = "arrears";
inline constexpr char InAdvance[] = "in advance";

struct Terms {
    double principal = 0;
    double residual = 0;   // what is to remain owing after the last regular repayment
    double annualRate = 0; // a fraction of one
    int number = 0;        // regular repayments
    int frequency = 1;     // units between two repayments
    QString unit;          // "d", "w", "m", "q" or "yyyy"
    bool inAdvance = false;
    bool interestOnly = false;
    QDate first;
};

struct Line {
    QDate date;
    double principal = 0;
    double interest = 0;
    double total = 0;
    double balance = 0; // owing after the line
    bool residual = false;
};

// The regular lines, in whole cents: each charges interest on the balance before it (the first
// included), to the cent; the principal part is the instalment (to the cent) less the interest
// (none for an interest-only loan, whose total is the interest); the last regular line's
// principal brings the balance to what the schedule worked without rounding leaves owing, so the
// cents rounded off come back there. Each date is stepped on from the one before. When 0.01 or more is
// owing after the last, a residual line for it follows, dated one step back from the date after
// the last line.
QList<Line> Lines(const Terms& t);
// The instalment of the terms (the total of every regular line of a loan that is not interest
// only).
double Instalment(const Terms& t);

} // namespace LoanSchedule
