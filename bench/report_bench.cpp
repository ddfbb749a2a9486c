// Reports from the data file to paper. Goals: the Cashbook report of 10,000 rows (about 400
// pages) from the data file to a PDF under 2 s, of 100,000 rows under 3 s; the renderer alone
// (model to page) on 100,000 rows under 0.5 s; a report never above 200 MB, also at 1,000,000 rows. Peak memory is reported per case
// as "peak_MB" (the process's high-water mark after the case, so run one case per process with
// --benchmark_filter to read it for that case alone). Each also at 1,000,000 rows, ten years of a
// busy business (the painter's case counts the pages only).
#include "BenchDataFile.h"
#include "menu/CashbookReport.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ReportRenderer.h"
#include "platform/Vb.h"
#include "platform/widgets/ReportPainter.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

// A data file of `rows` cashbook rows over one year, payments and receipts over a dozen
// accounts, every tenth row split into two lines.
void writeDataFile(QSqlDatabase db, int rows)
{
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, Amount,"
              " AmountMultiplier, Payment, HasChildren) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    const QStringList accounts{"1001", "1002", "4001", "4002", "4003", "4004", "4005", "4006", "4007", "4008", "4009", "4010"};
    const QDate start(2024, 7, 1);
    int number = 0;
    for (int i = 1; i <= rows; ++i) {
        const bool split = i % 10 == 0;
        const bool payment = i % 3 != 0;
        const QString date = vb::SqlDate(start.addDays((i - 1) * 365 / rows));
        const int parent = ++number;
        auto add = [&](int parentNumber, double amount, bool children) {
            q.addBindValue(parentNumber == 0 ? parent : ++number);
            q.addBindValue(parentNumber);
            q.addBindValue(date);
            q.addBindValue(date);
            q.addBindValue(payment ? "Cheque" : "Deposit");
            q.addBindValue(QStringLiteral("Company %1, Pty Ltd").arg(i % 500));
            q.addBindValue(accounts[i % accounts.size()]);
            q.addBindValue(amount);
            q.addBindValue(payment ? -1 : 1);
            q.addBindValue(payment ? 1 : 0);
            q.addBindValue(children ? 1 : 0);
            if (!q.exec()) throw DbError(0, q.lastError().text());
        };
        const double amount = double(i % 1000) + 0.25;
        add(0, amount, split);
        if (split) {
            add(parent, amount - 0.25, false);
            add(parent, 0.25, false);
        }
    }
    t.commit();
}

// The data file of that many rows, written on the first run of a size and kept for the
// repetitions and the other benchmarks.
void makeDataFile(int rows) { UseBenchFile(rows, writeDataFile); }

ReportParameters year()
{
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", "30/06/2025");
    p.set("Account", QString());
    p.set("Detail", 0);
    return p;
}

// The whole way: builder on the data file, renderer, painter to a PDF file.
void BM_CashbookToPdf(benchmark::State& state)
{
    makeDataFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    int pages = 0;
    for (auto _ : state) {
        const ReportModel model = CashbookReport().Stream(year(), db);
        RenderedReport page = ReportRenderer::Render("Cashbook", model, ReportRenderer::OptionsFor(db, year(), QDate(2025, 7, 1)));
        pages = ReportPainter(std::move(page)).PrintToPdf(g_dir->filePath("cashbook.pdf"));
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CashbookToPdf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The builder alone: the data file to the model.
void BM_CashbookModel(benchmark::State& state)
{
    makeDataFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    for (auto _ : state)
        benchmark::DoNotOptimize(CashbookReport().Build(year(), db).rowCount());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CashbookModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

ReportModel listModel(int rows)
{
    ReportModel model;
    Report::Section& s = model.addSection("Detail", {{"Date", Report::Kind::Date}, {"Account"}, {"Details"},
                                                     {"Payments", Report::Kind::Money}, {"Receipts", Report::Kind::Money},
                                                     {"Balance", Report::Kind::Money}});
    double balance = 0;
    for (int i = 0; i < rows; ++i) {
        const double amount = (i % 1000) + 0.25;
        balance += i % 3 ? -amount : amount;
        s.rows.append({{QDate(2024, 7, 1).addDays(i % 365), "4007 Electricity and gas", QStringLiteral("Company %1, Pty Ltd").arg(i % 500),
                        i % 3 ? QVariant(amount) : QVariant(), i % 3 ? QVariant() : QVariant(amount), balance}});
    }
    return model;
}

// The renderer alone: the model to the page, the long list kept apart for the painter (range 1
// = 0) or written into the page as HTML rows (1).
void BM_Renderer(benchmark::State& state)
{
    const ReportModel model = listModel(int(state.range(0)));
    ReportRenderer::Options options;
    if (state.range(1))
        options.longSection = INT_MAX;
    qsizetype size = 0;
    for (auto _ : state) {
        const RenderedReport page = ReportRenderer::Render("Cashbook", model, options);
        size = page.html.size();
    }
    state.counters["page_KB"] = size * 2 / 1024.0;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Renderer)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

// The painter alone: the pages of a rendered list, counted (range 1 = 0) or printed to a PDF.
void BM_Painter(benchmark::State& state)
{
    const RenderedReport page = ReportRenderer::Render("Cashbook", listModel(int(state.range(0))), ReportRenderer::Options());
    int pages = 0;
    for (auto _ : state) {
        ReportPainter painter(page);
        pages = state.range(1) ? painter.PrintToPdf(g_dir->filePath("list.pdf")) : painter.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Painter)->Args({10000, 0})->Args({10000, 1})->Args({100000, 1})->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // REPORT_BENCH_KEEP=1 keeps the PDF files written, for a look at what was printed.
    if (qEnvironmentVariableIsSet("REPORT_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("PDF files kept in %s\n", qPrintable(dir.path()));
    }
    g_dir = &dir;
    return RunBenchmarks(argc, argv);
}
