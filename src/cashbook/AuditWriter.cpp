#include "cashbook/AuditWriter.h"

#include "ledger/AccountAmount.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

namespace AuditWriter {

QString CashbookArea(bool payment)
{
    return payment ? QStringLiteral("transactions (payments)") : QStringLiteral("transactions (receipts)");
}

void Write(QSqlDatabase db, const Entry& entry, const QString& user, const QDateTime& now)
{
    Transaction tx(db);
    const bool hasAccount = !vb::IsNull(entry.account);
    double newTotal = 0;
    if (entry.newTotal) newTotal = *entry.newTotal;
    else if (hasAccount) newTotal = GetAccountTotal(db, entry.account.toString(), now.date());
    const qint64 number = Counters::Next(db, CounterName::Audit);
    Db::exec(db,
             QStringLiteral("INSERT INTO UAudit (AuditNumber, AuditTime, AuditUser, AuditAction, Account, AuditAmount, "
                            "AuditArea, AuditRecord, PreviousTotal, NewTotal, RecordKind) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
             {number, vb::SqlDateTime(now), user, entry.action,
              hasAccount ? QVariant(entry.account.toString()) : QVariant(), entry.amount, entry.area, entry.record,
              newTotal, entry.recordKind});
    tx.commit();
}

} // namespace AuditWriter
