#include "ledger/TotalsCollect.h"

#include "ledger/AccountAmount.h"
#include "ledger/Depreciation.h"
#include "ledger/InvoiceFreight.h"
#include "ledger/RawStatement.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace TotalsCollect {

namespace {

// The cumulative accounts: assets and liabilities that are not current ones. An account whose
// ReportRole is Null is neither cumulative nor, with the condition negated, not cumulative.
QString cumulative()
{
    return QStringLiteral("(a.ReportRole IN ('A', 'L') AND (a.SpecialRole IS NULL OR a.SpecialRole IN (")
           + SystemRole::Sql({SystemRole::TopLevelNoncurrentAssets, SystemRole::TopLevelNoncurrentLiabilities,
                              SystemRole::CommercialLoan})
           + QStringLiteral(")))");
}

// Fills temp.TotalsSums from per-account sums: sums is a statement that gives each account's
// year sum, period sum and whether any row falls in the period (columns Account, y, p and
// inPeriod), joined to the accounts (a) for their place in the chart.
void fillSums(TotalsRun& run, const QString& sums, const QVariantList& values, bool flipAssets)
{
    run.run(QStringLiteral("DELETE FROM temp.TotalsSums"));
    const QString flip = flipAssets ? QStringLiteral("a.ReportRole IN ('A', 'L')") : QStringLiteral("0");
    run.run(QStringLiteral("INSERT INTO temp.TotalsSums (Account, ParentAccount, [Level], YTD, Amount, InPeriod) "
                           "SELECT a.Account, a.ParentAccount, a.[Level], CASE WHEN %1 THEN 0.0 - s.y ELSE s.y END, "
                           "CASE WHEN %1 THEN 0.0 - s.p ELSE s.p END, s.inPeriod "
                           "FROM (%2) AS s JOIN BAccounts AS a ON a.Account = s.Account")
                .arg(flip, sums),
        values);
}

// One account's sums as a collecting step reads them: the year sum, the period sum and whether
// any row falls in the period, for an account of the chart.
struct AccountSums {
    const TotalsAccount* account;
    double ytd, amount;
    bool inPeriod;
};
using Collected = std::vector<AccountSums>;

// The asset and liability accounts, whose sign the ordinary rows' sums turn round.
bool assetOrLiability(const TotalsAccount& a)
{
    return !a.nullReportRole && (TotalsSql::key(a.reportRole) == "a" || TotalsSql::key(a.reportRole) == "l");
}

// Per-account sums of one kind of cashbook row, grouped in a single pass over the rows (t) that
// where selects: the year sum, the period sum and whether any row falls in the period
// (selectSums names them y, p and inPeriod), for the accounts (a) that meet a condition. The
// rows are read account by account (each account's rows seeked in the cashbook's account
// index, whatever statistics the planner has) and summed; each account's place in the chart
// comes from the run's chart, in the order the sums come.
Collected collectSums(TotalsRun& run, const QString& selectSums, const QString& where, const QVariantList& values,
    bool flipAssets, const QString& accounts = QStringLiteral("1"))
{
    RawStatement q = run.statement(QStringLiteral("SELECT t.Account, %1 FROM BTransactions AS t WHERE %2 AND t.Account IN "
                                                  "(SELECT a.Account FROM BAccounts AS a WHERE %3) GROUP BY t.Account")
                                       .arg(selectSums, where, accounts));
    q.bindAll(values);
    Collected sums;
    while (q.step()) {
        const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0)));
        if (!a) continue;
        double y = q.real(1), p = q.real(2);
        if (flipAssets && assetOrLiability(*a)) {
            y = 0.0 - y;
            p = 0.0 - p;
        }
        sums.push_back({a, y, p, q.integer(3) != 0});
    }
    return sums;
}

// The sums fillSums left in temp.TotalsSums, in their order.
Collected filledSums(TotalsRun& run)
{
    RawStatement q = run.statement(QStringLiteral("SELECT Account, YTD, Amount, InPeriod FROM temp.TotalsSums ORDER BY rowid"));
    Collected sums;
    while (q.step())
        if (const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0))))
            sums.push_back({a, q.real(1), q.real(2), q.integer(3) != 0});
    return sums;
}

// What step 2 reads: the date a row counts by (dc), its signed amount, the condition on the rows
// (t), and the condition with the range (base), binding its first day and the day after its last.
struct OrdinaryRows {
    explicit OrdinaryRows(const TotalsRun& run)
        : dc(run.reconciledOnly() ? QStringLiteral("t.ReconciledDate") : QStringLiteral("t.[Date]")),
          amount(QStringLiteral("t.Amount * t.AmountMultiplier")),
          condition(QStringLiteral("%1 AND %2")
                   .arg(run.has(TotalsOptions::TaxFormTiming) ? QStringLiteral("1") : QStringLiteral("t.Accrued = 0"),
                       run.transactionFilter())),
          base(QStringLiteral("%1 AND %2 >= ? AND %2 < ?").arg(condition, dc))
    {
    }
    QString dc, amount;
    QString condition; // without the range
    QString base;
};

// The invoice lines of step 6, creditors' then debtors', each invoice's freight among them
// (InvoiceFreight::Lines).
struct Ledger {
    InvoiceLedger::Ledger ledger;
    bool creditors() const { return ledger == InvoiceLedger::Ledger::Creditors; }
    QString lines() const { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines); }
    QString payments() const { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments); }
    QByteArray letter() const { return InvoiceLedger::Prefix(ledger).toLatin1(); } // the work tables' Type
};
constexpr Ledger kLedgers[] = {{InvoiceLedger::Ledger::Creditors}, {InvoiceLedger::Ledger::Debtors}};

// Step 6's sums of one ledger's unpaid lines: lines gives them (l: Account, TotalDue, Tax and
// StillDue as at the end date), summed by account and by what `by` adds, for the period (the
// lines inPeriod selects, every line when it is empty) and for the year. Each account's lines
// are seeked in the lines' account index, summed, then joined.
QString invoiceSums(const TotalsRun& run, const Ledger& ledger, const QString& lines, const QString& inPeriod,
    const QString& by = QString())
{
    // Under the accruals model a line counts by what was invoiced, and its payments count
    // nowhere else; the unpaid part still makes the debtor and creditor sums and the tax
    // provisions. Under any other model a line counts by its unpaid part alone.
    const QString invoiced = run.accrualsModel ? QStringLiteral("l.TotalDue") : QStringLiteral("l.StillDue");
    // The GST of what is still due: what the line's rate gives and, on a creditor's line, its
    // share of the GST prepaid with the line (or given back on a later instalment).
    const QString tax = ledger.creditors()
        ? QStringLiteral("l.StillDue - l.StillDue / (1 + l.Tax) + CASE WHEN l.TotalDue <> 0 THEN "
                         "COALESCE(l.ExtraTax, 0) * l.StillDue / l.TotalDue ELSE 0 END")
        : QStringLiteral("l.StillDue - l.StillDue / (1 + l.Tax)");
    const auto period = [&](const QString& value) {
        return inPeriod.isEmpty() ? value : QStringLiteral("CASE WHEN %1 THEN %2 END").arg(inPeriod, value);
    };
    const QString sign = ledger.creditors() ? QStringLiteral("0.0 - ") : QString();
    return QStringLiteral("SELECT l.Account%8, %1COALESCE(SUM(%2), 0) AS Amount, %1COALESCE(SUM(%3), 0) AS Due, "
                          "COALESCE(SUM(%4), 0) AS Tax, %1COALESCE(SUM(%5), 0) AS AmountYTD, "
                          "%1COALESCE(SUM(l.StillDue), 0) AS DueYTD, COALESCE(SUM(%6), 0) AS TaxYTD "
                          "FROM %7 AS l WHERE l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account%8")
        .arg(sign, period(invoiced), period(QStringLiteral("l.StillDue")), period(tax), invoiced, tax, lines, by);
}

// The kinds of rows MonthSums collects.
enum MonthKind { OrdinaryKind = 0, AccruedKind = 1 };

// The sums of the run's month from what MonthSums collected, as collectSums would read them
// from the cashbook: each account's year to the month's end (y), the month (p) and whether any
// of its rows falls in the month, one row per account and month, seeked by the month.
void monthSums(TotalsRun& run, MonthKind kind, bool flipAssets, const QString& accounts = QStringLiteral("1"))
{
    // The sums are joined to the chart: every account but those of a condition needs no list.
    const QString among = accounts == QLatin1String("1")
        ? QString()
        : QStringLiteral("AND m.Account IN (SELECT a.Account FROM BAccounts AS a WHERE %1) ").arg(accounts);
    fillSums(run,
        QStringLiteral("SELECT m.Account, TOTAL(m.YTD) AS y, TOTAL(m.Amount) AS p, MAX(m.InPeriod) AS inPeriod "
                       "FROM temp.TotalsMonthSums AS m WHERE m.Kind = ? AND m.Month = ? %1GROUP BY m.Account")
            .arg(among),
        {int(kind), run.month}, flipAssets);
}

// The month of a date among consecutive months, given the days after their ends in order: the
// first month whose day after is later, comparing the dates' text as SQL does (byte by byte);
// after the last month, the number of months.
int monthOfDate(const std::vector<QByteArray>& dayAfters, QByteArrayView date)
{
    const auto earlier = [](QByteArrayView a, const QByteArray& b) {
        const int c = std::memcmp(a.data(), b.constData(), size_t(std::min(a.size(), b.size())));
        return c < 0 || (c == 0 && a.size() < b.size());
    };
    return int(std::upper_bound(dayAfters.begin(), dayAfters.end(), date, earlier) - dayAfters.begin());
}

// MonthSums' ordinary rows: each account's rows of the year read once through the cashbook's
// account index, in its order, and summed by month as the single run sums them (a row's amount
// Null counts 0); then for every month from the account's first, its year to that month's end
// (the months' sums in order), the month's sum and whether any row fell in it.
void monthOrdinaryRows(TotalsRun& run, const QByteArray& yearStart, const std::vector<QByteArray>& dayAfters)
{
    const OrdinaryRows rows(run);
    const int months = int(dayAfters.size());
    RawStatement read(RawStatement::handleOf(run.db),
        QStringLiteral("SELECT a.rowid, %1, %2 FROM BAccounts AS a CROSS JOIN BTransactions AS t "
                       "ON t.Account = a.Account WHERE %3 AND %1 >= ? AND %1 < ?")
            .arg(rows.dc, rows.amount, rows.condition)
            .toUtf8()
            .constData());
    read.bind(1, yearStart);
    read.bind(2, dayAfters.back());
    RawStatement write(RawStatement::handleOf(run.db),
        "INSERT INTO temp.TotalsMonthSums (Kind, Account, Month, Amount, YTD, InPeriod) VALUES (?, ?, ?, ?, ?, ?)");
    // The accounts' codes by rowid, read once: the rows give only the rowid.
    QHash<qint64, QByteArray> codes;
    {
        RawStatement chart(RawStatement::handleOf(run.db), "SELECT rowid, Account FROM BAccounts");
        while (chart.step()) codes.insert(chart.integer(0), chart.text(1));
    }
    QByteArray account;
    qint64 accountRow = 0;
    bool started = false;
    std::vector<TotalsSql::Sum> sums(static_cast<size_t>(months));
    const auto flush = [&] {
        if (!started) return;
        double ytd = 0;
        bool any = false;
        for (int k = 0; k < months; ++k) {
            const TotalsSql::Sum& month = sums[size_t(k)];
            if (month.any) ytd += month.value;
            any = any || month.any;
            if (any) {
                write.bind(1, qint64(OrdinaryKind));
                write.bind(2, account);
                write.bind(3, qint64(k));
                write.bind(4, month.any ? month.value : 0.0);
                write.bind(5, ytd);
                write.bind(6, qint64(month.any ? 1 : 0));
                write.execute();
            }
        }
        std::fill(sums.begin(), sums.end(), TotalsSql::Sum());
    };
    while (read.step()) {
        if (!started || read.integer(0) != accountRow) {
            flush();
            started = true;
            accountRow = read.integer(0);
            account = codes.value(accountRow);
        }
        const int k = monthOfDate(dayAfters, read.textView(1));
        if (k >= months) continue;
        const double amount = read.real(2);
        sums[size_t(k)].add(TotalsSql::isNull(amount) ? 0.0 : amount);
    }
    flush();
}

// MonthSums' accruals, from the statement that reads them (accruals: the account, the stored
// end, the first month and the month it ended before, then the spread's columns,
// AccruedSpread::ColumnsSql), and the months' dates in temp.TotalsMonthDates. For every month
// from an accrual's first to the one it ended before: its share of the month when it runs into
// the month (by its stored end) and its share of the year to the month's end; for every month
// from then on (or from its first month), its share of the year to its end. Each share, and its
// part without GST, is the row's running total to the cent at the range's end less the one at its
// start, as step 3 takes it; an account's shares of a month are summed. A Null day gives a Null
// share, which no sum counts.
void monthAccruals(TotalsRun& run, RawStatement& accruals)
{
    struct MonthDates {
        QByteArray fromDate;
        double fromDay, toDay;
    };
    std::vector<MonthDates> dates;
    {
        RawStatement read(RawStatement::handleOf(run.db),
            "SELECT FromDate, FromDay, ToDay FROM temp.TotalsMonthDates ORDER BY Month");
        while (read.step()) dates.push_back({read.text(0), read.real(1), read.real(2)});
    }
    const int months = int(dates.size());
    // A month's shares: the gross and the part without GST.
    struct Share {
        TotalsSql::Sum gross, net;
        void add(const AccruedSpread& s, double first, double dayAfter, const TotalsRun& run, double divisor)
        {
            const auto cents = [&run](double v) { return run.cents(v); };
            gross.add(s.share(first, dayAfter, cents));
            net.add(s.share(first, dayAfter, cents, divisor));
        }
    };
    struct Sums {
        QByteArray account;
        double divisor;
        std::vector<Share> amount, ytd;
        std::vector<char> found, inPeriod;
    };
    std::vector<Sums> accounts;
    QHash<QByteArray, int> accountIndex;
    // The shares after an accrual's end, summed by account and the month they start in.
    std::map<std::pair<int, int>, Share> ended;
    const double yearDay = SqlDayNumber(vb::DateFromSql(run.yearStart));
    while (accruals.step()) {
        const QByteArray key = TotalsSql::key(accruals.text(0));
        auto found = accountIndex.constFind(key);
        if (found == accountIndex.constEnd()) {
            found = accountIndex.insert(key, int(accounts.size()));
            const TotalsAccount* a = run.chartAccount(key);
            accounts.push_back({accruals.text(0), a ? run.taxDivisor(*a) : 1.0, std::vector<Share>(size_t(months)),
                std::vector<Share>(size_t(months)), std::vector<char>(size_t(months), 0), std::vector<char>(size_t(months), 0)});
        }
        Sums& sums = accounts[size_t(*found)];
        // The stored end compares with a month's first day as SQL compares the two values: text
        // byte by byte, a number before any text.
        const QVariant end = accruals.value(1);
        const bool endIsText = end.typeId() == QMetaType::QString;
        const QByteArray endText = endIsText ? end.toString().toUtf8() : QByteArray();
        const int first = int(accruals.integer(2)), endedBefore = int(accruals.integer(3));
        const AccruedSpread spread
            = AccruedSpread::Of(accruals.real(4), accruals.real(5), accruals.real(6), accruals.real(7), accruals.real(8));
        for (int k = std::max(first, 0); k < std::min(endedBefore, months); ++k) {
            const MonthDates& m = dates[size_t(k)];
            const bool inPeriod = endIsText && !(endText < m.fromDate);
            // The month's days up to the day after its last.
            const double dayAfter = m.toDay + 1;
            if (inPeriod) sums.amount[size_t(k)].add(spread, m.fromDay, dayAfter, run, sums.divisor);
            sums.ytd[size_t(k)].add(spread, yearDay, dayAfter, run, sums.divisor);
            sums.found[size_t(k)] = 1;
            if (inPeriod) sums.inPeriod[size_t(k)] = 1;
        }
        ended[{*found, std::max(first, endedBefore)}].add(spread, yearDay, spread.endDay, run, sums.divisor);
    }
    for (const auto& [group, ytd] : ended) {
        Sums& sums = accounts[size_t(group.first)];
        for (int k = std::max(group.second, 0); k < months; ++k) {
            sums.ytd[size_t(k)].gross.add(ytd.gross.sum());
            sums.ytd[size_t(k)].net.add(ytd.net.sum());
            sums.found[size_t(k)] = 1;
        }
    }
    RawStatement write(RawStatement::handleOf(run.db),
        "INSERT INTO temp.TotalsMonthSums (Kind, Account, Month, Amount, YTD, InPeriod, AmountNet, YTDNet) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Sums& sums : accounts) {
        for (int k = 0; k < months; ++k) {
            if (!sums.found[size_t(k)]) continue;
            write.bind(1, qint64(AccruedKind));
            write.bind(2, sums.account);
            write.bind(3, qint64(k));
            write.bind(4, run.cents(sums.amount[size_t(k)].gross.total()));
            write.bind(5, run.cents(sums.ytd[size_t(k)].gross.total()));
            write.bind(6, qint64(sums.inPeriod[size_t(k)]));
            write.bind(7, run.cents(sums.amount[size_t(k)].net.total()));
            write.bind(8, run.cents(sums.ytd[size_t(k)].net.total()));
            write.execute();
        }
    }
}

// MonthSums' unpaid lines of one ledger, as step 6 sums them for each month: a line of the year
// counts in every month from its own, still due at a month's end by what payments dated after
// that end paid. The lines are summed by account, month of the line and rate; a line with
// payments after a month's end adds what they paid, rounded as the line is, to that month. Each
// account's sums by month (the month's lines, and the year's) go to temp.TotalsMonthInvoices in
// the order of the accounts' codes, numbered on from seq.
void monthInvoices(TotalsRun& run, const Ledger& ledger, const QByteArray& yearStart,
    const std::vector<QByteArray>& dayAfters, qint64& seq)
{
    const int months = int(dayAfters.size());
    sqlite3* db = RawStatement::handleOf(run.db);
    struct Account {
        QByteArray code, key;
    };
    struct Line {
        int account, month;
        double tax, stillDue; // Null as NaN
        double extraShare; // the prepaid GST of a creditor's line for each dollar of it
        std::vector<std::pair<int, double>> payments; // the month of the payment's date, its amount
    };
    std::vector<Account> accounts;
    QHash<QByteArray, int> accountIndex;
    std::vector<Line> lines;
    QHash<qint64, size_t> byNumber; // each line's place in lines
    // The lines' sums by account, month and rate (Null first): what was invoiced and what is due.
    std::map<std::tuple<int, int, bool, double>, std::pair<TotalsSql::Sum, TotalsSql::Sum>> groups;
    // The prepaid GST of what is still due, by the same groups.
    std::map<std::tuple<int, int, bool, double>, TotalsSql::Sum> extras;
    // The ledger's lines, then the freight's, each read by a statement of its own.
    for (const QString& source : InvoiceFreight::LineSources(ledger.ledger)) {
        // Each line of the year, once for each payment on it dated after the first month's end
        // (once with none when it has none).
        RawStatement read(db, QStringLiteral("SELECT a.Account, x.LineNumber, x.[Date], x.TotalDue, x.Tax, x.StillDue, "
                                             "t.[Date], p.Amount, %3 FROM %1 AS x CROSS JOIN BAccounts AS a ON a.Account = x.Account "
                                             "LEFT JOIN %2 AS p ON p.InvoiceLineNumber = x.LineNumber "
                                             "LEFT JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber AND t.[Date] >= ? "
                                             "WHERE x.[Date] >= ? AND x.[Date] < ?")
                                  .arg(source, ledger.payments(), QLatin1String(ledger.creditors() ? "x.ExtraTax" : "0"))
                                  .toUtf8()
                                  .constData());
        read.bind(1, dayAfters.front());
        read.bind(2, yearStart);
        read.bind(3, dayAfters.back());
        qint64 lineNumber = 0;
        while (read.step()) {
            if (lines.empty() || read.integer(1) != lineNumber) {
                lineNumber = read.integer(1);
                const QByteArray code = read.text(0);
                const QByteArray key = TotalsSql::key(code);
                auto found = accountIndex.constFind(key);
                if (found == accountIndex.constEnd()) {
                    found = accountIndex.insert(key, int(accounts.size()));
                    accounts.push_back({code, key});
                }
                const double totalDue = read.real(3);
                const double extra = ledger.creditors() && !read.isNull(8) && !TotalsSql::isNull(totalDue) && totalDue != 0
                    ? read.real(8) / totalDue
                    : 0.0;
                Line line{*found, monthOfDate(dayAfters, read.textView(2)), read.real(4), read.real(5), extra, {}};
                const std::tuple<int, int, bool, double> groupKey{line.account, line.month, !read.isNull(4),
                    read.isNull(4) ? 0.0 : line.tax};
                auto& group = groups[groupKey];
                group.first.add(totalDue);
                group.second.add(run.cents(line.stillDue));
                if (extra != 0) extras[groupKey].add(extra * run.cents(line.stillDue));
                lines.push_back(std::move(line));
            }
            if (!read.isNull(6)) lines.back().payments.emplace_back(monthOfDate(dayAfters, read.textView(6)), read.real(7));
            byNumber.insert(lineNumber, lines.size() - 1);
        }
    }
    {
        // A credit dated after a month's end had not yet lowered what its line owed then: it counts
        // as a payment in its own month, as in a single run.
        RawStatement credits(db, QStringLiteral("SELECT c.CreditedLineNumber, c.[Date], c.TotalDue FROM %1 AS c "
                                                "WHERE c.CreditedLineNumber > 0 AND +c.[Date] >= ? AND c.Credit <> 0")
                                     .arg(ledger.lines())
                                     .toUtf8()
                                     .constData());
        credits.bind(1, dayAfters.front());
        while (credits.step()) {
            const auto found = byNumber.constFind(credits.integer(0));
            if (found != byNumber.constEnd())
                lines[*found].payments.emplace_back(monthOfDate(dayAfters, credits.textView(1)), 0.0 - credits.real(2));
        }
    }
    if (lines.empty()) return;

    // The six sums of an account's month: the month's lines (Amount, Due, Tax) and the year's.
    struct MonthSum {
        TotalsSql::Sum amount, due, tax, amountYTD, dueYTD, taxYTD;
        bool any = false;
    };
    std::vector<MonthSum> sums(accounts.size() * size_t(months));
    const auto taxOf = [](double stillDue, bool hasRate, double rate) {
        // x / 0 is Null in SQL.
        if (!hasRate || 1 + rate == 0) return TotalsSql::kNull;
        return stillDue - stillDue / (1 + rate);
    };
    const auto add = [&](int account, int lineMonth, int month, double totalDue, double stillDue, double tax) {
        MonthSum& s = sums[size_t(account) * size_t(months) + size_t(month)];
        const double invoiced = run.accrualsModel ? totalDue : stillDue;
        if (month == lineMonth) {
            s.amount.add(invoiced);
            s.due.add(stillDue);
            s.tax.add(tax);
        }
        s.amountYTD.add(invoiced);
        s.dueYTD.add(stillDue);
        s.taxYTD.add(tax);
        s.any = true;
    };
    for (const auto& [group, sum] : groups) {
        const auto& [account, lineMonth, hasRate, rate] = group;
        const double stillDue = sum.second.total();
        const auto extra = extras.find(group);
        const double tax = taxOf(stillDue, hasRate, rate) + (extra == extras.end() ? 0.0 : extra->second.total());
        for (int k = lineMonth; k < months; ++k) add(account, lineMonth, k, sum.first.total(), stillDue, tax);
    }
    for (const Line& line : lines) {
        if (line.payments.empty()) continue;
        for (int k = line.month; k < months; ++k) {
            TotalsSql::Sum paid;
            for (const auto& [month, amount] : line.payments)
                if (month > k) {
                    paid.add(amount);
                    paid.any = true; // a payment of no amount still makes the line's row
                }
            if (!paid.any) continue;
            const double stillDue = TotalsSql::isNull(line.stillDue)
                ? TotalsSql::kNull
                : run.cents(line.stillDue + paid.total()) - run.cents(line.stillDue);
            add(line.account, line.month, k, 0, stillDue,
                taxOf(stillDue, !TotalsSql::isNull(line.tax), line.tax) + line.extraShare * stillDue);
        }
    }

    std::vector<int> order(accounts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return accounts[size_t(a)].key < accounts[size_t(b)].key; });
    // A month's rows are read in the order they were written (Seq).
    RawStatement write(db, "INSERT INTO temp.TotalsMonthInvoices (Month, Seq, Account, Type, Amount, Due, Tax, AmountYTD, "
                           "DueYTD, TaxYTD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const double sign = ledger.creditors() ? -1 : 1;
    const auto withSign = [&](const TotalsSql::Sum& s) {
        const double v = TotalsSql::coalesce(s.sum());
        return sign < 0 ? 0.0 - v : v;
    };
    for (int account : order) {
        for (int k = 0; k < months; ++k) {
            const MonthSum& s = sums[size_t(account) * size_t(months) + size_t(k)];
            if (!s.any) continue;
            write.bind(1, qint64(k));
            write.bind(2, ++seq);
            write.bind(3, accounts[size_t(account)].code);
            write.bind(4, ledger.letter());
            write.bind(5, withSign(s.amount));
            write.bind(6, withSign(s.due));
            write.bind(7, TotalsSql::coalesce(s.tax.sum()));
            write.bind(8, withSign(s.amountYTD));
            write.bind(9, withSign(s.dueYTD));
            write.bind(10, TotalsSql::coalesce(s.taxYTD.sum()));
            write.execute();
        }
    }
}

// Fills temp.TotalsPaidAfter with what the payments dated on or after dueAfter (the day after the
// end date, or after the end of the range a part is gathered for) paid on each of the year's lines
// of a ledger. Each payment's row is found by its number, which reads a page of the
// cashbook for each; so the fewer of the two is read: the rows dated after the end (none when the
// run ends today, few when it ends lately), each with its payments, or the year's lines, each with
// its payments and their rows.
void paidAfter(TotalsRun& run, const Ledger& ledger, const QString& dueAfter)
{
    const QString payments = ledger.payments();
    const QStringList sources = InvoiceFreight::LineSources(ledger.ledger);
    // The year's lines counted source by source, each binding the year's range.
    QStringList counts;
    QVariantList range;
    for (const QString& source : sources) {
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1 AS x WHERE x.[Date] >= ? AND x.[Date] < ?)").arg(source);
        range << run.yearStart << run.dayAfter;
    }
    const QString count = QStringLiteral("(%1)").arg(counts.join(QStringLiteral(" + ")));
    RawStatement fewer = run.statement(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM BTransactions AS t WHERE t.[Date] >= ? LIMIT "
                       "%1)) < %1")
            .arg(count));
    fewer.bindAll(QVariantList{dueAfter} + range + range);
    const bool fromLaterRows = fewer.step() && fewer.integer(0) != 0;
    fewer.reset();
    for (const QString& lines : sources) {
        if (fromLaterRows) {
            run.run(QStringLiteral("INSERT INTO temp.TotalsPaidAfter (LineNumber, Paid) SELECT p.InvoiceLineNumber, "
                                   "TOTAL(p.Amount) FROM BTransactions AS t CROSS JOIN %1 AS p ON p.TransactionNumber = "
                                   "t.[Number] WHERE t.[Date] >= ? AND EXISTS (SELECT 1 FROM %2 AS x WHERE x.LineNumber = "
                                   "p.InvoiceLineNumber AND x.[Date] >= ? AND x.[Date] < ?) GROUP BY p.InvoiceLineNumber")
                        .arg(payments, lines),
                {dueAfter, run.yearStart, run.dayAfter});
        } else {
            run.run(QStringLiteral("INSERT OR IGNORE INTO temp.TotalsPaidAfter (LineNumber, Paid) SELECT x.LineNumber, "
                                   "(SELECT TOTAL(p.Amount) FROM %1 AS p JOIN BTransactions AS t ON t.[Number] = "
                                   "p.TransactionNumber WHERE p.InvoiceLineNumber = x.LineNumber AND t.[Date] >= ?) "
                                   "FROM %2 AS x WHERE x.[Date] >= ? AND x.[Date] < ? AND EXISTS "
                                   "(SELECT 1 FROM %1 AS p WHERE p.InvoiceLineNumber = x.LineNumber)")
                        .arg(payments, lines),
                {dueAfter, run.yearStart, run.dayAfter});
        }
    }
    // A credit dated after the end date had not yet lowered what the line owed then: it counts as
    // a payment after it (its refund, if any, is a payment after it of less than nothing); freight
    // is never credited. The few credit lines are found through the index of the lines they credit, never among every
    // line after the end date.
    run.run(QStringLiteral("INSERT INTO temp.TotalsPaidAfter (LineNumber, Paid) SELECT c.CreditedLineNumber, "
                           "TOTAL(0.0 - c.TotalDue) FROM %1 AS c WHERE c.CreditedLineNumber > 0 AND +c.[Date] >= ? "
                           "AND c.Credit <> 0 AND EXISTS "
                           "(SELECT 1 FROM %1 AS x WHERE x.LineNumber = c.CreditedLineNumber AND x.[Date] >= ? "
                           "AND x.[Date] < ?) GROUP BY c.CreditedLineNumber "
                           "ON CONFLICT (LineNumber) DO UPDATE SET Paid = Paid + excluded.Paid")
                .arg(ledger.lines()),
        {dueAfter, run.yearStart, run.dayAfter});
}

// The collected sums become rows, in their order: YTD and Amount (the period sum), and the period
// sum as a staging row when any row falls in the period.
void addSums(TotalsRun& run, const Collected& sums)
{
    for (const AccountSums& s : sums) run.addRow(*s.account, s.amount, s.ytd);
    for (const AccountSums& s : sums)
        if (s.inPeriod) run.stage(*s.account, s.amount);
}

// The sums gathered for an account, in the order of their keys, for the run's chart.
Collected gatheredSums(TotalsRun& run, const std::map<QByteArray, Gathered::Sums>& sums)
{
    Collected out;
    for (const auto& [key, s] : sums)
        if (const TotalsAccount* a = run.chartAccount(key))
            out.push_back({a, s.of[Gathered::Sums::Ytd], s.of[Gathered::Sums::Amount], s.inPeriod});
    return out;
}

// Adds sums collected by a part's run to what was gathered, account by account.
void gather(const Collected& sums, std::map<QByteArray, Gathered::Sums>& into)
{
    for (const AccountSums& c : sums) {
        Gathered::Sums part;
        part.of[Gathered::Sums::Ytd] = c.ytd;
        part.of[Gathered::Sums::Amount] = c.amount;
        part.inPeriod = c.inPeriod;
        into[c.account->key] += part;
    }
}

} // namespace

void OrdinaryTransactions(TotalsRun& run)
{
    const OrdinaryRows rows(run);
    const QString& dc = rows.dc;
    const QString& amount = rows.amount;
    const QString& base = rows.base;
    const bool cumulativeBit = run.has(TotalsOptions::CumulativeBalances);

    // The accounts that are not cumulative: the year from YearStart, the period from FromDate.
    const QString notCumulative = QStringLiteral("NOT ") + cumulative();
    Collected sums;
    if (run.gathered) {
        addSums(run, gatheredSums(run, run.gathered->ordinary));
        if (cumulativeBit) addSums(run, gatheredSums(run, run.gathered->cumulative));
        return;
    }
    if (run.month >= 0) {
        monthSums(run, OrdinaryKind, true, cumulativeBit ? notCumulative : QStringLiteral("1"));
        sums = filledSums(run);
    } else if (run.yearStart == run.fromDate) {
        // One range: the period sum is the year sum (the database computes it once).
        sums = collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(%1), 0) AS p, 1 AS inPeriod").arg(amount), base,
            {run.yearStart, run.dayAfter}, true, cumulativeBit ? notCumulative : QStringLiteral("1"));
    } else {
        sums = collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(CASE WHEN %2 >= ? THEN %1 END), 0) AS p, "
                           "MAX(%2 >= ?) AS inPeriod")
                .arg(amount, dc),
            base, {run.fromDate, run.fromDate, run.yearStart, run.dayAfter}, true,
            cumulativeBit ? notCumulative : QStringLiteral("1"));
    }
    addSums(run, sums);

    // The cumulative accounts: everything up to the end of the period, in both. Rows before the
    // start of an active period with opening balances are in those openings already, so they
    // count from its start (once, through the openings, which a run from that start adds).
    if (cumulativeBit)
        addSums(run, collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(%1), 0) AS p, 1 AS inPeriod").arg(amount), base,
            {run.cumulativeFrom(), run.dayAfter}, true, cumulative()));
}

namespace {

// Step 3's shares of the accrued rows, by account. An accrual counts by its own days whatever the
// date column; no sign change. Each row's share of a range is its running total to the cent to the
// range's end less the one to its start (AccruedSpread), the gross and its part without GST alike,
// so its shares over any split of days add up to its own amount and part without GST; an account's
// shares are the sum of its rows'.
using AccruedShares = std::map<QByteArray, Gathered::Sums>; // in the order of the codes (NOCASE)

// The shares of the run's accrued rows, of the accounts of the chart that meet a condition (a:
// BAccounts) binding values after the run's own.
AccruedShares accruedShares(TotalsRun& run, const QString& accounts = QStringLiteral("1"), const QVariantList& more = {})
{
    using S = Gathered::Sums;
    // Each account's shares summed row by row (a Null share counts nowhere).
    struct Shares {
        NamedSums<S::Name, TotalsSql::Sum> of;
        bool inPeriod = false;
    };
    std::map<QByteArray, Shares> byAccount;
    const auto totals = [&byAccount] {
        AccruedShares out;
        for (const auto& [key, s] : byAccount) out[key] = S{s.of.totals(), s.inPeriod};
        return out;
    };
    if (run.month >= 0) {
        RawStatement q = run.statement(QStringLiteral(
            "SELECT Account, YTD, Amount, InPeriod, YTDNet, AmountNet FROM temp.TotalsMonthSums WHERE Kind = ? AND Month = ?"));
        q.bindAll({int(AccruedKind), run.month});
        while (q.step()) {
            const QByteArray key = TotalsSql::key(q.text(0));
            if (!run.chartAccount(key)) continue;
            Shares& s = byAccount[key];
            s.of[S::Ytd].add(q.real(1));
            s.of[S::Amount].add(q.real(2));
            s.inPeriod = s.inPeriod || q.integer(3) != 0;
            s.of[S::YtdNet].add(q.real(4));
            s.of[S::AmountNet].add(q.real(5));
        }
        return totals();
    }
    RawStatement q = run.statement(
        QStringLiteral("SELECT t.Account, t.AccruedTo >= ?, %1 FROM BTransactions AS t WHERE t.Accrued <> 0 AND %2 "
                       "AND t.AccruedFrom < ? AND t.AccruedTo >= ? AND t.Account IN (SELECT a.Account FROM BAccounts AS a "
                       "WHERE %3)")
            .arg(AccruedSpread::ColumnsSql(), run.transactionFilter(), accounts));
    q.bindAll(QVariantList{run.fromDate, run.dayAfter, run.yearStart} + more);
    const double year = SqlDayNumber(vb::DateFromSql(run.yearStart)), from = SqlDayNumber(run.periodStart),
                 after = SqlDayNumber(run.periodEnd.addDays(1));
    const auto cents = [&run](double v) { return run.cents(v); };
    while (q.step()) {
        const QByteArray key = TotalsSql::key(q.text(0));
        const TotalsAccount* a = run.chartAccount(key);
        if (!a) continue;
        Shares& s = byAccount[key];
        const double divisor = run.taxDivisor(*a);
        const AccruedSpread spread = AccruedSpread::Of(q.real(2), q.real(3), q.real(4), q.real(5), q.real(6));
        s.of[S::Ytd].add(spread.share(year, after, cents));
        s.of[S::YtdNet].add(spread.share(year, after, cents, divisor));
        if (q.isNull(1) || q.integer(1) == 0) continue;
        s.inPeriod = true;
        s.of[S::Amount].add(spread.share(from, after, cents));
        s.of[S::AmountNet].add(spread.share(from, after, cents, divisor));
    }
    return totals();
}

} // namespace

void AccruedTransactions(TotalsRun& run)
{
    using S = Gathered::Sums;
    const AccruedShares byAccount = run.gathered ? run.gathered->accrued : accruedShares(run);

    // Accounts with a row: the accruals are added to it. Accounts with accruals only: rows of
    // their own. Either way the row notes the shares for step 7.
    Collected only;
    for (const auto& [key, s] : byAccount) {
        const TotalsAccount* a = run.chartAccount(key);
        if (!a) continue;
        const AccountSums c{a, run.cents(s.of[S::Ytd]), run.cents(s.of[S::Amount]), s.inPeriod};
        if (TotalsRow* r = run.foundByKey(key)) {
            r->amount += c.amount;
            r->ytd += c.ytd;
        } else {
            only.push_back(c);
        }
    }
    addSums(run, only);
    for (const auto& [key, s] : byAccount) {
        if (!run.chartAccount(key)) continue;
        TotalsRow* r = run.foundByKey(key);
        r->accruedGross[0] += run.cents(s.of[S::Amount]);
        r->accruedGross[1] += run.cents(s.of[S::Ytd]);
        r->accruedNet[0] += run.cents(s.of[S::AmountNet]);
        r->accruedNet[1] += run.cents(s.of[S::YtdNet]);
    }
}

void Depreciation(TotalsRun& run)
{
    // The sale rows take the profit or loss on sale; an account that has a row already takes it
    // there, so a gain or loss counts once.
    for (const QString& role : {SystemRole::ProfitOnSale, SystemRole::LossOnSale})
        for (const TotalsAccount& a : run.chart())
            if (a.specialKey == TotalsSql::key(role.toUtf8()) && !run.foundByKey(a.key)) run.addRow(a, 0, 0);
    // The schedules from the first purchase, with the totals and the sales; the year to date from
    // the year start and the period from FromDate (the written-down values use all of it).
    double period = 0, toDate = 0;
    // Each figure to the cent, as the written-down values are (see DepreciationTotals): the charge
    // of a range is what the rounded depreciation to its end exceeds the rounded depreciation to
    // its start by.
    QList<SaleGain> gains;
    const double all = CalculateDepreciation(run.db, run.user, QDate(1900, 1, 1), run.periodEnd.addDays(1), true,
        vb::DateFromSql(run.yearStart), &toDate, run.periodStart, &period, &gains);
    Q_UNUSED(all);
    // Each sale's gain, in every row of the accounts of its role.
    for (const SaleGain& g : gains) {
        const QByteArray role = TotalsSql::key(g.role.toUtf8());
        for (TotalsRow& r : run.rows()) {
            const TotalsAccount* a = r.nullAccount ? nullptr : run.chartAccount(r.key);
            if (!a || a->specialKey != role) continue;
            r.amount = TotalsSql::coalesce(r.amount) + g.period;
            r.ytd = TotalsSql::coalesce(r.ytd) + g.yearToDate;
        }
    }
    // Asset by asset, as the written-down values and the gains are rounded.
    QSqlQuery q = run.exec(QStringLiteral(
        "SELECT TOTAL(round(d, 2) - round(d - y, 2)), TOTAL(round(d, 2) - round(d - p, 2)) FROM (SELECT "
        "TOTAL(AmountDepreciated) AS d, TOTAL(CASE WHEN [Year] * 100 + [Month] >= ? THEN AmountDepreciated END) AS y, "
        "TOTAL(CASE WHEN [Year] * 100 + [Month] >= ? THEN AmountDepreciated END) AS p FROM ZDepreciation GROUP BY [Number])"),
        {run.periodStart.isValid() ? vb::DateFromSql(run.yearStart).year() * 100 + vb::DateFromSql(run.yearStart).month() : 0,
            run.periodStart.year() * 100 + run.periodStart.month()});
    q.next();
    toDate = -q.value(0).toDouble();
    period = -q.value(1).toDouble();
    q.finish();
    for (const TotalsAccount& a : run.chart())
        if (a.specialKey == TotalsSql::key(SystemRole::Depreciation.toUtf8())) run.addRow(a, period, toDate);
}

void BlankRows(TotalsRun& run)
{
    for (const TotalsAccount& a : run.chart())
        if (!run.foundByKey(a.key)) run.addRow(a, 0, 0);
}

namespace {

// Step 6's sums of the run's unpaid lines, each ledger's, still due as at the start of dueAfter:
// each account's of the chart, as the ledgers give them.
std::vector<Gathered::Lines> unpaidLines(TotalsRun& run, const QString& dueAfter)
{
    std::vector<Gathered::Lines> lines;
    // The period's sums are the year's when the two ranges are one.
    const bool oneRange = run.yearStart == run.fromDate;
    for (const Ledger& ledger : kLedgers) {
        // What was still due at the end date: what is due now and what payments made after it paid.
        // The payments after it are summed for each of the year's lines, and looked up by the
        // sums below (a line without any is due as it stands).
        run.run(QStringLiteral("DELETE FROM temp.TotalsPaidAfter"));
        paidAfter(run, ledger, dueAfter);
        // The ledger's lines, then the freight's, each summed by a statement of its own.
        for (const QString& source : InvoiceFreight::LineSources(ledger.ledger)) {
            // Joined rather than asked for in the line's expression, which every sum below repeats.
            const QString unpaid = QStringLiteral(
                "(SELECT x.Account, x.[Date], x.TotalDue, x.Tax, %2 AS ExtraTax, round(x.StillDue + COALESCE(d.Paid, 0.0), 2) AS StillDue "
                "FROM %1 AS x LEFT JOIN temp.TotalsPaidAfter AS d ON d.LineNumber = x.LineNumber "
                "WHERE x.[Date] >= ? AND x.[Date] < ?)")
                                      .arg(source, QLatin1String(ledger.creditors() ? "x.ExtraTax" : "0"));
            QVariantList values;
            if (!oneRange) values << run.fromDate << run.fromDate << run.fromDate;
            values << run.yearStart << run.dayAfter;
            RawStatement q = run.statement(
                invoiceSums(run, ledger, unpaid, oneRange ? QString() : QStringLiteral("l.[Date] >= ?")));
            q.bindAll(values);
            while (q.step())
                if (const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0))))
                    lines.push_back({a->key, !ledger.creditors(), q.real(1), q.real(2), q.real(3), q.real(4), q.real(5), q.real(6)});
        }
    }
    return lines;
}

} // namespace

void OutstandingInvoices(TotalsRun& run)
{
    using Lines = Gathered::Lines;
    std::vector<Lines> lines;
    if (run.gathered) {
        lines = run.gathered->lines;
    } else if (run.month >= 0) {
        run.run(QStringLiteral("INSERT INTO temp.TotalsInvoices (Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, "
                               "TaxYTD) SELECT Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD "
                               "FROM temp.TotalsMonthInvoices WHERE Month = ? ORDER BY Seq"),
            {run.month});
        RawStatement q = run.statement(QStringLiteral("SELECT Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD "
                                                      "FROM temp.TotalsInvoices ORDER BY rowid"));
        while (q.step())
            if (const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0))))
                lines.push_back({a->key, q.text(1) == "D", q.real(2), q.real(3), q.real(4), q.real(5), q.real(6), q.real(7)});
    } else {
        lines = unpaidLines(run, run.dayAfter);
    }

    // Each ledger's period amount goes with its own year row, so an account on both debtor and
    // creditor lines counts each once; the invoice sums take every account's lines. A line on an
    // asset or liability account (equipment bought on credit) is turned round as the account's
    // cashbook rows are.
    QHash<TotalsRow*, std::array<TotalsSql::Sum, 4>> byRow;
    std::vector<TotalsRow*> order;
    TotalsSql::Sum due[2], tax[2], dueYTD[2], taxYTD[2];
    for (const Lines& l : lines) {
        const TotalsAccount* account = run.chartAccount(l.key);
        TotalsRow* r = account ? run.foundByKey(l.key) : nullptr;
        if (!r) continue;
        auto it = byRow.find(r);
        if (it == byRow.end()) {
            it = byRow.insert(r, {});
            order.push_back(r);
        }
        const double turn = assetOrLiability(*account) ? -1.0 : 1.0;
        (*it)[0].add(turn * l.amount);
        (*it)[1].add(turn * l.due);
        (*it)[2].add(turn * l.amountYTD);
        (*it)[3].add(turn * l.dueYTD);
        due[l.debtor].add(l.due);
        tax[l.debtor].add(l.tax);
        dueYTD[l.debtor].add(l.dueYTD);
        taxYTD[l.debtor].add(l.taxYTD);
    }
    for (TotalsRow* r : order) {
        const auto& s = byRow[r];
        r->amount += s[0].sum();
        r->accrualsAmount += s[1].sum();
        r->ytd += s[2].sum();
        r->accrualsYTD += s[3].sum();
    }
    run.period.debtor += due[1].total();
    run.period.debtorTax += tax[1].total();
    run.year.debtor += dueYTD[1].total();
    run.year.debtorTax += taxYTD[1].total();
    run.period.creditor += due[0].total();
    run.period.creditorTax += tax[0].total();
    run.year.creditor += dueYTD[0].total();
    run.year.creditorTax += taxYTD[0].total();
}

void ExtraTax(TotalsRun& run)
{
    run.extraTax.clear();
    const OrdinaryRows rows(run);
    const QString from = std::min(run.yearStart, run.fromDate);
    // The rows are found through the index of those that carry extra GST, which the plus signs
    // keep the planner to (the few rows of the whole file, never the range's rows by date nor
    // every row in account order).
    RawStatement q = run.statement(
        QStringLiteral("SELECT t.Account, TOTAL(CASE WHEN %1 >= ? THEN t.ExtraTax END), TOTAL(CASE WHEN %1 >= ? THEN "
                       "t.ExtraTax END) FROM BTransactions AS t WHERE t.ExtraTax <> 0 AND t.Payment <> 0 AND %2 "
                       "AND +%1 >= ? AND +%1 < ? GROUP BY +t.Account")
            .arg(rows.dc, rows.condition));
    q.bindAll({run.fromDate, run.yearStart, from, run.dayAfter});
    while (q.step()) run.extraTax.push_back({q.text(0), q.real(1), q.real(2)});
    if (!run.accrualsModel) return;
    RawStatement lines = run.statement(
        QStringLiteral("SELECT l.Account, TOTAL(CASE WHEN l.[Date] >= ? THEN l.ExtraTax END), TOTAL(CASE WHEN "
                       "l.[Date] >= ? THEN l.ExtraTax END) FROM %1 AS l WHERE l.ExtraTax <> 0 "
                       "AND l.[Date] >= ? AND l.[Date] < ? GROUP BY l.Account")
            .arg(InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::Lines)));
    lines.bindAll({run.fromDate, run.yearStart, from, run.dayAfter});
    while (lines.step()) run.extraTax.push_back({lines.text(0), lines.real(1), lines.real(2)});
}

void Gathered::add(const Gathered& part)
{
    for (const auto& [from, to] : {std::pair{&part.ordinary, &ordinary}, std::pair{&part.cumulative, &cumulative},
             std::pair{&part.accrued, &accrued}})
        for (const auto& [key, s] : *from) (*to)[key] += s;
    // A group of accrued rows read in several parts sums their rows; the groups stay in the order
    // of their accounts, direction and rate, as one statement's gives them.
    const auto order = [](const Deferred& d) { return std::make_tuple(TotalsSql::key(d.account), d.payment, d.rate); };
    for (const Deferred& d : part.deferred) {
        const auto at = std::lower_bound(deferred.begin(), deferred.end(), d,
            [&](const Deferred& x, const Deferred& y) { return order(x) < order(y); });
        if (at != deferred.end() && order(*at) == order(d)) *at += d;
        else deferred.insert(at, d);
    }
    lines.insert(lines.end(), part.lines.begin(), part.lines.end());
}

void GatherOrdinary(TotalsRun& whole, qint64 firstRow, qint64 endRow, Gathered& into)
{
    // As step 2 reads them for a run of one range, the accounts of the part of the chart alone.
    const OrdinaryRows rows(whole);
    const QString sum = QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(%1), 0) AS p, 1 AS inPeriod").arg(rows.amount);
    const QString part = QStringLiteral("a.rowid >= ? AND a.rowid < ?");
    const QVariantList chart{firstRow, endRow};
    const bool cumulativeBit = whole.has(TotalsOptions::CumulativeBalances);
    // Read in full before either is added: a part cut off adds nothing.
    const Collected others = collectSums(whole, sum, rows.base, QVariantList{whole.yearStart, whole.dayAfter} + chart, true,
        cumulativeBit ? QStringLiteral("NOT %1 AND %2").arg(cumulative(), part) : part);
    const Collected cumulativeSums = cumulativeBit
        ? collectSums(whole, sum, rows.base, QVariantList{whole.cumulativeFrom(), whole.dayAfter} + chart, true,
              QStringLiteral("%1 AND %2").arg(cumulative(), part))
        : Collected();
    gather(others, into.ordinary);
    gather(cumulativeSums, into.cumulative);
}

void GatherAccrued(TotalsRun& whole, qint64 firstRow, qint64 endRow, Gathered& into)
{
    // Each account's rows are in one part alone, so its shares are gathered whole.
    for (const auto& [key, s] : accruedShares(whole, QStringLiteral("a.rowid >= ? AND a.rowid < ?"), {firstRow, endRow}))
        into.accrued[key] += s;
}

void GatherUnpaidLines(TotalsRun& part, const QString& dueAfter, Gathered& into)
{
    part.prepareWorkTables();
    const std::vector<Gathered::Lines> lines = unpaidLines(part, dueAfter);
    into.lines.insert(into.lines.end(), lines.begin(), lines.end());
}

void MonthSums(TotalsRun& run, const QList<QDate>& ends)
{
    // The month's work tables, made once per connection and emptied. The dates are untyped, so
    // they compare as the values a month's own run binds.
    const char* const tables[][2] = {
        {"TotalsMonthDates", "(Month INTEGER PRIMARY KEY, FromDate, ToDate, DayAfter, FromDay REAL, ToDay REAL)"},
        {"TotalsMonthSums", "(Kind INTEGER, Account TEXT COLLATE NOCASE, Month INTEGER, Amount REAL, YTD REAL, "
                            "InPeriod INTEGER, AmountNet REAL, YTDNet REAL, PRIMARY KEY (Kind, Month, Account)) WITHOUT ROWID"},
        {"TotalsMonthInvoices", "(Month INTEGER, Seq INTEGER, Account TEXT COLLATE NOCASE, Type TEXT, Amount REAL, Due REAL, "
                                "Tax REAL, AmountYTD REAL, DueYTD REAL, TaxYTD REAL, PRIMARY KEY (Month, Seq)) WITHOUT ROWID"}};
    for (const auto& table : tables) {
        run.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 %2").arg(QLatin1String(table[0]), QLatin1String(table[1])));
        run.run(QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(table[0])));
    }
    if (ends.isEmpty()) return;
    QVariantList dayAfters, firstDays;
    std::vector<QByteArray> bounds; // the days after the months' ends
    QDate from = vb::DateFromSql(run.yearStart);
    for (int k = 0; k < ends.size(); ++k) {
        const QString dayAfter = vb::SqlDate(ends[k].addDays(1));
        run.run(QStringLiteral("INSERT INTO temp.TotalsMonthDates (Month, FromDate, ToDate, DayAfter, FromDay, ToDay) "
                               "VALUES (?, ?, ?, ?, julianday(?), julianday(?))"),
            {k, vb::SqlDate(from), vb::SqlDate(ends[k]), dayAfter, vb::SqlDate(from), vb::SqlDate(ends[k])});
        dayAfters << dayAfter;
        bounds.push_back(dayAfter.toUtf8());
        firstDays << vb::SqlDate(from);
        from = ends[k].addDays(1);
    }
    // The first month whose bound (binding each month's, in order) is after a date: with the days
    // after the months' ends, the month of the date; after the last month, the number of months.
    const auto monthOf = [&](const QString& date) {
        QString sql = QStringLiteral("CASE");
        for (int k = 0; k < ends.size(); ++k) sql += QStringLiteral(" WHEN %1 < ? THEN %2").arg(date).arg(k);
        return sql + QStringLiteral(" ELSE %1 END").arg(ends.size());
    };
    const QByteArray yearStart = run.yearStart.toUtf8();
    monthOrdinaryRows(run, yearStart, bounds);

    // Each accrual in every month a run of that month reads it (from the month of its first day
    // on): its shares of the month and of the year to the month's end, as step 3 takes them
    // (AccruedSpread). The accruals of the months are read once. Ended is the first month that starts after the accrual's end
    // (by its stored end and by its day alike): from then on its share of the year stays what it
    // was at its end, and is added to those months as one sum of the account's ended accruals.
    {
        RawStatement accruals(RawStatement::handleOf(run.db),
            QStringLiteral("SELECT t.Account, t.AccruedTo, %1, %2, %4 FROM BTransactions AS t "
                           "WHERE t.Accrued <> 0 AND %3 AND t.AccruedFrom < ? AND t.AccruedTo >= ? "
                           "AND t.Account IN (SELECT a.Account FROM BAccounts AS a)")
                .arg(monthOf(QStringLiteral("t.AccruedFrom")),
                    monthOf(QStringLiteral("max(t.AccruedTo, COALESCE(date(t.AccruedTo), t.AccruedTo))")),
                    run.transactionFilter(), AccruedSpread::ColumnsSql())
                .toUtf8()
                .constData());
        const QVariantList values = dayAfters + firstDays + QVariantList{dayAfters.last(), run.yearStart};
        for (int i = 0; i < values.size(); ++i) accruals.bind(i + 1, values[i]);
        monthAccruals(run, accruals);
    }

    // Step 6's unpaid lines of each month: a line of the year counts in every month from its own,
    // still due at a month's end by what payments after that end paid.
    if (!run.accrualsModel && run.has(TotalsOptions::SkipOutstandingInvoices)) return;
    qint64 seq = 0;
    for (const Ledger& ledger : kLedgers) monthInvoices(run, ledger, yearStart, bounds, seq);
}

} // namespace TotalsCollect
