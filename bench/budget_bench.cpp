// The budget's recalculation (one account totals run that gives the twelve months, amounts
// tax-inclusive and no derivations, the actual and variance updates of every row and the
// header's month totals) over the totals benchmark's data file, for a budget of the financial
// year with a row for every top-level account and the sub-account rows of the income and expense
// leaves. Goal: under 1 s at 100,000 cashbook rows.
//
//   budget_bench [--rows=N] [--layout=upgraded|lean] [--analyze] [benchmark options]
#include "TotalsData.h"
#include "ledger/Budget.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace totalsdata;

qint64 g_budget = 0;

void makeBudget()
{
    QSqlDatabase db = env().Connection();
    g_budget = Budget::CreateBudget(db, Budget::ReadNewBudget("Bench", "01/07/2024", "1000"));
    for (const char* parent : {"1001", "4003"}) Budget::CreateSubRows(db, g_budget, QString::fromLatin1(parent));
    Db::exec(db, "UPDATE BBudgetDetails SET Forecast_0 = 100, Forecast_6 = -50 WHERE [Number] = ?", {g_budget});
    std::printf("Budget rows: %d\n",
                Db::scalar(db, "SELECT COUNT(*) FROM BBudgetDetails WHERE [Number] = ?", {g_budget}).toInt());
}

void recalculate() { Budget::RecalculateBudget(env().Connection(), kUser, g_budget, kYearStart); }

void BM_RecalculateBudget(benchmark::State& state)
{
    for (auto _ : state) recalculate();
}
BENCHMARK(BM_RecalculateBudget)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = readArguments(argc, argv);
    int restCount = int(rest.size());
    QCoreApplication app(argc, argv);
    makeFile();
    env().SaveSetting("AccountingModel", "Cash Accounting");
    makeBudget();
    recalculate(); // warm the cache
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    delete g_dir;
    return 0;
}
