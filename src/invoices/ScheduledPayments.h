#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Recurring payments to suppliers and lenders, without the windows: the frequency units and the
// date step both wizards share; a scheduled payment (a schedule, its creditor template, the one
// invoice under it and a dated line per instalment) checked and then written in one transaction;
// the posting of one instalment into the cashbook; and the lines that have fallen due (instalments
// and loan repayments), which the start-up offers and posts one by one.
//
// Every amount written is money, in whole cents; where rounding each instalment leaves a
// difference, the last instalment takes it.
namespace ScheduledPayments {

// ---- Frequency units --------------------------------------------------------------------------

struct Unit {
    QString text;       // "months": the list text
    QString code;       // "m": what is stored in FrequencyUnit
    int periodsPerYear; // 12
};
// The five units in list order: days, weeks, months, quarters, years.
const QList<Unit>& Units();
// The index of a stored unit code (case ignored); -1 for none.
int UnitIndex(const QString& code);
// The date count units on from date: a month, quarter or year from a day the target month lacks
// lands on its last day. Stepping each date from the one before keeps a clipped month end
// clipped (31/01 -> 29/02 -> 29/03). An unknown unit gives an invalid date.
QDate StepDate(const QDate& date, int count, const QString& unitCode);

// The account holding a system role; an AppError naming the role when no account holds it.
QString RoleAccount(QSqlDatabase db, const QString& role);
// A value as the data file takes it: rounded to 15 significant digits.
double Stored(double value);
// The whole number a count box holds: ok only for a number that is whole and at least 1.
int WholeCount(const QString& text, bool* ok);

// ---- The scheduled payment wizard --------------------------------------------------------------

// The wizard's page as typed.
struct Schedule {
    QString name;
    QString supplier;     // the supplier's client code (empty: none chosen)
    QString account;
    QString paymentType;  // empty: none chosen
    QString startDate;    // "dd/mm/yyyy"
    QString number = QStringLiteral("1");
    QString amount = QStringLiteral("$0.00");
    QString frequency = QStringLiteral("1");
    int unit = -1;        // index into Units(); -1: none chosen
    bool prepay = false;
};

// The lines of the Done check, each " - ..." in the page's order; empty when the page is complete.
QStringList Check(const Schedule& s);
// "The information you provided is incomplete:", two line breaks and each line with a line break.
QString IncompleteText(const QStringList& lines);
inline constexpr char ScheduleTitle[] = "Schedule";

// One instalment as written: the price before GST, its GST, the GST moved to or from it by
// prepayment, and the total the supplier is paid.
struct Instalment {
    QDate date;
    double price = 0;
    double taxAmount = 0;
    double extraTax = 0;
    double total = 0;
};
// The n instalments of amount each at the tax rate, from start, stepped by frequency units, in
// whole cents (the last takes the rounding left over). With prepay the first carries the GST of
// all and the later ones none.
QList<Instalment> Instalments(double amount, double rate, int n, bool prepay, const QDate& start, int frequency,
                              const QString& unitCode);

// What Create wrote.
struct Created {
    qint64 schedule = 0;
    qint64 templateNumber = 0;
    qint64 invoice = 0;
    QList<qint64> lines;
};
// Checks the page again (AppError with IncompleteText when incomplete; DbError with
// ClientStore::NotFoundMessage when no client has the supplier's code any more), then writes the
// schedule, the template, the invoice dated today and the instalments, drawing the counters in
// that order, all in one transaction on db, where the counters are drawn: everything is written or
// nothing, counters included. The tax rate is the account's tax code's Rate (0 without one).
Created Create(QSqlDatabase db, const Schedule& s, const QDate& today);

// ---- Postings -----------------------------------------------------------------------------------

inline constexpr char AlreadyPostedText[] = "This payment has already been transferred to the transaction area.";

// Posts one instalment: a top cashbook payment of what the line still owes on its account, with
// the part of its prepaid GST no earlier payment of the line carried, dated the line's date,
// "Sched. " and the template's description, with its audit row; its CInvoicePayments row; the
// line's StillDue 0. (A line paid in part through the template payment is not paid again whole.) One transaction (a savepoint of the caller's, if any). A line with less than 0.01
// still due is refused (AppError AlreadyPostedText), and so is a line of no schedule. Returns the
// cashbook row's number.
qint64 PayInvoiceScheduleLine(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now);
// The prepaid GST (ExtraTax) a payment of paid on a creditor line carries, before it is allocated
// to the line: the line's share of it for what is paid, to the cent, or, when it leaves nothing to
// pay, what the earlier payments of the line (its CInvoicePayments rows) did not carry.
double PrepaidTaxOfPayment(QSqlDatabase db, qint64 lineNumber, double paid);

// ---- Due at start-up ----------------------------------------------------------------------------

inline constexpr char SchedType[] = "SCHED";
inline constexpr char LoanType[] = "LOAN";

struct DueLine {
    qint64 LineNumber = 0;
    QVariant Date;
    double StillDue = 0;
    QString Desc;  // "Sched: <template>" or "Loan: <loan>"
    QString Type;  // "SCHED" or "LOAN"
    QString Key() const { return Type + QLatin1Char(':') + QString::number(LineNumber); }
};
// The instalments of scheduled templates and the loan repayments dated on or before today at
// midnight (a line stamped today with a time of day is not due yet) with at least 0.01 still due;
// by date, then kind and line number.
QList<DueLine> DueLines(QSqlDatabase db, const QDate& today);

// The posting of one loan repayment line (LoanPayments::PayLoanScheduleLine, which the loans'
// subsystem registers as the command PayLoanScheduleLine).
using LoanPoster = std::function<qint64(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now)>;

// Posts the lines in order, each in its own transaction: "SCHED" exactly by
// PayInvoiceScheduleLine, any other type by payLoan (without it a loan line fails). A line that
// fails stops the run with an AppError naming it; the lines before it stay posted and the rest
// stay due. A line found already paid (another user's run posted it since the list was read) is
// left as it is and the run goes on; those lines are returned.
QList<DueLine> PostDue(QSqlDatabase db, const QList<DueLine>& lines, const QString& user, const QDateTime& now,
                       const LoanPoster& payLoan);
// The message naming the lines another user posted.
QString PostedElsewhereText(const QList<DueLine>& lines);

} // namespace ScheduledPayments
