/*
 * Keeps a loan's schedule lines in the data file and handles the edits made to them. It reads
 * lines in date order, reworks the unposted lines after a rate change, and recomputes a line after
 * its amounts are edited. It converts grid text to stored values and back, adds, saves and deletes
 * lines, and removes a whole loan together with its cashbook rows. NewRate, RateChanged,
 * AmountsEdited, Shown and Typed only compute. ChangeRate, AddLine, DeleteLine, RemoveLoan and
 * AddInvoiceTemplate each open a Transaction and commit only as their last step.
 */
#include "documents/LoanStore.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "controls/GridCellValue.h"
#include "documents/LoanSchedule.h"
#include "documents/LoanWriter.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/InvoiceLedger.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReferenceCodes.h"
#include "platform/ReportDocument.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <QSqlQuery>

#include <algorithm>

namespace LoanStore {

namespace {

using ScheduledPayments::Stored;

// The two-digit form is tried first, then day and month without leading zeros. Text that fits
// neither form, including empty text, gives an invalid QDate.
QDate dateOf(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

// The text is parsed by LoanWriter::AnnualRate. It is refused when it is not numeric, contains a
// comma, or is negative. A refused rate returns 0, and ok may be null.
double NewRate(const QString& text, bool* ok)
{
    bool numeric = false;
    const double rate = LoanWriter::AnnualRate(text, &numeric);
    // A comma is no decimal mark here, and a thousands separator has no place in a rate.
    const bool good = numeric && !text.contains(QLatin1Char(',')) && rate >= 0;
    if (ok) *ok = good;
    return good ? rate : 0;
}

QList<StoredLine> RateChanged(const QList<StoredLine>& lines, const QDate& effective, const RateTerms& terms)
{
    // The rework starts at the first line that is not residual, is dated on or after the effective
    // date, and is not posted. If there is no such line, the empty result tells ChangeRate there
    // is nothing to change.
    auto start = std::find_if(lines.begin(), lines.end(), [&](const StoredLine& l) {
        return !l.residual && l.date >= effective && !l.posted();
    });
    if (start == lines.end()) return {};

    const double r = LoanSchedule::RatePerPeriod(terms.annualRate, terms.frequency, terms.unit);
    const auto regular = [](const StoredLine& l) { return !l.residual; };
    const auto due = [&](const StoredLine& l) { return regular(l) && !l.posted(); };
    // n counts only the unposted regular lines from the start line on. Posted lines after it are
    // not repayments still to come.
    const int n = int(std::count_if(start, lines.end(), due));
    const double residual = Money::Cents(terms.residual);
    // The balance before the start line is its stored balance after the line plus its principal.
    double b = Money::Cents(start->balance + start->principal);
    const double exact = terms.interestOnly ? 0 : LoanSchedule::Pmt(r, n, b, -residual, terms.inAdvance ? 1 : 0);
    double p = Money::Cents(exact);
    // The last line still due takes what the cents left over: the balance ends where the repayments
    // worked without rounding leave it.
    const auto last = std::find_if(std::make_reverse_iterator(lines.end()), std::make_reverse_iterator(start), due);
    double owing = b;
    for (auto it = start; it != lines.end() && !terms.interestOnly; ++it) {
        if (!regular(*it)) continue;
        // This is an unrounded run: posted lines lower the owing by their stored principal, and
        // due lines by the exact instalment less interest.
        owing -= it->posted() ? it->principal : exact - r * owing;
    }
    const double left = Money::Cents(owing);

    QList<StoredLine> changed;
    for (auto it = start; it != lines.end(); ++it) {
        if (!regular(*it)) continue;
        // Posted lines keep their stored amounts and are left out of the result. Their principal
        // still lowers the running balance.
        if (it->posted()) {
            b = Money::Cents(b - it->principal);
            continue;
        }
        StoredLine l = *it;
        const double interest = Money::Cents(r * b);
        if (terms.interestOnly) {
            l.principal = 0;
            // For an interest-only loan, each line's total is just its interest.
            p = interest;
        } else {
            l.principal = &*it == &*last ? Money::Cents(b - left) : Money::Cents(p - interest);
            b = Money::Cents(b - l.principal);
        }
        l.interest = interest;
        l.total = Money::Cents(l.principal + interest);
        // What was already paid on the line (old total less old StillDue) is taken off the new
        // total, and the result never goes below 0. For example, old total 500 and StillDue 200
        // means 300 was paid, so a new total of 480 leaves 180 due.
        l.stillDue = std::max(0.0, Money::Cents(l.total - (it->total - it->stillDue)));
        l.balance = b;
        changed << l;
    }
    return changed;
}

StoredLine AmountsEdited(const StoredLine& line, double principal, double interest)
{
    StoredLine l = line;
    l.principal = Money::Cents(principal);
    l.interest = Money::Cents(interest);
    l.total = Money::Cents(l.principal + l.interest);
    // Only this line's balance moves, by the change in principal. For example, balance 900 after a
    // principal of 100, edited to 120, gives 880.
    l.balance = Money::Cents(line.balance + line.principal - l.principal);
    // A line laid down with nothing to pay (total and StillDue both 0) becomes due for its new
    // total. Otherwise StillDue is kept as it was.
    if (line.total == 0 && line.stillDue == 0) l.stillDue = l.total;
    return l;
}

QString ListSql() { return QStringLiteral("SELECT * FROM CLoanSchedules ORDER BY rowid"); }

QString LinesSql() { return QStringLiteral("SELECT * FROM CLoanScheduleLines WHERE LoanNumber = ? ORDER BY [Date], LineNumber"); }

// Rows are read in the same order as LinesSql. Null amounts read as 0, and any non-zero Residual
// counts as true. Amounts are kept as stored, without rounding.
QList<StoredLine> Lines(QSqlDatabase db, qint64 loan)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT LineNumber, [Date], Principal, Interest, Total, StillDue, Balance, Residual "
                                          "FROM CLoanScheduleLines WHERE LoanNumber = ? ORDER BY [Date], LineNumber"),
                           {loan});
    QList<StoredLine> lines;
    while (q.next()) {
        StoredLine l;
        l.lineNumber = q.value(0).toLongLong();
        l.date = vb::DateFromSql(q.value(1));
        l.principal = vb::Nz(q.value(2), 0).toDouble();
        l.interest = vb::Nz(q.value(3), 0).toDouble();
        l.total = vb::Nz(q.value(4), 0).toDouble();
        l.stillDue = vb::Nz(q.value(5), 0).toDouble();
        l.balance = vb::Nz(q.value(6), 0).toDouble();
        l.residual = vb::Nz(q.value(7), 0).toInt() != 0;
        lines << l;
    }
    return lines;
}

QString RateChangeRefusal(const RateChangeRequest& r)
{
    // Checks run in the order date, unit, rate. The first failure's text is returned, and empty
    // text means the request can go ahead.
    if (!dateOf(r.effectiveDate).isValid()) return QString::fromLatin1(InvalidDate);
    if (ScheduledPayments::UnitIndex(r.unit) < 0) return QString::fromLatin1(NoUnit);
    bool ok = false;
    NewRate(r.newRate, &ok);
    return ok ? QString() : QString::fromLatin1(InvalidRate);
}

bool ChangeRate(QSqlDatabase db, const RateChangeRequest& r)
{
    // A refusal is thrown before the transaction opens.
    if (const QString refusal = RateChangeRefusal(r); !refusal.isEmpty()) throw AppError(refusal);
    const QDate effective = dateOf(r.effectiveDate);
    bool ok = false;
    RateTerms terms;
    terms.annualRate = NewRate(r.newRate, &ok);
    terms.frequency = std::max(1, r.frequency);
    terms.unit = r.unit;
    terms.interestOnly = r.loanType == QLatin1String(LoanSchedule::InterestOnly);
    // Any payment time other than the exact "arrears" text counts as in advance.
    terms.inAdvance = r.paymentTime != QLatin1String(LoanSchedule::Arrears);
    // A residual that is not numeric counts as 0.
    terms.residual = vb::IsNumeric(r.residual) ? Money::Cents(vb::ToNumber(r.residual)) : 0;

    Transaction tx(db);
    // Read inside the transaction: another user may have posted a line since the screen showed it.
    const QList<StoredLine> changed = RateChanged(Lines(db, r.loan), effective, terms);
    // When no line is due, the function returns without writing, and the transaction is never
    // committed.
    if (changed.isEmpty()) return false;
    // The new rate is stored only when at least one line has changed.
    Db::exec(db, QStringLiteral("UPDATE CLoanSchedules SET Rate = ? WHERE [Number] = ?"), {Stored(terms.annualRate), r.loan});
    for (const StoredLine& l : changed) SaveAmounts(db, l);
    tx.commit();
    return true;
}

QString Shown(const QVariant& stored, FieldKind kind)
{
    // A null value shows as empty text in every kind.
    if (vb::IsNull(stored)) return QString();
    switch (kind) {
    case FieldKind::Money: return vb::FormatNumber(stored.toDouble(), QStringLiteral("$#,##0.00"));
    case FieldKind::Rate: return vb::FormatNumber(stored.toDouble(), QLatin1String(GridCellValue::RateFormat));
    case FieldKind::Whole: return QString::number(stored.toLongLong());
    case FieldKind::Text: break;
    }
    return stored.toString();
}

QVariant Typed(const QString& text, FieldKind kind, bool* ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    switch (kind) {
    case FieldKind::Money: {
        // An amount as the grid's money cells read it (within what they hold), never below 0.
        const double amount = GridCellValue::ConvertCellValue(t, FieldType::Currency, QString(), ok).toDouble();
        *ok = *ok && amount >= 0;
        // Money is rounded to cents only after it passes the check.
        return *ok ? QVariant(Money::Cents(amount)) : QVariant();
    }
    case FieldKind::Rate: {
        const double rate = NewRate(t, ok);
        return *ok ? QVariant(rate) : QVariant();
    }
    case FieldKind::Whole: {
        const int n = ScheduledPayments::WholeCount(t, ok);
        return *ok ? QVariant(n) : QVariant();
    }
    case FieldKind::Text: break;
    }
    // Text fields come back as typed, without trimming.
    return text;
}

QString Refusal(const QString& text, FieldKind kind, const QString& caption)
{
    bool ok = true;
    // ok starts as true, so only money text that fails conversion and lies beyond the currency
    // limit gets the limit message. Everything else gets the general message.
    if (kind == FieldKind::Money) GridCellValue::ConvertCellValue(text.trimmed(), FieldType::Currency, QString(), &ok);
    if (!ok && GridCellValue::BeyondCurrencyLimit(text)) return GridCellValue::RefusalText(text, FieldType::Currency, caption);
    return QStringLiteral("The value you have entered is invalid: %1").arg(text);
}

QString BeforeLineSaved(Recordset& row, qint64 loan)
{
    // A row with no line number yet (0 or null) takes the next counter number and is tied to the
    // loan.
    if (vb::Nz(row.Value(QStringLiteral("LineNumber")), 0).toLongLong() == 0) {
        row.setValue(QStringLiteral("LineNumber"), Counters::Next(row.Connection(), CounterName::LoanScheduleLine));
        row.setValue(QStringLiteral("LoanNumber"), loan);
    }
    // A new line, or one laid down with nothing to pay, is due for what it now comes to.
    const double total = vb::Nz(row.Value(QStringLiteral("Total")), 0).toDouble();
    const bool nothingDue = row.Mode() == EditMode::Add ||
                            (vb::Nz(row.OriginalValue(row.FieldIndex(QStringLiteral("Total"))), 0).toDouble() == 0 &&
                             vb::Nz(row.OriginalValue(row.FieldIndex(QStringLiteral("StillDue"))), 0).toDouble() == 0);
    // StillDue is reset to the total, rounded to cents, only for a new row or one saved earlier
    // with nothing to pay.
    if (nothingDue && vb::Nz(row.Value(QStringLiteral("StillDue")), 0).toDouble() != total)
        row.setValue(QStringLiteral("StillDue"), Money::Cents(total));
    // A missing or unreadable date blocks the save. The message ends with CRLF, and an empty
    // return lets the save go on.
    if (!vb::DateFromSql(row.Value(QStringLiteral("Date"))).isValid()) return QString::fromLatin1(InvalidDate) + QStringLiteral("\r\n");
    return QString();
}

QString PayQuestion(const QDate& date)
{
    return QStringLiteral("Are you sure you want to manually transfer to the transaction area this loan payment scheduled for ") +
           vb::FormatDate(date, QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" ?.");
}

qint64 AddLine(QSqlDatabase db, qint64 loan, const QDateTime& now)
{
    Transaction tx(db);
    // The new line is dated now, with every amount at 0.
    const qint64 line = Counters::Next(db, CounterName::LoanScheduleLine);
    Db::exec(db,
             QStringLiteral("INSERT INTO CLoanScheduleLines (LineNumber, LoanNumber, [Date], Principal, Interest, Total, StillDue, "
                            "Balance, Residual) VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0)"),
             {line, loan, vb::SqlDateTime(now)});
    tx.commit();
    return line;
}

// This has no transaction of its own. ChangeRate calls it inside its own transaction. Date and
// Residual are left untouched.
void SaveAmounts(QSqlDatabase db, const StoredLine& l)
{
    Db::exec(db,
             QStringLiteral("UPDATE CLoanScheduleLines SET Principal = ?, Interest = ?, Total = ?, StillDue = ?, "
                            "Balance = ? WHERE LineNumber = ?"),
             {Stored(l.principal), Stored(l.interest), Stored(l.total), Stored(l.stillDue),
              Stored(l.balance), l.lineNumber});
}

void DeleteLine(QSqlDatabase db, qint64 lineNumber)
{
    Transaction tx(db);
    // A line with nothing to pay was never posted; one whose amount has (partly) gone out was.
    const QVariant posted = Db::scalar(db,
                                       QStringLiteral("SELECT 1 FROM CLoanScheduleLines WHERE LineNumber = ? AND COALESCE(Total, 0) >= 0.01 "
                                                      "AND COALESCE(StillDue, 0) < COALESCE(Total, 0) - 0.005"),
                                       {lineNumber});
    if (posted.isValid()) throw AppError(QString::fromLatin1(PostedLineText));
    Db::exec(db, QStringLiteral("DELETE FROM CLoanScheduleLines WHERE LineNumber = ?"), {lineNumber});
    tx.commit();
}

bool Rename(QSqlDatabase db, qint64 loan, const QString& name)
{
    // An empty name is refused and nothing is written.
    if (name.isEmpty()) return false;
    Db::exec(db, QStringLiteral("UPDATE CLoanSchedules SET Description = ? WHERE [Number] = ?"), {name, loan});
    return true;
}

// The first two statements select cashbook row numbers and the last two delete the schedule.
// RemoveLoan relies on this split through mid(0, 2) and mid(2).
QStringList RemovalStatements()
{
    // The repayments' parent rows, then the drawdown: each goes through the posting with the rows
    // beneath it (found by their ParentNumber, however few or many top rows the cashbook holds).
    return {QStringLiteral("SELECT p.[Number] FROM BTransactions AS p WHERE p.ReferenceNumber = ? AND p.ReferenceCode = ")
                + ReferenceCode::Sql({ReferenceCode::LoanRepayment}) + QStringLiteral(" AND COALESCE(p.ParentNumber, 0) = 0"),
            QStringLiteral("SELECT [Number] FROM BTransactions WHERE ReferenceNumber = ? AND ReferenceCode = ")
                + ReferenceCode::Sql({ReferenceCode::LoanDrawdown}),
            QStringLiteral("DELETE FROM CLoanScheduleLines WHERE LoanNumber = ?"),
            QStringLiteral("DELETE FROM CLoanSchedules WHERE [Number] = ?")};
}

void RemoveLoan(QSqlDatabase db, qint64 loan, const QString& user, const QDateTime& now)
{
    Transaction tx(db);
    const QStringList statements = RemovalStatements();
    QList<qint64> numbers;
    for (const QString& rows : statements.mid(0, 2)) {
        QSqlQuery q = Db::exec(db, rows, {loan});
        while (q.next()) numbers << q.value(0).toLongLong();
    }
    // The collected cashbook rows are removed through one posting before the schedule lines and
    // the loan row are deleted, all inside the outer transaction.
    CashbookPosting posting(db, user, now);
    posting.Remove(numbers);
    posting.Commit();
    for (const QString& sql : statements.mid(2)) Db::exec(db, sql, {loan});
    tx.commit();
}

DeleteOutcome DeleteLoan(QSqlDatabase db, qint64 loan, const QString& title, const QString& user)
{
    // Run calls the lambda before DeleteLoan returns, so the references it captures are still
    // alive when it runs.
    return ConfirmedDelete::Run(db, QString::fromLatin1(DeleteQuestion), title, [&] { RemoveLoan(db, loan, user); });
}

qint64 AddInvoiceTemplate(QSqlDatabase db, const QString& name)
{
    // An empty name returns 0 before any counter number is taken.
    if (name.isEmpty()) return 0;
    Transaction tx(db);
    const qint64 number = Counters::Next(db, CounterName::CreditorTemplate);
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 ([Number], Description) VALUES (?, ?)")
                 .arg(InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::Templates)),
             {number, name});
    tx.commit();
    return number;
}

void PrintLoan(qint64 loan)
{
    // The "Loan" report reads the loan from its "number" parameter.
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Loan"));
    report->SetParameter(QStringLiteral("number"), loan);
    report->ShowDocument();
}

} // namespace LoanStore
