#pragma once

#include <QDate>
#include <QList>

class TotalsRun;

// Steps 2 to 6 of an account totals run: every account's base amounts. Each step is a few
// set-based statements over the user's scratch rows; an account's row is the one its run found
// first (smallest rowid).
namespace TotalsCollect {

// Step 2: the ordinary cashbook rows, for the year (YTD) and the period (Amount), with the sign
// of asset and liability accounts turned round.
void OrdinaryTransactions(TotalsRun& run);

// Step 3: the days of each accrual that fall in the period and in the year, times its daily
// amount; added to the accounts that have a row, new rows for the others.
void AccruedTransactions(TotalsRun& run);

// Step 4: the profit and loss on sale rows, the depreciation of the period and to date, and
// the depreciation account's row.
void Depreciation(TotalsRun& run);

// Step 5: a row with no amounts for every account that has none yet.
void BlankRows(TotalsRun& run);

// Step 6: the unpaid invoice lines, and the invoice sums that steps 9 and 10 use.
void OutstandingInvoices(TotalsRun& run);

// The GST paid beyond what the accounts' rates give (a scheduled payment's prepaid GST, and
// what later instalments paid without GST give back), per account, for the period and the year:
// of the payments the run counts, by the date it counts them by, and under the accruals model
// of the creditor invoice lines, by their date, in place of their payments. Kept in the run's
// extraTax.
void ExtraTax(TotalsRun& run);

// Steps 2, 3 and 6 read once for consecutive months from YearStart, month k ending on ends[k]:
// each account's ordinary rows, its accruals' shares and its unpaid invoice lines by month, kept
// in the connection's temp.TotalsMonthSums and temp.TotalsMonthInvoices, which a month's run
// (TotalsRun::month) totals in those steps in place of reading the books again.
void MonthSums(TotalsRun& run, const QList<QDate>& ends);

} // namespace TotalsCollect
