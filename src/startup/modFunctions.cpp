#include "modFunctions.h"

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
    // Codes are compared as the data file compares them: without regard to case.
    QHash<QString, QString> parentOf;
    QSqlQuery q = Db::exec(db, "SELECT Account, ParentAccount FROM BAccounts");
    while (q.next()) parentOf.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    q.finish();

    const QString target = ancestor.toUpper();
    QString current = account.toUpper();
    QSet<QString> seen;
    while (parentOf.contains(current) && !seen.contains(current)) {
        seen.insert(current);
        const QString parent = parentOf.value(current);
        if (current == target || parent.toUpper() == target) return true;
        current = parent.toUpper();
    }
    return false;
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
