#pragma once

#include "platform/ReportBuilder.h"

// The reports of the books as debits and credits (LedgerPostings) and of the chart of accounts.
//
// "TrialBalance" (StartDate, EndDate): per account in chart order, its opening balance, the
// debits and credits of the period's transactions, their total and the account's balance; the
// grand total's debits equal its credits.
// "TrialBalanceSummary" (StartDate, EndDate): each account's balance on its debit or credit side,
// as the trial balance's balance lines show it, and the totals.
// "GeneralLedger" (StartDate, EndDate, Account): per account (all, or the codes of "Account"
// separated by ";"), the opening balance, the postings, the period's movements and the closing
// balance, which is the opening plus the debits less the credits.
// The trial balance and the general ledger read the period's postings once and keep them by
// account; streamed (Stream), a long one keeps them in a temporary file past a block per account
// and hands its rows over as the pages take them, so a year of a busy business is never held in
// memory. Build holds them, and the rows, as the tests read them.
// "AccountList" (no parameters): the chart with each account's tax code and rate.
namespace BookReports {

class TrialBalance : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
    ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class TrialBalanceSummary : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class GeneralLedger : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
    ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const override;
};

void Register(ReportBuilderRegistry& registry);

} // namespace BookReports
