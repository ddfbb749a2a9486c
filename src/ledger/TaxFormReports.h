#pragma once

#include "platform/ReportBuilder.h"

#include <QDate>

// The reports of the activity statements, filled from the BAS figure calculation.
//
// "BAS" and "IAS" run the calculation for the period of "StartDate" to "EndDate" (dd/mm/yyyy)
// for the current user and fill the paper form: every box of the rules that the form's template
// holds gets its description, its code and its figure (the G1 box of both options alike); the
// form's question on 8A is answered by leaving out the block that does not apply ("payment" when
// the ATO owes the amount at 9, "refund" when it is owed).
//
// "BASCalculations" runs the same calculation and lists, box by box, what the BAS calculation
// workbook shows: for an account-list box its reconciled transactions account by account with
// the account totals and the box total, for a computed box its formula and figure, then the
// period's unreconciled transactions. The figures are the workbook's own, taken from the same
// worksheet pass.
namespace TaxFormReports {

// The current user's stored figure of every "BAS" box (Null read as 0), by box code.
QHash<QString, double> StoredFigures(QSqlDatabase db, const QString& Username);

class FormReport : public ReportBuilder {
public:
    // form: "BAS" or "IAS" (the template whose ids decide which boxes are filled).
    explicit FormReport(QString form) : m_form(std::move(form)) {}
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;

private:
    QString m_form;
};

class CalculationsReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};

} // namespace TaxFormReports
