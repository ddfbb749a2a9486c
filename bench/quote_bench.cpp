// The quotation screen at scale, on the upgraded layout: opening the screen on its last quotation
// (200 lines, 400 cost lines), the totals panel, one cost line's edit with the margin refresh into
// its line, and the "Quote" report model. The data file holds 100,000 or 1,000,000 cashbook rows
// (the argument) and 5,000 quotations. Goals: the screen, the totals and the cost edit under
// 100 ms each; the model under 1 s. Run with QT_QPA_PLATFORM=offscreen.

#include "BenchDataFile.h"
#include "controls/widgets/DataFlexGrid.h"
#include "documents/QuoteCostRules.h"
#include "documents/QuoteReport.h"
#include "documents/QuoteStore.h"
#include "documents/screens/frmQuotes.h"
#include "documents/screens/RegisterDocuments.h"
#include "invoices/screens/RegisterInvoices.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The last quotation is the large one: 200 lines and two cost lines each, so 400 cost lines.
constexpr int kQuotes = 5000;
constexpr int kLargestLines = 200;

// Cashbook rows at 300 a day from 1990, so 1,000,000 rows reach about 3,334 days; the amount
// cycles through 0.5 to 499.5 and every row is a payment.
void writeCashbook(QSqlDatabase db, qint64 rows)
{
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, "
              "AmountMultiplier, Payment, ReferenceNumber) VALUES (?, 0, ?, ?, 'Acme Hardware', '4001', ?, -1, 1, 0)");
    for (qint64 n = 0; n < rows; ++n) {
        const QString date = QDate(1990, 1, 1).addDays(int(n / 300)).toString(Qt::ISODate);
        q.bindValue(0, n + 1);
        q.bindValue(1, date);
        q.bindValue(2, date);
        q.bindValue(3, double(n % 500) + 0.5);
        if (!q.exec()) qFatal("insert failed");
    }
}

// 5,000 quotations of four lines with two cost lines each; the last one of 200 lines.
void writeQuotes(QSqlDatabase db)
{
    // The client of the quotes and the supplier of the cost lines.
    Db::exec(db, "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME1', 'Acme Hardware'), ('SUPP1', 'Pipe Supplies')");
    QSqlQuery quote(db), line(db), cost(db), cat(db);
    quote.prepare("INSERT INTO DQuotes ([Number], [Date], Client) VALUES (?, '2025-06-01', 'ACME1')");
    line.prepare("INSERT INTO DQuoteLines (LineNumber, QuoteNumber, Category, Description, Quantity, Price, Tax, TaxAmount, "
                 "Total, Margin) VALUES (?, ?, ?, 'Work', 2, 100, 0.1, 10, 220, 70)");
    cost.prepare("INSERT INTO DQuoteCostLines (CostLineNumber, QuoteLineNumber, QuoteNumber, Supplier, Description, Quantity, "
                 "Price, Tax, TaxAmount, Total) VALUES (?, ?, ?, 'SUPP1', 'Materials', 1, 75, 0, 0, 75)");
    cat.prepare("INSERT INTO DQuoteCategories (QuoteNumber, Category, Subtotal) VALUES (?, ?, 1)");
    // Line and cost line numbers run across all quotations: the last quotation's lines are 19,997
    // to 20,196, and the cost lines end at 40,392.
    qint64 lineNumber = 0, costNumber = 0;
    for (int n = 1; n <= kQuotes; ++n) {
        quote.bindValue(0, n);
        if (!quote.exec()) qFatal("insert failed");
        const int lines = n == kQuotes ? kLargestLines : 4;
        for (const char* c : {"Labour", "Parts"}) {
            cat.bindValue(0, n);
            cat.bindValue(1, c);
            if (!cat.exec()) qFatal("insert failed");
        }
        for (int l = 0; l < lines; ++l) {
            line.bindValue(0, ++lineNumber);
            line.bindValue(1, n);
            // Odd lines are Labour and even lines are Parts, matching the two categories written
            // for every quote.
            line.bindValue(2, l % 2 ? "Labour" : "Parts");
            if (!line.exec()) qFatal("insert failed");
            for (int c = 0; c < 2; ++c) {
                cost.bindValue(0, ++costNumber);
                cost.bindValue(1, lineNumber);
                cost.bindValue(2, n);
                if (!cost.exec()) qFatal("insert failed");
            }
        }
    }
    // Each counter is set to the next free number, so lines, cost lines or quotes added later do
    // not reuse a number written here.
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DQuoteLine'", {lineNumber + 1});
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DQuoteCostLine'", {costNumber + 1});
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DQuote'", {kQuotes + 1});
}

void useFile(int rows)
{
    // Both writers run in one transaction; only the cashbook grows with the argument, while the
    // quotations are the same at every size.
    UseBenchFile(rows, [](QSqlDatabase db, int n) {
        Transaction tx(db);
        writeCashbook(db, n);
        writeQuotes(db);
        tx.commit();
    });
}

void BM_OpenScreen(benchmark::State& state)
{
    useFile(int(state.range(0)));
    for (auto _ : state) {
        // A new screen on each pass; grabbing the lines grid makes it paint.
        auto form = std::make_unique<frmQuotes>();
        form->resize(900, 600);
        form->setTable("D");
        form->show();
        benchmark::DoNotOptimize(form->dgLines->grab());
        // Timing is paused while the form is destroyed and pending events run, so only opening and
        // painting are measured.
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_Totals(benchmark::State& state)
{
    useFile(int(state.range(0)));
    // Totals of the 200-line quotation on the debtors ledger, down to its margin.
    for (auto _ : state) benchmark::DoNotOptimize(QuoteStore::QuoteTotals(env().Connection(), InvoiceLedger::Ledger::Debtors, kQuotes).Margin());
}

// A total typed into the first cost line of the last line: the cost worked back, the margin of
// the line from the sheet, and the line written.
void BM_CostEditMarginRefresh(benchmark::State& state)
{
    useFile(int(state.range(0)));
    // The screen and its cost sheet are opened once, outside the timed loop.
    frmQuotes form;
    form.resize(900, 600);
    form.setTable("D");
    form.show();
    QApplication::processEvents();
    // Row 199, the last line of the largest quotation.
    form.dgLines->setRow(kLargestLines - 1);
    form.toggleCost->click();
    // Stops the run if the toggle did not leave the cost sheet open, since the edits below would
    // then have nothing to work on.
    if (!form.toggleCost->isChecked()) qFatal("cost sheet did not open");
    DataFlexGridCore& c = form.dgCost->core();
    double total = 80;
    for (auto _ : state) {
        // Each pass edits the Total cell and commits it; the value alternates between 80 and 75,
        // so every commit writes a different total from the one before.
        c.setCol(QuoteCostRules::TotalCol);
        if (!c.BeginCellEdit()) qFatal("cell not editable");
        c.setText(QString::number(total));
        c.CommitCell();
        total = total == 80 ? 75 : 80;
    }
    // The pending edit is committed and the sheet closed after timing.
    form.dgCost->Commit();
    form.toggleCost->click();
}

void BM_QuoteModel(benchmark::State& state)
{
    useFile(int(state.range(0)));
    ReportParameters p;
    // The model of the large quotation, with both messages set.
    p.set("Number", double(kQuotes));
    p.set("Table", "Quote");
    p.set("Spec", "D");
    p.set("PreMessage", "Dear client,<br>thank you.");
    p.set("PostMessage", "Regards");
    for (auto _ : state) benchmark::DoNotOptimize(QuoteReport().Build(p, env().Connection()).rowCount());
}

} // namespace

BENCHMARK(BM_OpenScreen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Totals)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CostEditMarginRefresh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuoteModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform unless one is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    env().setUserName("Bench");
    // Registration happens before the benchmarks are initialised and run.
    RegisterInvoices();
    RegisterDocuments();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
