#include "ledger/AccountTotals.h"

#include "ledger/TotalsClose.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsRun.h"
#include "platform/Db.h"

void CalculateAccountTotals(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options)
{
    using namespace TotalsOptions;
    Transaction tx(db);
    TotalsRun run(db, Username, YearStart, FromDate, ToDate, Options);

    // 1. The user's previous results go.
    run.run(QStringLiteral("DELETE FROM ZAccountTotals WHERE Username = ?"), {run.user});
    run.run(QStringLiteral("DELETE FROM ZAccountTotalsYTD WHERE Username = ?"), {run.user});
    run.prepareWorkTables();

    TotalsCollect::OrdinaryTransactions(run);                        // 2
    // 3 and 4: under the tax forms' timing accrued rows counted whole in 2, and assets by their rows.
    const bool taxForms = run.has(TaxFormTiming);
    if (!taxForms) TotalsCollect::AccruedTransactions(run);                        // 3
    if (!run.has(SkipDerivations) && !taxForms) TotalsCollect::Depreciation(run); // 4
    TotalsCollect::BlankRows(run);                                   // 5
    run.refreshFound();                                              // from here on every account has its row
    if (run.accrualsModel || !run.has(SkipOutstandingInvoices)) TotalsCollect::OutstandingInvoices(run); // 6
    if (!run.has(KeepTaxInclusive)) TotalsDerive::TaxExclusive(run);                                     // 7
    // 8: the statements below read the rows as they stand.
    if (!run.has(SkipDerivations)) TotalsDerive::PostingRules(run);            // 9
    if (!run.has(SkipDerivations)) TotalsDerive::CashTiming(run);              // 9b
    if (!run.has(SkipDerivations)) TotalsDerive::MissingAccounts(run);         // 9c
    TotalsDerive::InvoiceTax(run);                                             // 10
    if (!run.has(SkipWagesNetting)) TotalsDerive::WagesNetting(run);           // 11a
    if (!run.has(SkipPayrollProvisions)) TotalsDerive::PayrollProvisions(run); // 11b
    TotalsClose::RetainedEarnings(run);                                        // 12
    if (!taxForms) TotalsClose::DepreciationTotals(run);                       // 13
    TotalsDerive::CompanyTax(run);                                             // 14
    TotalsClose::ProprietorsOpeningBalance(run);                               // 15
    TotalsClose::OpeningBalances(run);                                         // 16
    TotalsClose::KeepOwnAmounts(run);                                          // 17
    TotalsClose::RollUp(run);                                                  // 18

    tx.commit();
}
