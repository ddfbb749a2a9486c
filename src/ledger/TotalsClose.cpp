#include "ledger/TotalsClose.h"

#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include <QSqlQuery>

namespace TotalsClose {

namespace {

// The number of the active period (the highest when several are active, as the statements take
// it); invalid when none is.
QVariant activePeriod(TotalsRun& run)
{
    QSqlQuery q
        = run.exec(QStringLiteral("SELECT [Number] FROM UPeriods WHERE Active <> 0 ORDER BY [Number] DESC LIMIT 1"));
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

void RetainedEarnings(TotalsRun& run)
{
    // Every profit-and-loss row counts, parents with only their own amounts (no roll-up yet).
    QSqlQuery q = run.exec(QStringLiteral("SELECT TOTAL(z.Amount), TOTAL(z.YTD) FROM ZAccountTotals AS z "
                                          "JOIN BAccounts AS a ON a.Account = z.Account "
                                          "WHERE z.Username = ? AND a.ReportRole IN ('I', 'E', 'C', 'B')"),
        {run.user});
    q.next();
    const double amount = q.value(0).toDouble();
    const double ytd = q.value(1).toDouble();
    q.finish();
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = ?, YTD = ? WHERE Username = ? AND Account IN "
                           "(SELECT Account FROM BAccounts WHERE SpecialRole = 'RetainedEarnings')"),
        {amount, ytd, run.user});
}

void DepreciationTotals(TotalsRun& run)
{
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = round(COALESCE(d.Cost, 0) - COALESCE(d.Depreciation, 0), 2) "
                           "FROM ZDepreciationTotals AS d WHERE d.Account = ZAccountTotals.Account "
                           "AND d.Username = ZAccountTotals.Username AND ZAccountTotals.Username = ?"),
        {run.user});
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = 0 FROM ZDepreciationTotals AS d "
                           "WHERE d.Account = ZAccountTotals.Account AND d.Username = ZAccountTotals.Username "
                           "AND ZAccountTotals.Username = ? AND d.[Remove] <> 0"),
        {run.user});
}

void ProprietorsOpeningBalance(TotalsRun& run)
{
    const QVariant period = activePeriod(run);
    if (!period.isValid()) return;
    QSqlQuery q
        = run.exec(QStringLiteral("SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND [Period] = ? "
                                  "AND OpeningAmount IS NOT NULL"),
            {run.role(QStringLiteral("CashAtBank")), period});
    // Without the bank's opening amount there is nothing to copy.
    if (!q.next()) return;
    const double amount = q.value(0).toDouble();
    q.finish();
    run.run(QStringLiteral("UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND [Period] = ?"),
        {amount, run.role(QStringLiteral("ProprietorsOpeningBalance")), period});
}

void OpeningBalances(TotalsRun& run)
{
    const QVariant period = activePeriod(run);
    if (!period.isValid()) return;
    // On or before FromDate: before the day after it, whatever the time of day stored.
    const QString dayAfterFrom = run.periodStart.addDays(1).toString(Qt::ISODate);
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = Amount + COALESCE(b.OpeningAmount, 0), "
                           "YTD = YTD + COALESCE(b.OpeningAmount, 0) FROM BOpeningBalances AS b "
                           "WHERE b.Account = ZAccountTotals.Account AND b.[Period] = ? AND b.OpeningDate < ? "
                           "AND ZAccountTotals.Username = ?"),
        {period, dayAfterFrom, run.user});
}

void KeepOwnAmounts(TotalsRun& run)
{
    run.run(
        QStringLiteral("UPDATE ZAccountTotals SET RealAmount = Amount, RealYTD = YTD WHERE Username = ?"), {run.user});
}

void RollUp(TotalsRun& run)
{
    QList<QVariant> levels;
    {
        QSqlQuery q = run.exec(QStringLiteral("SELECT DISTINCT [Level] FROM ZAccountTotals WHERE Username = ? "
                                              "ORDER BY [Level] DESC"),
            {run.user});
        while (q.next()) levels << q.value(0);
    }
    // A row of the account view (an account with a known tax code) rolls up unless its report
    // role is "N" or Null; with SkipDerivations the sale-of-asset account rolls up whatever its
    // role. Its parent is the parent account's found row. A level's rows are read after the
    // deeper levels have added into them.
    const bool saleOfAsset = run.has(TotalsOptions::SkipDerivations);
    for (const QVariant& level : levels) {
        run.run(QStringLiteral(
                    "UPDATE ZAccountTotals SET Amount = COALESCE(ZAccountTotals.Amount, 0) + s.Amount, "
                    "YTD = COALESCE(ZAccountTotals.YTD, 0) + s.YTD FROM (SELECT f.rid, TOTAL(z.Amount) AS Amount, "
                    "TOTAL(z.YTD) AS YTD FROM ZAccountTotals AS z "
                    "JOIN BAccounts AS a ON a.Account = z.Account JOIN UTaxCodes AS c ON a.TaxCode = c.Code "
                    "JOIN temp.TotalsFound AS f ON f.Account = z.ParentAccount "
                    "WHERE z.Username = ? AND z.[Level] IS ? "
                    "AND (a.ReportRole <> 'N' OR (? AND a.SpecialRole = 'SaleOfAsset')) "
                    "GROUP BY f.rid) AS s WHERE ZAccountTotals.rowid = s.rid"),
            {run.user, level, saleOfAsset});
    }
}

} // namespace TotalsClose
