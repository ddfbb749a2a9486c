#include "ledger/TotalsCollect.h"

#include "ledger/AccountAmount.h"
#include "ledger/Depreciation.h"
#include "ledger/RawStatement.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include "platform/Vb.h"

#include <QSqlQuery>
#include <array>
#include <cmath>
#include <vector>

namespace TotalsCollect {

namespace {

// The cumulative accounts: assets and liabilities that are not current ones. An account whose
// ReportRole is Null is neither cumulative nor, with the condition negated, not cumulative.
constexpr char kCumulative[] = "(a.ReportRole IN ('A', 'L') AND (a.SpecialRole IS NULL OR a.SpecialRole IN "
                               "('TopLevelNoncurrentAssets', 'TopLevelNoncurrentLiabilities', 'CommercialLoan')))";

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

// The invoice lines of step 6, creditors' then debtors'.
struct Ledger {
    const char* type;
    const char* lines;
    const char* payments;
};
constexpr Ledger kLedgers[] = {{"C", "CInvoiceLines", "CInvoicePayments"}, {"D", "DInvoiceLines", "DInvoicePayments"}};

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
    const QString tax = QStringLiteral("l.StillDue - l.StillDue / (1 + l.Tax)");
    const auto period = [&](const QString& value) {
        return inPeriod.isEmpty() ? value : QStringLiteral("CASE WHEN %1 THEN %2 END").arg(inPeriod, value);
    };
    const QString sign = *ledger.type == 'C' ? QStringLiteral("0.0 - ") : QString();
    return QStringLiteral("SELECT l.Account%8, %1COALESCE(SUM(%2), 0) AS Amount, %1COALESCE(SUM(%3), 0) AS Due, "
                          "COALESCE(SUM(%4), 0) AS Tax, %1COALESCE(SUM(%5), 0) AS AmountYTD, "
                          "%1COALESCE(SUM(l.StillDue), 0) AS DueYTD, COALESCE(SUM(%6), 0) AS TaxYTD "
                          "FROM %7 AS l WHERE l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account%8")
        .arg(sign, period(invoiced), period(QStringLiteral("l.StillDue")), period(tax), invoiced, tax, lines, by);
}

// The kinds of rows MonthSums collects.
enum MonthKind { OrdinaryKind = 0, AccruedKind = 1 };

// The sums of the run's month from what MonthSums collected, as collectSums would read them
// from the cashbook: the ordinary rows' year is their months' sums to this one, an accrual's
// shares were collected for each month whole.
void monthSums(TotalsRun& run, MonthKind kind, bool flipAssets, const QString& accounts = QStringLiteral("1"))
{
    const bool ordinary = kind == OrdinaryKind;
    const QString sums = ordinary ? QStringLiteral("TOTAL(m.Amount) AS y, TOTAL(CASE WHEN m.Month = ? THEN m.Amount "
                                                   "END) AS p, MAX(m.Month = ?) AS inPeriod")
                                  : QStringLiteral("round(TOTAL(m.YTD), 2) AS y, round(TOTAL(m.Amount), 2) AS p, "
                                                   "MAX(m.InPeriod) AS inPeriod");
    const QVariantList values = ordinary ? QVariantList{run.month, run.month, int(kind), run.month}
                                         : QVariantList{int(kind), run.month};
    fillSums(run,
        QStringLiteral("SELECT m.Account, %1 FROM temp.TotalsMonthSums AS m WHERE m.Kind = ? AND m.Month %2 ? "
                       "AND m.Account IN (SELECT a.Account FROM BAccounts AS a WHERE %3) GROUP BY m.Account")
            .arg(sums, ordinary ? QStringLiteral("<=") : QStringLiteral("="), accounts),
        values, flipAssets);
}

// The collected sums become rows, in their order: YTD and Amount (the period sum), and the period
// sum as a staging row when any row falls in the period.
void addSums(TotalsRun& run, const Collected& sums)
{
    for (const AccountSums& s : sums) run.addRow(*s.account, s.amount, s.ytd);
    for (const AccountSums& s : sums)
        if (s.inPeriod) run.stage(*s.account, s.amount);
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
    const QString notCumulative = QStringLiteral("NOT ") + QLatin1String(kCumulative);
    Collected sums;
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
            {run.cumulativeFrom(), run.dayAfter}, true, QLatin1String(kCumulative)));
}

void AccruedTransactions(TotalsRun& run)
{
    // An accrual counts by its own days whatever the date column; no sign change.
    const QString days = AccruedDaysSql();
    // Each account's shares to the cent.
    const QString sums = QStringLiteral("round(COALESCE(SUM(t.AccruedDaily * t.AmountMultiplier * %1), 0), 2) AS y, "
                                        "round(COALESCE(SUM(CASE WHEN t.AccruedTo >= ? THEN "
                                        "t.AccruedDaily * t.AmountMultiplier * %1 END), 0), 2) AS p, "
                                        "MAX(t.AccruedTo >= ?) AS inPeriod")
                             .arg(days);
    Collected collected;
    if (run.month >= 0) {
        monthSums(run, AccruedKind, false);
        collected = filledSums(run);
    } else {
        collected = collectSums(run, sums,
            QStringLiteral("t.Accrued <> 0 AND %1 AND t.AccruedFrom < ? AND t.AccruedTo >= ?").arg(run.transactionFilter()),
            {run.toDate, run.yearStart, run.fromDate, run.toDate, run.fromDate, run.fromDate, run.dayAfter, run.yearStart},
            false);
    }

    // Accounts with a row: the accruals are added to it. Accounts with accruals only: rows of
    // their own.
    Collected only;
    for (const AccountSums& c : collected) {
        if (TotalsRow* r = run.foundByKey(c.account->key)) {
            r->amount += c.amount;
            r->ytd += c.ytd;
        } else {
            only.push_back(c);
        }
    }
    addSums(run, only);
}

void Depreciation(TotalsRun& run)
{
    // The sale rows take the profit or loss on sale; an account that has a row already takes it
    // there, so a gain or loss counts once.
    for (const char* role : {"profitonsale", "lossonsale"})
        for (const TotalsAccount& a : run.chart())
            if (a.specialKey == role && !run.foundByKey(a.key)) run.addRow(a, 0, 0);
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
        if (a.specialKey == "depreciation") run.addRow(a, period, toDate);
}

void BlankRows(TotalsRun& run)
{
    for (const TotalsAccount& a : run.chart())
        if (!run.foundByKey(a.key)) run.addRow(a, 0, 0);
}

void OutstandingInvoices(TotalsRun& run)
{
    // Each account's sums of one ledger's unpaid lines, as the ledgers give them.
    struct Lines {
        const TotalsAccount* account;
        bool debtor;
        double amount, due, tax, amountYTD, dueYTD, taxYTD;
    };
    std::vector<Lines> lines;
    if (run.month >= 0) {
        run.run(QStringLiteral("INSERT INTO temp.TotalsInvoices (Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, "
                               "TaxYTD) SELECT Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD "
                               "FROM temp.TotalsMonthInvoices WHERE Month = ? ORDER BY rowid"),
            {run.month});
        RawStatement q = run.statement(QStringLiteral("SELECT Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD "
                                                      "FROM temp.TotalsInvoices ORDER BY rowid"));
        while (q.step())
            if (const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0))))
                lines.push_back({a, q.text(1) == "D", q.real(2), q.real(3), q.real(4), q.real(5), q.real(6), q.real(7)});
    } else {
        // The period's sums are the year's when the two ranges are one.
        const bool oneRange = run.yearStart == run.fromDate;
        for (const Ledger& ledger : kLedgers) {
            // What was still due at the end date: what is due now and what payments made after it paid.
            // The payments after it are summed once for each of the year's lines that has any, and
            // looked up by the sums below.
            run.run(QStringLiteral("DELETE FROM temp.TotalsPaidAfter"));
            run.run(QStringLiteral("INSERT OR IGNORE INTO temp.TotalsPaidAfter (LineNumber, Paid) SELECT x.LineNumber, "
                                   "(SELECT TOTAL(p.Amount) FROM %1 AS p JOIN BTransactions AS t ON t.[Number] = "
                                   "p.TransactionNumber WHERE p.InvoiceLineNumber = x.LineNumber AND t.[Date] >= ?) "
                                   "FROM %2 AS x WHERE x.[Date] >= ? AND x.[Date] < ? AND EXISTS "
                                   "(SELECT 1 FROM %1 AS p WHERE p.InvoiceLineNumber = x.LineNumber)")
                        .arg(QLatin1String(ledger.payments), QLatin1String(ledger.lines)),
                {run.dayAfter, run.yearStart, run.dayAfter});
            // Joined rather than asked for in the line's expression, which every sum below repeats.
            const QString unpaid = QStringLiteral(
                "(SELECT x.Account, x.[Date], x.TotalDue, x.Tax, round(x.StillDue + COALESCE(d.Paid, 0.0), 2) AS StillDue "
                "FROM %1 AS x LEFT JOIN temp.TotalsPaidAfter AS d ON d.LineNumber = x.LineNumber "
                "WHERE x.[Date] >= ? AND x.[Date] < ?)")
                                      .arg(QLatin1String(ledger.lines));
            QVariantList values;
            if (!oneRange) values << run.fromDate << run.fromDate << run.fromDate;
            values << run.yearStart << run.dayAfter;
            RawStatement q = run.statement(
                invoiceSums(run, ledger, unpaid, oneRange ? QString() : QStringLiteral("l.[Date] >= ?")));
            q.bindAll(values);
            while (q.step())
                if (const TotalsAccount* a = run.chartAccount(TotalsSql::key(q.text(0))))
                    lines.push_back({a, *ledger.type == 'D', q.real(1), q.real(2), q.real(3), q.real(4), q.real(5), q.real(6)});
        }
    }

    // Each ledger's period amount goes with its own year row, so an account on both debtor and
    // creditor lines counts each once; the invoice sums take every account's lines.
    QHash<TotalsRow*, std::array<TotalsSql::Sum, 4>> byRow;
    std::vector<TotalsRow*> order;
    TotalsSql::Sum due[2], tax[2], dueYTD[2], taxYTD[2];
    for (const Lines& l : lines) {
        TotalsRow* r = run.foundByKey(l.account->key);
        if (!r) continue;
        auto it = byRow.find(r);
        if (it == byRow.end()) {
            it = byRow.insert(r, {});
            order.push_back(r);
        }
        (*it)[0].add(l.amount);
        (*it)[1].add(l.due);
        (*it)[2].add(l.amountYTD);
        (*it)[3].add(l.dueYTD);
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

void MonthSums(TotalsRun& run, const QList<QDate>& ends)
{
    // The month's work tables, made once per connection and emptied. The dates are untyped, so
    // they compare as the values a month's own run binds.
    const char* const tables[][2] = {
        {"TotalsMonthDates", "Month INTEGER PRIMARY KEY, FromDate, ToDate, DayAfter, FromDay REAL, ToDay REAL"},
        {"TotalsMonthSums", "Kind INTEGER, Account TEXT COLLATE NOCASE, Month INTEGER, Amount REAL, YTD REAL, "
                            "InPeriod INTEGER, PRIMARY KEY (Kind, Account, Month)"},
        {"TotalsMonthPayments", "Type TEXT, Line INTEGER, Month INTEGER, Amount REAL, PRIMARY KEY (Type, Line, Month)"},
        {"TotalsMonthInvoices", "Month INTEGER, Account TEXT COLLATE NOCASE, Type TEXT, Amount REAL, Due REAL, Tax REAL, "
                                "AmountYTD REAL, DueYTD REAL, TaxYTD REAL"},
        {"TotalsMonthAccruals", "Account TEXT COLLATE NOCASE, AccruedTo, Daily REAL, FromDay REAL, ToDay REAL, YearFromDay REAL, "
                                "First INTEGER, Ended INTEGER"}};
    for (const auto& table : tables) {
        run.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(table[0]), QLatin1String(table[1])));
        run.run(QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(table[0])));
    }
    if (ends.isEmpty()) return;
    QVariantList dayAfters, firstDays;
    QDate from = vb::DateFromSql(run.yearStart);
    for (int k = 0; k < ends.size(); ++k) {
        const QString dayAfter = vb::SqlDate(ends[k].addDays(1));
        run.run(QStringLiteral("INSERT INTO temp.TotalsMonthDates (Month, FromDate, ToDate, DayAfter, FromDay, ToDay) "
                               "VALUES (?, ?, ?, ?, julianday(?), julianday(?))"),
            {k, vb::SqlDate(from), vb::SqlDate(ends[k]), dayAfter, vb::SqlDate(from), vb::SqlDate(ends[k])});
        dayAfters << dayAfter;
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
    const OrdinaryRows rows(run);

    // The ordinary rows of the months in one pass over the cashbook's account index: each
    // account's rows of a month are seeked and summed (a sum of nothing, no rows, is dropped).
    run.run(QStringLiteral("INSERT INTO temp.TotalsMonthSums (Kind, Account, Month, Amount, InPeriod) "
                           "SELECT %1, a.Account, m.Month, (SELECT SUM(COALESCE(%2, 0)) FROM BTransactions AS t "
                           "WHERE t.Account = a.Account AND %3 AND %4 >= m.FromDate AND %4 < m.DayAfter), 1 "
                           "FROM BAccounts AS a CROSS JOIN temp.TotalsMonthDates AS m")
                .arg(int(OrdinaryKind))
                .arg(rows.amount, rows.condition, rows.dc));
    run.run(QStringLiteral("DELETE FROM temp.TotalsMonthSums WHERE Kind = ? AND Amount IS NULL"), {int(OrdinaryKind)});

    // Each accrual in every month a run of that month reads it (from the month of its first day
    // on): the days of the month and of the year to the month's end, as step 3 counts them
    // (AccruedDaysSql). The accruals of the months are read once, with their days as day numbers:
    // julianday of the earlier of two dates is the lesser day number, so each share is the
    // same product step 3 takes. Ended is the first month that starts after the accrual's end
    // (by its stored end and by its day alike): from then on its share of the year stays what it
    // was at its end, and is added to those months as one sum of the account's ended accruals.
    run.run(QStringLiteral("INSERT INTO temp.TotalsMonthAccruals (Account, AccruedTo, Daily, FromDay, ToDay, YearFromDay, "
                           "First, Ended) SELECT t.Account, t.AccruedTo, t.AccruedDaily * t.AmountMultiplier, "
                           "julianday(date(t.AccruedFrom)), julianday(date(t.AccruedTo)), "
                           "julianday(max(date(t.AccruedFrom), ?)), %1, %2 FROM BTransactions AS t "
                           "WHERE t.Accrued <> 0 AND %3 AND t.AccruedFrom < ? AND t.AccruedTo >= ? "
                           "AND t.Account IN (SELECT a.Account FROM BAccounts AS a)")
                .arg(monthOf(QStringLiteral("t.AccruedFrom")),
                    monthOf(QStringLiteral("max(t.AccruedTo, COALESCE(date(t.AccruedTo), t.AccruedTo))")),
                    run.transactionFilter()),
        QVariantList{run.yearStart} + dayAfters + firstDays + QVariantList{dayAfters.last(), run.yearStart});
    const QString share = QStringLiteral("c.Daily * max(0, min(c.ToDay, m.ToDay) - %1)");
    run.run(QStringLiteral("INSERT INTO temp.TotalsMonthSums (Kind, Account, Month, Amount, YTD, InPeriod) "
                           "SELECT %1, s.Account, s.Month, SUM(s.Amount), SUM(s.YTD), MAX(s.InPeriod) FROM ("
                           "SELECT c.Account, m.Month, CASE WHEN c.AccruedTo >= m.FromDate THEN %2 END AS Amount, "
                           "%3 AS YTD, c.AccruedTo >= m.FromDate AS InPeriod "
                           "FROM temp.TotalsMonthAccruals AS c CROSS JOIN temp.TotalsMonthDates AS m "
                           "ON m.Month >= c.First AND m.Month < c.Ended "
                           "UNION ALL SELECT e.Account, m.Month, NULL, e.YTD, 0 FROM (SELECT c.Account, "
                           "max(c.First, c.Ended) AS Since, SUM(c.Daily * max(0, c.ToDay - c.YearFromDay)) AS YTD "
                           "FROM temp.TotalsMonthAccruals AS c GROUP BY c.Account, Since) AS e "
                           "CROSS JOIN temp.TotalsMonthDates AS m ON m.Month >= e.Since) AS s GROUP BY s.Account, s.Month")
                .arg(int(AccruedKind))
                .arg(share.arg(QStringLiteral("max(c.FromDay, m.FromDay)")), share.arg(QStringLiteral("c.YearFromDay"))));

    // Step 6's unpaid lines of each month: a line of the year counts in every month from its own,
    // still due at a month's end by what payments after that end paid.
    if (!run.accrualsModel && run.has(TotalsOptions::SkipOutstandingInvoices)) return;
    for (const Ledger& ledger : kLedgers) {
        const QString type = QString::fromLatin1(ledger.type);
        // What payments made after each month's end paid on each line of the year.
        run.run(QStringLiteral("INSERT INTO temp.TotalsMonthPayments (Type, Line, Month, Amount) "
                               "SELECT ?, p.InvoiceLineNumber, m.Month, TOTAL(p.Amount) FROM (SELECT x.LineNumber "
                               "FROM %2 AS x WHERE x.[Date] >= ? AND x.[Date] < ?) AS x CROSS JOIN %1 AS p "
                               "ON p.InvoiceLineNumber = x.LineNumber CROSS JOIN BTransactions AS t "
                               "ON t.[Number] = p.TransactionNumber CROSS JOIN temp.TotalsMonthDates AS m "
                               "ON t.[Date] >= m.DayAfter GROUP BY p.InvoiceLineNumber, m.Month")
                    .arg(QLatin1String(ledger.payments), QLatin1String(ledger.lines)),
            {type, run.yearStart, dayAfters.last()});
        // The lines as step 6 sums them, in fewer rows: a line's part still due at every month's end
        // is its StillDue now, summed with the account's other lines of the month at the same rate
        // from that month on, and what was paid after the month's end as a line of that month alone.
        const QString year = QStringLiteral("x.[Date] >= ? AND x.[Date] < ?");
        const QString lines = QStringLiteral(
            "(SELECT g.Account, g.lm, m.Month, g.TotalDue, g.Tax, g.StillDue FROM (SELECT x.Account, %1 AS lm, x.Tax, "
            "TOTAL(x.TotalDue) AS TotalDue, TOTAL(round(x.StillDue, 2)) AS StillDue FROM %2 AS x WHERE %3 "
            "GROUP BY x.Account, lm, x.Tax) AS g CROSS JOIN temp.TotalsMonthDates AS m ON m.Month >= g.lm "
            "UNION ALL SELECT x.Account, x.lm, p.Month, 0, x.Tax, round(x.StillDue + p.Amount, 2) - round(x.StillDue, 2) "
            "FROM temp.TotalsMonthPayments AS p CROSS JOIN (SELECT x.LineNumber, x.Account, x.Tax, x.StillDue, %1 AS lm "
            "FROM %2 AS x WHERE %3) AS x ON x.LineNumber = p.Line WHERE p.Type = ? AND p.Month >= x.lm)")
                                  .arg(monthOf(QStringLiteral("x.[Date]")), QLatin1String(ledger.lines), year);
        QVariantList bound = QVariantList{type};
        for (int part = 0; part < 2; ++part) bound << dayAfters << run.yearStart << dayAfters.last();
        bound << type;
        run.run(QStringLiteral("INSERT INTO temp.TotalsMonthInvoices (Month, Account, Type, Amount, Due, Tax, AmountYTD, "
                               "DueYTD, TaxYTD) SELECT s.Month, a.Account, ?, s.Amount, s.Due, s.Tax, s.AmountYTD, "
                               "s.DueYTD, s.TaxYTD FROM (%1) AS s JOIN BAccounts AS a ON a.Account = s.Account")
                    .arg(invoiceSums(run, ledger, lines, QStringLiteral("l.lm = l.Month"), QStringLiteral(", l.Month"))),
            bound);
    }
}

} // namespace TotalsCollect
