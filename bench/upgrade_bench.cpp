// The log-in's upgrade of a data file whose patient bills were posted by an earlier version: the
// file's revision is set back to 169, so every upgrade step from 170 on runs as it does at the
// first log-in with the new program (the bill lines' GST worked out again among them). The file
// holds the benchmark's argument of bill lines, each posted as a debtor invoice line five to an
// invoice, over four years. Goal: linear in the lines (100,000 lines in a few seconds), since the
// data file is locked throughout.
// Run: upgrade_bench [--benchmark_filter=...]; QV_BENCH_CACHE keeps the files (BenchDataFile.h).

#include "BenchDataFile.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Bills of one line each, numbered 1..lines, and their invoice lines as the earlier bill posting
// wrote them: no GST, the price the whole fee, the bill line's number as the reference.
void writeBills(QSqlDatabase db, int lines)
{
    Transaction tx(db);
    Db::exec(db,
             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?) "
             "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, Description, BillCode, Fee, Total, Account) "
             "SELECT n, n, CAST(23 + n % 40 AS TEXT), 'Consultation', 'P', 40 + n % 60, 40 + n % 60, "
             "CASE WHEN n % 3 = 0 THEN '1001.1' ELSE '1001.2' END FROM r",
             {lines});
    Db::exec(db,
             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?) "
             "INSERT INTO DInvoices ([Number], Client, [Date]) "
             "SELECT n, 'P' || (n % 900), date('2022-07-01', '+' || (n * 5 * 1460 / ?) || ' days') FROM r",
             {(lines + 4) / 5, lines});
    Db::exec(db,
             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?) "
             "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
             "Price, Tax, TaxAmount, TotalDue, StillDue, ReferenceNumber) "
             "SELECT n, (n + 4) / 5, i.[Date], i.[Date], 'Item ' || b.ItemCode, b.Account, 1, b.Total, 0, 0, b.Total, "
             "CASE WHEN n % 4 = 0 THEN b.Total ELSE 0 END, CAST(n AS TEXT) "
             "FROM r JOIN MBillLines AS b ON b.LineNumber = r.n JOIN DInvoices AS i ON i.[Number] = (n + 4) / 5",
             {lines});
    tx.commit();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_UpgradeOfBillPostedLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    UseBenchFile(lines, writeBills);
    const QString path = env().ConnectionString();
    env().SaveSetting("VersionRevision", "169");
    env().CloseConnection();
    const QByteArray before = readAll(path);
    for (auto _ : state) {
        state.PauseTiming();
        env().CloseConnection();
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(before) != before.size())
                state.SkipWithError("data file not written");
        }
        env().Connection();
        state.ResumeTiming();
        if (!modUpgrade::UpgradeDataFile(nullptr, true)) state.SkipWithError("upgrade failed");
    }
    const int taxed = Db::scalar(env().Connection(), "SELECT COUNT(*) FROM DInvoiceLines WHERE Tax > 0").toInt();
    if (taxed != lines) state.SkipWithError("the bill lines' GST was not worked out");
    env().CloseConnection();
    state.counters["lines"] = lines;
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpgradeOfBillPostedLines)
    ->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
