#pragma once

#include "platform/ChartBuilder.h"

#include <QList>
#include <QPair>

// The ledger's charts.
//
// "ChartProfitLoss" (startdate, enddate, role, roledesc, description, fractionofsales): per
// account of the report roles "role" lists ("'C','E'"), its amount over the dates, largest
// first; with "fractionofsales" true, as a percentage of the income of the same dates. Its one
// series is named after the roles "roledesc" describes ("Expense,Cost,OtherExpense" reads
// "Expense, cost and other expense").
// "ChartBudget" (startdate, enddate, number, charttype): per month of the budget, the forecast
// and the actual totals the budget holds (the totals its sheet and its printed sheet show, as of
// its last recalculation), as two series over the months.
namespace LedgerCharts {

// The profit and loss chart's values, one per account with an amount.
QList<QPair<QString, double>> ProfitLossValues(const ReportParameters& parameters, QSqlDatabase db);
ChartModel ProfitLoss(const ReportParameters& parameters, QSqlDatabase db);
// "Income,OtherIncome" as a label: "Income and other income".
QString RolesLabel(const QString& roleDescriptions);

ChartModel BudgetChart(const ReportParameters& parameters, QSqlDatabase db);

void Register(ChartBuilderRegistry& registry);

} // namespace LedgerCharts
