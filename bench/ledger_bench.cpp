// The cashbook at scale, on the upgraded layout: the month view, the record search's first page,
// the audit row's new total on a busy account, account totals over a month and a year, and a bulk
// insert of 100,000 rows. Each runs on a file of 100,000 and one of 1,000,000 rows (the benchmark's
// argument); 30 % of the rows are on one account, so that account holds 300,000 rows in the
// larger file. Goals: the audit total under 20 ms, an audit row's write (its new total read by
// month) under 5 ms, the orphan sweep under 10 ms and every search page under 50 ms at 1,000,000
// rows.
//
// QUORVEL_BENCH_LAYOUT=101 builds the files with the indexes of the layout before revision 102
// instead, for comparison.

#include "../tests/support/OldCashbookIndexes.h"
#include "BenchDataFile.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookRecord.h"
#include "controls/SearchQuery.h"
#include "ledger/AccountAmount.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modFunctions.h"
#include "startup/modUpgrade.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;
constexpr int kBulkRows = 100000;
constexpr int kPageRows = 200;
const QString kBusyAccount = QStringLiteral("4003");
const QDate kFirstDay(2016, 1, 1);
const QDate kToday(2025, 12, 31);
const QDate kMonth(2021, 3, 1); // a month in the middle of the file

bool oldLayout() { return qEnvironmentVariable("QUORVEL_BENCH_LAYOUT") == QLatin1String("101"); }

// The accounts of the rows other than the busy one.
QStringList otherAccounts()
{
    QStringList out;
    for (int a = 4004; a <= 4021; ++a) out << QString::number(a);
    for (int a = 6101; a <= 6108; ++a) out << QString::number(a);
    out << "1001" << "1002" << "1003" << "1004" << "5001" << "5002" << "5501" << "5502";
    return out;
}

// One cashbook row of the file: every tenth row is a split payment whose two lines follow it.
QVariantMap fileRow(qint64 n, int rows)
{
    static const QStringList payees = {"Acme Hardware", "Harbour View Cafe", "Northside Plumbing", "City Council rates",
                                       "Telephone account", "Fuel station", "O'Brien Electrical", "Office supplies 50% off"};
    static const QStringList accounts = otherAccounts();
    const QDate date = kFirstDay.addDays(qint64(double(n) * 3650.0 / double(rows)));
    const int kind = int(n % 10);
    qint64 parent = 0;
    if (kind == 2 || kind == 3) parent = n - kind + 1; // the lines of row ...1
    QVariantMap r{{"Number", n},
                  {"ParentNumber", parent},
                  {"Date", date},
                  {"PaymentType", "Cheque"},
                  {"PaymentNumber", QString::number(n % 5000)},
                  {"Details", payees[int(n % payees.size())] + " " + QString::number(n % 97)},
                  {"Account", (kind >= 4 && kind <= 6) ? kBusyAccount : accounts[int(n % accounts.size())]},
                  {"Amount", double(n % 5000) + 0.25},
                  {"AmountMultiplier", -1},
                  {"Payment", kind == 1 || kind == 2 || kind == 3 || n % 3 != 0},
                  {"HasChildren", kind == 1},
                  {"Reconciled", n % 2 == 1},
                  {"ReconciledDate", n % 2 == 1 ? QVariant(date.addDays(3)) : QVariant()},
                  {"Accrued", n % 1000 == 7}, // a few rows spread over a year
                  {"AccruedFrom", n % 1000 == 7 ? QVariant(date) : QVariant()},
                  {"AccruedTo", n % 1000 == 7 ? QVariant(date.addMonths(12)) : QVariant()},
                  {"AccruedDaily", n % 1000 == 7 ? 1.5 : 0.0}};
    return r;
}

// Writes the rows first..last through one prepared statement, in one transaction.
void writeRows(QSqlDatabase db, qint64 first, qint64 last, int rows)
{
    Transaction tx(db);
    QSqlQuery q(db);
    QStringList columns = {"Number", "ParentNumber", "Date", "SortDate", "PaymentType", "PaymentNumber", "Details",
                           "Account", "Amount", "AmountMultiplier", "Payment", "HasChildren", "Reconciled",
                           "ReconciledDate", "Accrued", "AccruedFrom", "AccruedTo", "AccruedDaily", "ReferenceNumber"};
    QStringList marks(columns.size(), "?");
    q.prepare("INSERT INTO BTransactions ([" + columns.join("], [") + "]) VALUES (" + marks.join(", ") + ")");
    for (qint64 n = first; n <= last; ++n) {
        const QVariantMap r = fileRow(n, rows);
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = columns[i] == "SortDate" ? r.value("Date") : r.value(columns[i], 0);
            if (v.typeId() == QMetaType::QDate) v = v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::Bool) v = v.toBool() ? 1 : 0;
            q.bindValue(i, v);
        }
        if (!q.exec()) qFatal("insert failed");
    }
    tx.commit();
}

// Makes the file of that many rows the current data file, building it the first time.
void useFile(int rows)
{
    UseBenchFile(rows, [](QSqlDatabase db, int n) { writeRows(db, 1, n, n); },
                 [](QSqlDatabase db) {
                     if (oldLayout()) UseOldCashbookIndexes(db);
                 },
                 oldLayout() ? QStringLiteral("-layout101") : QString());
}

int readAll(const CashbookRecord::Statement& s)
{
    QSqlQuery q = Db::exec(env().Connection(), s.sql, s.values);
    int n = 0;
    while (q.next()) ++n;
    return n;
}

void BM_MonthView(benchmark::State& state)
{
    useFile(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) benchmark::DoNotOptimize(rows = readAll(CashbookRecord::MonthQuery(true, kMonth)));
    state.counters["rows"] = rows;
}

void BM_AccountFilter(benchmark::State& state)
{
    useFile(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = readAll(CashbookRecord::AccountFilterQuery(true, kBusyAccount, kMonth)));
    state.counters["rows"] = rows;
}

int firstPage(const SearchQuery::Statement& s)
{
    QSqlQuery q = Db::exec(env().Connection(), s.sql, s.values);
    int rows = 0;
    while (rows < kPageRows && q.next()) ++rows;
    return rows;
}

void BM_SearchFirstPage(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const SearchQuery::Statement s = SearchQuery::Build(SearchQuery::Payment, "Payee", "plumbing north", kToday);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(s));
}

void BM_SearchFirstPageByDate(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const SearchQuery::Statement s = SearchQuery::Build(SearchQuery::Payment, "Date", "1/3/2021", kToday);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(s));
}

// A payment search's first page for a typed text.
void searchPayments(benchmark::State& state, const char* field, const char* text)
{
    useFile(int(state.range(0)));
    const SearchQuery::Statement s = SearchQuery::Build(SearchQuery::Payment, field, text, kToday);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(s));
}

// A payee that few rows hold: much of the history is walked before the page is full.
void BM_SearchFirstPageRarePayee(benchmark::State& state) { searchPayments(state, "Payee", "cafe 96"); }
void BM_SearchFirstPageByAmount(benchmark::State& state) { searchPayments(state, "Amount", "1234.25"); }

// The audit row's new total: the busy account from 1 January 1900 to today.
void BM_AuditTotal(benchmark::State& state)
{
    useFile(int(state.range(0)));
    state.counters["account rows"] =
        Db::scalar(env().Connection(), "SELECT COUNT(*) FROM BTransactions WHERE Account = ?", {kBusyAccount}).toDouble();
    for (auto _ : state) benchmark::DoNotOptimize(GetAccountAmount(env().Connection(), kBusyAccount, QDate(1900, 1, 1), kToday));
}

// The audit row of a saved row of the busy account, in the row's transaction: before each,
// untimed, a new row of the account in a month of the middle of the file, so that month is summed
// again; the commit untimed. The months are
// summed once before the first (as the first audit row after the upgrade does).
void BM_AuditWrite(benchmark::State& state)
{
    const int rows = int(state.range(0));
    useFile(rows);
    QSqlDatabase db = env().Connection();
    const QDateTime now(kToday, QTime(12, 0));
    AuditWriter::Write(db, {AuditWriter::Added, kBusyAccount, 0, AuditWriter::CashbookArea(true), 0, std::nullopt, 0},
                       QStringLiteral("Bench"), now);
    qint64 number = rows;
    for (auto _ : state) {
        state.PauseTiming();
        ++number;
        auto saving = std::make_unique<Transaction>(db); // the saved row's, committed untimed
        CashbookRecord::Insert(db, {{"Number", number}, {"ParentNumber", 0}, {"Date", kMonth.addDays(int(number % 28))},
                                    {"Account", kBusyAccount}, {"Amount", 12.5}, {"AmountMultiplier", -1}, {"Payment", 1}});
        state.ResumeTiming();
        AuditWriter::Write(db, {AuditWriter::Added, kBusyAccount, 12.5, AuditWriter::CashbookArea(true), number, std::nullopt, 0},
                           QStringLiteral("Bench"), now);
        state.PauseTiming();
        saving->commit();
        saving.reset();
        state.ResumeTiming();
    }
    Db::exec(db, "DELETE FROM BTransactions WHERE [Number] > ?", {rows});
    Db::exec(db, "DELETE FROM UAudit");
}

double totals(const QDate& first, const QDate& next)
{
    QSqlQuery q = Db::exec(env().Connection(),
                           "SELECT Account, TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE HasChildren = 0 "
                           "AND Accrued = 0 AND [Date] >= ? AND [Date] < ? GROUP BY Account",
                           {first.toString(Qt::ISODate), next.toString(Qt::ISODate)});
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    return sum;
}

void BM_AccountTotalsMonth(benchmark::State& state)
{
    useFile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(totals(kMonth, kMonth.addMonths(1)));
}

void BM_AccountTotalsYear(benchmark::State& state)
{
    useFile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(totals(QDate(2021, 1, 1), QDate(2022, 1, 1)));
}

// 100,000 new rows after the file's own, in one transaction; removed again untimed.
void bulkInsert(benchmark::State& state, bool helper)
{
    const int rows = int(state.range(0));
    useFile(rows);
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        if (helper) {
            Transaction tx(db);
            for (qint64 n = rows + 1; n <= rows + kBulkRows; ++n) CashbookRecord::Insert(db, fileRow(n, rows));
            tx.commit();
        } else {
            writeRows(db, rows + 1, rows + kBulkRows, rows);
        }
        state.PauseTiming();
        Db::exec(db, "DELETE FROM BTransactions WHERE [Number] > ?", {rows});
        Db::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)").finish();
        state.ResumeTiming();
    }
}

void BM_BulkInsert(benchmark::State& state) { bulkInsert(state, false); }
void BM_BulkInsertThroughTheHelper(benchmark::State& state) { bulkInsert(state, true); }

// The orphan sweep of every login, on books without orphans (nothing is deleted). Goal: under
// 10 ms at 1,000,000 rows.
void BM_OrphanSweep(benchmark::State& state)
{
    useFile(int(state.range(0)));
    for (auto _ : state) modFunctions::DeleteOrphanRecords();
}

BENCHMARK(BM_MonthView)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountFilter)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPage)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPageByDate)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPageRarePayee)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPageByAmount)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuditTotal)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuditWrite)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountTotalsMonth)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountTotalsYear)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrphanSweep)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkInsert)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulkInsertThroughTheHelper)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
