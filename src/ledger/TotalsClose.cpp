#include "ledger/TotalsClose.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/SystemRoles.h"

#include <QSqlQuery>
#include <algorithm>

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

// What the cash drawer opens the active period with: the opening amount typed for it, or, when
// none was typed (or nil), the takings held in it at the year start, dated before it and banked
// on or after it (the drawer's rows, ledger/DrawerRows.h). typed tells which.
double drawerOpening(TotalsRun& run, const QVariant& period, bool* typed)
{
    *typed = false;
    const QString drawer = run.role(SystemRole::RetainedCash);
    if (drawer.isEmpty()) return 0;
    QSqlQuery q = run.exec(QStringLiteral("SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND [Period] = ? "
                                          "AND OpeningAmount IS NOT NULL AND OpeningAmount <> 0"),
        {drawer, period});
    if (q.next()) {
        *typed = true;
        const double amount = q.value(0).toDouble();
        q.finish();
        return amount;
    }
    q.finish();
    return TotalsDerive::DrawerHeldAtYearStart(run);
}

} // namespace

void RetainedEarnings(TotalsRun& run)
{
    // Every profit-and-loss row counts, parents with only their own amounts (no roll-up yet).
    TotalsSql::Sum amount, ytd;
    for (const TotalsRow* r : run.inAccountOrder()) {
        if (!r->inChart || r->nullReportRole) continue;
        const QByteArray role = TotalsSql::key(r->reportRole);
        if (role != "i" && role != "e" && role != "c" && role != "b") continue;
        amount.add(r->amount);
        ytd.add(r->ytd);
    }
    for (TotalsRow& r : run.rows()) {
        if (!r.inChart || TotalsSql::key(r.specialRole) != TotalsSql::key(SystemRole::RetainedEarnings.toUtf8())) continue;
        r.amount = amount.total();
        r.ytd = ytd.total();
    }
}

void DepreciationTotals(TotalsRun& run)
{
    // The asset accounts' written-down values to the cent; 0 for those whose assets were all sold.
    QHash<QByteArray, double> values;
    QSqlQuery q = run.exec(QStringLiteral("SELECT Account, round(COALESCE(Cost, 0) - COALESCE(Depreciation, 0), 2), "
                                          "COALESCE([Remove] <> 0, 0) FROM ZDepreciationTotals WHERE Username = ? "
                                          "AND Account IS NOT NULL"),
        {run.user});
    while (q.next()) {
        const QVariant value = q.value(1);
        values.insert(TotalsSql::key(q.value(0).toString().toUtf8()),
            q.value(2).toBool() ? 0.0 : (value.isNull() ? TotalsSql::kNull : value.toDouble()));
    }
    q.finish();
    if (values.isEmpty()) return;
    for (TotalsRow& r : run.rows()) {
        auto it = values.constFind(r.key);
        if (!r.nullAccount && it != values.constEnd()) r.amount = *it;
    }
}

void ProprietorsOpeningBalance(TotalsRun& run)
{
    const QVariant period = activePeriod(run);
    if (!period.isValid()) return;
    QSqlQuery q
        = run.exec(QStringLiteral("SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND [Period] = ? "
                                  "AND OpeningAmount IS NOT NULL"),
            {run.role(SystemRole::CashAtBank), period});
    // Without the bank's opening amount there is nothing to copy.
    if (!q.next()) return;
    bool typed = false;
    // The drawer's takings not yet banked at the year start are the proprietors' as the bank's
    // money is: what the drawer opens with stands beside the bank's opening.
    const double amount = q.value(0).toDouble() + drawerOpening(run, period, &typed);
    q.finish();
    run.run(QStringLiteral("UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND [Period] = ?"),
        {amount, run.role(SystemRole::ProprietorsOpeningBalance), period});
}

void OpeningBalances(TotalsRun& run)
{
    const QVariant period = activePeriod(run);
    if (!period.isValid()) return;
    // On or before FromDate: before the day after it, whatever the time of day stored.
    const QString dayAfterFrom = run.periodStart.addDays(1).toString(Qt::ISODate);
    QHash<QByteArray, double> openings;
    RawStatement q(RawStatement::handleOf(run.db),
        "SELECT Account, COALESCE(OpeningAmount, 0) FROM BOpeningBalances WHERE [Period] = ? AND OpeningDate < ?");
    q.bind(1, period);
    q.bind(2, dayAfterFrom.toUtf8());
    while (q.step()) {
        const QByteArray key = TotalsSql::key(q.text(0));
        if (!openings.contains(key)) openings.insert(key, q.real(1));
    }
    // A drawer without a typed opening opens with the takings it held at the year start.
    bool typed = false;
    const double held = drawerOpening(run, period, &typed);
    if (!typed && held != 0) {
        if (TotalsRow* r = run.found(run.role(SystemRole::RetainedCash))) {
            r->amount = TotalsSql::coalesce(r->amount) + held;
            r->ytd = TotalsSql::coalesce(r->ytd) + held;
        }
    }
    if (openings.isEmpty()) return;
    for (TotalsRow& r : run.rows()) {
        auto it = openings.constFind(r.key);
        if (r.nullAccount || it == openings.constEnd()) continue;
        r.amount += *it;
        r.ytd += *it;
    }
}

void KeepOwnAmounts(TotalsRun& run)
{
    for (TotalsRow& r : run.rows()) {
        r.realAmount = r.amount;
        r.realYTD = r.ytd;
    }
}

void RollUp(TotalsRun& run)
{
    // The levels, deepest first (a Null level last).
    QList<QVariant> levels;
    for (const TotalsRow& r : run.rows())
        if (!levels.contains(r.level)) levels << r.level;
    std::sort(levels.begin(), levels.end(), [](const QVariant& a, const QVariant& b) {
        if (a.isNull() != b.isNull()) return b.isNull();
        return !a.isNull() && a.toDouble() > b.toDouble();
    });
    // A row of the account view (an account with a known tax code) rolls up unless its report
    // role is "N" or Null; with SkipDerivations the sale-of-asset account rolls up whatever its
    // role. Its parent is the parent account's found row. A level's rows are read after the
    // deeper levels have added into them.
    const bool saleOfAsset = run.has(TotalsOptions::SkipDerivations);
    const std::vector<TotalsRow*>& rows = run.inAccountOrder();
    for (const QVariant& level : levels) {
        QHash<TotalsRow*, QPair<TotalsSql::Sum, TotalsSql::Sum>> sums;
        for (const TotalsRow* z : rows) {
            if (z->level != level || !z->inChart || !z->taxKnown || z->nullParent) continue;
            const bool rolls = (!z->nullReportRole && TotalsSql::key(z->reportRole) != "n")
                || (saleOfAsset && TotalsSql::key(z->specialRole) == TotalsSql::key(SystemRole::SaleOfAsset.toUtf8()));
            if (!rolls) continue;
            TotalsRow* parent = run.foundByKey(z->parentKey);
            if (!parent) continue;
            auto& s = sums[parent];
            s.first.add(z->amount);
            s.second.add(z->ytd);
        }
        for (auto it = sums.begin(); it != sums.end(); ++it) {
            TotalsRow* p = it.key();
            p->amount = TotalsSql::coalesce(p->amount) + it->first.total();
            p->ytd = TotalsSql::coalesce(p->ytd) + it->second.total();
        }
    }
}

} // namespace TotalsClose
