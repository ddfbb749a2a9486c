#include "modFunctions.h"

#include "accounts/AccountTree.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QHash>
#include <QSet>

namespace modFunctions {

bool IsAccountWithin(const QString& ancestor, const QString& account)
{
    return IsAccountWithin(env().Connection(), ancestor, account);
}

bool IsAccountWithin(QSqlDatabase db, const QString& ancestor, const QString& account)
{
    return AccountTree::IsWithin(db, ancestor, account);
}

void DeleteOrphanRecords() { DeleteOrphanRecords(env().Connection()); }

QStringList OrphanSweepStatements()
{
    // Each statement sees the table as it was when it started, so a child whose parent it
    // deletes itself survives until the next run. The parent numbers the lines name (in the
    // index that leads with ParentNumber) are walked beside the numbers of the rows that have
    // lines (in their own small index), one pass over each in order; only a number missing there
    // (a parent gone, or one not marked as having lines) is looked up, and negative parent
    // numbers, which the program never writes, are looked up each.
    QStringList out{QStringLiteral(
        "DELETE FROM BTransactions WHERE ParentNumber IN (SELECT o.n FROM ("
        "SELECT n FROM (SELECT ParentNumber AS n FROM BTransactions WHERE ParentNumber > 0 "
        "EXCEPT SELECT [Number] FROM BTransactions WHERE HasChildren <> 0 ORDER BY 1) "
        "UNION ALL SELECT ParentNumber FROM BTransactions WHERE ParentNumber < 0) AS o "
        "WHERE NOT EXISTS (SELECT 1 FROM BTransactions AS p WHERE p.[Number] = o.n))")};
    for (const char* ledger : {"C", "D"})
        out << QStringLiteral("DELETE FROM %1InvoiceLines WHERE InvoiceNumber IS NULL OR InvoiceNumber IN ("
                              "SELECT o.n FROM (SELECT DISTINCT InvoiceNumber AS n FROM %1InvoiceLines "
                              "WHERE InvoiceNumber IS NOT NULL) AS o "
                              "WHERE NOT EXISTS (SELECT 1 FROM %1Invoices AS i WHERE i.[Number] = o.n))")
                   .arg(QLatin1String(ledger));
    return out;
}

void DeleteOrphanRecords(QSqlDatabase db)
{
    for (const QString& sql : OrphanSweepStatements()) Db::exec(db, sql);
}

} // namespace modFunctions
