#pragma once

#include "platform/ReportBuilder.h"

// The "Cashbook" report: the cashbook's rows of a period (optionally of some accounts, and with
// the lines of split rows under them when "Detail" is above 0), payments and receipts apart, and
// a Balance column that is the bank balance: it starts from an opening line holding the bank's
// balance on the first day (the bank's opening amount of the period plus the rows before the
// day) and moves with every row. With an account chosen the balance is that of the rows shown,
// from zero. A grand total closes the list. The cash drawer's rows are listed on the day their
// banking took them to the bank (as lines of its "Bank" row), not while they wait in the drawer.
//
// Parameters: "StartDate", "EndDate" (dd/mm/yyyy), "Account" (codes separated by ";"), "Detail".
class CashbookReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
    // A long list stays on its statement, read as the pages are laid out.
    ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const override;
};
