#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A new loan written from the loan wizard's page: the loan row, the cashbook receipt of the money
// borrowed ("LOAN", with its audit row) and the repayment schedule, checked first and then written
// in one transaction.
namespace LoanWriter {

// The wizard's page as typed.
struct Request {
    QString name;
    QString lender;        // the lender's client code (empty: none chosen)
    QString loanType;      // a list text, or empty
    QString paymentType;   // empty: none chosen
    QString principal;     // "$10,000.00"
    QString residual;      // "$0.00"
    QString rate;          // "7.5", "7.500%"
    QString startDate;     // "dd/mm/yyyy"
    QString number;
    QString frequency;
    int unit = -1;         // index into ScheduledPayments::Units(); -1: none chosen
    QString paymentTime;   // "arrears" or "in advance"
};

inline constexpr char Title[] = "Loan";

// The annual rate of a rate text: the number left when one trailing "%" is dropped, divided by
// 100. ok false for a text that is no number.
double AnnualRate(const QString& text, bool* ok);
// The rate box's text after leaving it: the number at its start divided by 100, as "0.000%"
// ("7.5" -> "7.500%", and "7.500%" stays).
QString RateText(const QString& text);

// The lines of the Done check, each " - ..." in the page's order; empty when the page is complete.
// A principal must be a finite number above 0, a residual a finite number from 0 to the
// principal, a rate a finite number of 0 or more, and the counts whole numbers of 1 or more.
QStringList Check(const Request& r);

struct Created {
    qint64 loan = 0;
    qint64 receipt = 0;
    QList<qint64> lines;
};
// Checks again (AppError with the incomplete text when the page is incomplete; DbError with
// ClientStore::NotFoundMessage when no client has the lender's code any more), then writes the
// loan, its receipt dated the first repayment on the "CommercialLoan" role's account (money in:
// multiplier 1, so the loan account is credited) and its lines, every amount in whole cents,
// drawing the counters "CLoanSchedule", "transaction" and "CLoanScheduleLine" in that order, in one
// transaction on db (a savepoint of the caller's, if any); user names the receipt's audit row.
Created Create(QSqlDatabase db, const Request& r, const QString& user, const QDateTime& now);

} // namespace LoanWriter
