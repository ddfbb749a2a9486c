// The purchase order screen over a large file: opening on the last order, reading one order's
// lines, and building one printed order must not depend on how many orders the file holds.
// Sizes are the number of order lines; each order has five.
#include "BenchDataFile.h"

#include "documents/PurchaseOrderReports.h"
#include "documents/PurchaseOrderStore.h"
#include "platform/Recordset.h"
#include "platform/ReportParameters.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Five lines per order, so a size of 100,000 lines gives 20,000 orders; the benchmarks below pick
// the middle order as size / 5 / 2, which is order 10,000 at that size.
constexpr int LinesPerOrder = 5;

// Writes every order and its lines inside one transaction; orders are numbered 1 to lines / 5, and
// the date moves on one day per 20 orders (n / 20), so orders 1 to 19 share the first day.
void writeOrders(QSqlDatabase db, int lines)
{
    Transaction t(db);
    QSqlQuery o(db), l(db);
    o.prepare("INSERT INTO CPurchaseOrders ([Number], [Date], Client, Freight, FreightTax) VALUES (?, ?, 'MILLS', 10, 1)");
    l.prepare("INSERT INTO CPurchaseOrderLines (LineNumber, PurchaseOrderNumber, [Date], Description, Account, Quantity, "
              "Price, Tax, TaxAmount, TotalDue) VALUES (?, ?, ?, 'Flour', '5-1000', 3, 10, 0.1, 1, 33)");
    const QDate start(2015, 7, 1);
    for (int n = 1; n <= lines / LinesPerOrder; ++n) {
        const QString date = start.addDays(n / 20).toString("yyyy-MM-dd");
        o.addBindValue(n);
        o.addBindValue(date);
        if (!o.exec()) qFatal("insert failed");
        for (int i = 0; i < LinesPerOrder; ++i) {
            l.addBindValue((n - 1) * LinesPerOrder + i + 1);
            l.addBindValue(n);
            l.addBindValue(date);
            if (!l.exec()) qFatal("insert failed");
        }
    }
    t.commit();
}

void BM_OpenOnLastOrder(benchmark::State& state)
{
    // The file of that many lines is written on the first run of a size and kept for the other
    // benchmarks.
    UseBenchFile(int(state.range(0)), writeOrders);
    for (auto _ : state) {
        Recordset rs;
        // A keyset cursor over the creditors' order list, moved to its last row as the screen
        // opens there; reading Number keeps the work from being optimised away.
        rs.Open(env().Connection(), PurchaseOrderStore::ListSql(InvoiceLedger::Ledger::Creditors), {}, CursorType::Keyset);
        rs.MoveLast();
        benchmark::DoNotOptimize(rs.Value("Number"));
    }
}

void BM_LinesOfOneOrder(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeOrders);
    // The middle order, so the lookup is not favoured by sitting at either end of the file.
    const qint64 order = state.range(0) / LinesPerOrder / 2;
    for (auto _ : state) {
        Recordset rs;
        rs.Open(env().Connection(), PurchaseOrderStore::LinesSql(InvoiceLedger::Ledger::Creditors), {order}, CursorType::Keyset);
        int n = 0;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) ++n;
        // Any count other than five means the lines of some other order, or none, were read.
        if (n != LinesPerOrder) state.SkipWithError("wrong line count");
    }
}

void BM_PrintedOrder(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeOrders);
    ReportParameters p;
    // The same middle order, passed as a double.
    p.set("Number", double(state.range(0) / LinesPerOrder / 2));
    p.set("Table", "PurchaseOrder");
    p.set("Spec", "C");
    for (auto _ : state) benchmark::DoNotOptimize(PurchaseOrderReports::InvoiceOrPurchaseOrder().Build(p, env().Connection()));
}

BENCHMARK(BM_OpenOnLastOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOfOneOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintedOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The shared connection is closed only after every benchmark has run.
    env().CloseConnection();
    return 0;
}
