#include "ledger/TotalsSteps.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsClose.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "ledger/TotalsWrites.h"

namespace TotalsSteps {

namespace {

// Steps 1 to 18 of a run; its rows written unless it only works out a period's closing.
void steps(TotalsRun& run, bool save)
{
    using namespace TotalsOptions;
    // What the run's period opens with where nothing is typed: worked out before anything here.
    TotalsCarry::Take(run);
    // What the run writes itself changes nothing kept for the connection (TotalsCarry::Settled).
    const TotalsWrites::Unwatched ownWrites(run);
    // 1. The user's previous results go; the run's own rows are written once, at the end. A table
    // that holds no one else's rows (the usual case) is emptied whole, which SQLite does without
    // visiting its rows.
    if (save) {
        const QByteArray user = run.user.toUtf8();
        for (const char* table : {"ZAccountTotals", "ZAccountTotalsYTD",
                 // Files of earlier versions kept a lookup of the accounts with rows here.
                 "ZAccountLookup"}) {
            const QLatin1String name(table);
            RawStatement others = run.statement(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE Username IS NULL) OR EXISTS (SELECT 1 FROM %1 "
                               "WHERE Username < ?) OR EXISTS (SELECT 1 FROM %1 WHERE Username > ?)")
                    .arg(name));
            others.bind(1, user);
            others.bind(2, user);
            const bool shared = others.step() && others.integer(0) != 0;
            RawStatement q = run.statement(shared ? QStringLiteral("DELETE FROM %1 WHERE Username = ?").arg(name)
                                                  : QStringLiteral("DELETE FROM %1").arg(name));
            if (shared) q.bind(1, user);
            q.execute();
        }
    }
    run.prepareWorkTables();

    TotalsCollect::OrdinaryTransactions(run);                        // 2
    // 3 and 4: under the tax forms' timing accrued rows counted whole in 2, and assets by their rows.
    const bool taxForms = run.has(TaxFormTiming);
    if (!taxForms) TotalsCollect::AccruedTransactions(run);                        // 3
    if (!run.has(SkipDerivations) && !taxForms) TotalsCollect::Depreciation(run); // 4
    TotalsCollect::BlankRows(run);                                   // 5: from here on every account has its row
    if (run.accrualsModel || !run.has(SkipOutstandingInvoices)) TotalsCollect::OutstandingInvoices(run); // 6
    // From here on every step reads every row.
    run.settleRows();
    if (!run.has(KeepTaxInclusive)) TotalsDerive::TaxExclusive(run);                                     // 7
    // 8: the statements below read the rows as they stand.
    if (!run.has(SkipDerivations)) TotalsDerive::PostingRules(run);            // 9
    if (!run.has(SkipDerivations)) TotalsDerive::CashTiming(run);              // 9b
    if (!run.has(SkipDerivations)) TotalsDerive::MissingAccounts(run);         // 9c
    if (!run.has(SkipDerivations) && !run.has(KeepTaxInclusive)) {             // 9d
        TotalsCollect::ExtraTax(run);
        TotalsDerive::ExtraTax(run);
    }
    TotalsDerive::InvoiceTax(run);                                             // 10
    if (!run.has(SkipWagesNetting)) TotalsDerive::WagesNetting(run);           // 11a
    if (!run.has(SkipPayrollProvisions)) TotalsDerive::PayrollProvisions(run); // 11b
    TotalsClose::RetainedEarnings(run);                                        // 12
    if (!taxForms) TotalsClose::DepreciationTotals(run);                       // 13
    // 14: a company tax instalment is the year's tax, below the line: step 12 took it off the
    // year's profit, so it leaves the provision for income tax as it stands (moved once).
    // 15 and 16: the tax forms count their range's own rows, never an opening (typed or carried)
    // of an account in their lists.
    if (!taxForms) {
        if (save) TotalsClose::ProprietorsOpeningBalance(run);                 // 15
        TotalsClose::OpeningBalances(run);                                     // 16
    }
    TotalsClose::KeepOwnAmounts(run);                                          // 17
    if (!save) return; // a period's closing: each account's own amounts
    TotalsClose::RollUp(run);                                                  // 18
    run.saveRows();
    TotalsCarry::Settled(run);
}

} // namespace

void Run(TotalsRun& run) { steps(run, true); }

void Closing(TotalsRun& run) { steps(run, false); }

} // namespace TotalsSteps
