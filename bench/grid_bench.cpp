// How long the data-entry grid takes to fill: a month of cashbook lines (2,000 rows) should be on
// screen well under 100 ms, and a 100,000-row table under a second.
#include "BenchDataFile.h"
#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// One data file per row count, made once: lines with a date, text, amounts and a flag.
QSqlDatabase dataFile(int rows)
{
    // The folder and the map are static, so they last the whole process and each row count gets
    // one connection, shared by all three benchmarks that ask for that size.
    static QTemporaryDir dir;
    static std::map<int, QSqlDatabase> files;
    auto it = files.find(rows);
    // A size asked for before returns its open connection at once, with no restore, create or
    // fill.
    if (it != files.end()) return it->second;
    // Each size in a folder of its own, as the kept copies are (BenchDataFile.h).
    const QString folder = dir.filePath(QString::number(rows));
    QDir().mkpath(folder);
    const QString key = benchcache::key(QString::number(rows));
    // When a kept copy of this size is restored into the folder, the table is not created or
    // filled again.
    const bool kept = benchcache::restore(key, folder);
    QSqlDatabase db = Db::open(QStringLiteral("grid-bench-%1").arg(rows), QDir(folder).filePath("bench.qvdata"));
    if (!kept) {
        Db::exec(db, "CREATE TABLE Lines (Number LONG NOT NULL PRIMARY KEY, LineDate DATETIME, Details TEXT(50), "
                     "Amount CURRENCY, Rate DOUBLE, Cleared YESNO)");
        // All inserts go in one transaction, so they commit together rather than one at a time.
        Db::exec(db, "BEGIN");
        for (int i = 1; i <= rows; ++i)
            Db::exec(db, "INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?)",
                     {i, QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QChar('0')), QStringLiteral("Payment %1").arg(i),
                      i * 1.25, 0.1, i % 2});
        Db::exec(db, "COMMIT");
        // The log is checkpointed and truncated so the rows are in the data file itself before the
        // folder is kept.
        Db::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)").finish();
        benchcache::keep(key, folder);
    }
    if (benchcache::preparing()) {
        dir.remove();
        benchcache::stop();
    }
    files[rows] = db;
    return db;
}

void defineColumns(DataFlexGrid& grid)
{
    grid.setCols(6);
    grid.setColumns(0, GridHelper::NewColumnDef("Number", "Number", "", 0.1, 0, false, 7, false, true, 0));
    grid.setColumns(1, GridHelper::NewColumnDef("Date", "LineDate", "dd/mm/yyyy", 0.15, 3, false, 1, false, true, 0));
    grid.setColumns(2, GridHelper::NewColumnDef("Details", "Details", "", 0.35, 0, false, 1, false, true, 0));
    grid.setColumns(3, GridHelper::NewColumnDef("Amount", "Amount", "$#,##0.00", 0.15, 0, false, 7, false, true, 0));
    grid.setColumns(4, GridHelper::NewColumnDef("Rate", "Rate", "0%", 0.1, 1, false, 7, false, true, 0));
    grid.setColumns(5, GridHelper::NewColumnDef("Cleared", "Cleared", "", 0.1, 4, false, 4, false, true, 0));
}

// Ordered by the primary key, so rows come back in the order they were inserted.
const char* const kSource = "SELECT Number, LineDate, Details, Amount, Rate, Cleared FROM Lines ORDER BY Number";

// Populate alone, over a recordset that is already open.
void BM_GridPopulate(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QSqlDatabase db = dataFile(rows);
    QWidget form;
    form.resize(800, 600);
    DataFlexGrid grid(&form);
    grid.setGeometry(0, 0, 800, 600);
    defineColumns(grid);
    form.show();
    for (auto _ : state) {
        // Opening and attaching the recordset is untimed, so only Populate is measured.
        state.PauseTiming();
        Recordset rs;
        rs.Open(db, kSource);
        grid.setRecordset(&rs);
        state.ResumeTiming();
        grid.Populate();
        state.PauseTiming();
        // The grid is detached before rs, local to the iteration, is destroyed at the end of the
        // loop body.
        grid.setRecordset(nullptr);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// What the user waits for: the recordset opened, the rows filled and the grid painted.
void BM_GridOnScreen(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QSqlDatabase db = dataFile(rows);
    QWidget form;
    form.resize(800, 600);
    DataFlexGrid grid(&form);
    grid.setGeometry(0, 0, 800, 600);
    defineColumns(grid);
    form.show();
    // Events are processed once before the loop, so showing and laying out the window stay out of
    // the timing.
    QApplication::processEvents();
    int currents = 0;
    // The Current handler only counts its calls; the count goes to DoNotOptimize at the end.
    grid.events().Current = [&](Recordset&, QString&, quint32&, QString&) { ++currents; };
    for (auto _ : state) {
        Recordset rs;
        rs.Open(db, kSource);
        grid.setRecordset(&rs);
        grid.Populate();
        // repaint paints at once rather than queuing, so painting falls inside the timed
        // iteration.
        grid.repaint();
        benchmark::DoNotOptimize(grid.innerGrid()->model()->rowCount());
        grid.setRecordset(nullptr);
    }
    state.counters["rows"] = rows;
    benchmark::DoNotOptimize(currents);
}

// For comparison: walking the same recordset and reading the six fields, without the grid.
void BM_RecordsetWalk(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QSqlDatabase db = dataFile(rows);
    for (auto _ : state) {
        Recordset rs;
        rs.Open(db, kSource);
        int count = rs.RecordCount();
        rs.MoveFirst();
        while (!rs.isEOF()) {
            benchmark::DoNotOptimize(rs.Bookmark());
            // Each row's bookmark and all six columns of kSource are read, the same fields the
            // grid shows.
            for (int f = 0; f < 6; ++f) benchmark::DoNotOptimize(rs.Value(f));
            rs.MoveNext();
        }
        benchmark::DoNotOptimize(count);
    }
}

} // namespace

// Each size's file is made once by dataFile and reused by all three benchmarks below.
BENCHMARK(BM_RecordsetWalk)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPopulate)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOnScreen)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Without a platform given, the offscreen one is used, so the grid runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; any argument left over ends the run with exit code
    // 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
