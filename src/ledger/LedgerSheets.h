#pragma once

#include "platform/ReportBuilder.h"

// The ledger's sheets: the depreciation schedule and the cash flow budget sheet.
//
// "DepreciationSheet" (StartDate, EndDate, Account, Period, Detail): each depreciating asset (of
// the asset accounts "Account" names, codes separated by ";"; all when empty) with its cost, its
// method and rate, the written-down value at the start date, the depreciation of the dates and
// the written-down value at the end date (an asset sold in the dates stops at its sale), with the
// totals. "Period" is not used by the sheet.
// "budget" (startdate, enddate, number, detail): the budget's accounts in chart order, each with
// its forecast, actual and variance lines over the twelve months (headed by the months' names),
// sub-accounts to the depth "detail" asks, and the budget's monthly totals.
namespace LedgerSheets {

class DepreciationSheet : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

class BudgetSheet : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

void Register(ReportBuilderRegistry& registry);

} // namespace LedgerSheets
