/*
 * Checks the loan wizard's typed values and writes a new loan from them. Check gathers every
 * complaint as one list line, and Create refuses if there is any, then turns the texts into
 * whole-cent amounts, a fractional rate, counts and a first date. Create draws the loan's number,
 * inserts the loan row, posts the drawdown receipt through a CashbookPosting that carries the
 * transaction, and inserts one row for each line that LoanSchedule::Lines works out from the
 * terms. Commit comes last, after every row is written.
 */
#include "documents/LoanWriter.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/ClientStore.h"
#include "controls/GridCellValue.h"
#include "documents/LoanSchedule.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Recordset.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <cmath>

namespace LoanWriter {

namespace {

using ScheduledPayments::Stored;

QString withoutPercent(const QString& text)
{
    // The text is trimmed first, so a sign followed by spaces ("7.5% ") is still dropped.
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%'))) t.chop(1);
    return t;
}

// An amount box's value, as the grid's money cells read it; ok false for an empty text, one that
// is no number and an amount beyond what a money cell holds.
double amountOf(const QString& text, bool* ok)
{
    *ok = false;
    // A blank box gives 0 with ok false, so Check reports a blank principal or residual as missing
    // rather than taking it as zero.
    if (text.trimmed().isEmpty()) return 0;
    return GridCellValue::ConvertCellValue(text, FieldType::Currency, QString(), ok).toDouble();
}

} // namespace

double AnnualRate(const QString& text, bool* ok)
{
    const QString t = withoutPercent(text);
    // ok may be null; a text that is no number gives 0.
    const bool numeric = vb::IsNumeric(t);
    if (ok) *ok = numeric;
    // For example "7.25%" becomes "7.25", which gives 0.0725.
    return numeric ? vb::ToNumber(t) / 100 : 0;
}

// Val reads only the number at the start, so "7.500%" gives 7.5 and is shown again as "7.500%".
QString RateText(const QString& text) { return vb::FormatNumber(vb::Val(text) / 100, QStringLiteral("0.000%")); }

QStringList Check(const Request& r)
{
    QStringList lines;
    bool ok = false;
    if (r.lender.isEmpty()) lines << QStringLiteral(" - You must select a lender");
    if (r.paymentType.isEmpty()) lines << QStringLiteral(" - You must select the type of payment");
    // ok is reused by every parse, so each test reads it straight after its own call.
    const double principal = amountOf(r.principal, &ok);
    const bool principalOk = ok && std::isfinite(principal) && principal > 0;
    if (!principalOk) lines << QStringLiteral(" - You must enter the principal amount of the loan");
    const double residual = amountOf(r.residual, &ok);
    // The residual is compared with the principal only when both parsed and the principal is
    // valid, and the comparison is in whole cents.
    if (!ok || !std::isfinite(residual) || residual < 0) lines << QStringLiteral(" - You must enter a valid residual amount");
    else if (principalOk && Money::Cents(residual) > Money::Cents(principal))
        lines << QStringLiteral(" - The residual amount cannot be more than the principal");
    const double rate = AnnualRate(r.rate, &ok);
    if (!ok || !std::isfinite(rate) || rate < 0) lines << QStringLiteral(" - You must enter a valid interest rate");
    if (!vb::IsDate(r.startDate)) lines << QStringLiteral(" - You must enter a valid date of first payment");
    // WholeCount's ok alone decides whether the count is accepted.
    if (ScheduledPayments::WholeCount(r.number, &ok); !ok) lines << QStringLiteral(" - You must enter the number of payments");
    // The unit must index into Units(), so -1 (none chosen) is refused here.
    if (ScheduledPayments::WholeCount(r.frequency, &ok); !ok || r.unit < 0 || r.unit >= ScheduledPayments::Units().size())
        lines << QStringLiteral(" - You must specify the frequency of repayments");
    return lines;
}

Created Create(QSqlDatabase db, const Request& r, const QString& user, const QDateTime& now)
{
    // The posting is made before anything else, so that the loan row, the receipt and the lines
    // all share its transaction.
    CashbookPosting posting(db, user, now);
    const QStringList problems = Check(r);
    // An incomplete page throws before any counter is drawn or any row is written.
    if (!problems.isEmpty()) throw AppError(ScheduledPayments::IncompleteText(problems));
    // Another user may have changed the lender's code or deleted the lender since it was chosen.
    ClientStore::CheckStillNamed(db, r.lender, QString());

    bool ok = false;
    LoanSchedule::Terms t;
    // The ok results are ignored from here on, because Check has already accepted every value.
    t.principal = Money::Cents(amountOf(r.principal, &ok));
    t.residual = Money::Cents(amountOf(r.residual, &ok));
    t.annualRate = AnnualRate(r.rate, &ok);
    t.number = ScheduledPayments::WholeCount(r.number, nullptr);
    t.frequency = ScheduledPayments::WholeCount(r.frequency, nullptr);
    t.unit = ScheduledPayments::Units().at(r.unit).code;
    // Any payment time other than the Arrears text, an empty one included, counts as in advance.
    t.inAdvance = r.paymentTime != QLatin1String(LoanSchedule::Arrears);
    t.interestOnly = r.loanType == QLatin1String(LoanSchedule::InterestOnly);
    t.first = vb::ParseDate(r.startDate);
    const QString first = vb::SqlDate(t.first);

    Created c;
    // The loan's counter is drawn before the receipt's and the lines' counters, which gives the
    // order the header states.
    c.loan = Counters::Next(db, CounterName::LoanSchedule);
    Db::exec(db,
             QStringLiteral("INSERT INTO CLoanSchedules ([Number], Account, Description, Client, StartDate, NumberOfPayments, "
                            "Frequency, FrequencyUnit, PaymentTime, Principal, Residual, Rate, LoanType, PaymentType) "
                            "VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {c.loan, r.name, r.lender, first, t.number, t.frequency, t.unit, r.paymentTime, Stored(t.principal),
              Stored(t.residual), Stored(t.annualRate), r.loanType, r.paymentType});

    const QString account = ScheduledPayments::RoleAccount(db, SystemRole::CommercialLoan);
    CashbookRow receipt;
    receipt.Details = QStringLiteral("Loan: ") + r.name;
    receipt.Date = t.first;
    receipt.Account = account;
    receipt.Amount = Stored(t.principal);
    receipt.AmountMultiplier = 1; // money in: the loan account is credited
    receipt.ReferenceCode = QString::fromLatin1(CashbookRecord::LoanDrawdown);
    // The receipt carries the loan's number as its reference, which links the drawdown to this
    // loan.
    receipt.ReferenceNumber = c.loan;
    c.receipt = posting.Add(receipt, AuditWriter::Entry{AuditWriter::Added, account, Stored(t.principal),
                                                        AuditWriter::CashbookArea(false), 0, {}, 0});

    // Each line is stored with StillDue equal to its Total, so nothing on it counts as posted yet;
    // the residual flag is stored as 1 or 0.
    for (const LoanSchedule::Line& l : LoanSchedule::Lines(t)) {
        const qint64 line = Counters::Next(db, CounterName::LoanScheduleLine);
        Db::exec(db,
                 QStringLiteral("INSERT INTO CLoanScheduleLines (LineNumber, LoanNumber, [Date], Principal, Interest, Total, "
                                "StillDue, Balance, Residual) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {line, c.loan, vb::SqlDate(l.date), Stored(l.principal), Stored(l.interest), Stored(l.total),
                  Stored(l.total), Stored(l.balance), l.residual ? 1 : 0});
        c.lines << line;
    }
    posting.Commit();
    return c;
}

} // namespace LoanWriter
