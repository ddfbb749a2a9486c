#include "modFunctions.h"

#include "accounts/AccountTree.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

namespace modFunctions {

bool IsAccountWithin(const QString& ancestor, const QString& account)
{
    return IsAccountWithin(env().Connection(), ancestor, account);
}

bool IsAccountWithin(QSqlDatabase db, const QString& ancestor, const QString& account)
{
    return AccountTree::IsAccountWithin(db, ancestor, account);
}

void DeleteOrphanRecords() { DeleteOrphanRecords(env().Connection()); }

void DeleteOrphanRecords(QSqlDatabase db)
{
    // Each statement sees the table as it was when it started, so a child whose parent it
    // deletes itself survives until the next run.
    Db::exec(db, "DELETE FROM BTransactions WHERE ParentNumber <> 0 AND rowid IN ("
                 "SELECT t.rowid FROM BTransactions AS t LEFT JOIN BTransactions AS p ON t.ParentNumber = p.[Number] "
                 "WHERE t.ParentNumber <> 0 AND p.[Number] IS NULL)");
    Db::exec(db, "DELETE FROM CInvoiceLines WHERE rowid IN ("
                 "SELECT l.rowid FROM CInvoiceLines AS l LEFT JOIN CInvoices AS i ON l.InvoiceNumber = i.[Number] "
                 "WHERE i.[Number] IS NULL)");
    Db::exec(db, "DELETE FROM DInvoiceLines WHERE rowid IN ("
                 "SELECT l.rowid FROM DInvoiceLines AS l LEFT JOIN DInvoices AS i ON l.InvoiceNumber = i.[Number] "
                 "WHERE i.[Number] IS NULL)");
}

} // namespace modFunctions
