#include "cashbook/AuditWriter.h"

#include "ledger/AccountAmount.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/StatementCache.h"
#include "platform/Vb.h"


namespace AuditWriter {

QString CashbookArea(bool payment)
{
    return payment ? QStringLiteral("transactions (payments)") : QStringLiteral("transactions (receipts)");
}

namespace {

// The statement that appends that many audit rows.
QString InsertSql(int rows);
// The statements of 10 and 1 rows, made once: every count of rows is written with them, each
// prepared once per call (or once per loop that keeps its statements prepared). A longer statement
// costs more to prepare than it saves: the driver names every value, and the database looks each
// name up among the statement's others.
const QString& SqlOf(int rows)
{
    static const QString one = InsertSql(1), ten = InsertSql(10);
    return rows == 10 ? ten : one;
}

QString InsertSql(int rows)
{
    QString sql = QStringLiteral("INSERT INTO UAudit (AuditNumber, AuditTime, AuditUser, AuditAction, Account, AuditAmount, "
                                 "AuditArea, AuditRecord, PreviousTotal, NewTotal, RecordKind) VALUES ");
    for (int i = 0; i < rows; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    return sql;
}

// The values of one entry's row after its number; the new total is the given one, or else the
// account's as read once per call into totals (nothing a batch writes moves a total).
void AppendValues(QSqlDatabase db, QVariantList& values, qint64 number, Entry entry, const QString& user,
                  const QString& time, const QDate& today, KeptTotals& totals)
{
    totals.Fill(db, today, entry);
    const bool hasAccount = !vb::IsNull(entry.account);
    values << number << time << user << entry.action << (hasAccount ? QVariant(entry.account.toString()) : QVariant())
           << entry.amount << entry.area << entry.record << entry.newTotal.value_or(0) << entry.recordKind;
}

} // namespace

void KeptTotals::Fill(QSqlDatabase db, const QDate& day, Entry& entry)
{
    if (entry.newTotal || vb::IsNull(entry.account)) return;
    const QString account = entry.account.toString();
    auto found = m_totals.constFind(account);
    if (found == m_totals.constEnd()) found = m_totals.insert(account, GetAccountTotal(db, account, day));
    entry.newTotal = *found;
}

void KeptTotals::Move(const QString& account, double amount)
{
    if (auto found = m_totals.find(account); found != m_totals.end()) *found += amount;
}

void Write(QSqlDatabase db, const Entry& entry, const QString& user, const QDateTime& now) { WriteAll(db, {entry}, user, now); }

void WriteAll(QSqlDatabase db, const QList<Entry>& entries, const QString& user, const QDateTime& now)
{
    if (entries.isEmpty()) return;
    Db::StatementCache keep(db);
    Transaction tx(db);
    const QString time = vb::SqlDateTime(now);
    qint64 number = Counters::Reserve(db, CounterName::Audit, entries.size());
    KeptTotals totals;
    for (qsizetype from = 0; from < entries.size();) {
        const qsizetype left = entries.size() - from;
        const int rows = left >= 10 ? 10 : 1;
        QVariantList values;
        values.reserve(rows * 10);
        for (int i = 0; i < rows; ++i) AppendValues(db, values, number++, entries[from + i], user, time, now.date(), totals);
        Db::exec(db, SqlOf(rows), values);
        from += rows;
    }
    tx.commit();
}

} // namespace AuditWriter
