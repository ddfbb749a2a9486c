// Going to a record on the document screens over a large file: the debtor invoices, the
// quotations and the purchase orders, each on the upgraded layout. The size (the argument) is the
// number of debtor invoice lines: a third as many invoices of three lines each, and as many
// quotations and purchase orders of one line each as there are invoices (333,333 of each at
// 1,000,000). The cases, per screen:
//   Open        the screen opened on its last record (the yardstick);
//   AddNew      a new record as the screen adds it: the write, the list read again, the screen
//               on the new record (for the invoices, the New Invoice dialog answered with a client
//               and OK);
//   ReadAgain   the list read again, standing where it stood (the navigator's Refresh);
//   GoTo        the navigator to a record by its number (FindFirst) once the list is read: one in
//               the middle of the list (second argument 0), or one the list does not hold (1);
//   SearchDisplay  (invoices) the record search's Display of an invoice in the middle.
// Goal: AddNew and SearchDisplay at 1,000,000 no slower than Open, under 0.5 s.
// Run with QT_QPA_PLATFORM=offscreen (set when not given).

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "NewInvoiceAnswer.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/WindowProtocol.h"
#include "documents/screens/RegisterDocuments.h"
#include "documents/screens/frmPurchaseOrders.h"
#include "documents/screens/frmQuotes.h"
#include "invoices/screens/RegisterInvoices.h"
#include "invoices/screens/frmInvoices.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kLinesPerInvoice = 3;

qint64 documents(qint64 rows) { return rows / kLinesPerInvoice; }

// Rows as the screens' writers leave them: a document with its date and client, its lines after
// it; the counters past the last number.
void writeDocuments(QSqlDatabase db, int rows)
{
    Transaction tx(db);
    Db::exec(db, "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme Pty Ltd'), ('MILLS', 'Mills Flour')");
    const qint64 n = documents(rows);
    QSqlQuery invoice(db), line(db), quote(db), quoteLine(db), order(db), orderLine(db);
    invoice.prepare("INSERT INTO DInvoices ([Number], [Date], Client, ReferenceNumber, TemplateNumber) VALUES (?, ?, 'ACME', ?, 0)");
    line.prepare("INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, Price, "
                 "Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, 'Catering', '1001.1', 1, 100, 0.1, 10, 110, 110)");
    quote.prepare("INSERT INTO DQuotes ([Number], [Date], Client) VALUES (?, ?, 'ACME')");
    quoteLine.prepare("INSERT INTO DQuoteLines (LineNumber, QuoteNumber, Category, Description, Quantity, Price, Tax, TaxAmount, "
                      "Total, Margin) VALUES (?, ?, 'Labour', 'Work', 2, 100, 0.1, 10, 220, 70)");
    order.prepare("INSERT INTO CPurchaseOrders ([Number], [Date], Client, Freight, FreightTax) VALUES (?, ?, 'MILLS', 10, 1)");
    orderLine.prepare("INSERT INTO CPurchaseOrderLines (LineNumber, PurchaseOrderNumber, [Date], Description, Account, Quantity, "
                      "Price, Tax, TaxAmount, TotalDue) VALUES (?, ?, ?, 'Flour', '5-1000', 3, 10, 0.1, 1, 33)");
    const QDate start(2015, 7, 1);
    qint64 lineNumber = 0;
    for (qint64 i = 1; i <= n; ++i) {
        const QString date = start.addDays(int(i * 3650 / n)).toString(Qt::ISODate);
        invoice.bindValue(0, i);
        invoice.bindValue(1, date);
        invoice.bindValue(2, QString("R%1").arg(i));
        if (!invoice.exec()) qFatal("insert failed");
        for (int l = 0; l < kLinesPerInvoice; ++l) {
            line.bindValue(0, ++lineNumber);
            line.bindValue(1, i);
            line.bindValue(2, date);
            line.bindValue(3, date);
            if (!line.exec()) qFatal("insert failed");
        }
        quote.bindValue(0, i);
        quote.bindValue(1, date);
        if (!quote.exec()) qFatal("insert failed");
        quoteLine.bindValue(0, i);
        quoteLine.bindValue(1, i);
        if (!quoteLine.exec()) qFatal("insert failed");
        order.bindValue(0, i);
        order.bindValue(1, date);
        if (!order.exec()) qFatal("insert failed");
        orderLine.bindValue(0, i);
        orderLine.bindValue(1, i);
        orderLine.bindValue(2, date);
        if (!orderLine.exec()) qFatal("insert failed");
    }
    const auto counter = [&](const char* name, qint64 next) {
        Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = ?", {next, name});
    };
    counter("DInvoice", n + 1);
    counter("DInvoiceLine", lineNumber + 1);
    counter("DQuote", n + 1);
    counter("DQuoteLine", n + 1);
    counter("CPurchaseOrder", n + 1);
    counter("CPurchaseOrderLine", n + 1);
    tx.commit();
}

void useFile(const benchmark::State& state) { UseBenchFile(int(state.range(0)), writeDocuments); }

template <class Screen>
std::unique_ptr<Screen> openScreen(const char* letter)
{
    auto w = std::make_unique<Screen>();
    w->resize(1000, 700);
    w->setTable(letter);
    w->show();
    QApplication::processEvents();
    return w;
}

template <class Screen>
void open(benchmark::State& state, const char* letter)
{
    useFile(state);
    for (auto _ : state) {
        auto w = openScreen<Screen>(letter);
        benchmark::DoNotOptimize(w->adoSource->Position());
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

template <class Screen>
void readAgain(benchmark::State& state, const char* letter)
{
    useFile(state);
    auto w = openScreen<Screen>(letter);
    for (auto _ : state)
        if (!w->adoSource->Refresh()) state.SkipWithError("not read again");
}

// On the middle record from the last and back, or a number the list does not hold.
template <class Screen>
void goTo(benchmark::State& state, const char* letter)
{
    useFile(state);
    auto w = openScreen<Screen>(letter);
    const bool listed = state.range(1) == 0;
    const qint64 middle = documents(state.range(0)) / 2;
    qint64 target = middle;
    for (auto _ : state) {
        const bool found = w->adoSource->FindFirst(QStringLiteral("Number = %1").arg(listed ? target : -1));
        if (found != listed) state.SkipWithError("wrong finding");
        target = target == middle ? middle + 1000 : middle;
    }
}

// ---- invoices ----

void BM_InvoicesOpen(benchmark::State& state) { open<frmInvoices>(state, "D"); }

// Add new as the screen's button does it, the navigator then on the record added.
template <class Screen>
void addNew(benchmark::State& state, const char* letter, const char* counter)
{
    useFile(state);
    auto w = openScreen<Screen>(letter);
    for (auto _ : state) {
        w->cmdAddNew_Click();
        state.PauseTiming();
        const qint64 last = Db::scalar(env().Connection(), "SELECT NextNumber - 1 FROM UNumbers WHERE Counter = ?", {counter}).toLongLong();
        if (w->adoSource->recordset()->Value("Number").toLongLong() != last) state.SkipWithError("not on the record added");
        state.ResumeTiming();
    }
}

void BM_InvoicesAddNew(benchmark::State& state)
{
    const NewInvoiceAnswer answer("Acme Pty Ltd");
    addNew<frmInvoices>(state, "D", "DInvoice");
}

void BM_InvoicesReadAgain(benchmark::State& state) { readAgain<frmInvoices>(state, "D"); }

void BM_InvoicesGoTo(benchmark::State& state) { goTo<frmInvoices>(state, "D"); }

void BM_InvoicesSearchDisplay(benchmark::State& state)
{
    useFile(state);
    auto w = openScreen<frmInvoices>("D");
    const qint64 middle = documents(state.range(0)) / 2;
    SearchHit hit;
    hit.type = SearchQuery::DebtorInvoice;
    hit.ledger = InvoiceLedger::Ledger::Debtors;
    hit.number = middle;
    for (auto _ : state) {
        if (!w->ShowSearchHit(hit)) state.SkipWithError("not shown");
        hit.number = hit.number == middle ? middle + 1000 : middle;
    }
}

// ---- quotations ----

void BM_QuotesOpen(benchmark::State& state) { open<frmQuotes>(state, "D"); }

void BM_QuotesAddNew(benchmark::State& state) { addNew<frmQuotes>(state, "D", "DQuote"); }

void BM_QuotesReadAgain(benchmark::State& state) { readAgain<frmQuotes>(state, "D"); }

void BM_QuotesGoTo(benchmark::State& state) { goTo<frmQuotes>(state, "D"); }

// ---- purchase orders ----

void BM_OrdersOpen(benchmark::State& state) { open<frmPurchaseOrders>(state, "C"); }

void BM_OrdersAddNew(benchmark::State& state) { addNew<frmPurchaseOrders>(state, "C", "CPurchaseOrder"); }

void BM_OrdersReadAgain(benchmark::State& state) { readAgain<frmPurchaseOrders>(state, "C"); }

void BM_OrdersGoTo(benchmark::State& state) { goTo<frmPurchaseOrders>(state, "C"); }

} // namespace

#define SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)
#define FINDS                                                                                                              \
    ->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(5)

BENCHMARK(BM_InvoicesOpen) SIZES;
BENCHMARK(BM_InvoicesAddNew) SIZES;
BENCHMARK(BM_InvoicesReadAgain) SIZES;
BENCHMARK(BM_InvoicesGoTo) FINDS;
BENCHMARK(BM_InvoicesSearchDisplay) SIZES;
BENCHMARK(BM_QuotesOpen) SIZES;
BENCHMARK(BM_QuotesAddNew) SIZES;
BENCHMARK(BM_QuotesReadAgain) SIZES;
BENCHMARK(BM_QuotesGoTo) FINDS;
BENCHMARK(BM_OrdersOpen) SIZES;
BENCHMARK(BM_OrdersAddNew) SIZES;
BENCHMARK(BM_OrdersReadAgain) SIZES;
BENCHMARK(BM_OrdersGoTo) FINDS;

int main(int argc, char** argv)
{
    env().setUserName("Bench");
    RegisterInvoices();
    RegisterDocuments();
    return RunWidgetBenchmarks(argc, argv);
}
