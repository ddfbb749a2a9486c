#pragma once

#include "platform/ReportBuilder.h"

// "Loan" ("number" the loan): the loan's name, then each of its lines by date (the residual line
// included) with the principal, interest and total repaid and the balance after it, and a "Total"
// row of the principal, interest and total. A loan of no such number gives the no-data page.
namespace LoanReports {

class Loan : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

} // namespace LoanReports
