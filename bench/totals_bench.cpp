// The account totals run over a large cashbook, timed beside a bare per-account sum of the same
// rows: 500 accounts with GST tax codes and posting rules, accruals, split rows, invoice payments,
// debtor and creditor invoice lines, depreciable assets and opening balances. The run covers one
// financial year of a three-year cashbook. Goal: a full run within 3 times the bare scan.
//
//   totals_bench [--rows=N] [--layout=upgraded|lean] [--analyze] [--side-by-side=0] [benchmark options]
// --rows: cashbook rows (100000 by default; 1000000 for ten years of a busy business). --layout=lean drops the cashbook's secondary indexes
// of a new file and of revision 101 and puts one (Date, Account, Amount) index in their place, a
// stand-in for a leaner index set that serves the bare scan; the totals' own indexes (revision
// 103) stay. --analyze gathers the planner's statistics first (the program itself never does).
#include "ledger/AccountAmount.h"
#include "ledger/AccountTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"
#include "TotalsData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace totalsdata;

// The bare scan: each account's sum over the run's rows.
double bareScan()
{
    QSqlQuery q = Db::exec(env().Connection(),
        "SELECT Account, SUM(Amount) FROM BTransactions WHERE [Date] >= ? AND [Date] < ? GROUP BY Account",
        {kYearStart.toString(Qt::ISODate), kYearEnd.addDays(1).toString(Qt::ISODate)});
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    return sum;
}

// The same sum read through the account index alone: the ordinary rows (no split parents, no
// accruals), as the totals read them.
double coveringSum()
{
    QSqlQuery q = Db::exec(env().Connection(),
        "SELECT Account, SUM(Amount) FROM BTransactions INDEXED BY BTransactions_AccountDate WHERE HasChildren = 0 "
        "AND Accrued = 0 AND [Date] >= ? AND [Date] < ? GROUP BY Account",
        {kYearStart.toString(Qt::ISODate), kYearEnd.addDays(1).toString(Qt::ISODate)});
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    return sum;
}

void run(int options, const char* model = "Cash Accounting")
{
    env().SaveSetting("AccountingModel", QString::fromLatin1(model));
    CalculateAccountTotals(env().Connection(), kUser, kYearStart, kYearStart, kYearEnd, options);
}

void BM_BareScan(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(bareScan());
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions0(benchmark::State& state)
{
    for (auto _ : state) run(0);
}
BENCHMARK(BM_TotalsOptions0)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions3(benchmark::State& state)
{
    for (auto _ : state) run(3);
}
BENCHMARK(BM_TotalsOptions3)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions0Accruals(benchmark::State& state)
{
    for (auto _ : state) run(0, "Accruals Accounting");
}
BENCHMARK(BM_TotalsOptions0Accruals)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions45(benchmark::State& state)
{
    for (auto _ : state) run(45);
}
BENCHMARK(BM_TotalsOptions45)->Unit(benchmark::kMillisecond);

// The audit row's total: a busy account from 1900 to the end.
void BM_AccountAmount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAccountAmount(env().Connection(), g_expense[0], QDate(1900, 1, 1), kYearEnd));
}
BENCHMARK(BM_AccountAmount)->Unit(benchmark::kMillisecond);

double medianMs(const std::function<void()>& f, std::vector<double>& samples)
{
    QElapsedTimer t;
    t.start();
    f();
    samples.push_back(t.nsecsElapsed() / 1e6);
    std::vector<double> s = samples;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// The figures for the closing note: the three timed in turn, five rounds, medians.
void sideBySide()
{
    std::vector<double> bare, covering, o0, o3;
    double mb = 0, mc = 0, m0 = 0, m3 = 0;
    for (int i = 0; i < 5; ++i) {
        mb = medianMs([] { bareScan(); }, bare);
        mc = medianMs([] { coveringSum(); }, covering);
        m0 = medianMs([] { run(0); }, o0);
        m3 = medianMs([] { run(3); }, o3);
    }
    std::printf("\nSide by side (%d rows, %s layout%s, medians of 5):\n", g_rows, g_lean ? "lean" : "upgraded",
        g_analyze ? ", with statistics" : "");
    std::printf("  bare scan          %9.1f ms\n", mb);
    std::printf("  covering-index sum %9.1f ms\n", mc);
    std::printf("  totals, Options 0  %9.1f ms   ratio %.2f   to the covering-index sum %.2f\n", m0, m0 / mb, m0 / mc);
    std::printf("  totals, Options 3  %9.1f ms   ratio %.2f   to the covering-index sum %.2f\n", m3, m3 / mb, m3 / mc);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = readArguments(argc, argv);
    int restCount = int(rest.size());
    QCoreApplication app(argc, argv);
    makeFile();
    run(0); // warm the cache
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_sideBySide) sideBySide();
    env().CloseConnection();
    delete g_dir;
    return 0;
}
