/*
 * Posts one loan repayment line into the cashbook. It reads the line and then its loan, resolves
 * the loan and interest accounts, and writes a parent row with its principal and interest children
 * through one CashbookPosting. It then sets the line's StillDue to 0 and commits. The posting is
 * created first and committed last, so every refusal thrown in between happens before Commit is
 * reached.
 */
#include "documents/LoanPayments.h"

#include "base/AppError.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "invoices/ScheduledPayments.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace LoanPayments {

qint64 PayLoanScheduleLine(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now)
{
    CashbookPosting posting(db, user, now);
    QSqlQuery line = Db::exec(db,
                              QStringLiteral("SELECT LoanNumber, [Date], Principal, Interest, Total, StillDue "
                                             "FROM CLoanScheduleLines WHERE LineNumber = ?"),
                              {lineNumber});
    // A line number with no row is refused before anything is written.
    if (!line.next()) throw AppError(QStringLiteral("The loan repayment line %1 no longer exists.").arg(lineNumber));
    const qint64 loan = line.value(0).toLongLong();
    const QDate date = vb::DateFromSql(line.value(1));
    const double principal = Money::Cents(vb::Nz(line.value(2), 0).toDouble());
    const double interest = Money::Cents(vb::Nz(line.value(3), 0).toDouble());
    // The parent is the sum of its two lines, in whole cents.
    const double total = Money::Cents(principal + interest);
    // A null StillDue counts as 0. Anything under one cent means the line has already been paid,
    // so a second payment is refused before any row is written.
    if (vb::Nz(line.value(5), 0).toDouble() < 0.01) throw AppError(QString::fromLatin1(ScheduledPayments::AlreadyPostedText));

    QSqlQuery row = Db::exec(db, QStringLiteral("SELECT Account, Description, PaymentType FROM CLoanSchedules WHERE [Number] = ?"),
                             {loan});
    if (!row.next()) throw AppError(QStringLiteral("The loan of repayment line %1 no longer exists.").arg(lineNumber));
    const QString description = row.value(1).toString();
    const QString paymentType = row.value(2).toString();
    QString loanAccount = vb::Nz(row.value(0)).toString();
    // An empty or null Account on the loan falls back to the account of the CommercialLoan role.
    if (loanAccount.isEmpty()) loanAccount = ScheduledPayments::RoleAccount(db, SystemRole::CommercialLoan);
    const QString interestAccount = ScheduledPayments::RoleAccount(db, SystemRole::DefaultInterest);

    const QString code = QString::fromLatin1(CashbookRecord::LoanRepayment);
    // All three rows share the line's date, the payment type, the loan description after a label,
    // and the LOANPMT reference code. Only the parent (parent 0) is marked HasChildren. Each row
    // goes through posting.Add with its own audit entry for its account and amount.
    auto write = [&](qint64 parent, const QString& details, int multiplier, const QString& account, double amount,
                     qint64 reference) {
        CashbookRow f;
        f.ParentNumber = parent;
        f.Date = date;
        f.PaymentType = paymentType.isEmpty() ? QString() : paymentType;
        f.Details = details + description;
        f.AmountMultiplier = multiplier;
        f.Payment = true;
        f.Account = account;
        f.Amount = amount;
        f.ReferenceCode = code;
        f.ReferenceNumber = reference;
        f.HasChildren = parent == 0;
        const qint64 n = posting.Add(
            f, AuditWriter::Entry{AuditWriter::Added, account, amount, AuditWriter::CashbookArea(true), 0, {}, 0});
        return n;
    };
    // The parent is written first because the children need its number. The parent refers to the
    // loan number, and the children refer to the repayment line.
    const qint64 parent = write(0, QStringLiteral("Loan: "), -1, loanAccount, total, loan);
    // Both children are money out, as their parent: the principal debits the loan account.
    write(parent, QStringLiteral("Principal: "), -1, loanAccount, principal, lineNumber);
    write(parent, QStringLiteral("Interest: "), -1, interestAccount, interest, lineNumber);
    // StillDue is cleared inside the same posting, before Commit. Because of this, a repeat call
    // fails the check above.
    Db::exec(db, QStringLiteral("UPDATE CLoanScheduleLines SET StillDue = 0 WHERE LineNumber = ?"), {lineNumber});
    posting.Commit();
    return parent;
}

} // namespace LoanPayments
