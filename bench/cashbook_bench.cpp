// The cashbook window at scale, on the upgraded layout: the month view from LoadMonth to the
// grid filled and painted offscreen, the window's load, and a new payment's defaults in a month
// other than today's. Each runs on a file of 100,000 and one of 1,000,000 rows (the argument);
// the month on view holds 2,000 payments (and 1,000 receipts). Goal: the month view under 100 ms.

#include "BenchDataFile.h"
#include "CashbookRows.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/screens/frmTransactions.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using CashbookRows::MonthOf;

void writeRows(QSqlDatabase db, qint64 rows)
{
    static const QStringList payees = {"Acme Hardware", "Harbour View Cafe", "Northside Plumbing", "O'Brien Electrical"};
    CashbookRows::Write(db, rows, [](qint64 n) { return payees[int(n % payees.size())]; });
}

void useFile(int rows) { UseBenchFile(rows, [](QSqlDatabase db, int n) { writeRows(db, n); }); }

// A month in the middle of the file.
QDate middleMonth(int rows) { return MonthOf(rows / 2); }

void showMonth(frmTransactions& form, const QDate& month)
{
    form.cboYear->blockSignals(true);
    form.cboMonth->blockSignals(true);
    form.cboYear->setCurrentIndex(form.cboYear->findData(month.year()));
    form.cboMonth->setCurrentIndex(month.month() - 1);
    form.cboYear->blockSignals(false);
    form.cboMonth->blockSignals(false);
}

void BM_MonthViewPainted(benchmark::State& state)
{
    const int rows = int(state.range(0));
    useFile(rows);
    frmTransactions form;
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    showMonth(form, middleMonth(rows));
    for (auto _ : state) {
        form.LoadMonth();
        benchmark::DoNotOptimize(form.DeepestGrid()->grab());
    }
    state.counters["rows"] = form.DeepestGrid()->core().rowCount() - 1;
}

void BM_WindowLoad(benchmark::State& state)
{
    useFile(int(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<frmTransactions>();
        benchmark::DoNotOptimize(form->DeepestGrid());
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_NewPaymentDefaults(benchmark::State& state)
{
    const int rows = int(state.range(0));
    useFile(rows);
    CashbookRowRules::Context ctx;
    ctx.db = env().Connection();
    ctx.payment = true;
    ctx.year = middleMonth(rows).year();
    ctx.month = middleMonth(rows).month();
    ctx.now = QDateTime(QDate(2099, 1, 1), QTime(9, 0));
    for (auto _ : state) benchmark::DoNotOptimize(CashbookRowRules::NewRowDefaults(ctx));
}

} // namespace

BENCHMARK(BM_MonthViewPainted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NewPaymentDefaults)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    env().setUserName("Bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
