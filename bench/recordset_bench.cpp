// Opening a recordset over a large cashbook and showing its first rows must not wait for the
// whole table: 100,000 and 1,000,000 BTransactions rows (the benchmark's argument), open and read
// the first 50 rows field by field.

#include "BenchDataFile.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The rows a screen shows first; every case reads just this many.
constexpr int kShown = 50;

// The rows of the file, over ten years in no order of date.
void writeRows(QSqlDatabase db, int rows)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, "
              "Amount, AmountMultiplier, Payment, ReferenceNumber) VALUES (?, 0, ?, ?, 'Cash', ?, ?, ?, ?, ?, 0)");
    const QDate start(2000, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        // Dates are scattered over ten years (3,650 days): row 1 falls on day 619 and row 2 on day
        // 1,238; because 7919 shares no factor with 3650, every 3,650 consecutive rows cover each
        // day once.
        const QString date = start.addDays(int((qint64(i) * 7919) % 3650)).toString("yyyy-MM-dd");
        // Two rows in three are payments; every third row is a receipt.
        const bool payment = i % 3 != 0;
        q.addBindValue(i);
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(QString("Payment to supplier %1").arg(i % 977));
        q.addBindValue(QString("%1").arg(6000 + i % 40));
        // Amounts range from 0.00 to 999.99: row 1 has 0.37.
        q.addBindValue((qint64(i) * 37 % 100000) / 100.0);
        q.addBindValue(payment ? -1 : 1);
        q.addBindValue(payment ? 1 : 0);
        q.exec();
    }
    tx.commit();
}

// The file of the benchmark's rows (its argument), written the first time.
QSqlDatabase cashbook(const benchmark::State& state)
{
    // The file is written on the first run of a size and kept for the other benchmarks.
    UseBenchFile(int(state.range(0)), writeRows);
    return env().Connection();
}

// Opens the query and reads up to 50 rows, every field, so the time covers opening plus the first
// screenful rather than the whole result.
void openAndShow(benchmark::State& state, const char* sql)
{
    QSqlDatabase db = cashbook(state);
    for (auto _ : state) {
        Recordset rs;
        rs.Open(db, sql);
        int shown = 0;
        for (; !rs.isEOF() && shown < kShown; rs.MoveNext(), ++shown)
            for (int f = 0; f < rs.FieldCount(); ++f) benchmark::DoNotOptimize(rs.Value(f));
        // Fewer than 50 rows skips the case instead of reporting a time for a short read.
        if (shown != kShown) state.SkipWithError("too few rows");
    }
}

// The same first screenful under four orderings: table order, date descending, the joined and
// filtered cashbook view, and amount.
void BM_TableOrder(benchmark::State& state) { openAndShow(state, "SELECT * FROM BTransactions"); }
void BM_IndexedOrder(benchmark::State& state) { openAndShow(state, "SELECT * FROM BTransactions ORDER BY [Date] DESC"); }
void BM_CashbookView(benchmark::State& state)
{
    // The cashbook's month view over every month at once: joined, filtered and sorted.
    openAndShow(state, "SELECT BTransactions.*, BAccounts.Description AS AccountName FROM BTransactions "
                       "LEFT JOIN BAccounts ON BTransactions.Account = BAccounts.Account WHERE ParentNumber = 0 "
                       "ORDER BY SortDate, CASE WHEN ReferenceNumber = 0 THEN [Number] ELSE ReferenceNumber END, "
                       "ReferenceCode");
}
void BM_UnindexedOrder(benchmark::State& state) { openAndShow(state, "SELECT * FROM BTransactions ORDER BY Amount"); }
// Asks for the count of the whole date-ordered result, which the first-rows cases never need.
void BM_RecordCount(benchmark::State& state)
{
    QSqlDatabase db = cashbook(state);
    for (auto _ : state) {
        Recordset rs;
        rs.Open(db, "SELECT * FROM BTransactions ORDER BY [Date]");
        benchmark::DoNotOptimize(rs.RecordCount());
    }
}
// Moves to the last row of the date-ordered result and reads its first field.
void BM_MoveLast(benchmark::State& state)
{
    QSqlDatabase db = cashbook(state);
    for (auto _ : state) {
        Recordset rs;
        rs.Open(db, "SELECT * FROM BTransactions ORDER BY [Date]");
        rs.MoveLast();
        benchmark::DoNotOptimize(rs.Value(0));
    }
}

BENCHMARK(BM_TableOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashbookView)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnindexedOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveLast)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The shared connection is closed once every benchmark has run.
    env().CloseConnection();
    return 0;
}
