#include "ledger/TotalsCarry.h"

#include "ledger/RawStatement.h"
#include "ledger/StatementTotals.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "ledger/TotalsSteps.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace TotalsCarry {

namespace {

// What a period opens with where nothing is typed, as worked out once.
struct Carried {
    bool followsPeriod = false;
    QHash<QByteArray, double> closing;     // the period before's own amounts at its end
    QHash<QByteArray, double> writtenDown; // the written-down values at the day before the start
};

// The periods' carried figures of one connection, good while the books stay as they were when
// they were worked out: the count of rows the connection wrote into the books' tables and the
// file's version as other connections leave it.
struct Kept {
    sqlite3* handle = nullptr; // the connection's own: one opened again under the name starts afresh
    qint64 changes = -1;
    qint64 version = -1;
    QHash<QString, Carried> periods; // by keyOf
    QHash<QString, QList<double>> sums; // by the statement and its values (KeptSums)
};
thread_local QHash<QString, Kept> kept;
// How deep the runs working out a period's closing go (0: a run of its own).
thread_local int depth = 0;

// Counts a row written into a table of the books: neither the runs' scratch tables (named Z...),
// nor the connection's temporary ones, nor the settings, of which a run reads only the accounting
// model (part of what the figures are kept by). The hook is not told of a table emptied by a
// DELETE without WHERE nor of rows a REPLACE conflict removes; the program does neither to the
// books' tables but in clearing the file, which writes the new file's chart after it.
void onWrite(void* count, int, const char* database, const char* table, sqlite3_int64)
{
    if (!database || std::strcmp(database, "main") != 0 || !table || table[0] == 'Z' || table[0] == 'z'
        || sqlite3_stricmp(table, "USettings") == 0)
        return;
    ++*static_cast<qint64*>(count);
}

// What a period's figures are kept by: its start, and the accounting model they were worked
// out under.
QString keyOf(const QString& periodFrom, const TotalsRun& run)
{
    return periodFrom + (run.accrualsModel ? QStringLiteral(" accruals") : run.cashModel ? QStringLiteral(" cash") : QString());
}
QString keyOf(const TotalsRun& run) { return keyOf(run.periodFrom, run); }
// The rows each connection wrote into the books' tables while watched.
thread_local std::unordered_map<sqlite3*, std::unique_ptr<qint64>> writes;

QPair<qint64, qint64> stamp(TotalsRun& run)
{
    sqlite3* h = RawStatement::handleOf(run.db);
    std::unique_ptr<qint64>& count = writes[h];
    if (!count) count = std::make_unique<qint64>(0);
    // Newly watched (a connection opened again): what it wrote before is not known.
    if (sqlite3_update_hook(h, onWrite, count.get()) != count.get()) ++*count;
    RawStatement q(h, "PRAGMA data_version");
    const qint64 version = q.step() ? q.integer(0) : -1;
    return {*count, version};
}

// The start of the period before the one starting on periodFrom; invalid when none is.
QDate periodBefore(TotalsRun& run, const QString& periodFrom)
{
    QSqlQuery p = run.exec(QStringLiteral("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart < ? "
                                          "ORDER BY PeriodStart DESC, [Number] DESC LIMIT 1"),
        {periodFrom});
    const QDate before = p.next() ? vb::DateFromSql(p.value(0)) : QDate();
    p.finish();
    return before;
}

// gathered: what the closing's collecting steps read, gathered in parts; null to read it here.
Carried workOut(TotalsRun& run, const TotalsCollect::Gathered* gathered = nullptr)
{
    Carried c;
    const QDate start = vb::DateFromSql(run.periodFrom);
    const QDate dayBefore = start.addDays(-1);
    const QDate before = periodBefore(run, run.periodFrom);
    c.followsPeriod = before.isValid();
    // The period before, from its start to the day before this one starts; before the first
    // period, that day alone (which gives the written-down values the first period opens with).
    const QDate from = c.followsPeriod ? before : dayBefore;
    // Before the first period only the assets of the depreciation schedule have a value to carry:
    // a file with none has nothing to work out.
    if (!c.followsPeriod) {
        QSqlQuery assets = run.exec(QStringLiteral("SELECT 1 FROM BDepreciation LIMIT 1"));
        const bool any = assets.next();
        assets.finish();
        if (!any) return c;
    }
    ++depth;
    struct Back {
        ~Back() { --depth; }
    } back;
    TotalsRun closing(run.db, run.user, from, from, dayBefore, StatementTotals::RunOptions());
    closing.gathered = gathered;
    TotalsSteps::Closing(closing);
    c.writtenDown = closing.writtenDown;
    if (c.followsPeriod)
        for (const TotalsAccount& a : closing.chart())
            if (a.assetOrLiability())
                if (const TotalsRow* r = closing.foundByKey(a.key)) {
                    const double own = TotalsSql::coalesce(r->realAmount);
                    if (own != 0 && !c.closing.contains(a.key)) c.closing.insert(a.key, own);
                }
    closing.finishStatements();
    return c;
}

// What was worked out stays only while the books are as they were when it was; a run in its
// caller's transaction may see rows that are rolled back later, so what it works out is not kept
// beyond it.
void check(TotalsRun& run, Kept& mine)
{
    const auto now = stamp(run);
    sqlite3* handle = RawStatement::handleOf(run.db);
    if (!run.ownTransaction || handle != mine.handle || now.first != mine.changes || now.second != mine.version) {
        mine.periods.clear();
        mine.sums.clear();
    }
    mine.handle = handle;
    mine.changes = run.ownTransaction ? now.first : -1;
    mine.version = run.ownTransaction ? now.second : -1;
}

} // namespace

void Take(TotalsRun& run)
{
    Kept& mine = kept[run.db.connectionName()];
    if (depth == 0) check(run, mine);
    if (!run.periodNumber.isValid() || run.has(TotalsOptions::TaxFormTiming) || run.has(TotalsOptions::SkipDerivations)) return;
    auto it = mine.periods.constFind(keyOf(run));
    if (it == mine.periods.constEnd()) {
        Carried c = workOut(run);
        it = kept[run.db.connectionName()].periods.insert(keyOf(run), std::move(c));
    }
    run.carried = true;
    run.followsPeriod = it->followsPeriod;
    run.carry = it->closing;
    run.writtenDownBefore = it->writtenDown;
}

void Settled(TotalsRun& run)
{
    if (depth != 0 || !run.ownTransaction) return;
    auto it = kept.find(run.db.connectionName());
    if (it == kept.end() || it->changes < 0 || it->handle != RawStatement::handleOf(run.db)) return;
    const auto now = stamp(run);
    it->changes = now.first;
    it->version = now.second;
}

namespace {

// Runs once an opening worked out has committed (nothing unless a test sets it).
thread_local std::function<void()> afterOpeningCommitted;

// The opening typed for the account in the run's period, when it is not 0.
std::optional<double> typedOpening(TotalsRun& run, const QString& account)
{
    QSqlQuery q = run.exec(QStringLiteral("SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND [Period] = ? "
                                          "AND OpeningAmount IS NOT NULL AND OpeningAmount <> 0"),
        {account, run.periodNumber});
    std::optional<double> typed;
    if (q.next()) typed = q.value(0).toDouble();
    q.finish();
    return typed;
}

// What the run's period carries in, as kept for the connection, while the books are as they were
// when it was worked out; nothing when it must be worked out again. Takes no lock.
const Carried* stillKept(TotalsRun& run)
{
    if (!run.ownTransaction) return nullptr;
    const auto it = kept.constFind(run.db.connectionName());
    if (it == kept.constEnd() || it->changes < 0 || it->handle != RawStatement::handleOf(run.db)) return nullptr;
    const auto now = stamp(run);
    if (now.first != it->changes || now.second != it->version) return nullptr;
    const auto period = it->periods.constFind(keyOf(run));
    return period == it->periods.constEnd() ? nullptr : &*period;
}

} // namespace

QList<double> KeptSums(TotalsRun& run, const QString& sql, const QVariantList& values, int columns)
{
    QString key = sql;
    for (const QVariant& v : values) key += QLatin1Char('\n') + v.toString();
    QHash<QString, QList<double>>& sums = kept[run.db.connectionName()].sums;
    auto it = sums.constFind(key);
    if (it != sums.constEnd()) return *it;
    RawStatement q = run.statement(sql);
    q.bindAll(values);
    QList<double> row(columns, 0.0);
    if (q.step())
        for (int i = 0; i < columns; ++i) row[i] = q.real(i);
    q.reset();
    return *sums.insert(key, row);
}

namespace {
// The accounts of the chart whose accrued rows a part reads.
constexpr qint64 kAccountsAPart = 64;
// The invoice lines whose payments a part reads, at most (more of one date go together).
constexpr int kLinesAPart = 1000;
} // namespace

struct Parts::State {
    QString user;
    QDate yearStart;
    bool planned = false, done = false;
    QPair<qint64, qint64> stamp;   // the books as they were when the gathering started
    QString model;                 // and the accounting model (the settings are not in the stamp)
    QDate target;                  // the start of the period whose opening the closing gives
    QDate from, dayBefore;         // the closing's range
    bool inParts = false;          // gathered in parts (else derived whole)
    QDate nextWeek, nextMonth;     // the first days still to read
    qint64 nextAccrued = 0, nextDeferred = 0, endRow = 0; // the chart's rows (rowid) still to read
    bool lines = false;
    // Under the accruals model, what payments held until their lines' date at the closing's start
    // and at the day after its end, a ledger and a day at a time, a part of the lines a turn from
    // heldFrom on (by their date).
    struct Held {
        InvoiceLedger::Ledger ledger;
        QString day;
    };
    QList<Held> held;
    QString heldFrom;
    bool worked = false;           // the latest call read or worked out anything
    TotalsCollect::Gathered gathered;

    void reset()
    {
        planned = false;
        nextWeek = nextMonth = QDate();
        nextAccrued = nextDeferred = endRow = 0;
        lines = false;
        gathered = TotalsCollect::Gathered();
        held.clear();
        heldFrom.clear();
    }
    // The earliest period of the chain before the year whose closing is not kept, and its range.
    void plan(QSqlDatabase db)
    {
        reset();
        TotalsRun run(db, user, yearStart, yearStart, yearStart, StatementTotals::RunOptions());
        run.ownTransaction = true;
        Kept& mine = kept[db.connectionName()];
        check(run, mine);
        stamp = TotalsCarry::stamp(run);
        model = keyOf(QString(), run);
        if (!run.periodNumber.isValid()) {
            done = true;
            return;
        }
        QString period = run.periodFrom;
        if (mine.periods.contains(keyOf(period, run))) {
            done = true;
            return;
        }
        for (;;) {
            const QDate before = periodBefore(run, period);
            if (!before.isValid() || mine.periods.contains(keyOf(vb::SqlDate(before), run))) {
                target = vb::DateFromSql(period);
                dayBefore = target.addDays(-1);
                // Before the first period, the day before it, which only the assets of the
                // depreciation schedule give a value to carry: none, nothing to gather.
                from = before.isValid() ? before : dayBefore;
                inParts = before.isValid();
                if (!inParts) {
                    QSqlQuery assets = run.exec(QStringLiteral("SELECT 1 FROM BDepreciation LIMIT 1"));
                    inParts = assets.next();
                    assets.finish();
                }
                break;
            }
            period = vb::SqlDate(before);
        }
        // Planned only once every cursor is set: a statement below cut off at the turn's budget
        // leaves the plan to be made again.
        if (!inParts) {
            planned = true;
            return;
        }
        TotalsRun closing(db, user, from, from, dayBefore, StatementTotals::RunOptions());
        // The cumulative accounts count from where the closing's period has openings, or from the
        // first row of all.
        QString first = closing.cumulativeFrom();
        if (first.isEmpty()) {
            QSqlQuery q = closing.exec(QStringLiteral("SELECT MIN([Date]) FROM BTransactions"));
            first = q.next() ? q.value(0).toString().left(10) : QString();
            q.finish();
        }
        const QDate firstDay = vb::DateFromSql(first);
        nextWeek = firstDay.isValid() && firstDay < from ? firstDay : from;
        QSqlQuery chart = closing.exec(QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM BAccounts"));
        if (chart.next()) {
            nextAccrued = nextDeferred = chart.value(0).toLongLong();
            endRow = chart.value(1).toLongLong() + 1;
        }
        chart.finish();
        lines = closing.accrualsModel;
        nextMonth = from;
        gathered.earlierRead = lines;
        if (lines)
            for (const InvoiceLedger::Ledger ledger : {InvoiceLedger::Ledger::Debtors, InvoiceLedger::Ledger::Creditors})
                for (const QString& day : {closing.dayAfter, closing.yearStart}) held.append({ledger, day});
        heldFrom = held.isEmpty() ? QString() : held.first().day;
        closing.finishStatements();
        planned = true;
    }
};

Parts::Parts(const QString& user, const QDate& yearStart) : m(std::make_unique<State>())
{
    m->user = user;
    m->yearStart = yearStart;
}

Parts::~Parts() = default;

bool Parts::Gather(QSqlDatabase db)
{
    m->worked = false;
    if (m->done) return false;
    if (!m->planned) {
        m->plan(db);
        m->worked = !m->done;
        return m->worked;
    }
    if (!m->inParts) return false;
    m->worked = true;
    const int options = StatementTotals::RunOptions();
    if (m->nextWeek <= m->dayBefore) {
        // A week of the rows, none of it on both sides of the closing's start.
        QDate end = std::min(m->nextWeek.addDays(6), m->dayBefore);
        if (m->nextWeek < m->from) end = std::min(end, m->from.addDays(-1));
        TotalsRun part(db, m->user, m->nextWeek, m->nextWeek, end, options);
        const bool inRange = m->nextWeek >= m->from;
        TotalsCollect::Gathered week;
        TotalsCollect::GatherOrdinary(part, inRange, week);
        // The payments of the week's own rows on lines of the periods before the closing's.
        if (inRange) TotalsDerive::GatherEarlierLinesPaid(part, vb::SqlDate(m->from), week);
        m->gathered.add(week);
        part.finishStatements();
        m->nextWeek = end.addDays(1);
        return true;
    }
    // The accrued rows of a part of the chart, as step 3 and step 9b read them.
    if (m->nextAccrued < m->endRow || m->nextDeferred < m->endRow) {
        TotalsRun whole(db, m->user, m->from, m->from, m->dayBefore, options);
        const bool deferred = m->nextAccrued >= m->endRow;
        qint64& next = deferred ? m->nextDeferred : m->nextAccrued;
        const qint64 end = std::min(next + kAccountsAPart, m->endRow);
        if (deferred) {
            TotalsDerive::GatherDeferredAccruals(whole, next, end, m->gathered);
        } else {
            TotalsCollect::GatherAccrued(whole, next, end, m->gathered);
        }
        whole.finishStatements();
        next = end;
        if (deferred && next >= m->endRow) {
            // In the order of the accounts, as the statement of the whole chart gives them.
            std::stable_sort(m->gathered.deferred.begin(), m->gathered.deferred.end(),
                [](const auto& a, const auto& b) { return TotalsSql::key(a.account) < TotalsSql::key(b.account); });
            m->gathered.deferredRead = true;
        }
        return true;
    }
    if (m->lines && m->nextMonth <= m->dayBefore) {
        const QDate end = std::min(m->nextMonth.addMonths(1).addDays(-1), m->dayBefore);
        TotalsRun part(db, m->user, m->nextMonth, m->nextMonth, end, options);
        TotalsCollect::GatherUnpaidLines(part, vb::SqlDate(m->dayBefore.addDays(1)), m->gathered);
        part.finishStatements();
        m->nextMonth = end.addDays(1);
        return true;
    }
    if (!m->held.isEmpty()) {
        // The lines from heldFrom to the date of the next kLinesAPart-th (none: to the last).
        const State::Held& h = m->held.first();
        const QString lines = InvoiceLedger::TableName(h.ledger, InvoiceLedger::Table::Lines);
        TotalsRun part(db, m->user, m->from, m->from, m->dayBefore, options);
        QSqlQuery next = part.exec(
            QStringLiteral("SELECT x.[Date] FROM %1 AS x WHERE x.[Date] >= ? ORDER BY x.[Date] LIMIT 1 OFFSET %2")
                .arg(lines)
                .arg(kLinesAPart),
            {m->heldFrom});
        QString to = next.next() ? next.value(0).toString() : QString();
        next.finish();
        if (!to.isEmpty() && to <= m->heldFrom) {
            QSqlQuery later = part.exec(QStringLiteral("SELECT MIN(x.[Date]) FROM %1 AS x WHERE x.[Date] > ?").arg(lines),
                {m->heldFrom});
            to = later.next() ? later.value(0).toString() : QString();
            later.finish();
        }
        const double v = TotalsDerive::HeldUntilLineDate(part, h.ledger, h.day, m->heldFrom, to);
        part.finishStatements();
        m->gathered.heldUntil[h.ledger == InvoiceLedger::Ledger::Creditors][h.day] += v;
        if (to.isEmpty()) {
            m->held.removeFirst();
            m->heldFrom = m->held.isEmpty() ? QString() : m->held.first().day;
        } else {
            m->heldFrom = to;
        }
        return true;
    }
    m->worked = false;
    return false;
}

void Parts::Derive(QSqlDatabase db)
{
    if (m->done || !m->planned) return;
    m->worked = true;
    TotalsRun run(db, m->user, m->target, m->target, m->target, StatementTotals::RunOptions());
    run.ownTransaction = true;
    // The books or the accounting model changed since the gathering started: gathered again.
    if (TotalsCarry::stamp(run) != m->stamp || keyOf(QString(), run) != m->model) {
        m->reset();
        return;
    }
    Kept& mine = kept[db.connectionName()];
    check(run, mine);
    Carried c = workOut(run, m->inParts ? &m->gathered : nullptr);
    kept[db.connectionName()].periods.insert(keyOf(run), std::move(c));
    run.finishStatements();
    m->reset();
}

bool Parts::Done() const { return m->done; }

bool Parts::Worked() const { return m->worked; }

int Parts::PartsLeft() const
{
    if (m->done || !m->planned) return 0;
    if (!m->inParts) return 1;
    int left = 1;
    for (qint64 next : {m->nextAccrued, m->nextDeferred})
        if (next < m->endRow) left += int((m->endRow - next + kAccountsAPart - 1) / kAccountsAPart);
    if (m->nextWeek <= m->dayBefore) left += int((m->nextWeek.daysTo(m->dayBefore) + 7) / 7);
    if (m->lines)
        for (QDate d = m->nextMonth; d <= m->dayBefore; d = d.addMonths(1)) ++left;
    left += int(m->held.size()); // at least a part each
    return left;
}

double Opening(QSqlDatabase db, const QString& user, const QString& account, const QDate& day)
{
    const QByteArray key = TotalsSql::key(account.toUtf8());
    const bool own = !Db::inTransaction(db);
    {
        // A typed opening, or a closing already kept, is read with no lock, so another user's save
        // in progress holds nothing up.
        TotalsRun run(db, user, day, day, day, StatementTotals::RunOptions());
        run.ownTransaction = own;
        if (!run.periodNumber.isValid()) return 0;
        if (const std::optional<double> typed = typedOpening(run, account)) return *typed;
        if (const Carried* c = stillKept(run)) return c->closing.value(key);
    }
    // The closing is worked out under the write lock, everything read again inside it.
    RelaxedSync sync(db);
    Transaction tx(db);
    TotalsRun run(db, user, day, day, day, StatementTotals::RunOptions());
    run.ownTransaction = own;
    if (!run.periodNumber.isValid()) return 0;
    if (const std::optional<double> typed = typedOpening(run, account)) return *typed;
    Take(run);
    const double carried = run.carry.value(key);
    run.finishStatements();
    // What was worked out is good for the books as this transaction read them: stamped while it
    // stands, so a commit of another user's that lands after it sets the figures aside.
    Settled(run);
    tx.commit();
    if (afterOpeningCommitted) afterOpeningCommitted();
    return carried;
}

std::function<void()> SetAfterOpeningCommitted(std::function<void()> hook)
{
    std::swap(hook, afterOpeningCommitted);
    return hook;
}

} // namespace TotalsCarry
