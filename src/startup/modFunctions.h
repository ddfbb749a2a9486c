#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Record procedures on the account tree and the start-up clean-up.
namespace modFunctions {

// Deletes cashbook rows that name a parent row which does not exist, and invoice lines whose
// invoice does not exist (a line without an invoice number included). One level per run: a
// child whose parent goes in the same run stays until the next one.
// Each cashbook line removed writes its audit row, naming the given user.
void DeleteOrphanRecords(QSqlDatabase db, const QString& user);
void DeleteOrphanRecords(); // on the current data file, by the user logged in
// The read that tells DeleteOrphanRecords whether there is anything to delete (one value, true
// or false), and the statements it then runs in one transaction, in their order.
QString OrphanSweepCheck();
QStringList OrphanSweepStatements();

} // namespace modFunctions
