#include "cashbook/Reversal.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/InvoicePosting.h"
#include "cashbook/SplitRules.h"
#include "cashbook/WagesGroup.h"
#include "ledger/AccountAmount.h"
#include "ledger/DrawerRows.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace Reversal {

namespace {

using Row = QVariantMap;

QList<Row> Rows(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QList<Row> rows;
    QSqlQuery q = Db::exec(db, sql, values);
    while (q.next()) {
        Row row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), r.value(i));
        rows << row;
    }
    return rows;
}

// A stored SortDate as the posting takes it: its day and time of day, when it has one.
QDateTime SortDateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    const QDateTime withTime =
        QDateTime::fromString(value.toString().trimmed().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (withTime.isValid()) return withTime;
    const QDate day = vb::DateFromSql(value);
    return day.isValid() ? day.startOfDay() : QDateTime();
}

class Writer {
public:
    Writer(CashbookPosting& posting, bool payment) : m_posting(posting), m_db(posting.db()), m_payment(payment) {}

    // One reversing row under parentNumber; its audit row. Answers its number.
    qint64 WriteOne(const Row& r, qint64 parentNumber, bool hasChildren)
    {
        const qint64 number = r.value(QStringLiteral("Number")).toLongLong();
        const QString account = vb::Nz(r.value(QStringLiteral("Account"))).toString();
        const double amount = vb::Nz(r.value(QStringLiteral("Amount")), 0).toDouble();
        const QDateTime& now = m_posting.now();
        // The account's total before the reversing row is written.
        const double total = GetAccountAmount(m_db, account, QDate(1900, 1, 1), now.date());
        CashbookRow f;
        f.ParentNumber = parentNumber >= 0 ? parentNumber : vb::Nz(r.value(QStringLiteral("ParentNumber")), 0).toLongLong();
        f.Date = now.date();
        f.PaymentType = vb::Nz(r.value(QStringLiteral("PaymentType"))).toString();
        f.PaymentNumber = vb::Nz(r.value(QStringLiteral("PaymentNumber"))).toString();
        f.Account = account;
        f.Details = vb::Nz(r.value(QStringLiteral("Details"))).toString();
        f.Amount = -amount;
        // The GST prepaid with the row is undone with it.
        f.ExtraTax = -vb::Nz(r.value(QStringLiteral("ExtraTax")), 0).toDouble();
        f.AmountMultiplier = r.value(QStringLiteral("AmountMultiplier")).toInt();
        f.Payment = r.value(QStringLiteral("Payment")).toInt() != 0;
        f.ReferenceCode = QString::fromLatin1(CashbookRecord::Reversal);
        f.ReferenceNumber = number;
        f.SortDate = SortDateOf(r.value(QStringLiteral("SortDate")));
        f.Timestamp = now;
        f.HasChildren = hasChildren;
        // The reversal of a row still in the cash drawer is a drawer row of its own day: the pair
        // nets nil in the drawer, and a banking takes both, so the bank never moves by either.
        f.CashDraw = parentNumber < 0 && InDrawer(number);
        const qint64 n = m_posting.Add(
            f, AuditWriter::Entry{AuditWriter::Reversed, account, -amount, AuditWriter::CashbookArea(m_payment), number, total, 0});
        m_written << n;
        m_reversing.insert(number, n);
        return n;
    }

    // The row, or, when it has lines, its split mirrored: a parent and its leaves beneath it.
    void Reverse(const Row& r)
    {
        const qint64 number = r.value(QStringLiteral("Number")).toLongLong();
        if (m_done.contains(number)) return;
        m_done.insert(number);
        const QList<Row> lines = Lines(number);
        if (lines.isEmpty()) {
            WriteOne(r, -1, false);
            return;
        }
        const qint64 parent = WriteOne(r, -1, true);
        for (const Row& line : lines) ReverseLeaves(line, parent);
    }

    QList<qint64> written() const { return m_written; }
    QList<qint64> reversed() const { return m_done.values(); }
    // The reversing row written for a reversed row; 0 when none was (a split's inner level).
    qint64 reversingRow(qint64 reversed) const { return m_reversing.value(reversed); }

private:
    bool InDrawer(qint64 number)
    {
        return Db::scalar(m_db,
                          QStringLiteral("SELECT COUNT(*) FROM BTransactions AS t WHERE t.[Number] = ? AND t.BankedCashDraw = 0 AND %1")
                              .arg(DrawerRows::TopLevel(QStringLiteral("t"))),
                          {number})
                   .toInt()
            > 0;
    }
    QList<Row> Lines(qint64 number)
    {
        const auto q = SplitRules::LinesQuery(number);
        return Rows(m_db, q.sql, q.values);
    }
    void ReverseLeaves(const Row& r, qint64 parent)
    {
        const qint64 number = r.value(QStringLiteral("Number")).toLongLong();
        if (m_done.contains(number)) return;
        m_done.insert(number);
        const QList<Row> lines = Lines(number);
        if (lines.isEmpty()) {
            WriteOne(r, parent, false);
            return;
        }
        for (const Row& line : lines) ReverseLeaves(line, parent);
    }

    CashbookPosting& m_posting;
    QSqlDatabase m_db;
    bool m_payment;
    QSet<qint64> m_done;
    QList<qint64> m_written;
    QHash<qint64, qint64> m_reversing;
};

} // namespace

QList<qint64> Reverse(QSqlDatabase db, qint64 number, bool payment, const QString& user, const QDateTime& now)
{
    CashbookPosting posting(db, user, now);
    const QList<Row> pressed = Rows(db, QStringLiteral("SELECT * FROM BTransactions WHERE [Number] = ?"), {number});
    if (pressed.isEmpty()) return {};
    const Row& r = pressed.first();
    // A banking of the cash drawer is undone by deleting its bank row, which gives its takings back
    // to the drawer; reversing it (or one of its lines) would take the takings out of the income.
    const QVariant parent = Db::scalar(db, QStringLiteral("SELECT ReferenceCode FROM BTransactions WHERE [Number] = ?"),
                                       {vb::Nz(r.value(QStringLiteral("ParentNumber")), 0).toLongLong()});
    for (const QVariant& code : {r.value(QStringLiteral("ReferenceCode")), parent})
        if (vb::Nz(code).toString().compare(QLatin1String(CashbookRecord::CashDrawBanking), Qt::CaseInsensitive) == 0)
            throw AppError(QString::fromLatin1(BankRowNotReversed));
    // So is a payout an earlier version banked as a top-level row of its own.
    if (vb::Nz(r.value(QStringLiteral("BankedCashDraw")), 0).toInt() != 0) throw AppError(QString::fromLatin1(BankRowNotReversed));
    Writer writer(posting, payment);
    writer.Reverse(r);
    const auto q = WagesGroup::ReversalCompanions(vb::Nz(r.value(QStringLiteral("ReferenceCode"))).toString(), number,
                                                  vb::Nz(r.value(QStringLiteral("ReferenceNumber")), 0).toLongLong());
    for (const Row& companion : Rows(db, q.sql, q.values)) writer.Reverse(companion);
    CashbookRecord::GiveBackLoanLines(db, number, true);
    // A reversed invoice payment gives its allocations back, each reversing row taking minus what
    // its reversed row allocated.
    for (const InvoicePosting::Ledger ledger : {InvoicePosting::Ledger::Debtors, InvoicePosting::Ledger::Creditors}) {
        InvoicePosting allocations(db, ledger, user, now);
        for (const qint64 reversed : writer.reversed()) {
            if (const qint64 reversing = writer.reversingRow(reversed)) allocations.GiveBackReversed(reversed, reversing);
            else allocations.GiveBack({reversed});
        }
        allocations.Commit();
    }
    posting.Commit();
    return writer.written();
}

} // namespace Reversal
