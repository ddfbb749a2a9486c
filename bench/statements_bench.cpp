// The profit and loss statement with the balance sheet, as the menu's combined command makes them:
// the profit and loss runs the account totals, the balance sheet ("Precalculated") reuses that
// run; each is built, rendered and printed to a PDF. Goal: both under 1 s on 100,000 cashbook
// rows over 500 accounts (the totals benchmarks' data file; --rows=N, --layout=lean|upgraded). The
// trial balance and the general ledger of the same year are measured beside them.
// Run with QT_QPA_PLATFORM=offscreen.
#include "TotalsData.h"

#include "accounts/BookReports.h"
#include "ledger/FinancialStatements.h"
#include "platform/ReportRenderer.h"
#include "platform/widgets/ReportPainter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace totalsdata;

namespace {

ReportParameters parameters(bool precalculated)
{
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", "30/06/2025");
    p.set("ShowYTD", true);
    p.set("ShowPercentage", true);
    p.set("Detail", 3);
    if (precalculated)
        p.set("Precalculated", true);
    return p;
}

int toPdf(const QString& report, const ReportBuilder& builder, const ReportParameters& p)
{
    QSqlDatabase db = env().Connection();
    const ReportModel model = builder.Build(p, db);
    RenderedReport page = ReportRenderer::Render(report, model, ReportRenderer::OptionsFor(db, p, QDate(2025, 7, 1)));
    return ReportPainter(std::move(page)).PrintToPdf(g_dir->filePath(report + ".pdf"));
}

// The whole command: both statements from the data file to their PDF files.
void BM_ProfitLossAndBalanceSheetToPdf(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        pages = toPdf("ProfitLoss", ProfitLossReport(), parameters(false));
        pages += toPdf("BalanceSheet", BalanceSheetReport(), parameters(true));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ProfitLossAndBalanceSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its parts: the totals run with the profit and loss model, and the balance sheet on the run.
void BM_ProfitLossModel(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfitLossReport().Build(parameters(false), env().Connection()).rowCount());
}
BENCHMARK(BM_ProfitLossModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BalanceSheetPrecalculatedModel(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BalanceSheetReport().Build(parameters(true), env().Connection()).rowCount());
}
BENCHMARK(BM_BalanceSheetPrecalculatedModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The trial balance and the general ledger of the year: the statements' figures at both ends (two
// totals runs) and the postings of every row in between. The model as its pages take it (Stream),
// every row of it read once, the peak counted from the case's start; and the whole way to a PDF.
// Goals: the model under 0.5 s at 100,000 rows and under 4 s at 1,000,000, under 200 MB to a PDF.
qint64 readAll(const ReportModel& model)
{
    qint64 rows = 0;
    Report::Row row;
    for (const Report::Section& section : model.sections)
        for (Report::RowReader read = section.read(); read(row);)
            ++rows;
    return rows;
}

void bookModel(benchmark::State& state, const ReportBuilder& builder)
{
    RestartPeak();
    qint64 rows = 0;
    for (auto _ : state)
        rows = readAll(builder.Stream(parameters(false), env().Connection()));
    state.counters["rows"] = double(rows);
    state.counters["peak_MB"] = PeakMegabytes();
}

void bookToPdf(benchmark::State& state, const QString& report, const ReportBuilder& builder)
{
    RestartPeak();
    int pages = 0;
    for (auto _ : state) {
        QSqlDatabase db = env().Connection();
        const ReportModel model = builder.Stream(parameters(false), db);
        RenderedReport page = ReportRenderer::Render(report, model, ReportRenderer::OptionsFor(db, parameters(false), QDate(2025, 7, 1)));
        pages = ReportPainter(std::move(page)).PrintToPdf(g_dir->filePath(report + ".pdf"));
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_TrialBalanceModel(benchmark::State& state) { bookModel(state, BookReports::TrialBalance()); }
BENCHMARK(BM_TrialBalanceModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneralLedgerModel(benchmark::State& state) { bookModel(state, BookReports::GeneralLedger()); }
BENCHMARK(BM_GeneralLedgerModel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TrialBalanceToPdf(benchmark::State& state) { bookToPdf(state, "TrialBalance", BookReports::TrialBalance()); }
BENCHMARK(BM_TrialBalanceToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneralLedgerToPdf(benchmark::State& state) { bookToPdf(state, "GeneralLedger", BookReports::GeneralLedger()); }
BENCHMARK(BM_GeneralLedgerToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest = readArguments(argc, argv);
    int restCount = int(rest.size());
    QApplication app(argc, argv);
    makeFile();
    {
        // The books balance: what the figures measured below stand on.
        const ReportModel sheet = BalanceSheetReport().Build(parameters(false), env().Connection());
        auto total = [&](const char* id) { return sheet.field(id) ? sheet.field(id)->value.toDouble() : 0.0; };
        std::printf("Balance sheet: assets less liabilities %.2f, proprietors' funds %.2f\n",
            total("AssetTotal") - total("LiabilityTotal"), total("ProprietorTotal"));
    }
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    delete g_dir;
    return 0;
}
