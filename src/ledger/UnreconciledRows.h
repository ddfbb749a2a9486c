#pragma once

#include "platform/ReportRun.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Under "Cash Accounting" the BAS, the IAS, their calculation sheet and workbook count the
// reconciled cashbook rows only. Before one of them is made for a period, the user is told how
// many of the period's rows are not reconciled, and may stop.
namespace UnreconciledRows {

struct Found {
    int count = 0;
    double total = 0; // the rows' amounts as the cashbook shows them
};

// The cashbook rows dated in the period (from and to included) that are not reconciled; none
// under any other accounting model.
Found InPeriod(QSqlDatabase db, const QDate& from, const QDate& to);

// The question for the rows found.
QString Question(const Found& found);
inline constexpr char Title[] = "Unreconciled Rows";

// Asks when the period holds such rows; true to go on (also when nothing was asked). Dates the
// options dialog left invalid ask nothing: the form itself reports them.
bool AskToGoOn(QSqlDatabase db, const QDate& from, const QDate& to);
// The same, for the period chosen in a report's options dialog.
bool AskToGoOn(QSqlDatabase db, const ReportOptions& options);
// The check a tax form's print command runs after its options dialog.
ReportRun::Proceed BeforeTaxForm(QSqlDatabase db);

} // namespace UnreconciledRows
