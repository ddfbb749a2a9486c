/*
 * Writes cashbook rows (BTransactions) together with their audit rows inside the transaction a
 * CashbookPosting holds. Add inserts a row, Amend updates chosen columns, and the Remove variants
 * delete a row with everything beneath it or every orphaned line; each then hands its audit
 * entries to AuditWriter. One KeptTotals is shared across a posting's calls so an account's total
 * is read once for its audit rows, and each call that can move a total clears it first. Nothing is
 * permanent until Commit, which releases the posting's own savepoint when it has one and then
 * commits; Post runs a parent and its lines through this in one go.
 */
#include "cashbook/CashbookPosting.h"

#include "cashbook/CashbookRecord.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/StatementCache.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantMap>

namespace {

// An invalid date becomes Null so the column is stored as NULL rather than as an invalid value.
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
// Only a null string becomes Null; an empty but non-null string is written as an empty text.
QVariant text(const QString& s) { return s.isNull() ? QVariant() : QVariant(s); }

// These keys also name the columns whose defaults FieldDefaults reads, since it takes its
// spellings from Fields of a default row.
QVariantMap Fields(const CashbookRow& r)
{
    QVariant sortDate;
    // A SortDate at exactly midnight is passed as a plain date, any other time as the full
    // date-time, an invalid one as Null.
    if (r.SortDate.isValid())
        sortDate = r.SortDate.time() == QTime(0, 0) ? QVariant(r.SortDate.date()) : QVariant(r.SortDate);
    return {{QStringLiteral("Number"), r.Number},
            {QStringLiteral("ParentNumber"), r.ParentNumber},
            {QStringLiteral("Date"), date(r.Date)},
            {QStringLiteral("SortDate"), sortDate},
            {QStringLiteral("PaymentType"), text(r.PaymentType)},
            {QStringLiteral("PaymentNumber"), text(r.PaymentNumber)},
            {QStringLiteral("Details"), text(r.Details)},
            {QStringLiteral("Account"), text(r.Account)},
            {QStringLiteral("Amount"), r.Amount},
            {QStringLiteral("AmountMultiplier"), r.AmountMultiplier},
            {QStringLiteral("Payment"), r.Payment},
            {QStringLiteral("HasChildren"), r.HasChildren},
            {QStringLiteral("ReferenceCode"), text(r.ReferenceCode)},
            {QStringLiteral("ReferenceNumber"), r.ReferenceNumber},
            {QStringLiteral("Reconciled"), r.Reconciled},
            {QStringLiteral("ReconciledDate"), date(r.ReconciledDate)},
            {QStringLiteral("Accrued"), r.Accrued},
            {QStringLiteral("AccruedFrom"), date(r.AccruedFrom)},
            {QStringLiteral("AccruedTo"), date(r.AccruedTo)},
            {QStringLiteral("AccruedDaily"), r.AccruedDaily},
            {QStringLiteral("Depreciation"), r.Depreciation},
            {QStringLiteral("DepreciationNumber"), r.DepreciationNumber},
            {QStringLiteral("ExtraTax"), r.ExtraTax},
            {QStringLiteral("Automatic"), r.Automatic},
            {QStringLiteral("ChequeBank"), text(r.ChequeBank)},
            {QStringLiteral("ChequeName"), text(r.ChequeName)},
            {QStringLiteral("ChequeBSB"), text(r.ChequeBSB)},
            {QStringLiteral("ChequeAccount"), text(r.ChequeAccount)},
            {QStringLiteral("Timestamp"), r.Timestamp.isValid() ? QVariant(r.Timestamp) : QVariant()},
            {QStringLiteral("CashDraw"), r.CashDraw},
            {QStringLiteral("BankedCashDraw"), r.BankedCashDraw},
            {QStringLiteral("BankedDate"), date(r.BankedDate)}};
}

// Per field of a posted row (named as Fields names it) its column's declared default when the
// data file gives none (Null) or a number; a field whose default is anything else is not listed.
// Read once per data file.
const QHash<QString, QVariant>& FieldDefaults(QSqlDatabase db)
{
    // Cached per thread and per database file name, so a change to the table's declared defaults
    // made later on that file is not seen by this thread.
    thread_local QHash<QString, QHash<QString, QVariant>> byFile;
    auto found = byFile.constFind(db.databaseName());
    if (found != byFile.constEnd()) return *found;
    QHash<QString, QString> spelt; // by lower-case name: the field's name
    // table_info names are matched without regard to case and mapped back to the spelling Fields
    // uses, so the keys line up in DropDefaults.
    for (const QString& field : Fields(CashbookRow()).keys()) spelt.insert(field.toLower(), field);
    QHash<QString, QVariant> defaults;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [name], [dflt_value] FROM pragma_table_info('BTransactions')"));
    while (q.next()) {
        const QString field = spelt.value(q.value(0).toString().toLower());
        // Columns that Fields does not write are skipped.
        if (field.isEmpty()) continue;
        const QVariant given = q.value(1);
        bool number = false;
        // A default counts as a number only when its text parses as one; a default that does not
        // parse is left out, so such fields are always written.
        const double value = given.toString().toDouble(&number);
        // Null is tested first, so a column with no declared default is recorded as Null.
        if (vb::IsNull(given)) defaults.insert(field, QVariant());
        else if (number) defaults.insert(field, value);
    }
    return *byFile.insert(db.databaseName(), defaults);
}

// Leaves out the fields that hold their column's default: the data file writes the same value,
// and the shorter statement binds fewer values.
void DropDefaults(QSqlDatabase db, QVariantMap& fields)
{
    const QHash<QString, QVariant>& defaults = FieldDefaults(db);
    for (auto it = fields.begin(); it != fields.end();) {
        const auto d = defaults.constFind(it.key());
        bool same = false;
        if (d != defaults.constEnd()) {
            const QVariant& v = it.value();
            // A Null default matches only a Null value; a numeric default matches only integer,
            // double or bool values equal to it, so true against a default of 1 is dropped, while
            // text or dates are always kept.
            if (vb::IsNull(*d)) same = vb::IsNull(v);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
                     || v.typeId() == QMetaType::Bool)
                same = v.toDouble() == d->toDouble();
        }
        // erase already returns the next position, so the loop advances exactly once either way.
        it = same ? fields.erase(it) : std::next(it);
    }
}

} // namespace

CashbookPosting::CashbookPosting(QSqlDatabase db, const QString& user, const QDateTime& now, Savepoints savepoints)
    : m_db(db), m_user(user), m_now(now), m_tx(db)
{
    // A savepoint is opened only when m_tx is not the outer transaction and the caller asked for
    // its own; Commit releases it.
    if (!m_tx.isOuter() && savepoints == Savepoints::Own) m_inner.emplace(db);
}

qint64 CashbookPosting::Add(const CashbookRow& row, const std::optional<AuditWriter::Entry>& audit)
{
    // The insert may move this account's total, so any total kept from earlier calls is stale.
    m_totals.Clear();
    CashbookRow r = row;
    // A row given number 0 draws the next "transaction" counter; any other number is inserted as
    // given.
    if (r.Number == 0) r.Number = Counters::Next(m_db, CounterName::Transaction);
    QVariantMap fields = Fields(r);
    DropDefaults(m_db, fields);
    CashbookRecord::Insert(m_db, fields);
    if (audit) {
        AuditWriter::Entry e = *audit;
        // A caller's entry with record 0 gets the row's number, so it can be prepared before the
        // number is drawn.
        if (e.record == 0) e.record = r.Number;
        Audit(e);
    }
    return r.Number;
}

bool CashbookPosting::Amend(qint64 number, const CashbookChange& change, const std::optional<AuditWriter::Entry>& audit)
{
    QSqlQuery q = Db::exec(m_db, QStringLiteral("SELECT Account, Amount, Payment FROM BTransactions WHERE [Number] = ?"), {number});
    // An unknown number returns false with nothing updated or audited.
    if (!q.next()) return false;
    const QVariant account = q.value(0);
    const double before = q.value(1).toDouble();
    // The audit area follows the new Payment when the change sets it, else the stored one: a row
    // switched to a payment is audited as a payment.
    const bool payment = change.Payment.value_or(q.value(2).toInt() != 0);
    // The read is finished before the UPDATE is run on the same connection.
    q.finish();
    QStringList sets;
    QVariantList values;
    const auto set = [&](const char* column, const QVariant& value) {
        sets << QStringLiteral("[%1] = ?").arg(QLatin1String(column));
        values << value;
    };
    if (change.ParentNumber) set("ParentNumber", *change.ParentNumber);
    if (change.Amount) set("Amount", *change.Amount);
    if (change.AmountMultiplier) set("AmountMultiplier", *change.AmountMultiplier);
    if (change.Payment) set("Payment", *change.Payment ? 1 : 0);
    if (change.HasChildren) set("HasChildren", *change.HasChildren ? 1 : 0);
    if (change.ReferenceCode) set("ReferenceCode", text(*change.ReferenceCode));
    if (change.ReferenceNumber) set("ReferenceNumber", *change.ReferenceNumber);
    // A valid BankedDate is written as SQL date text and an invalid one as Null.
    if (change.BankedDate) set("BankedDate", change.BankedDate->isValid() ? QVariant(vb::SqlDate(*change.BankedDate)) : QVariant());
    if (change.BankedCashDraw) set("BankedCashDraw", *change.BankedCashDraw ? 1 : 0);
    // Only the amount and the parent mark move an account's total (Account, Date and Accrued are
    // not amended here): a run of other amendments reads each account's total once.
    const bool movesTotals = change.Amount || change.HasChildren;
    // When totals move, the entry below is not filled, so Write reads the account's total after
    // this update; clearing drops totals kept before it.
    if (movesTotals) m_totals.Clear();
    // With nothing to set no UPDATE runs, but the audit row is still written.
    if (!sets.isEmpty())
        Db::exec(m_db, QStringLiteral("UPDATE BTransactions SET %1 WHERE [Number] = ?").arg(sets.join(QStringLiteral(", "))),
                 values << number);
    // The default entry's amount is the change in Amount: 50 amended to 80 gives 30; no amount
    // change gives 0.
    AuditWriter::Entry e = audit.value_or(AuditWriter::Entry{QString::fromLatin1(AuditWriter::Modified), account,
                                                             change.Amount.value_or(before) - before,
                                                             AuditWriter::CashbookArea(payment), number, {}, 0});
    if (e.record == 0) e.record = number;
    // The first amendment of an account reads its total into m_totals; later ones in this posting
    // reuse it until a call clears it.
    if (!movesTotals) m_totals.Fill(m_db, m_now.date(), e);
    Audit(e);
    return true;
}

namespace {

// A removed row as read just before its deletion, for its audit entry.
struct Doomed {
    qint64 number;
    QVariant account;
    double amount;
    bool payment;
};

// Writes each removed row's "deleted" audit row (the given entry for the row numbered `own`), all
// together: the rows are all gone before the first audit row, so each account's total is read once.
void auditRemoved(CashbookPosting& posting, const QList<Doomed>& rows, qint64 own,
                  const std::optional<AuditWriter::Entry>& audit)
{
    QList<AuditWriter::Entry> entries;
    entries.reserve(rows.size());
    for (const Doomed& d : rows) {
        // Only the row numbered own takes the caller's entry; every other gets a "deleted" entry
        // with its amount negated, so a row of 40 is audited as -40.
        AuditWriter::Entry e = d.number == own && audit
                                   ? *audit
                                   : AuditWriter::Entry{QString::fromLatin1(AuditWriter::Deleted), d.account, -d.amount,
                                                        AuditWriter::CashbookArea(d.payment), d.number, {}, 0};
        if (e.record == 0) e.record = d.number;
        entries << e;
    }
    // WriteAll reads each account's total once, after all these rows are already deleted.
    posting.Audit(entries);
}

QList<Doomed> doomed(QSqlDatabase db, const QString& select, const QVariantList& values)
{
    QList<Doomed> out;
    QSqlQuery q = Db::exec(db, select, values);
    while (q.next()) out << Doomed{q.value(0).toLongLong(), q.value(1), q.value(2).toDouble(), q.value(3).toInt() != 0};
    return out;
}

// Deletes the row and the rows beneath it; answers what they were.
QList<Doomed> removeTree(QSqlDatabase db, qint64 number)
{
    // Number 0 stands for no row; nothing is deleted or returned.
    if (number == 0) return {};
    // The walk text is put in front of both the select and the delete, each bound to the same
    // number and reading its row numbers from doomed.
    const QString walk = CashbookRecord::SubtreeWalk();
    // The walk starts from the number given: only a row that is there counts.
    const QList<Doomed> rows = doomed(db,
                                      walk + QStringLiteral("SELECT t.[Number], t.Account, t.Amount, t.Payment FROM BTransactions AS t "
                                                            "WHERE t.[Number] IN (SELECT n FROM doomed)"),
                                      {number});
    // The delete is skipped when the walk found no row.
    if (!rows.isEmpty())
        Db::exec(db, walk + QStringLiteral("DELETE FROM BTransactions WHERE [Number] IN (SELECT n FROM doomed)"), {number});
    return rows;
}

// Rows whose ParentNumber appears in BParentChecks while no BTransactions row carries that number.
const QString kOrphans = QStringLiteral(
    "ParentNumber IN (SELECT c.ParentNumber FROM BParentChecks AS c "
    "WHERE NOT EXISTS (SELECT 1 FROM BTransactions AS p WHERE p.[Number] = c.ParentNumber))");

} // namespace

int CashbookPosting::Remove(qint64 number, const std::optional<AuditWriter::Entry>& audit)
{
    m_totals.Clear();
    const QList<Doomed> rows = removeTree(m_db, number);
    // Passing the removed number as own gives the caller's entry to the top row only; the lines
    // beneath get default "deleted" entries.
    auditRemoved(*this, rows, number, audit);
    return int(rows.size());
}

int CashbookPosting::Remove(const QList<qint64>& numbers)
{
    m_totals.Clear();
    QList<Doomed> rows;
    {
        Db::StatementCache keep(m_db); // the walk and the removal prepared once for all the rows
        // Rows are gathered in the order of the numbers; a number already deleted with an earlier
        // subtree finds nothing, so a row is never audited twice.
        for (const qint64 number : numbers) rows << removeTree(m_db, number);
    }
    // Every row here, the top ones included, gets a default "deleted" entry.
    auditRemoved(*this, rows, 0, std::nullopt);
    return int(rows.size());
}

QString CashbookPosting::OrphanLinesRemoval() { return QStringLiteral("DELETE FROM BTransactions WHERE ") + kOrphans; }

int CashbookPosting::RemoveOrphanLines()
{
    m_totals.Clear();
    const QList<Doomed> rows =
        doomed(m_db, QStringLiteral("SELECT [Number], Account, Amount, Payment FROM BTransactions WHERE ") + kOrphans, {});
    // With no orphans, nothing is deleted or audited and 0 is returned.
    if (rows.isEmpty()) return 0;
    // The rows are read before the delete because their values cannot be read after it; both use
    // the same condition.
    Db::exec(m_db, OrphanLinesRemoval());
    auditRemoved(*this, rows, 0, std::nullopt);
    return int(rows.size());
}

void CashbookPosting::Audit(const AuditWriter::Entry& entry) { AuditWriter::Write(m_db, entry, m_user, m_now); }

void CashbookPosting::Audit(const QList<AuditWriter::Entry>& entries) { AuditWriter::WriteAll(m_db, entries, m_user, m_now); }

void CashbookPosting::Commit()
{
    // The savepoint is released before the transaction commits.
    if (m_inner) m_inner->release();
    m_tx.commit();
}

QList<qint64> CashbookPosting::Post(QSqlDatabase db, const QString& user, const Line& parent, const QList<Line>& children,
                                    const QDateTime& now)
{
    CashbookPosting posting(db, user, now);
    QList<qint64> numbers;
    numbers << posting.Add(parent.row, parent.audit);
    for (const Line& child : children) {
        CashbookRow r = child.row;
        // Each line's ParentNumber is replaced by the parent's number, even one just drawn from
        // the counter; the list returned holds the parent first, then the lines in order.
        r.ParentNumber = numbers.first();
        numbers << posting.Add(r, child.audit);
    }
    // The parent, its lines and all their audit rows become permanent together.
    posting.Commit();
    return numbers;
}
