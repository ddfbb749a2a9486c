#pragma once

#include "documents/ConfirmedDelete.h"
#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The purchase order tables of one ledger (CPurchaseOrders and CPurchaseOrderLines; only the
// creditor ledger has them) as the purchase order screen reads and writes them: the table and
// counter names of the ledger (each raises AppError for the debtors'), the orders the screen lists, a new order, and the removal
// of an order with its lines in one transaction.
namespace PurchaseOrderStore {

QString OrderTable(InvoiceLedger::Ledger ledger);   // "CPurchaseOrders"
QString LineTable(InvoiceLedger::Ledger ledger);    // "CPurchaseOrderLines"
QString OrderCounter(InvoiceLedger::Ledger ledger); // "CPurchaseOrder"
QString LineCounter(InvoiceLedger::Ledger ledger);  // "CPurchaseOrderLine"

// Every order of the ledger, in the order they were added.
QString ListSql(InvoiceLedger::Ledger ledger);
// The lines of one order (its Number bound), by Date; lines of one date in the order added.
QString LinesSql(InvoiceLedger::Ledger ledger);

// The client code of an order whose supplier has not been chosen yet.
inline constexpr char NoSupplier[] = "[NEW]";

// A new order dated today with no supplier ("[NEW]"), its number from the ledger's counter, in
// one transaction on db. Returns the number. Raises DbError; nothing is then written.
qint64 AddPurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QDate& today);

// "Remove current purchase order": the delete right, the question, then the order's lines and
// its row in one transaction. The messages go through the prompt; a failure is shown with title
// and leaves both the row and its lines.
using DeleteOutcome = ConfirmedDelete::Outcome;
DeleteOutcome DeletePurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title);

inline constexpr char DeleteQuestion[] =
    "Are you sure you want to permanently delete this purchase order and all of its associated data ?..";
inline constexpr char DeleteTitle[] = "Confirmation";

// Prints the order through the services' report engine: "Invoice" with Number (a number), Table
// "PurchaseOrder", Spec and Connection, in that order, and shows it. Raises ReportError or DbError.
void PrintPurchaseOrder(QSqlDatabase db, InvoiceLedger::Ledger ledger, double number);

} // namespace PurchaseOrderStore
