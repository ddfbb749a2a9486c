// Cashbook exports of 100,000 rows: comma-separated values (goal: under a second) and a workbook
// (goal: under ten seconds).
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

constexpr int kRows = 100000;
QTemporaryDir* g_dir = nullptr;

// A year of cashbook rows: payments and receipts over a dozen accounts, every tenth row split.
void fillDataFile()
{
    env().setLocalSettingsFile(g_dir->filePath("settings.ini"));
    env().CreateDatabase(g_dir->path(), "Bench", false);
    QSqlDatabase db = env().Connection();
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, Details,"
              " Account, Amount, AmountMultiplier, Payment, Reconciled, ReconciledDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QStringList accounts{"1001", "1002", "4001", "4002", "4003", "4004", "4005", "4006", "4007", "4008", "4009", "4010"};
    const QDate start(2003, 1, 1);
    for (int i = 1; i <= kRows; ++i) {
        const bool split = i % 10 == 0;
        const bool payment = i % 3 != 0;
        const QString date = vb::SqlDate(start.addDays((i - 1) * 365 / kRows));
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

void BM_CashbookCsv(benchmark::State& state)
{
    const QString path = g_dir->filePath("cashbook.csv");
    for (auto _ : state) WriteCashbookCSV(false, QDate(2003, 1, 1), QDate(2003, 12, 31), path);
}
BENCHMARK(BM_CashbookCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CashbookWorkbook(benchmark::State& state)
{
    const QString path = g_dir->filePath("cashbook.xlsx");
    WorkbookExportSettings settings{QDate(2003, 1, 1), QDate(2003, 12, 31),
                                    state.range(0) ? CashbookSheetStyle::GroupedByAccount
                                                   : CashbookSheetStyle::SortedByDate,
                                    state.range(1) != 0};
    for (auto _ : state) {
        XlsxSheetWriter book(path);
        WriteCashbookWorkbook(book, settings);
    }
}
// Arguments: grouped by account, split by month.
BENCHMARK(BM_CashbookWorkbook)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    fillDataFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    return 0;
}
