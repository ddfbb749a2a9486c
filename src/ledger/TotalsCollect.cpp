#include "ledger/TotalsCollect.h"

#include "ledger/AccountAmount.h"
#include "ledger/Depreciation.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include <QSqlQuery>

namespace TotalsCollect {

namespace {

// The cumulative accounts: assets and liabilities that are not current ones. An account whose
// ReportRole is Null is neither cumulative nor, with the condition negated, not cumulative.
constexpr char kCumulative[] =
    "(a.ReportRole IN ('A', 'L') AND (a.SpecialRole IS NULL OR a.SpecialRole IN "
    "('TopLevelNoncurrentAssets', 'TopLevelNoncurrentLiabilities', 'CommercialLoan')))";

// Per-account sums of one kind of cashbook row, grouped in a single pass over the year's rows:
// the year sum, the period sum and whether any row falls in the period. selectSums names the
// three columns y, p and inPeriod over rows t of accounts a.
void collectSums(TotalsRun& run, const QString& selectSums, const QString& where, const QVariantList& values,
                 bool flipAssets)
{
    run.run(QStringLiteral("DELETE FROM temp.TotalsSums"));
    const QString flip = flipAssets ? QStringLiteral("a.ReportRole IN ('A', 'L')") : QStringLiteral("0");
    run.run(QStringLiteral("INSERT INTO temp.TotalsSums (Account, ParentAccount, [Level], YTD, Amount, InPeriod) "
                           "SELECT Account, ParentAccount, [Level], "
                           "CASE WHEN flip THEN 0.0 - y ELSE y END, CASE WHEN flip THEN 0.0 - p ELSE p END, inPeriod "
                           "FROM (SELECT a.Account, a.ParentAccount, a.[Level], %1 AS flip, %2 "
                           "FROM BAccounts AS a JOIN BTransactions AS t ON t.Account = a.Account "
                           "WHERE %3 GROUP BY a.Account, a.ParentAccount, a.[Level], a.ReportRole)")
                .arg(flip, selectSums, where),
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

void PrepareWorkTables(TotalsRun& run)
{
    run.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsSums (Account TEXT COLLATE NOCASE, "
                           "ParentAccount TEXT COLLATE NOCASE, [Level] INTEGER, YTD REAL, Amount REAL, InPeriod INTEGER)"));
    run.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsInvoices (Account TEXT COLLATE NOCASE, Type TEXT, "
                           "Amount REAL, Due REAL, Tax REAL, AmountYTD REAL, DueYTD REAL, TaxYTD REAL)"));
    run.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsShares (DebitAccount TEXT COLLATE NOCASE, "
                           "CreditAccount TEXT COLLATE NOCASE, DebitIsBank INTEGER, CreditIsBank INTEGER, "
                           "TaxAction TEXT, CreditAmount REAL, CreditYTD REAL, CreditAccruals REAL, "
                           "CreditAccrualsYTD REAL, DebitAmount REAL, DebitYTD REAL, DebitAccruals REAL, "
                           "DebitAccrualsYTD REAL, Tax REAL)"));
    run.run(QStringLiteral("DELETE FROM temp.TotalsSums"));
    run.run(QStringLiteral("DELETE FROM temp.TotalsInvoices"));
    run.run(QStringLiteral("DELETE FROM temp.TotalsShares"));
}

void OrdinaryTransactions(TotalsRun& run)
{
    const QString dc = run.reconciledOnly() ? QStringLiteral("t.ReconciledDate") : QStringLiteral("t.[Date]");
    const QString sums = QStringLiteral("COALESCE(SUM(t.Amount * t.AmountMultiplier), 0) AS y, "
                                        "COALESCE(SUM(CASE WHEN %1 >= ? THEN t.Amount * t.AmountMultiplier END), 0) AS p, "
                                        "MAX(%1 >= ?) AS inPeriod")
                             .arg(dc);
    const QString base = QStringLiteral("t.Accrued = 0 AND %1 AND %2 >= ? AND %2 < ?").arg(run.transactionFilter(), dc);
    const bool cumulativeBit = run.has(TotalsOptions::CumulativeBalances);

    // The accounts that are not cumulative: the year from YearStart, the period from FromDate.
    collectSums(run, sums,
                cumulativeBit ? base + QStringLiteral(" AND NOT ") + QLatin1String(kCumulative) : base,
                {run.fromDate, run.fromDate, run.yearStart, run.dayAfter}, true);
    insertSums(run, false);

    // The cumulative accounts: everything up to the end of the period, in both.
    if (cumulativeBit) {
        collectSums(run, sums, base + QStringLiteral(" AND ") + QLatin1String(kCumulative),
                    {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), run.dayAfter}, true);
        insertSums(run, false);
    }
}

void AccruedTransactions(TotalsRun& run)
{
    rebuildLookup(run);
    // An accrual counts by its own days whatever the date column; no sign change.
    const QString days = AccruedDaysSql();
    const QString sums = QStringLiteral("COALESCE(SUM(t.AccruedDaily * t.AmountMultiplier * %1), 0) AS y, "
                                        "COALESCE(SUM(CASE WHEN t.AccruedTo >= ? THEN "
                                        "t.AccruedDaily * t.AmountMultiplier * %1 END), 0) AS p, "
                                        "MAX(t.AccruedTo >= ?) AS inPeriod")
                             .arg(days);
    collectSums(run, sums,
                QStringLiteral("t.Accrued <> 0 AND %1 AND t.AccruedFrom < ? AND t.AccruedTo >= ?").arg(run.transactionFilter()),
                {run.toDate, run.yearStart, run.fromDate, run.toDate, run.fromDate, run.fromDate, run.dayAfter,
                 run.yearStart},
                false);

    // Accounts with a row: the accruals are added to it.
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = ZAccountTotals.Amount + s.Amount, YTD = ZAccountTotals.YTD + s.YTD "
                           "FROM (SELECT f.rid, c.Amount, c.YTD FROM temp.TotalsSums AS c JOIN %1 AS f "
                           "ON f.Account = c.Account) AS s WHERE ZAccountTotals.rowid = s.rid")
                .arg(TotalsRun::foundRows()),
            {run.user});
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
    const QDate end = run.periodEnd.addDays(1);
    const double period = CalculateDepreciation(run.db, run.user, run.periodStart, end, false);
    const double toDate = CalculateDepreciation(run.db, run.user, QDate(1900, 1, 1), end, true);
    run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level], Amount, YTD) "
                           "SELECT ?, Account, ParentAccount, [Level], ?, ? FROM BAccounts "
                           "WHERE SpecialRole = 'Depreciation' ORDER BY rowid"),
            {run.user, period, toDate});
}

void BlankRows(TotalsRun& run)
{
    rebuildLookup(run);
    run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level]) "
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
    for (const char* ledger : {"C", "D"}) {
        const bool creditor = *ledger == 'C';
        const QString sign = creditor ? QStringLiteral("0.0 - ") : QString();
        const QString table = creditor ? QStringLiteral("CInvoiceLines") : QStringLiteral("DInvoiceLines");
        run.run(QStringLiteral("INSERT INTO temp.TotalsInvoices "
                               "(Account, Type, Amount, Due, Tax, AmountYTD, DueYTD, TaxYTD) "
                               "SELECT a.Account, ?, "
                               "%1COALESCE(SUM(CASE WHEN l.[Date] >= ? THEN %2 END), 0), "
                               "%1COALESCE(SUM(CASE WHEN l.[Date] >= ? THEN l.StillDue END), 0), "
                               "COALESCE(SUM(CASE WHEN l.[Date] >= ? THEN %3 END), 0), "
                               "%1COALESCE(SUM(%2), 0), %1COALESCE(SUM(l.StillDue), 0), COALESCE(SUM(%3), 0) "
                               "FROM BAccounts AS a JOIN %4 AS l ON l.Account = a.Account "
                               "WHERE l.[Date] >= ? AND l.[Date] < ? GROUP BY a.Account")
                    .arg(sign, invoiced, tax, table),
                {QString::fromLatin1(ledger), run.fromDate, run.fromDate, run.fromDate, run.yearStart, run.dayAfter});
    }

    // Each ledger's period amount goes with its own year row, so an account on both debtor and
    // creditor lines counts each once.
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = ZAccountTotals.Amount + s.Amount, "
                           "AccrualsAmount = AccrualsAmount + s.Due, YTD = ZAccountTotals.YTD + s.AmountYTD, "
                           "AccrualsYTD = AccrualsYTD + s.DueYTD "
                           "FROM (SELECT f.rid, SUM(i.Amount) AS Amount, SUM(i.Due) AS Due, SUM(i.AmountYTD) AS AmountYTD, "
                           "SUM(i.DueYTD) AS DueYTD FROM temp.TotalsInvoices AS i JOIN %1 AS f ON f.Account = i.Account "
                           "GROUP BY f.rid) AS s WHERE ZAccountTotals.rowid = s.rid")
                .arg(TotalsRun::foundRows()),
            {run.user});

    QSqlQuery q = run.exec(QStringLiteral("SELECT i.Type, SUM(i.Due), SUM(i.Tax), SUM(i.DueYTD), SUM(i.TaxYTD) "
                                          "FROM temp.TotalsInvoices AS i JOIN %1 AS f ON f.Account = i.Account "
                                          "GROUP BY i.Type")
                               .arg(TotalsRun::foundRows()),
                           {run.user});
    while (q.next()) {
        const bool debtor = q.value(0).toString() == QLatin1String("D");
        (debtor ? run.period.debtor : run.period.creditor) += q.value(1).toDouble();
        (debtor ? run.period.debtorTax : run.period.creditorTax) += q.value(2).toDouble();
        (debtor ? run.year.debtor : run.year.creditor) += q.value(3).toDouble();
        (debtor ? run.year.debtorTax : run.year.creditorTax) += q.value(4).toDouble();
    }
}

} // namespace TotalsCollect
