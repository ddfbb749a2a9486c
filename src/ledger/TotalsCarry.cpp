#include "ledger/TotalsCarry.h"

#include "ledger/RawStatement.h"
#include "ledger/StatementTotals.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsReadAhead.h"
#include "ledger/TotalsRun.h"
#include "ledger/TotalsSteps.h"
#include "ledger/TotalsWrites.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>

namespace TotalsCarry {

namespace {

// What a period opens with where nothing is typed, as worked out once.
struct Carried {
    bool followsPeriod = false;
    QHash<QByteArray, double> closing;     // the period before's own amounts at its end
    QHash<QByteArray, double> writtenDown; // the written-down values at the day before the start
};

// A sum kept for the runs after the one that read it, with what it reads of the payments.
struct KeptSum {
    QList<double> row;
    PaymentsRead reach;
};

// A sum kept ahead of the run that keeps it (KeptSums), read in parts by the read-ahead (Parts):
// the statement and values the run keeps it by, what it reads of the payments, and how far its
// parts have read: the payments (rowid) from next to before end (from their first when next is
// below 0), or the lines dated from lineFrom on.
struct SumAhead {
    QString key;
    PaymentsRead reach;
    QString sql, partSql;  // the whole statement, and a part of it
    QVariantList values;
    int columns = 1;
    bool byLines = false;
    InvoiceLedger::Ledger ledger = InvoiceLedger::Ledger::Debtors;
    QString day;           // by lines: the day the payments are held at
    qint64 next = -1, end = 0;
    QString lineFrom;
    bool lineDone = false;
    QList<double> row;
    bool done() const { return byLines ? lineDone : next >= 0 && next >= end; }
};

// What a run of a range keeps (KeptSums) under the accruals model of what its payments paid on a
// ledger's lines (or its invoices' freight) of the periods before it (TotalsDerive::earlierLines).
SumAhead earlierLinesSum(const TotalsRun& run, InvoiceLedger::Ledger ledger, bool freight)
{
    SumAhead s;
    s.sql = TotalsDerive::EarlierLinesPaidSql(ledger, freight, false);
    s.partSql = TotalsDerive::EarlierLinesPaidSql(ledger, freight, false, true);
    s.values = {run.fromDate, run.fromDate, run.yearStart, run.dayAfter, run.yearStart};
    s.reach = {run.dayAfter, {}, run.yearStart};
    s.columns = 4;
    s.ledger = ledger;
    return s;
}

// What a ledger's payments made before day held on its lines dated from day on, as a run keeps it
// (TotalsDerive::heldUntilLineDate).
SumAhead heldSum(InvoiceLedger::Ledger ledger, const QString& day)
{
    SumAhead s;
    s.sql = TotalsDerive::HeldUntilSql(ledger, false);
    s.values = {day, QStringLiteral(""), day};
    s.reach = {day, day, {}};
    s.byLines = true;
    s.ledger = ledger;
    s.day = day;
    s.lineFrom = day;
    return s;
}

// Under the accruals model, the sums a run of the range keeps over every payment: what its
// payments paid on the lines of the periods before it, and what payments held until their lines'
// date at its start and at the day after its end.
std::vector<SumAhead> paymentSums(const TotalsRun& run)
{
    std::vector<SumAhead> sums;
    if (!run.accrualsModel) return sums;
    for (const InvoiceLedger::Ledger ledger : {InvoiceLedger::Ledger::Debtors, InvoiceLedger::Ledger::Creditors}) {
        for (const bool freight : {false, true}) sums.push_back(earlierLinesSum(run, ledger, freight));
        for (const QString& day : {run.dayAfter, run.yearStart}) sums.push_back(heldSum(ledger, day));
    }
    return sums;
}

// A closing gathered in parts by the read-ahead (Parts), from the first period whose closing is
// not kept: each part's sums (TotalsCollect::Gathered), its cursors, and the kept sums its run
// reads (under the accruals model, over the payments).
struct Gathering {
    QString model;         // the accounting model it is gathered under
    QDate target;          // the start of the period whose opening the closing gives
    QDate from, dayBefore; // the closing's range
    bool inParts = false;  // gathered in parts (else derived whole)
    // The chart's rows (rowid) whose ordinary and accrued rows are still to read.
    qint64 nextOrdinary = 0, nextAccrued = 0, endRow = 0;
    // Step 9b's accrued rows by their reach, from the day reachFrom on; the last day any reaches.
    QString reachFrom, reachLast;
    bool reachDone = false;
    bool lines = false;
    QDate nextLineDay;     // the first day of the invoice lines still to read
    std::vector<SumAhead> sums;
    TotalsCollect::Gathered gathered;
    // The closing is left to the user's first run (its derivation did not fit a turn).
    bool deriveLater = false;
};

// How large each kind of part the read-ahead reads is now: accounts of the chart, days of the
// accrued rows' reach, days of invoice lines, invoice lines, payments.
struct Sizes {
    TotalsReadAhead::PartSize accounts{16, 1, 1 << 20}, reachDays{400, 1, 1 << 16}, lineDays{31, 1, 400},
        lines{1000, 16, 1 << 20}, payments{2000, 16, 1 << 24};
};

// The periods' carried figures of one connection, and the sums it keeps: good while the books stay
// as they were when they were worked out, but for the connection's own writes that cannot change
// them (TotalsWrites), and while the file's version (PRAGMA data_version) says that no other
// connection has committed since. With them, what the read-ahead has gathered towards them.
struct Kept {
    sqlite3* handle = nullptr; // the connection's own: one opened again under the name starts afresh
    bool trusted = false;      // worked out by runs in transactions of their own (else not kept beyond them)
    qint64 version = -1;
    QHash<QString, Carried> periods; // by keyOf
    QHash<QString, KeptSum> sums;    // by the statement and its values (KeptSums)
    QList<std::shared_ptr<Gathering>> gatherings;
    std::vector<SumAhead> sumsAhead;
    int store = -1; // whether the file keeps closings for the next process (-1: not looked at yet)
};
thread_local QHash<QString, Kept> kept;
// How deep the runs working out a period's closing go (0: a run of its own).
thread_local int depth = 0;

// What a period's figures are kept by: its start, and the accounting model they were worked
// out under.
QString keyOf(const QString& periodFrom, const TotalsRun& run)
{
    return periodFrom + (run.accrualsModel ? QStringLiteral(" accruals") : run.cashModel ? QStringLiteral(" cash") : QString());
}
QString keyOf(const TotalsRun& run) { return keyOf(run.periodFrom, run); }

// What a statement's sums are kept by: the statement and its values.
QString keyOf(const QString& sql, const QVariantList& values)
{
    QString key = sql;
    for (const QVariant& v : values) key += QLatin1Char('\n') + v.toString();
    return key;
}

// The closings kept in the file for the next process (ZCarriedClosings): each with the books'
// stamp (UBooksStamp, which the file's triggers move at every write to a table a closing reads,
// whoever writes it) and the schema version it was good for, and the layout of its figures here,
// which goes up whenever what a closing holds or how it is worked out changes. One is taken only
// while all three are as they are now.
constexpr int kStoredLayout = 2;

// The accounting model of a key (keyOf), as the file keeps it.
QString modelOf(const QString& key)
{
    const QString model = key.mid(11);
    return model.isNull() ? QStringLiteral("") : model;
}

bool fileKeeps(TotalsRun& run, Kept& mine)
{
    if (mine.store < 0) {
        RawStatement q = run.statement(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('UBooksStamp', 'ZCarriedClosings')"));
        mine.store = q.step() && q.integer(0) == 2 ? 1 : 0;
        q.reset();
    }
    return mine.store == 1;
}

QByteArray serialised(const Carried& c)
{
    QByteArray figures;
    QDataStream out(&figures, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << c.followsPeriod << c.closing << c.writtenDown;
    return figures;
}

std::optional<Carried> deserialised(const QByteArray& figures)
{
    Carried c;
    QDataStream in(figures);
    in.setVersion(QDataStream::Qt_6_4);
    in >> c.followsPeriod >> c.closing >> c.writtenDown;
    if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
    return c;
}

// The closing kept in the file under the key, while the books are as they were when it was
// stored (one statement: the stamp and the figures read together); none otherwise.
std::optional<Carried> stored(TotalsRun& run, Kept& mine, const QString& key)
{
    if (!fileKeeps(run, mine)) return std::nullopt;
    QSqlQuery q = run.exec(QStringLiteral("SELECT c.Figures FROM ZCarriedClosings AS c WHERE c.PeriodStart = ? AND c.Model = ? "
                                          "AND c.Layout = ? AND c.Stamp = (SELECT s.Stamp FROM UBooksStamp AS s) "
                                          "AND c.[Schema] = (SELECT schema_version FROM pragma_schema_version)"),
        {key.left(10), modelOf(key), kStoredLayout});
    const QByteArray figures = q.next() ? q.value(0).toByteArray() : QByteArray();
    q.finish();
    return figures.isEmpty() ? std::nullopt : deserialised(figures);
}

// Whether the closing under the key is kept for the connection, taking the file's where it has
// one still good.
bool keptOrStored(TotalsRun& run, Kept& mine, const QString& key)
{
    if (mine.periods.contains(key)) return true;
    std::optional<Carried> c = stored(run, mine, key);
    if (c) mine.periods.insert(key, std::move(*c));
    return c.has_value();
}

// Stores in the file, under the stamp it holds now, each closing kept for the connection that it
// does not hold under it yet, of the periods starting on or before upTo (all when empty). Inside a
// write transaction, after the connection's writes have been looked at: what is kept is good for
// the books as they stand in it.
void store(TotalsRun& run, Kept& mine, const QString& upTo)
{
    if (mine.periods.isEmpty() || !fileKeeps(run, mine)) return;
    QSet<QString> held;
    {
        QSqlQuery q = run.exec(QStringLiteral("SELECT PeriodStart, Model FROM ZCarriedClosings WHERE Layout = ? "
                                              "AND Stamp = (SELECT s.Stamp FROM UBooksStamp AS s) "
                                              "AND [Schema] = (SELECT schema_version FROM pragma_schema_version)"),
            {kStoredLayout});
        while (q.next()) held.insert(q.value(0).toString() + q.value(1).toString());
        q.finish();
    }
    for (auto it = mine.periods.cbegin(); it != mine.periods.cend(); ++it) {
        const QString& key = it.key();
        if ((!upTo.isEmpty() && key.left(10) > upTo) || held.contains(key.left(10) + modelOf(key))) continue;
        run.run(QStringLiteral("INSERT OR REPLACE INTO ZCarriedClosings (PeriodStart, Model, Layout, Stamp, [Schema], Figures) "
                               "SELECT ?, ?, ?, s.Stamp, (SELECT schema_version FROM pragma_schema_version), ? FROM UBooksStamp AS s"),
            {key.left(10), modelOf(key), kStoredLayout, serialised(*it)});
    }
}

qint64 dataVersion(TotalsRun& run)
{
    RawStatement q(RawStatement::handleOf(run.db), "PRAGMA data_version");
    return q.step() ? q.integer(0) : -1;
}

// Whether a payment the writes moved is among those a kept sum reads.
bool reads(const PaymentsRead& reach, const TotalsWrites::Paid& p)
{
    return p.paidFrom < reach.paidBefore.toUtf8() && (reach.lineBefore.isEmpty() || p.lineFrom < reach.lineBefore.toUtf8())
           && (reach.lineFrom.isEmpty() || p.lineTo >= reach.lineFrom.toUtf8());
}

void clear(Kept& mine)
{
    mine.store = -1;
    mine.periods.clear();
    mine.sums.clear();
    mine.gatherings.clear();
    mine.sumsAhead.clear();
}

// Sets aside what the connection's own writes may have changed: the closings of the periods
// starting after the earliest day they touched (a closing is kept under the start of the period it
// opens, and counts the rows dated before it), and the sums over the payments they moved; with
// what was gathered towards them.
void setAside(Kept& mine, const TotalsWrites::Changed& changed)
{
    if (changed.all) {
        clear(mine);
        return;
    }
    if (changed.dated) {
        const QString from = QString::fromUtf8(changed.from);
        for (auto it = mine.periods.begin(); it != mine.periods.end();)
            it = it.key().left(10) > from ? mine.periods.erase(it) : std::next(it);
        mine.gatherings.removeIf([&](const std::shared_ptr<Gathering>& g) { return vb::SqlDate(g->target) > from; });
    }
    if (changed.paid.empty()) return;
    const auto moved = [&](const PaymentsRead& reach) {
        return std::any_of(changed.paid.begin(), changed.paid.end(), [&](const TotalsWrites::Paid& p) { return reads(reach, p); });
    };
    for (auto it = mine.sums.begin(); it != mine.sums.end();) it = moved(it->reach) ? mine.sums.erase(it) : std::next(it);
    mine.sumsAhead.erase(std::remove_if(mine.sumsAhead.begin(), mine.sumsAhead.end(), [&](const SumAhead& a) { return moved(a.reach); }),
        mine.sumsAhead.end());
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

// The date of the count-th line of a ledger dated from `from` on, more of one date going together:
// where a part of the lines from `from` ends; none when no line is left after it.
QString lineDateAfter(TotalsRun& run, InvoiceLedger::Ledger ledger, const QString& from, qint64 count)
{
    const QString lines = InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines);
    QSqlQuery next = run.exec(
        QStringLiteral("SELECT x.[Date] FROM %1 AS x WHERE x.[Date] >= ? ORDER BY x.[Date] LIMIT 1 OFFSET ?").arg(lines),
        {from, count});
    QString to = next.next() ? next.value(0).toString() : QString();
    next.finish();
    if (!to.isEmpty() && to <= from) {
        QSqlQuery later = run.exec(QStringLiteral("SELECT MIN(x.[Date]) FROM %1 AS x WHERE x.[Date] > ?").arg(lines), {from});
        to = later.next() ? later.value(0).toString() : QString();
        later.finish();
    }
    return to;
}

// Reads the next part of a sum kept ahead (without sizes, the whole of what is left of it); size:
// the size of the part read.
void sumPart(TotalsRun& run, SumAhead& s, Sizes* sizes, TotalsReadAhead::PartSize** size)
{
    TotalsReadAhead::PartSize* kind = sizes ? (s.byLines ? &sizes->lines : &sizes->payments) : nullptr;
    if (size) *size = kind;
    const qint64 count = kind ? kind->size() : std::numeric_limits<qint64>::max() / 4;
    if (!s.byLines) {
        if (s.next < 0) {
            // The ledger's payments, first to last.
            QSqlQuery rows = run.exec(QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM %1")
                                          .arg(InvoiceLedger::TableName(s.ledger, InvoiceLedger::Table::Payments)));
            const bool any = rows.next() && !rows.value(0).isNull();
            const qint64 first = any ? rows.value(0).toLongLong() : 0, last = any ? rows.value(1).toLongLong() : -1;
            rows.finish();
            s.end = last + 1;
            s.next = first;
        }
        const qint64 end = s.end - s.next <= count ? s.end : s.next + count;
        RawStatement q = run.statement(s.partSql);
        q.bindAll(s.values + QVariantList{s.next, end});
        if (q.step())
            for (int i = 0; i < s.columns; ++i) s.row[i] += q.real(i);
        q.reset();
        s.next = end;
        return;
    }
    const QString to = kind ? lineDateAfter(run, s.ledger, s.lineFrom, count) : QString();
    s.row[0] += TotalsDerive::HeldUntilLineDate(run, s.ledger, s.day, s.lineFrom, to);
    if (to.isEmpty()) s.lineDone = true;
    else s.lineFrom = to;
}

// The sum kept ahead under its key, with its progress: the one pending with the connection, or a
// new one after it; null when it is kept already.
SumAhead* pending(Kept& mine, const SumAhead& sum)
{
    const QString key = keyOf(sum.sql, sum.values);
    if (mine.sums.contains(key)) return nullptr;
    for (SumAhead& s : mine.sumsAhead)
        if (s.key == key) return &s;
    mine.sumsAhead.push_back(sum);
    SumAhead& s = mine.sumsAhead.back();
    s.key = key;
    s.row = QList<double>(s.columns, 0.0);
    return &s;
}

// Reads a part of a pending sum (without sizes, the whole of it), and keeps it once it is read whole.
void readSum(TotalsRun& run, Kept& mine, SumAhead& s, Sizes* sizes, TotalsReadAhead::PartSize** size)
{
    do sumPart(run, s, sizes, size);
    while (!sizes && !s.done());
    if (!s.done()) return;
    const QString key = s.key;
    mine.sums.insert(key, {s.row, s.reach});
    mine.sumsAhead.erase(std::remove_if(mine.sumsAhead.begin(), mine.sumsAhead.end(), [&](const SumAhead& a) { return a.key == key; }),
        mine.sumsAhead.end());
}

// Every part of a closing is read, and every sum its run keeps.
bool complete(const Gathering& g, const Kept& mine)
{
    if (!g.inParts) return true;
    if (g.nextOrdinary < g.endRow || g.nextAccrued < g.endRow || !g.reachDone || (g.lines && g.nextLineDay <= g.dayBefore))
        return false;
    return std::all_of(g.sums.begin(), g.sums.end(), [&](const SumAhead& s) { return mine.sums.contains(keyOf(s.sql, s.values)); });
}

// Reads the next part of a closing's gathering on db's connection; false when every part is read.
// Each kind of part is as large as its size says, or without sizes the whole of what is left of
// it. size: the size of the part read, for its time to tell.
bool gatherPart(QSqlDatabase db, const QString& user, Gathering& g, Sizes* sizes, TotalsReadAhead::PartSize** size)
{
    if (!g.inParts) return false;
    const int options = StatementTotals::RunOptions();
    const bool rest = !sizes;
    const auto take = [&](TotalsReadAhead::PartSize Sizes::*kind) {
        if (sizes && size) *size = &(sizes->*kind);
        return rest ? std::numeric_limits<qint64>::max() / 4 : (sizes->*kind).size();
    };
    // The ordinary and the accrued rows of a part of the chart, as steps 2, 3 and 9b read them.
    if (g.nextOrdinary < g.endRow || g.nextAccrued < g.endRow) {
        TotalsRun whole(db, user, g.from, g.from, g.dayBefore, options);
        const bool accrued = g.nextOrdinary >= g.endRow;
        qint64& next = accrued ? g.nextAccrued : g.nextOrdinary;
        const qint64 count = take(&Sizes::accounts);
        const qint64 end = g.endRow - next <= count ? g.endRow : next + count;
        if (accrued) TotalsCollect::GatherAccrued(whole, next, end, g.gathered);
        else TotalsCollect::GatherOrdinary(whole, next, end, g.gathered);
        whole.finishStatements();
        next = end;
        return true;
    }
    if (!g.reachDone) {
        // Step 9b's accrued rows whose reach is in some days; the last part all reaching later.
        const qint64 days = take(&Sizes::reachDays);
        const QDate from = vb::DateFromSql(g.reachFrom);
        const QDate last = vb::DateFromSql(g.reachLast);
        const QString before = !last.isValid() || from.daysTo(last) < days ? QString() : vb::SqlDate(from.addDays(days));
        TotalsRun whole(db, user, g.from, g.from, g.dayBefore, options);
        TotalsDerive::GatherDeferredAccruals(whole, g.reachFrom, before, g.gathered);
        whole.finishStatements();
        g.reachFrom = before;
        g.reachDone = before.isEmpty();
        g.gathered.deferredRead = g.reachDone;
        return true;
    }
    if (g.lines && g.nextLineDay <= g.dayBefore) {
        const qint64 days = take(&Sizes::lineDays);
        const QDate end = g.nextLineDay.daysTo(g.dayBefore) < days ? g.dayBefore : g.nextLineDay.addDays(days - 1);
        TotalsRun part(db, user, g.nextLineDay, g.nextLineDay, end, options);
        TotalsCollect::GatherUnpaidLines(part, vb::SqlDate(g.dayBefore.addDays(1)), g.gathered);
        part.finishStatements();
        g.nextLineDay = end.addDays(1);
        return true;
    }
    // The sums over the payments the closing's run keeps (their statements read some payments or
    // lines a part).
    Kept& mine = kept[db.connectionName()];
    for (const SumAhead& sum : g.sums)
        if (SumAhead* s = pending(mine, sum)) {
            TotalsRun part(db, user, g.from, g.from, g.dayBefore, options);
            readSum(part, mine, *s, sizes, size);
            part.finishStatements();
            return true;
        }
    return false;
}

// What the read-ahead gathers of the closing that the period starting on target opens with, under
// an accounting model; none when it gathers nothing of it.
std::shared_ptr<Gathering> gatheringOf(const Kept& mine, const QDate& target, const QString& model)
{
    for (const std::shared_ptr<Gathering>& g : mine.gatherings)
        if (g->target == target && g->model == model) return g;
    return nullptr;
}

// The closing the run's period opens with, worked out by a run of the period before; from what the
// read-ahead gathered of it where it has (the rest read now), else read by the run itself.
Carried workOut(TotalsRun& run)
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
    // What the read-ahead gathered of this closing, with the rest of it read now. It stays the
    // connection's until the closing is worked out: a run that fails leaves it for the next.
    std::shared_ptr<Gathering> gathering = gatheringOf(kept[run.db.connectionName()], start, keyOf(QString(), run));
    if (gathering && gathering->inParts && gathering->from == from)
        while (gatherPart(run.db, run.user, *gathering, nullptr, nullptr)) {
        }
    else gathering.reset();
    ++depth;
    struct Back {
        ~Back() { --depth; }
    } back;
    TotalsRun closing(run.db, run.user, from, from, dayBefore, StatementTotals::RunOptions());
    closing.gathered = gathering ? &gathering->gathered : nullptr;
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
    kept[run.db.connectionName()].gatherings.removeOne(gathering);
    return c;
}

// What was worked out stays only while the books are as they were when it was, but for this
// connection's writes that cannot change it; a run in its caller's transaction may see rows that
// are rolled back later, so what it works out is not kept beyond it.
void check(TotalsRun& run, Kept& mine)
{
    sqlite3* handle = RawStatement::handleOf(run.db);
    const bool watchedBefore = TotalsWrites::Watch(run);
    const qint64 version = dataVersion(run);
    if (!watchedBefore || !run.ownTransaction || handle != mine.handle || !mine.trusted || version != mine.version) {
        TotalsWrites::Forget(run);
        clear(mine);
    } else {
        setAside(mine, TotalsWrites::Look(run));
    }
    mine.handle = handle;
    mine.trusted = run.ownTransaction;
    mine.version = version;
}

} // namespace

void Take(TotalsRun& run)
{
    Kept& mine = kept[run.db.connectionName()];
    if (depth == 0) check(run, mine);
    if (!run.periodNumber.isValid() || run.has(TotalsOptions::TaxFormTiming) || run.has(TotalsOptions::SkipDerivations)) return;
    auto it = mine.periods.constFind(keyOf(run));
    if (it == mine.periods.constEnd() && keptOrStored(run, mine, keyOf(run))) it = mine.periods.constFind(keyOf(run));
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
    if (it == kept.end() || !it->trusted || it->handle != RawStatement::handleOf(run.db)) return;
    // The run's own writes (the proprietors' opening) change nothing kept. They reach no closing
    // of the periods starting on or before the run's, which it stores.
    TotalsWrites::Forget(run);
    it->version = dataVersion(run);
    store(run, *it, run.periodFrom);
}

void StoreKept(QSqlDatabase db)
{
    sqlite3* handle = RawStatement::handleOf(db);
    const auto it = kept.find(db.connectionName());
    if (!handle || it == kept.end() || Db::inTransaction(db)) return;
    Kept& mine = *it;
    if (!mine.trusted || mine.handle != handle || mine.periods.isEmpty()) return;
    // No wait for another user's write lock, which leaves the closings where they are (the file is
    // closing; a caller that goes on with the connection finds it waiting again after).
    const NoWait noWait(db);
    try {
        RelaxedSync sync(db);
        Transaction tx(db);
        TotalsRun run(db, QString(), QDate::currentDate(), QDate::currentDate(), QDate::currentDate(), 0);
        run.ownTransaction = true;
        // Another connection's commit since the connection last looked (or writes it was not
        // watched for): what it keeps is not known to be good for the books now, and none is stored.
        if (TotalsWrites::Watch(run) && dataVersion(run) == mine.version) {
            setAside(mine, TotalsWrites::Look(run));
            store(run, mine, QString());
            run.finishStatements();
            tx.commit();
        }
    } catch (const AppError&) {
        // Nothing stored: the next process works the closings out.
    }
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
    if (!run.ownTransaction || depth != 0) return nullptr;
    Kept& mine = kept[run.db.connectionName()];
    if (!mine.trusted || mine.handle != RawStatement::handleOf(run.db)) return nullptr;
    check(run, mine);
    const auto period = mine.periods.constFind(keyOf(run));
    return period == mine.periods.constEnd() ? nullptr : &*period;
}

} // namespace

QList<double> KeptSums(TotalsRun& run, const QString& sql, const QVariantList& values, int columns, const PaymentsRead& reach)
{
    const QString key = keyOf(sql, values);
    Kept& mine = kept[run.db.connectionName()];
    auto it = mine.sums.constFind(key);
    if (it != mine.sums.constEnd()) return it->row;
    // Read ahead in part: the rest of it now.
    const auto ahead = std::find_if(mine.sumsAhead.begin(), mine.sumsAhead.end(), [&](const SumAhead& s) { return s.key == key; });
    if (ahead != mine.sumsAhead.end()) {
        readSum(run, mine, *ahead, nullptr, nullptr);
        return mine.sums.value(key).row;
    }
    RawStatement q = run.statement(sql);
    q.bindAll(values);
    QList<double> row(columns, 0.0);
    if (q.step())
        for (int i = 0; i < columns; ++i) row[i] = q.real(i);
    q.reset();
    return mine.sums.insert(key, {row, reach})->row;
}

struct Parts::State {
    QString user;
    QDate yearStart, toDate;
    bool planned = false, done = false, sumsPlanned = false;
    bool worked = false;           // the latest call read or worked out anything
    std::weak_ptr<Gathering> gathering; // the closing at hand (the connection's own while it holds)
    std::vector<SumAhead> yearSums;     // what the year's run keeps over the payments
    Sizes sizes;
    TotalsReadAhead::PartSize* last = nullptr; // the kind of the part at hand

    // The run through which the connection is looked at: its kept figures checked first; model:
    // the accounting model it is under now.
    Kept& look(QSqlDatabase db, QString* model = nullptr)
    {
        TotalsRun run(db, user, yearStart, yearStart, yearStart, StatementTotals::RunOptions());
        run.ownTransaction = true;
        Kept& mine = kept[db.connectionName()];
        check(run, mine);
        if (model) *model = keyOf(QString(), run);
        return mine;
    }
    // The closing at hand: along the chain of periods before the year, from the earliest whose
    // closing is not kept, the first that is not gathered whole, or one gathered whole whose closing
    // can be worked out now (the one before kept) and is not left to the user's first run.
    void plan(QSqlDatabase db)
    {
        planned = false;
        gathering.reset();
        TotalsRun run(db, user, yearStart, yearStart, yearStart, StatementTotals::RunOptions());
        run.ownTransaction = true;
        Kept& mine = kept[db.connectionName()];
        check(run, mine);
        const QString model = keyOf(QString(), run);
        if (!run.periodNumber.isValid() || keptOrStored(run, mine, keyOf(run.periodFrom, run))) {
            done = true;
            return;
        }
        // The starts of the periods whose closings the year needs, the earliest first, each with
        // the start of the period before it (none for the first).
        QList<QPair<QDate, QDate>> chain;
        for (QString period = run.periodFrom;;) {
            const QDate before = periodBefore(run, period);
            chain.prepend({vb::DateFromSql(period), before});
            if (!before.isValid() || keptOrStored(run, mine, keyOf(vb::SqlDate(before), run))) break;
            period = vb::SqlDate(before);
        }
        bool beforeKept = true;
        for (const auto& [target, before] : chain) {
            std::shared_ptr<Gathering> g = gatheringOf(mine, target, model);
            if (g && complete(*g, mine)) {
                if (beforeKept && !g->deriveLater) {
                    gathering = g;
                    planned = true;
                    return;
                }
                beforeKept = false;
                continue;
            }
            if (!g) {
                g = newGathering(db, mine, model, target, before);
                mine.gatherings.append(g);
            }
            gathering = g;
            planned = true;
            return;
        }
        done = true;
    }
    // A closing's gathering, its cursors set. Made only once every cursor is: a statement cut off
    // at the turn's budget leaves it to be made again.
    std::shared_ptr<Gathering> newGathering(QSqlDatabase db, Kept& mine, const QString& model, const QDate& target,
        const QDate& before)
    {
        auto g = std::make_shared<Gathering>();
        g->model = model;
        g->target = target;
        g->dayBefore = target.addDays(-1);
        // Before the first period, the day before it, which only the assets of the depreciation
        // schedule give a value to carry: none, nothing to gather.
        g->from = before.isValid() ? before : g->dayBefore;
        g->inParts = before.isValid();
        TotalsRun closing(db, user, g->from, g->from, g->dayBefore, StatementTotals::RunOptions());
        if (!g->inParts) {
            QSqlQuery assets = closing.exec(QStringLiteral("SELECT 1 FROM BDepreciation LIMIT 1"));
            g->inParts = assets.next();
            assets.finish();
        }
        if (!g->inParts) return g;
        QSqlQuery chart = closing.exec(QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM BAccounts"));
        if (chart.next()) {
            g->nextOrdinary = g->nextAccrued = chart.value(0).toLongLong();
            g->endRow = chart.value(1).toLongLong() + 1;
        }
        chart.finish();
        // Step 9b reads the accrued rows reaching the closing's start or later.
        g->reachFrom = vb::SqlDate(g->from);
        QSqlQuery reach = closing.exec(QStringLiteral("SELECT MAX(max(COALESCE(AccruedTo, ''), COALESCE([Date], ''))) FROM "
                                                      "BTransactions WHERE Accrued <> 0 AND HasChildren = 0"));
        g->reachLast = reach.next() ? reach.value(0).toString().left(10) : QString();
        reach.finish();
        g->lines = closing.accrualsModel;
        g->nextLineDay = g->from;
        g->sums = paymentSums(closing);
        closing.finishStatements();
        return g;
    }
    // Under the accruals model, the sums the year's run keeps over every payment, read ahead a
    // part at a time: those not kept yet.
    void planSums(QSqlDatabase db)
    {
        sumsPlanned = true;
        TotalsRun run(db, user, yearStart, yearStart, toDate, 0);
        yearSums = paymentSums(run);
        run.finishStatements();
    }
};

Parts::Parts(const QString& user, const QDate& yearStart, const QDate& toDate) : m(std::make_unique<State>())
{
    m->user = user;
    m->yearStart = yearStart;
    m->toDate = toDate;
}

Parts::~Parts() = default;

bool Parts::Gather(QSqlDatabase db, qint64 budgetMs)
{
    m->worked = false;
    m->last = nullptr;
    if (m->done) return false;
    if (!m->sumsPlanned) {
        if (!m->planned) {
            m->plan(db);
            if (m->done) {
                m->done = false;
                m->planSums(db);
            }
            m->worked = true;
            return true;
        }
        QString model;
        Kept& mine = m->look(db, &model);
        // Set aside by a write since (or taken by a run that needed it): planned again. Gathered
        // under another accounting model than the one now: set aside, so that no closing is
        // worked out of parts read under two.
        const std::shared_ptr<Gathering> g = m->gathering.lock();
        if (g && g->model != model) mine.gatherings.removeOne(g);
        if (!g || !mine.gatherings.contains(g)) {
            m->planned = false;
            m->worked = true;
            return true;
        }
        if (complete(*g, mine)) {
            // Gathered whole: its closing now (false: Derive), or the closing after it.
            if (!g->deriveLater) return false;
            m->planned = false;
            m->worked = true;
            return true;
        }
        QElapsedTimer timer;
        timer.start();
        gatherPart(db, m->user, *g, &m->sizes, &m->last);
        if (m->last) m->last->read(timer.elapsed(), budgetMs);
        m->worked = true;
        return true;
    }
    Kept& mine = m->look(db);
    for (const SumAhead& sum : m->yearSums)
        if (SumAhead* s = pending(mine, sum)) {
            TotalsRun run(db, m->user, m->yearStart, m->yearStart, m->toDate, 0);
            QElapsedTimer timer;
            timer.start();
            readSum(run, mine, *s, &m->sizes, &m->last);
            run.finishStatements();
            m->last->read(timer.elapsed(), budgetMs);
            m->worked = true;
            return true;
        }
    m->done = true;
    return false;
}

bool Parts::CutOff()
{
    TotalsReadAhead::PartSize* last = std::exchange(m->last, nullptr);
    return last && last->cutOff();
}

void Parts::Derive(QSqlDatabase db)
{
    if (m->done || m->sumsPlanned || !m->planned) return;
    m->worked = true;
    const std::shared_ptr<Gathering> g = m->gathering.lock();
    if (!g) {
        m->planned = false;
        return;
    }
    TotalsRun run(db, m->user, g->target, g->target, g->target, StatementTotals::RunOptions());
    run.ownTransaction = true;
    Kept& mine = kept[db.connectionName()];
    check(run, mine);
    // The books or the accounting model changed since the gathering started: gathered again.
    if (mine.gatherings.contains(g) && keyOf(QString(), run) == g->model && run.periodFrom == vb::SqlDate(g->target))
        mine.periods.insert(keyOf(run), workOut(run));
    run.finishStatements();
    m->planned = false;
}

void Parts::LeaveDerivation()
{
    if (const std::shared_ptr<Gathering> g = m->gathering.lock()) g->deriveLater = true;
    m->planned = false;
}

bool Parts::Done() const { return m->done; }

bool Parts::Worked() const { return m->worked; }

int Parts::PartsLeft() const
{
    if (m->done) return 0;
    if (m->sumsPlanned) return 1;
    const std::shared_ptr<Gathering> planned = m->gathering.lock();
    if (!m->planned || !planned) return 0;
    const Gathering& g = *planned;
    const Sizes& z = m->sizes;
    int left = 1;
    for (qint64 next : {g.nextOrdinary, g.nextAccrued})
        if (next < g.endRow) left += int((g.endRow - next + z.accounts.size() - 1) / z.accounts.size());
    if (g.inParts && !g.reachDone) ++left; // at least a part
    if (g.lines && g.nextLineDay <= g.dayBefore)
        left += int((g.nextLineDay.daysTo(g.dayBefore) + z.lineDays.size()) / z.lineDays.size());
    left += int(g.sums.size()); // at least a part each, unless kept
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

int StoredLayout() { return kStoredLayout; }

QList<StoredClosing> StoredClosings(QSqlDatabase db)
{
    QList<StoredClosing> out;
    if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                      "('UBooksStamp', 'ZCarriedClosings')")).toInt() != 2)
        return out;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT c.PeriodStart, c.Model, c.Figures FROM ZCarriedClosings AS c "
                                              "WHERE c.Layout = ? AND c.Stamp = (SELECT s.Stamp FROM UBooksStamp AS s) "
                                              "AND c.[Schema] = (SELECT schema_version FROM pragma_schema_version) "
                                              "ORDER BY c.PeriodStart, c.Model"),
        {kStoredLayout});
    while (q.next()) {
        const std::optional<Carried> c = deserialised(q.value(2).toByteArray());
        if (!c) continue;
        StoredClosing stored{q.value(0).toString(), q.value(1).toString(), c->followsPeriod, {}, {}};
        for (auto it = c->closing.cbegin(); it != c->closing.cend(); ++it) stored.closing.insert(it.key(), it.value());
        for (auto it = c->writtenDown.cbegin(); it != c->writtenDown.cend(); ++it) stored.writtenDown.insert(it.key(), it.value());
        out.append(stored);
    }
    return out;
}

std::function<void()> SetAfterOpeningCommitted(std::function<void()> hook)
{
    std::swap(hook, afterOpeningCommitted);
    return hook;
}

} // namespace TotalsCarry
