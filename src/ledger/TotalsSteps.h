#pragma once

class TotalsRun;

// The steps of an account totals run, 1 to 18, in their order. A run starts by taking what its
// period opens with (TotalsCarry::Take), which works out the closing of the period before, where
// nothing kept gives it, by a run of that period through these same steps (Closing), itself
// opened the same way: the recursion goes back a period at a time to the first.
namespace TotalsSteps {

// Every step, the run's rows written into the user's scratch rows (ZAccountTotals).
void Run(TotalsRun& run);

// The steps of a run that works out a period's closing: each account's own amounts, held in the
// run and never written.
void Closing(TotalsRun& run);

} // namespace TotalsSteps
