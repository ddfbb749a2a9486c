#include "modFunctions.h"

#include "cashbook/CashbookPosting.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"

#include <QHash>
#include <QSet>

namespace modFunctions {

void DeleteOrphanRecords() { DeleteOrphanRecords(env().Connection(), env().UserName()); }

namespace {

// The invoice lines of one ledger whose invoice is not there, a line without an invoice number
// included.
QString orphanLines(InvoiceLedger::Ledger ledger)
{
    return QStringLiteral("FROM %1 WHERE InvoiceNumber IS NULL OR InvoiceNumber IN ("
                          "SELECT o.n FROM (SELECT DISTINCT InvoiceNumber AS n FROM %1 "
                          "WHERE InvoiceNumber IS NOT NULL) AS o "
                          "WHERE NOT EXISTS (SELECT 1 FROM %2 AS i WHERE i.[Number] = o.n))")
        .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines),
             InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices));
}

constexpr InvoiceLedger::Ledger kLedgers[] = {InvoiceLedger::Ledger::Creditors, InvoiceLedger::Ledger::Debtors};

} // namespace

QString OrphanSweepCheck()
{
    // The cashbook's triggers keep BParentChecks to the parent numbers lines may name without
    // their parent, so an empty table answers for the whole cashbook.
    QStringList parts{QStringLiteral("EXISTS (SELECT 1 FROM BParentChecks)")};
    for (const InvoiceLedger::Ledger ledger : kLedgers) parts << QStringLiteral("EXISTS (SELECT 1 ") + orphanLines(ledger) + QLatin1Char(')');
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(" OR "));
}

QStringList OrphanSweepStatements()
{
    // Each statement sees the tables as they were when it started, so a child whose parent it
    // deletes itself survives until the next run (the triggers put its number in BParentChecks
    // for that run). Last, the numbers that no longer name a missing parent with lines go.
    QStringList out{CashbookPosting::OrphanLinesRemoval()};
    for (const InvoiceLedger::Ledger ledger : kLedgers) out << QStringLiteral("DELETE ") + orphanLines(ledger);
    out << QStringLiteral("DELETE FROM BParentChecks WHERE EXISTS (SELECT 1 FROM BTransactions AS p "
                          "WHERE p.[Number] = BParentChecks.ParentNumber) OR NOT EXISTS (SELECT 1 FROM BTransactions "
                          "AS l WHERE l.ParentNumber = BParentChecks.ParentNumber)");
    return out;
}

void DeleteOrphanRecords(QSqlDatabase db, const QString& user)
{
    // Most logins find nothing to delete: that is answered by a read, which waits for no other
    // user's save; only then are the deletions written, together.
    if (!Db::scalar(db, OrphanSweepCheck()).toBool()) return;
    Transaction tx(db);
    // The cashbook's lines go through the posting, each with its audit row; then the invoice
    // lines and the noted numbers.
    CashbookPosting posting(db, user);
    posting.RemoveOrphanLines();
    posting.Commit();
    for (const QString& sql : OrphanSweepStatements().mid(1)) Db::exec(db, sql);
    tx.commit();
}

} // namespace modFunctions
