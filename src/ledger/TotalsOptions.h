#pragma once

// The option bits of an account totals run (CalculateAccountTotals' Options).
namespace TotalsOptions {
enum : int {
    KeepTaxInclusive = 1,         // amounts stay as recorded (no division by 1 + the tax rate)
    SkipDerivations = 2,          // no depreciation, no posting-rule derivation
    ReconciledOnly = 4,           // cash model only: reconciled rows, by their reconciled date
    SkipPayrollProvisions = 8,    // payroll provisions left as collected
    CumulativeBalances = 16,      // asset and liability accounts total everything up to the end date
    SkipOutstandingInvoices = 32, // no unpaid invoice lines, unless the accruals model is set
    SkipWagesNetting = 64,        // wages not netted against the payroll provisions
    // The tax forms' timing, where money counts when it moves: an accrued row whole, as an
    // ordinary row, on its date (its reconciled date under ReconciledOnly); an asset account by
    // its rows (what was bought), never the depreciation schedule's written-down values.
    TaxFormTiming = 128
};
} // namespace TotalsOptions

// Rows whose account is Null, empty or not in the chart (another program may leave them) count in
// one row of their own, under the empty code: a suspense liability the bank moved against, so the
// bank still equals the cashbook and no profit is guessed for them.
inline constexpr char kMissingAccount[] = "";
