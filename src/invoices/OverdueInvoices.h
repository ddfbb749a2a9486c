#pragma once

#include <QSqlDatabase>
#include <QString>

class ReportEngine;

// The overdue debtor invoices printed as a pair: the overdue summary of the debtors' ledger, which
// ages the invoices afresh into the user's ZAged rows, then the invoices themselves, listed from
// those rows. The main menu and the appointment book print them through this one sequence.
namespace OverdueInvoices {

// The numbers of the user's aged invoices that are overdue, ascending, each after a comma
// (",7,31"); empty when there is none. Raises DbError.
QString OverdueList(QSqlDatabase db, const QString& Username);

// Shows "OverdueSummary" (spec "D"), then "MedicalInvoiceList" with spec "D", the overdue list
// and balance false. Raises ReportError or DbError.
void Show(ReportEngine& engine, QSqlDatabase db, const QString& Username);

} // namespace OverdueInvoices
