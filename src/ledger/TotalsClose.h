#pragma once

class TotalsRun;

// Steps 12, 13 and 15 to 18 of an account totals run: retained earnings, the written-down
// values of the asset accounts, the proprietors' opening balance, the opening balances, each
// account's own amounts and the roll-up into the parent accounts.
namespace TotalsClose {

// Step 12: the retained-earnings rows take the sums of the profit-and-loss rows.
void RetainedEarnings(TotalsRun& run);

// Step 13: the asset accounts take the written-down value of their assets still held, 0 when
// all were sold.
void DepreciationTotals(TotalsRun& run);

// Step 15: the proprietors' opening amount of the run's period set to the net of its opening
// balance sheet (every asset and liability account at what it opens with, as step 16 adds it)
// less what is typed for the other accounts the funds hold: the other proprietors' accounts and
// the profit-and-loss accounts (their year-to-date figures, which step 16 adds to the year's
// profit); so the period's first day balances whatever was typed. Written only by a run that takes the carried openings, and only when it
// changed.
void ProprietorsOpeningBalance(TotalsRun& run);

// Step 16: the opening balances of the run's period, each counted from the period's start
// whatever date it holds. In a run that takes the carried openings every asset and liability
// account opens at the amount typed for it (a typed 0 is nothing typed) or else at what it
// carried in from the period before (in the first period: a cash drawer at the takings it held at
// the year start, an asset account at its written-down value); an account whose written-down
// value the run worked out (step 13) counts from its opening rather than from what it was worth
// at the start. Other accounts add what is
// typed for them to the year to date; a profit-and-loss account adds it to the range's own
// amount only when the range starts on the period's first day (it was earned before the
// period's rows), every other account always.
void OpeningBalances(TotalsRun& run);

// Step 17: RealAmount and RealYTD keep each account's own amounts.
void KeepOwnAmounts(TotalsRun& run);

// Step 18: Amount and YTD rolled up into the parent rows, one level at a time, deepest first.
void RollUp(TotalsRun& run);

} // namespace TotalsClose
