#include "cashbook/Reversal.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/InvoicePosting.h"
#include "cashbook/SplitRules.h"
#include "cashbook/WagesGroup.h"
#include "ledger/DrawerRows.h"
#include "platform/Db.h"
#include "platform/StatementCache.h"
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
        // The account's total before the reversing row is written: read once per account, then
        // moved by each reversing row written to it (dated today, never accrued, counted unless
        // it has lines).
        AuditWriter::Entry audit{AuditWriter::Reversed, account, -amount, AuditWriter::CashbookArea(m_payment), number, {}, 0};
        m_totals.Fill(m_db, now.date(), audit);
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
        const qint64 n = m_posting.Add(f, audit);
        if (!hasChildren) m_totals.Move(account, f.Amount);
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
    AuditWriter::KeptTotals m_totals;
};

} // namespace

Standing StandingReversal(QSqlDatabase db, qint64 number, bool withLines)
{
    const QString rows = QStringLiteral("SELECT r.[Number], r.[Date], r.Amount FROM BTransactions AS r WHERE r.ReferenceCode = ? ");
    const QString first = QStringLiteral(" ORDER BY r.[Number] LIMIT 1");
    const QString code = QString::fromLatin1(CashbookRecord::Reversal);
    QSqlQuery q = withLines
                      ? Db::exec(db,
                                 CashbookRecord::SubtreeWalk() + rows
                                     + QStringLiteral("AND r.ReferenceNumber IN (SELECT n FROM doomed) "
                                                      "AND r.[Number] NOT IN (SELECT n FROM doomed)")
                                     + first,
                                 {number, code})
                      : Db::exec(db, rows + QStringLiteral("AND r.ReferenceNumber = ?") + first, {code, number});
    if (!q.next()) return {};
    return {q.value(0).toLongLong(), vb::DateFromSql(q.value(1)), q.value(2).toDouble()};
}

QString Refusal(const char* text, const Standing& reversal)
{
    return QString::fromLatin1(text).arg(vb::FormatNumber(reversal.amount, QStringLiteral("$#,##0.00")),
                                         vb::FormatDate(reversal.date, QStringLiteral("dd/mm/yyyy")));
}

QString DeleteRefusal(QSqlDatabase db, qint64 number)
{
    const Standing reversal = StandingReversal(db, number, true);
    return reversal.number != 0 ? Refusal(ReversedRowNotDeleted, reversal) : QString();
}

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
    const auto q = WagesGroup::ReversalCompanions(vb::Nz(r.value(QStringLiteral("ReferenceCode"))).toString(), number,
                                                  vb::Nz(r.value(QStringLiteral("ReferenceNumber")), 0).toLongLong());
    const QList<Row> companions = Rows(db, q.sql, q.values);
    // A second cancellation of a row means nothing: the reversal that stands is named instead.
    for (const Row& top : QList<Row>{r} + companions)
        if (const Standing s = StandingReversal(db, top.value(QStringLiteral("Number")).toLongLong(), false); s.number != 0)
            throw AppError(Refusal(AlreadyReversed, s));
    Db::StatementCache keep(db); // each statement of the rows' loop prepared once
    Writer writer(posting, payment);
    writer.Reverse(r);
    for (const Row& companion : companions) writer.Reverse(companion);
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
