#include "ledger/TotalsCollect.h"

#include "ledger/AccountAmount.h"
#include "ledger/Depreciation.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include "platform/Vb.h"

#include <QSqlQuery>
#include <cmath>

namespace TotalsCollect {

namespace {

// The cumulative accounts: assets and liabilities that are not current ones. An account whose
// ReportRole is Null is neither cumulative nor, with the condition negated, not cumulative.
constexpr char kCumulative[] = "(a.ReportRole IN ('A', 'L') AND (a.SpecialRole IS NULL OR a.SpecialRole IN "
                               "('TopLevelNoncurrentAssets', 'TopLevelNoncurrentLiabilities', 'CommercialLoan')))";

// Per-account sums of one kind of cashbook row, grouped in a single pass over the rows (t) that
// where selects: the year sum, the period sum and whether any row falls in the period
// (selectSums names them y, p and inPeriod), for the accounts (a) that meet a condition. The
// rows are read account by account (each account's rows seeked in the cashbook's account
// index, whatever statistics the planner has) and summed before the accounts are joined.
void collectSums(TotalsRun& run, const QString& selectSums, const QString& where, const QVariantList& values,
    bool flipAssets, const QString& accounts = QStringLiteral("1"))
{
    run.run(QStringLiteral("DELETE FROM temp.TotalsSums"));
    const QString flip = flipAssets ? QStringLiteral("a.ReportRole IN ('A', 'L')") : QStringLiteral("0");
    const QString only
        = QStringLiteral(" AND t.Account IN (SELECT a.Account FROM BAccounts AS a WHERE %1)").arg(accounts);
    run.run(QStringLiteral("INSERT INTO temp.TotalsSums (Account, ParentAccount, [Level], YTD, Amount, InPeriod) "
                           "SELECT a.Account, a.ParentAccount, a.[Level], CASE WHEN %1 THEN 0.0 - s.y ELSE s.y END, "
                           "CASE WHEN %1 THEN 0.0 - s.p ELSE s.p END, s.inPeriod "
                           "FROM (SELECT t.Account, %2 FROM BTransactions AS t WHERE %3%4 GROUP BY t.Account) AS s "
                           "JOIN BAccounts AS a ON a.Account = s.Account")
                .arg(flip, selectSums, where, only),
        values);
}

// The collected sums become rows: YTD and Amount in ZAccountTotals (the period sum is what the
// staging row would copy into Amount), the period sums as staging rows. onlyNew keeps to the
// accounts that had no row when ZAccountLookup was last rebuilt.
void insertSums(TotalsRun& run, bool onlyNew)
{
    const QString newOnly = QStringLiteral("Account NOT IN (SELECT Account FROM ZAccountLookup WHERE Username = ?)");
    const QVariantList values = onlyNew ? QVariantList{run.user, run.user} : QVariantList{run.user};
    run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level], YTD, Amount) "
                           "SELECT ?, Account, ParentAccount, [Level], YTD, Amount FROM temp.TotalsSums "
                           "WHERE %1 ORDER BY rowid")
                .arg(onlyNew ? newOnly : QStringLiteral("1")),
        values);
    run.run(QStringLiteral("INSERT INTO ZAccountTotalsYTD (Username, Account, ParentAccount, [Level], Amount) "
                           "SELECT ?, Account, ParentAccount, [Level], Amount FROM temp.TotalsSums "
                           "WHERE InPeriod AND %1 ORDER BY rowid")
                .arg(onlyNew ? newOnly : QStringLiteral("1")),
        values);
}

void rebuildLookup(TotalsRun& run)
{
    run.run(QStringLiteral("DELETE FROM ZAccountLookup WHERE Username = ?"), {run.user});
    run.run(QStringLiteral("INSERT INTO ZAccountLookup (Username, Account) "
                           "SELECT Username, Account FROM ZAccountTotals WHERE Username = ? ORDER BY rowid"),
        {run.user});
}

} // namespace

void OrdinaryTransactions(TotalsRun& run)
{
    const QString dc = run.reconciledOnly() ? QStringLiteral("t.ReconciledDate") : QStringLiteral("t.[Date]");
    const QString amount = QStringLiteral("t.Amount * t.AmountMultiplier");
    const QString accrued = run.has(TotalsOptions::TaxFormTiming) ? QStringLiteral("1") : QStringLiteral("t.Accrued = 0");
    const QString base
        = QStringLiteral("%1 AND %2 AND %3 >= ? AND %3 < ?").arg(accrued, run.transactionFilter(), dc);
    const bool cumulativeBit = run.has(TotalsOptions::CumulativeBalances);

    // The accounts that are not cumulative: the year from YearStart, the period from FromDate.
    const QString notCumulative = QStringLiteral("NOT ") + QLatin1String(kCumulative);
    if (run.yearStart == run.fromDate) {
        // One range: the period sum is the year sum (the database computes it once).
        collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(%1), 0) AS p, 1 AS inPeriod").arg(amount), base,
            {run.yearStart, run.dayAfter}, true, cumulativeBit ? notCumulative : QStringLiteral("1"));
    } else {
        collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(CASE WHEN %2 >= ? THEN %1 END), 0) AS p, "
                           "MAX(%2 >= ?) AS inPeriod")
                .arg(amount, dc),
            base, {run.fromDate, run.fromDate, run.yearStart, run.dayAfter}, true,
            cumulativeBit ? notCumulative : QStringLiteral("1"));
    }
    insertSums(run, false);

    // The cumulative accounts: everything up to the end of the period, in both. Rows before the
    // start of an active period with opening balances are in those openings already, so they
    // count from its start (once, through the openings, which a run from that start adds).
    if (cumulativeBit) {
        collectSums(run,
            QStringLiteral("COALESCE(SUM(%1), 0) AS y, COALESCE(SUM(%1), 0) AS p, 1 AS inPeriod").arg(amount), base,
            {run.cumulativeFrom(), run.dayAfter}, true, QLatin1String(kCumulative));
        insertSums(run, false);
    }
}

void AccruedTransactions(TotalsRun& run)
{
    rebuildLookup(run);
    run.refreshFound();
    // An accrual counts by its own days whatever the date column; no sign change.
    const QString days = AccruedDaysSql();
    // Each account's shares to the cent.
    const QString sums = QStringLiteral("round(COALESCE(SUM(t.AccruedDaily * t.AmountMultiplier * %1), 0), 2) AS y, "
                                        "round(COALESCE(SUM(CASE WHEN t.AccruedTo >= ? THEN "
                                        "t.AccruedDaily * t.AmountMultiplier * %1 END), 0), 2) AS p, "
                                        "MAX(t.AccruedTo >= ?) AS inPeriod")
                             .arg(days);
    collectSums(run, sums,
        QStringLiteral("t.Accrued <> 0 AND %1 AND t.AccruedFrom < ? AND t.AccruedTo >= ?").arg(run.transactionFilter()),
        {run.toDate, run.yearStart, run.fromDate, run.toDate, run.fromDate, run.fromDate, run.dayAfter, run.yearStart},
        false);

    // Accounts with a row: the accruals are added to it.
    run.run(QStringLiteral(
        "UPDATE ZAccountTotals SET Amount = ZAccountTotals.Amount + s.Amount, YTD = ZAccountTotals.YTD + s.YTD "
        "FROM (SELECT f.rid, c.Amount, c.YTD FROM temp.TotalsSums AS c JOIN temp.TotalsFound AS f "
        "ON f.Account = c.Account) AS s WHERE ZAccountTotals.rowid = s.rid"));
    // Accounts with accruals only: rows of their own.
    insertSums(run, true);
}

void Depreciation(TotalsRun& run)
{
    // The sale rows take the profit or loss on sale; an account that has a row already takes it
    // there, so a gain or loss counts once.
    for (const char* role : {"ProfitOnSale", "LossOnSale"}) {
        run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level]) "
                               "SELECT ?, a.Account, a.ParentAccount, a.[Level] FROM BAccounts AS a "
                               "WHERE a.SpecialRole = ? AND NOT EXISTS "
                               "(SELECT 1 FROM ZAccountTotals AS z WHERE z.Username = ? AND z.Account = a.Account) "
                               "ORDER BY a.rowid"),
            {run.user, QString::fromLatin1(role), run.user});
    }
    // The schedules from the first purchase, with the totals and the sales; the year to date from
    // the year start and the period from FromDate (the written-down values use all of it).
    double period = 0, toDate = 0;
    // Each figure to the cent, as the written-down values are (see DepreciationTotals): the charge
    // of a range is what the rounded depreciation to its end exceeds the rounded depreciation to
    // its start by.
    const double all = CalculateDepreciation(run.db, run.user, QDate(1900, 1, 1), run.periodEnd.addDays(1), true,
        vb::DateFromSql(run.yearStart), &toDate, run.periodStart, &period);
    // Asset by asset, as the written-down values and the gains are rounded.
    Q_UNUSED(all);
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
    run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level], Amount, YTD) "
                           "SELECT ?, Account, ParentAccount, [Level], ?, ? FROM BAccounts "
                           "WHERE SpecialRole = 'Depreciation' ORDER BY rowid"),
        {run.user, period, toDate});
}

void BlankRows(TotalsRun& run)
{
    rebuildLookup(run);
    run.run(
        QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level]) "
                       "SELECT ?, Account, ParentAccount, [Level] FROM BAccounts "
                       "WHERE Account NOT IN (SELECT Account FROM ZAccountLookup WHERE Username = ?) ORDER BY rowid"),
        {run.user, run.user});
}

void OutstandingInvoices(TotalsRun& run)
{
    // Under the accruals model a line counts by what was invoiced, and its payments count
    // nowhere else; the unpaid part still makes the debtor and creditor sums and the tax
    // provisions. Under any other model a line counts by its unpaid part alone.
    const QString invoiced = run.accrualsModel ? QStringLiteral("l.TotalDue") : QStringLiteral("l.StillDue");
    const QString tax = QStringLiteral("l.StillDue - l.StillDue / (1 + l.Tax)");
    // The period part of a sum over the year's lines; the year's sum itself when the two ranges
    // are one.
    const bool oneRange = run.yearStart == run.fromDate;
    const auto inPeriod = [&](const QString& value) {
        return oneRange ? value : QStringLiteral("CASE WHEN l.[Date] >= ? THEN %1 END").arg(value);
    };
    for (const char* ledger : {"C", "D"}) {
        const bool creditor = *ledger == 'C';
        const QString sign = creditor ? QStringLiteral("0.0 - ") : QString();
        const QString table = creditor ? QStringLiteral("CInvoiceLines") : QStringLiteral("DInvoiceLines");
        const QString payments = creditor ? QStringLiteral("CInvoicePayments") : QStringLiteral("DInvoicePayments");
        // What was still due at the end date: what is due now and what payments made after it paid.
        // The payments after it are summed once for each of the year's lines that has any, and
        // looked up by the sums below.
        run.run(QStringLiteral("DELETE FROM temp.TotalsPaidAfter"));
        run.run(QStringLiteral("INSERT OR IGNORE INTO temp.TotalsPaidAfter (LineNumber, Paid) SELECT x.LineNumber, "
                               "(SELECT TOTAL(p.Amount) FROM %1 AS p JOIN BTransactions AS t ON t.[Number] = "
                               "p.TransactionNumber WHERE p.InvoiceLineNumber = x.LineNumber AND t.[Date] >= ?) "
                               "FROM %2 AS x WHERE x.[Date] >= ? AND x.[Date] < ? AND EXISTS "
                               "(SELECT 1 FROM %1 AS p WHERE p.InvoiceLineNumber = x.LineNumber)")
                    .arg(payments, table),
            {run.dayAfter, run.yearStart, run.dayAfter});
        const QString lines = QStringLiteral(
            "(SELECT x.Account, x.[Date], x.TotalDue, x.Tax, round(x.StillDue + COALESCE((SELECT d.Paid FROM "
            "temp.TotalsPaidAfter AS d WHERE d.LineNumber = x.LineNumber), 0.0), 2) AS StillDue FROM %1 AS x "
            "WHERE x.[Date] >= ? AND x.[Date] < ?)")
                                  .arg(table);
        QVariantList values = {QString::fromLatin1(ledger)};
        if (!oneRange) values << run.fromDate << run.fromDate << run.fromDate;
        values << run.yearStart << run.dayAfter;
        // Each account's lines are seeked in the lines' account index, summed, then joined.
        run.run(
            QStringLiteral("INSERT INTO temp.TotalsInvoices "
                           "(Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD) "
                           "SELECT a.Account, ?, s.Amount, s.Due, s.Tax, s.AmountYTD, s.DueYTD, s.TaxYTD "
                           "FROM (SELECT l.Account, %1COALESCE(SUM(%2), 0) AS Amount, %1COALESCE(SUM(%3), 0) AS Due, "
                           "COALESCE(SUM(%4), 0) AS Tax, %1COALESCE(SUM(%5), 0) AS AmountYTD, "
                           "%1COALESCE(SUM(l.StillDue), 0) AS DueYTD, COALESCE(SUM(%6), 0) AS TaxYTD "
                           "FROM %7 AS l WHERE l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account) AS s "
                           "JOIN BAccounts AS a ON a.Account = s.Account")
                .arg(sign, inPeriod(invoiced), inPeriod(QStringLiteral("l.StillDue")), inPeriod(tax), invoiced, tax,
                    lines),
            values);
    }

    // Each ledger's period amount goes with its own year row, so an account on both debtor and
    // creditor lines counts each once.
    run.run(QStringLiteral(
        "UPDATE ZAccountTotals SET Amount = ZAccountTotals.Amount + s.Amount, "
        "AccrualsAmount = AccrualsAmount + s.Due, YTD = ZAccountTotals.YTD + s.AmountYTD, "
        "AccrualsYTD = AccrualsYTD + s.DueYTD "
        "FROM (SELECT f.rid, SUM(i.Amount) AS Amount, SUM(i.Due) AS Due, SUM(i.AmountYTD) AS AmountYTD, "
        "SUM(i.DueYTD) AS DueYTD FROM temp.TotalsInvoices AS i JOIN temp.TotalsFound AS f ON f.Account = i.Account "
        "GROUP BY f.rid) AS s WHERE ZAccountTotals.rowid = s.rid"));

    QSqlQuery q
        = run.exec(QStringLiteral("SELECT i.Type, SUM(i.Due), SUM(i.Tax), SUM(i.DueYTD), SUM(i.TaxYTD) "
                                  "FROM temp.TotalsInvoices AS i JOIN temp.TotalsFound AS f ON f.Account = i.Account "
                                  "GROUP BY i.Type"));
    while (q.next()) {
        const bool debtor = q.value(0).toString() == QLatin1String("D");
        (debtor ? run.period.debtor : run.period.creditor) += q.value(1).toDouble();
        (debtor ? run.period.debtorTax : run.period.creditorTax) += q.value(2).toDouble();
        (debtor ? run.year.debtor : run.year.creditor) += q.value(3).toDouble();
        (debtor ? run.year.debtorTax : run.year.creditorTax) += q.value(4).toDouble();
    }
}

} // namespace TotalsCollect
