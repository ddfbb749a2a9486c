#include "ledger/TotalsClose.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/Money.h"
#include "platform/SystemRoles.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace TotalsClose {

namespace {

// What the cash drawer opens the first period with when nothing is typed for it: the takings
// held in it at the year start, dated before it and banked on or after it (the drawer's rows,
// ledger/DrawerRows.h).
double drawerHeld(TotalsRun& run)
{
    if (run.role(SystemRole::RetainedCash).isEmpty()) return 0;
    return TotalsDerive::DrawerHeldAtYearStart(run);
}

// The opening amounts typed for the run's period (Null as 0), by account key. Every one counts
// from the period's start, whatever date it holds: the proprietors' balancing figure, the
// openings, the carry and the statements read the same amounts for every day of the period.
QHash<QByteArray, double> typedOpenings(TotalsRun& run)
{
    QHash<QByteArray, double> openings;
    RawStatement q(RawStatement::handleOf(run.db),
        "SELECT Account, COALESCE(OpeningAmount, 0) FROM BOpeningBalances WHERE [Period] = ?");
    q.bind(1, run.periodNumber);
    while (q.step()) {
        const QByteArray key = TotalsSql::key(q.text(0));
        if (!openings.contains(key)) openings.insert(key, q.real(1));
    }
    return openings;
}

// What an asset or liability account opens the run's period with, as the rows sign it: the
// amount typed for it (a typed 0 is nothing typed; a liability is typed as the opening balances
// screen has always taken it, what is owed with a minus sign), else what it carried in from the period before; in the first period,
// what the run works out itself (the drawer's takings held, the written-down value).
double assetOpening(TotalsRun& run, const TotalsAccount& a, const QHash<QByteArray, double>& typed, double held)
{
    const double amount = typed.value(a.key, 0);
    if (amount != 0) return amount;
    if (run.followsPeriod) return run.carry.value(a.key, 0);
    if (a.specialKey == TotalsSql::key(SystemRole::RetainedCash.toUtf8())) return held;
    return run.writtenDownBefore.value(a.key, 0);
}

// A profit-and-loss report role: income, cost of sales, expenses, the income tax below the line.
bool profitAndLoss(const QByteArray& reportRole)
{
    const QByteArray role = TotalsSql::key(reportRole);
    return role == "i" || role == "e" || role == "c" || role == "b";
}

// An account whose amount the statements count in the proprietors' funds: a proprietors' account,
// or a profit-and-loss account through the year's profit.
bool inFunds(const TotalsAccount& a)
{
    return !a.nullReportRole && (TotalsSql::key(a.reportRole) == "p" || profitAndLoss(a.reportRole));
}

} // namespace

void RetainedEarnings(TotalsRun& run)
{
    // Every profit-and-loss row counts, parents with only their own amounts (no roll-up yet).
    TotalsSql::Sum amount, ytd;
    for (const TotalsRow* r : run.inAccountOrder()) {
        if (!r->inChart || r->nullReportRole || !profitAndLoss(r->reportRole)) continue;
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
        if (!r.nullAccount && it != values.constEnd()) {
            r.amount = *it;
            run.writtenDown.insert(r.key, *it);
        }
    }
}

void ProprietorsOpeningBalance(TotalsRun& run)
{
    // Only a run that takes the carried openings knows the opening balance sheet; the others
    // leave the figure as it stands.
    if (!run.carried) return;
    const QString proprietors = run.role(SystemRole::ProprietorsOpeningBalance);
    if (proprietors.isEmpty()) return;
    const QByteArray proprietorsKey = TotalsSql::key(proprietors.toUtf8());
    const QHash<QByteArray, double> typed = typedOpenings(run);
    const double held = run.followsPeriod ? 0 : drawerHeld(run);
    // The net of the opening balance sheet (assets less liabilities, as the rows sign them), less
    // every other amount typed that the statements count in the funds: the other proprietors'
    // accounts (the retained earnings brought forward among them) and the profit-and-loss accounts
    // (a year-to-date figure typed as the statements sign it, so it is the funds' share as it stands).
    double net = 0;
    for (const TotalsAccount& a : run.chart()) {
        if (a.assetOrLiability()) {
            net += assetOpening(run, a, typed, held);
        } else if (a.key != proprietorsKey && inFunds(a)) {
            net -= typed.value(a.key, 0);
        }
    }
    net = Money::Cents(net);
    QSqlQuery q = run.exec(QStringLiteral("SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND [Period] = ?"),
        {proprietors, run.periodNumber});
    // Written only when it changed: a report leaves the file as it was.
    const bool same = q.next() && !q.value(0).isNull() && Money::Cents(q.value(0).toDouble()) == net;
    q.finish();
    if (!same)
        run.run(QStringLiteral("UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND [Period] = ?"),
            {net, proprietors, run.periodNumber});
}

void OpeningBalances(TotalsRun& run)
{
    if (!run.periodNumber.isValid()) return;
    const QHash<QByteArray, double> typed = typedOpenings(run);
    const double held = run.followsPeriod ? 0 : drawerHeld(run);
    QSet<QByteArray> done;
    if (run.carried) {
        // Each asset and liability account opens at its typed or carried amount; where the run
        // worked out a written-down value itself, the opening replaces what it held at the start.
        for (const TotalsAccount& a : run.chart()) {
            if (!a.assetOrLiability() || done.contains(a.key)) continue;
            done.insert(a.key);
            TotalsRow* r = run.foundByKey(a.key);
            if (!r) continue;
            const double opening = assetOpening(run, a, typed, held);
            const double before = run.writtenDown.contains(a.key) ? run.writtenDownBefore.value(a.key, 0) : 0;
            r->amount = TotalsSql::coalesce(r->amount) + opening - before;
            r->ytd = TotalsSql::coalesce(r->ytd) + opening;
        }
    } else if (held != 0 && typed.value(TotalsSql::key(run.role(SystemRole::RetainedCash).toUtf8()), 0) == 0) {
        // A drawer without a typed opening opens with the takings it held at the year start.
        if (TotalsRow* r = run.found(run.role(SystemRole::RetainedCash))) {
            r->amount = TotalsSql::coalesce(r->amount) + held;
            r->ytd = TotalsSql::coalesce(r->ytd) + held;
        }
    }
    // Every other account adds what is typed for it, once (to its found row). A profit-and-loss
    // figure is what the account earned or cost in the year before the period's rows: it counts in
    // the year to date of every range and in the range's own amount only when the range starts on
    // the period's first day, so the ranges of a period add up to its year.
    const bool fromPeriodStart = run.fromDate == run.periodFrom;
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
        TotalsRow* r = done.contains(it.key()) ? nullptr : run.foundByKey(it.key());
        if (!r) continue;
        if (fromPeriodStart || r->nullReportRole || !profitAndLoss(r->reportRole)) r->amount += *it;
        r->ytd += *it;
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
