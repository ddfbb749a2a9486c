#pragma once

#include "platform/InvoiceLedger.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The invoice templates of a ledger as the templates screen reads and changes them:
// the templates in the table's own order, a new template, a rename that carries the name into
// every line, and the removal of a template with its lines, its clients' template invoices and
// its payment schedule. Each change runs in one transaction; names are bound.
namespace TemplateStore {

struct Template {
    qint64 Number = 0;
    QString Description;
    QString DefaultClient;
    QString DefaultAccount;
    qint64 ScheduleNumber = 0;
};

// "DInvoiceTemplates" or "CInvoiceTemplates".
QString Table(InvoiceLedger::Ledger ledger);
// The templates in the table's own order (rowid).
QList<Template> Templates(QSqlDatabase db, InvoiceLedger::Ledger ledger);
// The index in the list of the first template of that name, -1 for none.
int FirstNamed(const QList<Template>& templates, const QString& name);

// Takes the template number from "DInvoiceTemplate"/"CInvoiceTemplate" and writes the row, in one
// transaction. An empty name writes nothing, takes no number and returns 0.
qint64 NewTemplate(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& name);
// Gives the template and all its lines the new name, in one transaction. Empty: nothing.
void Rename(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& name);
// The lines' part of a rename (every line of the template takes the name), for a caller that
// writes the template row itself in its transaction. Raises DbError.
void RenameLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& name);

// True when a payment is allocated to any of the template's lines (or, with a line, to that line).
bool HasPayments(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber);
bool LineHasPayments(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);

// Removes the template, its lines, its template invoices and (for a scheduled template) its
// schedule row in one transaction. A template with payments allocated to its lines is refused
// (AppError HasPaymentsText) and nothing is removed; so is a removal by a user without the delete
// right (AppError UserRights::DeleteRefusedText). The checks run again inside the transaction.
void Delete(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& user);

inline constexpr char HasPaymentsText[] =
    "This template has payments allocated to its lines. Delete or reverse those payments in the cashbook before "
    "deleting the template.";
inline constexpr char DeleteQuestion[] = "Are you sure you want to permanently delete this invoice template ?..";

} // namespace TemplateStore
