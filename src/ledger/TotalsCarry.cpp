#include "ledger/TotalsCarry.h"

#include "ledger/RawStatement.h"
#include "ledger/StatementTotals.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <sqlite3.h>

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
QString keyOf(const TotalsRun& run)
{
    return run.periodFrom + (run.accrualsModel ? QStringLiteral(" accruals") : run.cashModel ? QStringLiteral(" cash") : QString());
}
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

Carried workOut(TotalsRun& run)
{
    Carried c;
    const QDate start = vb::DateFromSql(run.periodFrom);
    const QDate dayBefore = start.addDays(-1);
    QSqlQuery p = run.exec(QStringLiteral("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart < ? "
                                          "ORDER BY PeriodStart DESC, [Number] DESC LIMIT 1"),
        {run.periodFrom});
    const QDate before = p.next() ? vb::DateFromSql(p.value(0)) : QDate();
    p.finish();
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
    RunSteps(closing);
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

} // namespace

void Take(TotalsRun& run)
{
    Kept& mine = kept[run.db.connectionName()];
    if (depth == 0) {
        // What was worked out stays only while the books are as they were when it was; a run in
        // its caller's transaction may see rows that are rolled back later, so what it works out
        // is not kept beyond it.
        const auto now = stamp(run);
        sqlite3* handle = RawStatement::handleOf(run.db);
        if (!run.ownTransaction || handle != mine.handle || now.first != mine.changes || now.second != mine.version)
            mine.periods.clear();
        mine.handle = handle;
        mine.changes = run.ownTransaction ? now.first : -1;
        mine.version = run.ownTransaction ? now.second : -1;
    }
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
