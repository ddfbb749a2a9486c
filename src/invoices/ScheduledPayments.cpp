/*
 * Turns the wizard's typed page into a creditor schedule, its template, one invoice and one dated
 * line per instalment, and later posts those lines to the cashbook. Check and WholeCount validate
 * the typed text, Instalments splits price and GST into cents, and Create draws the counters and
 * writes every row inside one Transaction. At start-up, DueLines lists the instalment and loan
 * lines due by today. PostDue then pays each one through PayInvoiceScheduleLine or the supplied
 * loan poster. PayInvoiceScheduleLine asks PrepaidTaxOfPayment how much prepaid GST each cashbook
 * payment carries.
 */
#include "invoices/ScheduledPayments.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/ClientStore.h"
#include "cashbook/InvoicePosting.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>
#include <cmath>

namespace ScheduledPayments {

namespace {

// The most lines one schedule or loan may have: enough for daily payments over decades.
constexpr double MaxCount = 9999;

// Empty text becomes a Null QVariant rather than an empty string.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The creditors' table of a kind: schedules, templates, lines and payments are the creditors'.
QString creditors(InvoiceLedger::Table table) { return InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, table); }

} // namespace

// ---- Frequency units --------------------------------------------------------------------------

const QList<Unit>& Units()
{
    // Built once on the first call; this order is the index held in Schedule::unit and matched by
    // StepDate's cases.
    static const QList<Unit> units = {{QStringLiteral("days"), QStringLiteral("d"), 365},
                                      {QStringLiteral("weeks"), QStringLiteral("w"), 52},
                                      {QStringLiteral("months"), QStringLiteral("m"), 12},
                                      {QStringLiteral("quarters"), QStringLiteral("q"), 4},
                                      {QStringLiteral("years"), QStringLiteral("yyyy"), 1}};
    return units;
}

int UnitIndex(const QString& code)
{
    const QList<Unit>& units = Units();
    // Case is ignored, so "Q" finds quarters at index 3 and "YYYY" finds years at 4.
    for (int i = 0; i < units.size(); ++i)
        if (units[i].code.compare(code, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QDate StepDate(const QDate& date, int count, const QString& unitCode)
{
    switch (UnitIndex(unitCode)) {
    case 0: return date.addDays(count);
    // Weeks are stepped as days; the 64-bit product keeps 7 × count from overflowing int.
    case 1: return date.addDays(7LL * count);
    case 2: return date.addMonths(count);
    case 3: return date.addMonths(3 * count);
    case 4: return date.addYears(count);
    // A code UnitIndex does not know (index -1) gives a null QDate.
    default: return {};
    }
}

QString RoleAccount(QSqlDatabase db, const QString& role)
{
    const QString account = AppEnvironment::GetSystemAccount(db, role);
    // An empty result means no account holds the role; throwing here stops the caller before it
    // writes anything with a blank account.
    if (account.isEmpty())
        throw AppError(QStringLiteral("No account holds the role \"%1\" in the chart of accounts: nothing has been written.")
                           .arg(role));
    return account;
}

// Round-trips through 15 significant digits, e.g. 0.1 + 0.2 (0.30000000000000004) becomes 0.3.
double Stored(double value) { return QString::number(value, 'g', 15).toDouble(); }

int WholeCount(const QString& text, bool* ok)
{
    // Non-numeric text counts as 0 and so fails the at-least-1 test.
    const double value = vb::IsNumeric(text) ? vb::ToNumber(text) : 0;
    // E.g. "12" gives 12 with ok true; "12.5", "0" and "10000" give 0 with ok false.
    const bool whole = value >= 1 && value <= MaxCount && std::floor(value) == value;
    if (ok) *ok = whole;
    return whole ? int(value) : 0;
}

// ---- The scheduled payment wizard --------------------------------------------------------------

QStringList Check(const Schedule& s)
{
    QStringList lines;
    bool whole = false;
    // Every failing field adds its own line, so the user sees all the problems at once, in the
    // page's order.
    if (s.name.trimmed().isEmpty()) lines << QStringLiteral(" - You must enter a name for this schedule");
    if (s.account.trimmed().isEmpty()) lines << QStringLiteral(" - You must select an account");
    if (s.supplier.isEmpty()) lines << QStringLiteral(" - You must select a supplier");
    if (!vb::IsDate(s.startDate)) lines << QStringLiteral(" - You must enter a valid starting date");
    // A non-numeric count gets the "enter" message, and a numeric but fractional or out-of-range
    // one gets the range message; a count never gets both.
    if (!vb::IsNumeric(s.number)) lines << QStringLiteral(" - You must enter the number of repayments");
    else if (WholeCount(s.number, &whole); !whole)
        lines << QStringLiteral(" - The number of payments must be a whole number from 1 to 9999");
    if (!vb::IsNumeric(s.amount)) lines << QStringLiteral(" - You must enter the amount of each repayment");
    // An instalment of nothing (or less) would never be offered as due.
    else if (vb::ToNumber(s.amount) < 0.005) lines << QStringLiteral(" - The amount of each repayment must be more than $0.00");
    // The unit index is range-checked here, so Create can index Units() with s.unit once Check has
    // passed.
    if (s.unit < 0 || s.unit >= Units().size() || !vb::IsNumeric(s.frequency))
        lines << QStringLiteral(" - You must specify the frequency of repayments");
    else if (WholeCount(s.frequency, &whole); !whole)
        lines << QStringLiteral(" - The frequency must be a whole number from 1 to 9999");
    if (s.paymentType.isEmpty()) lines << QStringLiteral(" - You must select the type of payment");
    return lines;
}

QString IncompleteText(const QStringList& lines)
{
    // Every line ends with CRLF, including the last.
    QString text = QStringLiteral("The information you provided is incomplete:\r\n\r\n");
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    return text;
}

QList<Instalment> Instalments(double amount, double rate, int n, bool prepay, const QDate& start, int frequency,
                              const QString& unitCode)
{
    QList<Instalment> out;
    QDate d = start;
    // Every instalment has the same price before GST.
    const double price = Money::Cents(amount);
    // Each amount is whole cents; the last instalment takes what the cents left over of the
    // schedule's GST and of the prepaid GST moved between the instalments (which nets to nil).
    double taxSoFar = 0, extraSoFar = 0;
    // The GST of the whole schedule is rounded once, so the last line can absorb the
    // per-instalment rounding.
    const double taxOfAll = Money::Cents(n * price * rate);
    for (int i = 1; i <= n; ++i) {
        Instalment in;
        in.date = d;
        in.price = price;
        if (!prepay) {
            // E.g. price 33.33, rate 0.1, n 3: each line's GST rounds 3.333 to 3.33, the
            // schedule's 9.999 rounds to 10.00, and the third line takes 10.00 − 6.66 = 3.34.
            in.taxAmount = i == n ? Money::Cents(taxOfAll - taxSoFar) : Money::Cents(price * rate);
            in.extraTax = 0;
        } else if (i == 1) {
            in.taxAmount = taxOfAll;
            // With prepay the first line holds all the GST. For price 100, rate 0.1 and n 3, it
            // holds 30 plus an ExtraTax of 130 / 1.1 − 100 = 18.18; a single instalment moves
            // nothing.
            in.extraTax = n == 1 ? 0 : Money::Cents(((n * rate + 1) * price) / (1 + rate) - price);
        } else {
            in.taxAmount = 0;
            // In that example each middle line gets 100 / 1.1 − 100 = −9.09. The last line takes
            // −(18.18 − 9.09) = −9.09, so the ExtraTax of all lines sums to nil.
            in.extraTax = i == n ? Money::Cents(-extraSoFar) : Money::Cents(price / (1 + rate) - price);
        }
        taxSoFar += in.taxAmount;
        extraSoFar += in.extraTax;
        // The total is the price plus this line's own GST: 130 for the first prepaid line and 100
        // for each later one in the example.
        in.total = Money::Cents(in.price + in.taxAmount);
        out << in;
        // Each date steps from the one before it rather than from start, so a month end clipped
        // once stays clipped.
        d = StepDate(d, frequency, unitCode);
    }
    return out;
}

Created Create(QSqlDatabase db, const Schedule& s, const QDate& today)
{
    // Everything below, counters included, runs inside this transaction; an exception before
    // commit leaves nothing written.
    Transaction tx(db);
    // The page is checked again here, so Create refuses an incomplete page whatever the caller
    // checked before.
    const QStringList problems = Check(s);
    if (!problems.isEmpty()) throw AppError(IncompleteText(problems));
    // Another user may have changed the supplier's code or deleted the supplier since it was chosen.
    ClientStore::CheckStillNamed(db, s.supplier, QString());

    // These conversions rely on Check having passed: WholeCount then returns the validated counts,
    // and s.unit is a valid index.
    const QDate start = vb::ParseDate(s.startDate);
    const int n = WholeCount(s.number, nullptr);
    const int frequency = WholeCount(s.frequency, nullptr);
    const double amount = vb::ToNumber(s.amount);
    const QString unit = Units().at(s.unit).code;

    Created c;
    // Counters are drawn schedule first, then template; the invoice and line numbers come
    // afterwards from InvoicePosting.
    c.schedule = Counters::Next(db, CounterName::CreditorSchedule);
    c.templateNumber = Counters::Next(db, CounterName::CreditorTemplate);
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 ([Number], StartDate, NumberOfPayments, Frequency, FrequencyUnit, "
                            "Amount, PaymentType) VALUES (?, ?, ?, ?, ?, ?, ?)")
                 .arg(creditors(InvoiceLedger::Table::Schedules)),
             {c.schedule, vb::SqlDate(start), n, frequency, unit, Money::Cents(amount), s.paymentType});
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 ([Number], Description, DefaultClient, DefaultAccount, ScheduleNumber) "
                            "VALUES (?, ?, ?, ?, ?)")
                 .arg(creditors(InvoiceLedger::Table::Templates)),
             {c.templateNumber, s.name, s.supplier, s.account, c.schedule});
    // The template's invoice for the supplier holds the instalments; they write no audit rows.
    InvoicePosting invoices(db, InvoicePosting::Ledger::Creditors, QString());
    // The invoice is dated today, not the start date; each line carries its own due date.
    c.invoice = invoices.AddInvoice({.Date = today, .Client = s.supplier, .TemplateNumber = c.templateNumber});
    // This one rate drives the GST of every instalment of the schedule.
    const double rate = InvoicePosting::AccountTaxRate(db, s.account);
    const QList<Instalment> instalments = Instalments(amount, rate, n, s.prepay, start, frequency, unit);
    for (int i = 0; i < instalments.size(); ++i) {
        const Instalment& in = instalments[i];
        InvoiceLineRow line;
        line.Date = in.date;
        line.Unsorted = true;
        // Instalments are numbered from 1 in the description, e.g. "Rent #1", "Rent #2".
        line.Description = s.name + QStringLiteral(" #") + QString::number(i + 1);
        line.Account = s.account;
        line.Price = Stored(in.price);
        line.TotalDue = Stored(in.total);
        // StillDue starts at the whole total, so DueLines offers the line until a payment brings
        // it below a cent.
        line.StillDue = Money::Cents(in.total);
        line.Tax = Stored(rate);
        line.TaxAmount = Stored(in.taxAmount);
        line.ExtraTax = Stored(in.extraTax);
        line.TemplateNumber = c.templateNumber;
        line.TemplateClient = s.supplier;
        c.lines << invoices.AddLine(c.invoice, line);
    }
    // The invoice posting is committed before the outer transaction, so its rows are written or
    // dropped together with the schedule and template.
    invoices.Commit();
    tx.commit();
    return c;
}

// ---- Postings -----------------------------------------------------------------------------------

double PrepaidTaxOfPayment(QSqlDatabase db, qint64 lineNumber, double paid)
{
    QSqlQuery line = Db::exec(db,
                              QStringLiteral("SELECT COALESCE(ExtraTax, 0), COALESCE(TotalDue, 0), COALESCE(StillDue, 0) "
                                             "FROM %1 WHERE LineNumber = ?")
                                  .arg(creditors(InvoiceLedger::Table::Lines)),
                              {lineNumber});
    // A missing line, or one with no prepaid GST, gives a payment that carries none.
    if (!line.next() || line.value(0).toDouble() == 0) return 0;
    const double extraTax = Money::Cents(line.value(0).toDouble());
    const double totalDue = line.value(1).toDouble();
    // While at least a cent would still be owing, the payment carries its proportional share. E.g.
    // ExtraTax −9.09, TotalDue 100 and paid 40 leave 60 owing, so the payment carries −3.64.
    if (Money::Cents(line.value(2).toDouble() - paid) >= 0.01 && totalDue != 0) return Money::Cents(extraTax * paid / totalDue);
    // A payment that clears the line sums the ExtraTax of the cashbook rows already allocated to
    // the line.
    const double carried = Db::scalar(db,
                                      QStringLiteral("SELECT TOTAL(t.ExtraTax) FROM %1 AS p JOIN BTransactions "
                                                     "AS t ON t.[Number] = p.TransactionNumber WHERE p.InvoiceLineNumber = ?")
                                          .arg(creditors(InvoiceLedger::Table::Payments)),
                                      {lineNumber})
                               .toDouble();
    // Continuing the example, −9.09 − (−3.64) = −5.45, so the line's payments together carry
    // exactly its ExtraTax.
    return Money::Cents(extraTax - carried);
}

qint64 PayInvoiceScheduleLine(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now)
{
    // The posting is opened before the line is read, so StillDue is read inside its transaction
    // and reflects any payment made meanwhile.
    CashbookPosting posting(db, user, now);
    QSqlQuery line = Db::exec(db,
                              QStringLiteral("SELECT InvoiceNumber, [Date], Account, TemplateNumber, StillDue "
                                             "FROM %1 WHERE LineNumber = ?")
                                  .arg(creditors(InvoiceLedger::Table::Lines)),
                              {lineNumber});
    if (!line.next()) throw AppError(QStringLiteral("The scheduled payment line %1 no longer exists.").arg(lineNumber));
    const qint64 invoice = line.value(0).toLongLong();
    const QDate date = vb::DateFromSql(line.value(1));
    const QString account = line.value(2).toString();
    const qint64 templateNumber = line.value(3).toLongLong();
    // What the line still owes, read inside the posting's transaction: a payment through the
    // template payment may have paid part of it.
    const double total = Money::Cents(vb::Nz(line.value(4), 0).toDouble());
    // PostDue recognises this exact text as meaning another user already posted the line.
    if (total < 0.01) throw AppError(QString::fromLatin1(AlreadyPostedText));

    QSqlQuery schedule = Db::exec(db,
                                  QStringLiteral("SELECT s.PaymentType, t.Description FROM %1 AS s "
                                                 "INNER JOIN %2 AS t ON s.[Number] = t.ScheduleNumber "
                                                 "WHERE t.[Number] = ?")
                                      .arg(creditors(InvoiceLedger::Table::Schedules), creditors(InvoiceLedger::Table::Templates)),
                                  {templateNumber});
    // A line whose template is joined to no schedule is refused rather than posted without a
    // payment type.
    if (!schedule.next())
        throw AppError(QStringLiteral("The scheduled payment line %1 belongs to no payment schedule.").arg(lineNumber));
    const QString paymentType = schedule.value(0).toString();
    const QString description = schedule.value(1).toString();

    InvoicePosting lines(db, InvoicePosting::Ledger::Creditors, user, now);
    // This is computed before Allocate records the payment against the line, so the carried sum
    // covers only earlier payments.
    const double extraTax = PrepaidTaxOfPayment(db, lineNumber, total);

    CashbookRow row;
    row.Date = date;
    row.PaymentType = textOrNull(paymentType).toString();
    // No reference: nothing for the cashbook's Reference column to show.
    row.Details = QStringLiteral("Sched. ") + description;
    row.AmountMultiplier = -1;
    row.Payment = true;
    row.Account = account;
    row.Amount = total;
    row.ExtraTax = extraTax;
    // The cashbook row gets an audit entry for the account and amount, and its new number ties the
    // allocation below to it.
    const qint64 number = posting.Add(row, AuditWriter::Entry{AuditWriter::Added, account, total,
                                                              AuditWriter::CashbookArea(true), 0, {}, 0});
    // Allocating the whole remaining total pays the line off, so DueLines no longer offers it.
    lines.Allocate(lineNumber, invoice, number, total);
    // The invoice posting commits before the cashbook posting that opened the transaction.
    lines.Commit();
    posting.Commit();
    return number;
}

// ---- Due at start-up ----------------------------------------------------------------------------

QList<DueLine> DueLines(QSqlDatabase db, const QDate& today)
{
    // Today at midnight: a date without a time is on or before it, a time later that day is not.
    const QString midnight = vb::SqlDate(today) + QStringLiteral(" 00:00:00");
    // The schedules lead (CROSS JOIN keeps that order), so the few scheduled templates are read
    // rather than every invoice line of the books.
    QSqlQuery q = Db::exec(
        db,
        QStringLiteral(
            "SELECT l.LineNumber, l.[Date], l.StillDue, 'Sched: ' || COALESCE(t.Description, '') AS [Desc], "
            "? AS [Type] FROM %1 AS s CROSS JOIN %2 AS t "
            "CROSS JOIN %3 AS l WHERE t.ScheduleNumber = s.[Number] AND l.TemplateNumber = t.[Number] "
            "AND l.[Date] <= ? AND l.StillDue >= 0.01 "
            "UNION "
            "SELECT l.LineNumber, l.[Date], l.StillDue, 'Loan: ' || COALESCE(c.Description, '') AS [Desc], "
            "? AS [Type] FROM CLoanScheduleLines AS l INNER JOIN CLoanSchedules AS c ON l.LoanNumber = c.[Number] "
            "WHERE l.[Date] <= ? AND l.StillDue >= 0.01 "
            "ORDER BY 2, 5 DESC, 1")
            .arg(creditors(InvoiceLedger::Table::Schedules), creditors(InvoiceLedger::Table::Templates),
                 creditors(InvoiceLedger::Table::Lines)),
        {QString::fromLatin1(SchedType), midnight, QString::fromLatin1(LoanType), midnight});
    // Rows arrive ordered by date, then by type descending, so "SCHED" comes before "LOAN" on the
    // same date, then by line number. A line stamped with the day only sorts at or before midnight
    // and is due, but one stamped later that day is not.
    QList<DueLine> lines;
    while (q.next()) {
        DueLine d;
        d.LineNumber = q.value(0).toLongLong();
        // The date is kept as read, so the messages in PostDue and PostedElsewhereText can format
        // it day first.
        d.Date = q.value(1);
        d.StillDue = q.value(2).toDouble();
        d.Desc = q.value(3).toString();
        d.Type = q.value(4).toString();
        lines << d;
    }
    return lines;
}

QList<DueLine> PostDue(QSqlDatabase db, const QList<DueLine>& lines, const QString& user, const QDateTime& now,
                       const LoanPoster& payLoan)
{
    // Lines found already paid are gathered here instead of stopping the run.
    QList<DueLine> postedElsewhere;
    for (const DueLine& d : lines) {
        try {
            // The type must be exactly "SCHED"; any other type goes to the loan poster.
            if (d.Type == QLatin1String(SchedType)) PayInvoiceScheduleLine(db, d.LineNumber, user, now);
            else if (payLoan) payLoan(db, d.LineNumber, user, now);
            else throw AppError(QStringLiteral("Loan repayments cannot be posted here."));
        } catch (const AppError& e) {
            // Found paid inside the posting's own transaction: another user's run posted it.
            if (e.description() == QLatin1String(AlreadyPostedText)) {
                // The match is on message text, so only a refusal carrying AlreadyPostedText is
                // skipped.
                postedElsewhere << d;
                continue;
            }
            // Any other failure, including a missing loan poster, ends the run with the line named
            // and the original error number kept; earlier lines stay posted in their own
            // transactions.
            throw AppError(QStringLiteral("The scheduled payment \"%1\" due on %2 could not be posted; it and the payments "
                                          "after it stay due.\r\n\r\n%3")
                               .arg(d.Desc, vb::FormatDate(vb::DateFromSql(d.Date), QStringLiteral("dd/mm/yyyy")),
                                    e.description()),
                           e.number());
        }
    }
    // The list is empty when no line was found already paid.
    return postedElsewhere;
}

QString PostedElsewhereText(const QList<DueLine>& lines)
{
    QStringList names;
    // Each line is named by its description and its due date, day first.
    for (const DueLine& d : lines)
        names << QStringLiteral("\"%1\" due on %2").arg(d.Desc, vb::FormatDate(vb::DateFromSql(d.Date), QStringLiteral("dd/mm/yyyy")));
    return QStringLiteral("These scheduled payments were posted by another user while this list was open, and were "
                          "not posted again:")
           + QStringLiteral("\r\n\r\n") + names.join(QStringLiteral("\r\n"));
}

} // namespace ScheduledPayments
