#pragma once

#include "ledger/StatementTotals.h"
#include "platform/ReportBuilder.h"

// The profit and loss statement and the balance sheet, from one account totals run (see
// StatementTotals). Amounts are ex GST, accounts stand in chart order with their codes, to the
// depth "Detail" asks (0 the top-level accounts only), an account shown with its sub-accounts
// gets a caption and a total line; accounts with nothing in the period are left out.
//
// "ProfitLoss" (StartDate, EndDate, ShowYTD, ShowPercentage, Detail): income, cost of goods sold,
// expenses and interest and charges (the accounts of the "DefaultInterest" role and those under
// them), each with its total, then gross profit, profit before interest and net profit before
// tax. ShowYTD adds the year to date, ShowPercentage each figure as a share of the income.
//
// "BalanceSheet" (StartDate, EndDate, Detail, Precalculated): the proprietor's funds (the
// period's profit in the retained earnings account), the assets and the liabilities at the end
// date, their totals and the net assets.
class ProfitLossReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;

    // The figures of the statement, as its total lines show them.
    struct Figures {
        double income = 0, cost = 0, expenses = 0, interest = 0;
        double gross() const { return income - cost; }
        double beforeInterest() const { return gross() - expenses; }
        double net() const { return beforeInterest() - interest; }
    };
    static Figures Compute(const StatementTotals::Totals& totals, bool ytd);
};

class BalanceSheetReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

namespace FinancialStatements {
// Adds the statements, the budget report and the profit and loss charts' figures to the registry.
void Register(ReportBuilderRegistry& registry);
} // namespace FinancialStatements
