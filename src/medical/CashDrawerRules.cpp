#include "medical/CashDrawerRules.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookPosting.h"
#include "controls/GridHelper.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Recordset.h"
#include "platform/ReferenceCodes.h"
#include "platform/Vb.h"

namespace CashDrawerRules {

namespace {

QString text(const QVariant& v) { return vb::IsNull(v) ? QString() : v.toString().trimmed(); }

// A date as the grid or the data file holds it: a date value, the stored text or a typed one.
QDate dateOf(const QVariant& v)
{
    if (vb::IsNull(v)) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QDate stored = vb::DateFromSql(v);
    return stored.isValid() ? stored : vb::ParseDate(v.toString());
}

// A stored row's change that a banking's books could not follow: a row a banking took (banked) is
// a line of the day's "Bank" row, whose amount is the sum of its lines as the banking wrote them, and
// what the banking counted (its cash or its listed lines) is told by the payment type. Column -1
// when the row is new, not banked, or keeps its amount and payment type as stored.
RowCheck bankedChange(QSqlDatabase db, Recordset& rs)
{
    RowCheck out;
    const qint64 number = vb::Nz(rs.Value(QStringLiteral("Number")), 0).toLongLong();
    if (number == 0) return out;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT BankedCashDraw, Amount, PaymentType FROM BTransactions WHERE [Number] = ?"),
                           {number});
    if (!q.next() || q.value(0).toInt() == 0) return out;
    const bool amount = Money::Cents(vb::Nz(rs.Value(QStringLiteral("Amount")), 0).toDouble()) != Money::Cents(q.value(1).toDouble());
    const bool type = text(rs.Value(QStringLiteral("PaymentType"))).compare(text(q.value(2)), Qt::CaseInsensitive) != 0;
    if (!amount && !type) return out;
    out.message = QString::fromLatin1(BankedChangeRefusal);
    out.column = type ? Col::PaymentType : Col::Amount;
    return out;
}

} // namespace

QList<ColumnDef> Columns()
{
    using GridHelper::NewColumnDef;
    return {NewColumnDef(QStringLiteral("Description"), QStringLiteral("Details"), QString(), 0.3, 0, false, 1, false, true, 0),
            NewColumnDef(QStringLiteral("Type"), QStringLiteral("PaymentType"), QString(), 0.2, 3, false, 1, false, true, 0),
            NewColumnDef(QStringLiteral("Account"), QStringLiteral("Account"), QString(), 0.3, 3, false, 1, false, true, 0),
            NewColumnDef(QStringLiteral("Amount"), QStringLiteral("Amount"), QStringLiteral("$#,##0.00"), 0.2, 0, false, 7, false,
                         true, 0),
            NewColumnDef(QString(), QStringLiteral("Date"), QStringLiteral("dd/mm/yyyy"), 0, 0, true, 9, false, true, 0),
            NewColumnDef(QString(), QStringLiteral("CashDraw"), QString(), 0, 0, true, 9, false, true, 0)};
}

CashbookRecord::Statement DayQuery(bool payments, const QDate& day)
{
    // The day's rows whether Date holds the day alone or with a time of day. A reversal the
    // cashbook wrote of a drawer row is the cashbook's to show and undo, not the grid's to edit.
    return {QStringLiteral("SELECT * FROM BTransactions WHERE [Date] >= ? AND [Date] < ? AND CashDraw <> 0 AND Payment = ? "
                           "AND COALESCE(ReferenceCode, '') <> %1 ORDER BY SortDate, [Number]")
                .arg(ReferenceCode::Sql({ReferenceCode::Reversal})),
            {vb::SqlDate(day), vb::SqlDate(day.addDays(1)), payments ? 1 : 0}};
}

QMap<int, QVariant> NewRowDefaults(const QDate& day)
{
    return {{Col::Details, QString()}, {Col::Amount, 0}, {Col::Date, day}, {Col::CashDraw, 1}};
}

RowCheck CheckRow(QSqlDatabase db, Recordset& rs, bool paymentsShown)
{
    RowCheck out;
    auto fail = [&out](const char* message, int column) {
        out.message += QString::fromLatin1(message) + QLatin1Char('\n');
        out.column = out.column < 0 ? column : qMin(out.column, column);
    };
    const RowCheck banked = bankedChange(db, rs);
    if (banked.column >= 0) fail(BankedChangeRefusal, banked.column);
    if (vb::Nz(rs.Value(QStringLiteral("Number")), 0).toLongLong() == 0) {
        rs.setValue(QStringLiteral("Number"), Counters::Next(db, CounterName::Transaction));
        rs.setValue(QStringLiteral("ParentNumber"), 0);
        rs.setValue(QStringLiteral("Payment"), paymentsShown ? 1 : 0);
    }
    // The kind is fixed at the first write; the sign follows it at every write.
    rs.setValue(QStringLiteral("AmountMultiplier"), AmountMultiplier(rs.Value(QStringLiteral("Payment")).toInt() != 0));
    rs.setValue(QStringLiteral("CashDraw"), 1);
    if (text(rs.Value(QStringLiteral("Details"))).isEmpty()) fail(NoDescription, Col::Details);
    if (text(rs.Value(QStringLiteral("Account"))).isEmpty()) fail(NoAccount, Col::Account);
    if (text(rs.Value(QStringLiteral("PaymentType"))).isEmpty()) fail(NoPaymentType, Col::PaymentType);
    const QDate day = dateOf(rs.Value(QStringLiteral("Date")));
    if (!day.isValid()) {
        fail(InvalidDate, Col::Details);
    } else {
        rs.setValue(QStringLiteral("Date"), vb::SqlDate(day));
        rs.setValue(QStringLiteral("SortDate"), vb::SqlDate(day));
    }
    if (vb::IsNull(rs.Value(QStringLiteral("Amount")))) rs.setValue(QStringLiteral("Amount"), 0);
    return out;
}

void StoreRow(QSqlDatabase db, Recordset& rs, const std::function<void()>& store, const QString& user, const QDateTime& now)
{
    const qint64 number = rs.Value(QStringLiteral("Number")).toLongLong();
    Transaction tx(db);
    // A row a banking took meanwhile (another user's) keeps what was banked.
    if (const RowCheck banked = bankedChange(db, rs); banked.column >= 0)
        throw DbError(Recordset::RowChangedError, banked.message);
    const QVariant before = Db::scalar(db, QStringLiteral("SELECT Amount FROM BTransactions WHERE [Number] = ?"), {number});
    store();
    const double amount = rs.Value(QStringLiteral("Amount")).toDouble();
    const bool added = !before.isValid();
    const double change = amount - (added ? 0.0 : before.toDouble());
    if (added || change != 0)
        AuditWriter::Write(db, {added ? AuditWriter::Added : AuditWriter::Modified, rs.Value(QStringLiteral("Account")), change,
                                AuditWriter::CashbookArea(rs.Value(QStringLiteral("Payment")).toInt() != 0), number, {}, 0},
                           user, now);
    tx.commit();
}

DeleteOutcome Delete(QSqlDatabase db, qint64 number, const QString& user, const QDateTime& now)
{
    Transaction tx(db);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT Account, Amount, Payment, BankedCashDraw FROM BTransactions "
                                          "WHERE [Number] = ? AND CashDraw <> 0"),
                           {number});
    if (!q.next()) return DeleteOutcome::Gone;
    if (q.value(3).toInt() != 0) return DeleteOutcome::Banked;
    const QVariant account = q.value(0);
    const double amount = q.value(1).toDouble();
    const bool payment = q.value(2).toInt() != 0;
    q.finish();
    CashbookPosting posting(db, user, now);
    posting.Remove(number, AuditWriter::Entry{AuditWriter::Deleted, account, -amount, AuditWriter::CashbookArea(payment), number, {}, 0});
    posting.Commit();
    tx.commit();
    return DeleteOutcome::Deleted;
}

} // namespace CashDrawerRules
