// Cashbook exports of a year of 100,000 rows: comma-separated values (goal: under a second) and a
// workbook (goal: under ten seconds); the same of 1,000,000 rows for comparison (the benchmark's
// first argument).
#include "BenchDataFile.h"
#include "menu/CashbookExport.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/XlsxSheetWriter.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

// A year of cashbook rows: payments and receipts over a dozen accounts, every tenth row split.
void fillDataFile(QSqlDatabase db, int rows)
{
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, Details,"
              " Account, Amount, AmountMultiplier, Payment, Reconciled, ReconciledDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QStringList accounts{"1001", "1002", "4001", "4002", "4003", "4004", "4005", "4006", "4007", "4008", "4009", "4010"};
    const QDate start(2003, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        const bool split = i % 10 == 0;
        const bool payment = i % 3 != 0;
        const QString date = vb::SqlDate(start.addDays((i - 1) * 365 / rows));
        q.addBindValue(i);
        q.addBindValue(split ? i - 1 : 0);
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(payment ? "Cheque" : "Deposit");
        q.addBindValue(QString::number(1000 + i));
        q.addBindValue(QStringLiteral("Company %1, Pty Ltd").arg(i % 500));
        q.addBindValue(accounts[i % accounts.size()]);
        q.addBindValue(double(i % 1000) + 0.25);
        q.addBindValue(payment ? -1 : 1);
        q.addBindValue(payment ? 1 : 0);
        q.addBindValue(i % 2);
        q.addBindValue(i % 2 ? QVariant(date) : QVariant());
        if (!q.exec()) throw DbError(0, q.lastError().text());
    }
    t.commit();
}

void useFile(int rows) { UseBenchFile(rows, fillDataFile); }

void BM_CashbookCsv(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const QString path = g_dir->filePath("cashbook.csv");
    for (auto _ : state) WriteCashbookCSV(false, QDate(2003, 1, 1), QDate(2003, 12, 31), path);
}
BENCHMARK(BM_CashbookCsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CashbookWorkbook(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const QString path = g_dir->filePath("cashbook.xlsx");
    WorkbookExportSettings settings{QDate(2003, 1, 1), QDate(2003, 12, 31),
                                    state.range(1) ? CashbookSheetStyle::GroupedByAccount
                                                   : CashbookSheetStyle::SortedByDate,
                                    state.range(2) != 0};
    for (auto _ : state) {
        try {
            XlsxSheetWriter book(path, SheetRows::TopToBottom); // as the export writes it
            WriteCashbookWorkbook(book, settings);
        } catch (const SheetError& e) {
            // A sheet longer than a spreadsheet holds is refused, as the export tells the user: the
            // case then times how long the user waits for the message.
            state.SetLabel("refused: " + e.description().toStdString());
        }
    }
}
// Arguments: rows, grouped by account, split by month.
BENCHMARK(BM_CashbookWorkbook)
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 1, 0})
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    return RunBenchmarks(argc, argv);
}
