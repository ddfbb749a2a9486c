// The record search over a large cashbook: the first page of results must come back at once,
// whatever the number of rows in the file: 100,000 and 1,000,000 rows over eleven years (the
// benchmark's argument).
#include "BenchDataFile.h"
#include "BenchMain.h"
#include "controls/SearchQuery.h"
#include "controls/screens/frmSearch.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The most rows firstPage reads, so the count it returns stops there.
constexpr int PageRows = 200;

// Rows are numbered 1 to rows, with dates spread over 4000 days from 1 July 2015 and two in three
// of them payments (Payment 1), all in one transaction.
void makeCashbook(QSqlDatabase db, int rows)
{
    const QStringList payees = {"Acme Hardware", "Harbour View Cafe", "Northside Plumbing", "City Council rates",
                                "Telstra phone", "Fuel station", "O'Brien Electrical", "Office supplies 50% off"};
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions (Number, ParentNumber, [Date], Details, Amount, Payment) VALUES (?, 0, ?, ?, ?, ?)");
    const QDate start(2015, 7, 1);
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(start.addDays(int(qint64(i) * 4000 / rows)).toString("yyyy-MM-dd"));
        // The eight payees come in turn with a suffix of i % 97: i = 9 gives "Harbour View Cafe
        // 9".
        q.addBindValue(payees[i % payees.size()] + " " + QString::number(i % 97));
        // Amounts are i % 5000 + 0.25, so 1234.25 falls on one row in 5,000, which is 20 rows at
        // 100,000.
        q.addBindValue(double(i % 5000) + 0.25);
        q.addBindValue(i % 3 == 0 ? 0 : 1);
        if (!q.exec()) qFatal("insert failed");
    }
    t.commit();
}

void useFile(const benchmark::State& state) { UseBenchFile(int(state.range(0)), makeCashbook); }

// Builds the statement for its type, field and text as on 30 June 2025, then steps through at most
// PageRows rows and stops.
int firstPage(SearchQuery::Type type, const QString& field, const QString& text)
{
    const SearchQuery::Statement s = SearchQuery::Build(type, field, text, QDate(2025, 6, 30));
    QSqlQuery q = Db::exec(env().Connection(), s.sql, s.values);
    int rows = 0;
    while (rows < PageRows && q.next()) ++rows;
    return rows;
}

void BM_PayeeWords(benchmark::State& state)
{
    useFile(state);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(SearchQuery::Payment, "Payee", "plumbing north"));
}
BENCHMARK(BM_PayeeWords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PayeeRare(benchmark::State& state)
{
    useFile(state);
    // Few rows match: the whole cashbook is read before the page is full.
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(SearchQuery::Payment, "Payee", "cafe 96"));
}
BENCHMARK(BM_PayeeRare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Amount(benchmark::State& state)
{
    useFile(state);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(SearchQuery::Payment, "Amount", "1234.25"));
}
BENCHMARK(BM_Amount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Date(benchmark::State& state)
{
    useFile(state);
    for (auto _ : state) benchmark::DoNotOptimize(firstPage(SearchQuery::Receipt, "Date", "1/3/2020"));
}
BENCHMARK(BM_Date)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The window: typing one letter fills the results grid with its first page.
void BM_WindowTyping(benchmark::State& state)
{
    useFile(state);
    frmSearch search;
    search.Add("payment");
    // The field is chosen once, before the timed loop starts.
    search.cboField->setCurrentIndex(1);
    int n = 0;
    for (auto _ : state) {
        // Alternates between "a" and "e" so the text changes on every pass.
        search.txtSearch->setText((n++ % 2) ? "a" : "e");
        // The grid's result rows are read inside the timed loop.
        benchmark::DoNotOptimize(search.ResultRows());
    }
}
// Both sizes are run, with the iteration count left to the library.
BENCHMARK(BM_WindowTyping)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
