/*
 * Keeps one MBills row per appointment slot and practitioner column, and supplies the lookups a
 * bill's lines need. Open checks its inputs, then inside one transaction resolves the patient's
 * client code, finds the slot's bill through find or numbers a new one, and writes the client into
 * it. ListedCode, PractitionerAccount and FeeItem each read one table or role and share no state.
 */
#include "medical/BillStore.h"

#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "cashbook/ClientLookup.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"

namespace BillStore {

namespace {

struct Found {
    qint64 Number = 0;
    qint64 InvoiceNumber = 0;
};

// Keyed by BoundColumn, not grid position. When rows are duplicated the lowest Number wins, and a
// Null InvoiceNumber reads as 0.
std::optional<Found> find(QSqlDatabase db, qint64 sheet, qint64 lineNumber, int boundColumn)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Number], COALESCE(InvoiceNumber, 0) FROM MBills WHERE SheetNumber = ? "
                                          "AND SheetLineNumber = ? AND BoundColumn = ? ORDER BY [Number] LIMIT 1"),
                           {sheet, lineNumber, boundColumn});
    if (!q.next()) return std::nullopt;
    return Found{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

} // namespace

std::optional<Bill> Open(QSqlDatabase db, qint64 sheet, qint64 lineNumber, const PractitionerColumns::Column* column,
                         const QString& patientName)
{
    // Rejects before any database work, so a null column or an empty name never creates a bill.
    if (sheet <= 0 || lineNumber <= 0 || !column || patientName.isEmpty()) return std::nullopt;
    Bill bill;
    bill.PractitionerNumber = column->Number;
    Transaction transaction(db);
    const QString code = ClientLookup::FirstNamed(db, patientName);
    bill.ClientKnown = !code.isEmpty();
    bill.Client = bill.ClientKnown ? code : QString::fromLatin1(UnknownClient);
    // The bill is looked up inside the transaction, after the client is resolved. An existing bill
    // keeps its Number and InvoiceNumber but takes the current client.
    if (const std::optional<Found> found = find(db, sheet, lineNumber, column->BoundColumn)) {
        bill.Number = found->Number;
        bill.InvoiceNumber = found->InvoiceNumber;
        Db::exec(db, QStringLiteral("UPDATE MBills SET Client = ? WHERE [Number] = ?"), {bill.Client, bill.Number});
    } else {
        bill.Number = Counters::Next(db, CounterName::Bill);
        Db::exec(db,
                 QStringLiteral("INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {bill.Number, sheet, lineNumber, column->BoundColumn, bill.Client});
    }
    transaction.commit();
    return bill;
}

std::optional<QString> ListedCode(QSqlDatabase db, const QString& typed)
{
    // Both sides are trimmed and folded. The scan keeps the table's order, so the first equal code
    // wins and is returned as the list spells it, without its surrounding blanks.
    const QString wanted = TextFold::Fold(typed.trimmed());
    QSqlQuery q = Db::exec(db, QString::fromLatin1(BillCodesQuery));
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        if (TextFold::Fold(code) == wanted) return code;
    }
    return std::nullopt;
}

QString PractitionerAccount(QSqlDatabase db, qint64 practitionerNumber)
{
    return AppEnvironment::GetSystemAccount(db, SystemRole::Practitioner(practitionerNumber));
}

std::optional<BillRules::Line> FeeItem(QSqlDatabase db, const QString& itemCode)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT ItemCode, Description, Fee, Medicare, Gap, Repat FROM MPrices "
                                          "WHERE ItemCode = ? ORDER BY rowid LIMIT 1"),
                           {itemCode});
    if (!q.next()) return std::nullopt;
    BillRules::Line l;
    l.ItemCode = q.value(0).toString();
    l.Description = q.value(1).toString();
    l.Fee = q.value(2).toDouble();
    l.Medicare = q.value(3).toDouble();
    l.Gap = q.value(4).toDouble();
    l.Repat = q.value(5).toDouble();
    // The code is set first because SetBillLineTotal works the Total out from it.
    l.BillCode = QString::fromLatin1(BillRules::Account);
    BillRules::SetBillLineTotal(l, l.BillCode);
    return l;
}

} // namespace BillStore
