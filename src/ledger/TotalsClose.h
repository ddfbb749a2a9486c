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

// Step 15: the proprietors' opening amount of the active period set to the bank's and the cash
// drawer's: the drawer's typed opening, or without one the takings it held at the year start
// (dated before it, banked on or after it); nothing when no period is active or the bank has no
// opening amount for it.
void ProprietorsOpeningBalance(TotalsRun& run);

// Step 16: the active period's opening balances dated on or before FromDate; a cash drawer
// without a typed opening opens with the takings it held at the year start.
void OpeningBalances(TotalsRun& run);

// Step 17: RealAmount and RealYTD keep each account's own amounts.
void KeepOwnAmounts(TotalsRun& run);

// Step 18: Amount and YTD rolled up into the parent rows, one level at a time, deepest first.
void RollUp(TotalsRun& run);

} // namespace TotalsClose
