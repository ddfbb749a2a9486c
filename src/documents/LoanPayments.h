#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The postings of the loans (CLoanSchedules) into the cashbook.
namespace LoanPayments {

// Posts one loan repayment: a parent "Loan: <loan>" for the line's Total on the loan account (the
// loan's own, else the "CommercialLoan" role's), a principal child on the same account and an
// interest child on the "DefaultInterest" role's account, all "LOANPMT", the
// parent naming the loan and the children the line, each with its audit row; the line's StillDue
// 0. All three are money out (multiplier -1), so the principal debits the loan account. One
// transaction (a savepoint of the caller's, if any); a line with less than 0.01 still due is
// refused (AppError ScheduledPayments::AlreadyPostedText), and so is a line of no loan. Returns the
// parent's number.
qint64 PayLoanScheduleLine(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now);

} // namespace LoanPayments
