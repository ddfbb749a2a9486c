#pragma once

#include "ledger/TotalsCollect.h"
#include "platform/InvoiceLedger.h"

#include <QString>

class TotalsRun;

// Steps 7, 9, 10 and 11 of an account totals run: tax-exclusive amounts, the postings derived
// through each account's posting rule (with the bank, trade debtor and trade creditor accounts),
// the tax of unpaid invoice lines and the payroll provisions.
namespace TotalsDerive {

// Step 7: every amount divided by 1 + the account's tax rate.
void TaxExclusive(TotalsRun& run);

// Step 9: credits and debits through the posting rules, then the bank, trade debtor and trade
// creditor rows.
void PostingRules(TotalsRun& run);

// Step 9b: the bank and the GST moved by the whole of each accrued row on its date, the part not
// yet accrued held as a prepayment or as income received in advance; the cash drawer's takings
// and payouts held in the drawer from their own date until their banking's day; a wages group's superannuation line
// owed until paid rather than taken from the bank.
void CashTiming(TotalsRun& run);

// What the cash drawer held at the year start by its rows: the takings dated before it and banked
// on or after it (or not yet), less its bankings before it of rows dated on or after it, and the
// cash the bankings before it kept back less the opening cash they took out (the rows on the
// drawer's account). 0 without a drawer account, and when only reconciled rows count.
double DrawerHeldAtYearStart(TotalsRun& run);

// The statements of step 9b, for the rows that filter selects (TotalsRun::transactionFilter):
// each accrued row of an account whose rule moves the bank, with its whole amount in the year and
// the period, whether it runs into each and its spread (AccruedSpread::ColumnsSql); and the
// superannuation lines and their reversals.
QString DeferredAccrualsSql(const QString& filter);
QString SuperannuationSql(const QString& filter);

// The statement of step 9b that sums, under the accruals model, what the payments dated in the
// range paid on a ledger's invoice lines of an earlier period (dated before the year start): the
// ledger's lines or its invoices' freight, for the year and the period. fromRows: found from the
// range's own rows, each with its payments (a short range); otherwise from the ledger's payments,
// each with its row, and parted: those of the payments (rowid) from one bound to before another
// alone, bound after the rest (a part of what the run keeps, read ahead).
QString EarlierLinesPaidSql(InvoiceLedger::Ledger ledger, bool freight, bool fromRows, bool parted = false);

// The statement of step 9b that sums what a ledger's payments (each with its row) made before a
// day paid on its lines (its invoices' freight among them) dated from a day on: binding the first
// line date, '' and the day; bounded, the line date the lines end before too (a part of it).
QString HeldUntilSql(InvoiceLedger::Ledger ledger, bool bounded);

// Reads step 9b's groups of accrued rows of the run of a closing (DeferredAccrualsSql) whose reach
// (the later of their date and their accrual's end) is from `from` to before `before` (no end when
// empty), into what is gathered for it (TotalsCarry::Parts), a group read in several parts summed.
void GatherDeferredAccruals(TotalsRun& run, const QString& from, const QString& before, TotalsCollect::Gathered& into);

// What a ledger's payments made before day held on its lines dated on or after it, of the lines
// dated from `from` to before `to` (no end when empty): a part of what the run's cash timing holds
// until the lines' date at the start of day.
double HeldUntilLineDate(TotalsRun& run, InvoiceLedger::Ledger ledger, const QString& day, const QString& from,
    const QString& to);

// Step 9c: the rows of a missing account (see kMissingAccount): the bank moved by each, receipts
// in and payments out, with no GST (a row has no tax code of its own), against one suspense row.
void MissingAccounts(TotalsRun& run);

// Step 10: the invoice tax sums into the GST accounts.
void InvoiceTax(TotalsRun& run);

// Step 9d: the extra GST the run collected (TotalsCollect::ExtraTax) moves from its accounts to
// "TaxPaid": an account keeps the price without the GST actually paid with it.
void ExtraTax(TotalsRun& run);

// Step 11a: wages less the payroll provisions.
void WagesNetting(TotalsRun& run);

// Step 11b: the payroll provisions turned round and reduced by the tax withheld.
void PayrollProvisions(TotalsRun& run);

} // namespace TotalsDerive
