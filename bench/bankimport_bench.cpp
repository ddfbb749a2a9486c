// The bank statement import at scale, on the upgraded layout: a statement of 10,000 lines (one
// in four a receipt, the payments spread over a dozen payment-type words and descriptions, and
// the accounts of earlier uploads looked up) read into a new worksheet of a file of 100,000 and
// one of 1,000,000 cashbook rows (the first argument); then the upload of the whole worksheet,
// every line ticked and one in a hundred with a similar cashbook row (let through as a new
// transaction), with the seed's similarity settings (second argument 0) and with wider ones
// (1: 5 dollars, 10 days). Goal: under 1 s an import and an upload.

#include "BenchDataFile.h"
#include "bankimport/BankUpload.h"
#include "bankimport/StatementImport.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

// The amount of the statement's line i: lines within ten days of each other (a thousand lines)
// differ by more than the wider amount range, so the rows the upload writes are not similar to
// the lines after them and only the rows entered before are.
double lineAmount(int i) { return 1000 + 11.0 * i + 0.5; }

void writeRows(QSqlDatabase db, qint64 rows)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, Amount, "
              "AmountMultiplier, Payment) VALUES (?, 0, ?, ?, 'EFTPOS', ?, '4001', ?, -1, 1)");
    const QDate first(1990, 1, 1);
    for (qint64 n = 0; n < rows; ++n) {
        const QString date = first.addDays(int(n / 40)).toString(Qt::ISODate);
        q.bindValue(0, n + 1);
        q.bindValue(1, date);
        q.bindValue(2, date);
        q.bindValue(3, QStringLiteral("Payee %1").arg(n % 500));
        q.bindValue(4, double(n % 300) + 0.25);
        if (!q.exec()) qFatal("insert failed");
    }
    // A cashbook row like every hundredth line of the statement.
    for (int i = 0; i < kLines; i += 100) {
        const QString date = QDate(2025, 1, 1).addDays(i / 100).toString(Qt::ISODate);
        Db::exec(db, "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, "
                     "AmountMultiplier, Payment) VALUES (?, 0, ?, ?, 'Entered before', '4001', ?, -1, 1)",
                 {rows + 1 + i, date, date, lineAmount(i)});
    }
    // The counter goes on from the rows written, as the program keeps it.
    Db::exec(db, "UPDATE UNumbers SET NextNumber = (SELECT MAX(Number) + 1 FROM BTransactions) WHERE Counter = 'Transaction'");
    // Associations of earlier uploads.
    for (int i = 0; i < 200; ++i)
        Db::exec(db, "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', ?, '4001')",
                 {QStringLiteral("EFTPOS SHOP %1 BRISBANE").arg(i)});
    tx.commit();
}

QString writeStatement(const QString& path)
{
    static const char* kinds[] = {"EFTPOS SHOP %1 BRISBANE", "Cheque %1", "BPAY %1 TELSTRA", "Direct Debit %1 INSURER",
                                  "Transfer to %1 SAVINGS", "Wdl ATM %1 CITY"};
    QByteArray text = "Date,Amount,Description,Balance\r\n";
    const QDate first(2025, 1, 1);
    for (int i = 0; i < kLines; ++i) {
        const QString date = first.addDays(i / 100).toString(QStringLiteral("dd/MM/yyyy"));
        const bool receipt = i % 4 == 3;
        const QString description = receipt ? QStringLiteral("Direct Credit %1 SMITH, J").arg(i)
                                            : QString::fromLatin1(kinds[i % 6]).arg(i % 300);
        const QString amount = (receipt ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(lineAmount(i), 'f', 2);
        text += QStringLiteral("%1,\"%2\",\"%3\",\"+1,000.00\"\r\n").arg(date, amount, description).toUtf8();
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("statement not written");
    f.write(text);
    return path;
}

void BM_ImportStatement(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), [](QSqlDatabase db, int n) { writeRows(db, n); });
    QTemporaryDir folder;
    const QString statement = writeStatement(folder.filePath("statement.csv"));
    ImportCallbacks callbacks;
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{QStringLiteral("create"), word}; };
    for (auto _ : state) {
        const ImportResult r = ImportBankStatement(env().Connection(), "cba", statement, true, callbacks);
        if (r.Lines != kLines) state.SkipWithError("not every line was stored");
        state.PauseTiming();
        // The next import meets the file as the first did.
        Db::exec(env().Connection(), "DELETE FROM XBankStatementLines");
        Db::exec(env().Connection(), "DELETE FROM XBankStatements");
        Db::exec(env().Connection(), "DELETE FROM XPaymentTypeMaps");
        Db::exec(env().Connection(), "DELETE FROM BPaymentTypes WHERE PaymentType IN ('BPAY', 'Transfer to', 'Wdl ATM')");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportStatement)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UploadWorksheet(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), [](QSqlDatabase db, int n) { writeRows(db, n); });
    QSqlDatabase db = env().Connection();
    if (state.range(1)) {
        env().SaveSetting("SimilarAmountRange", "5");
        env().SaveSetting("SimilarDateRange", "10");
    } else {
        env().SaveSetting("SimilarAmountRange", "0");
        env().SaveSetting("SimilarDateRange", "3");
    }
    QTemporaryDir folder;
    ImportCallbacks callbacks;
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{QStringLiteral("create"), word}; };
    const ImportResult imported = ImportBankStatement(db, "cba", writeStatement(folder.filePath("statement.csv")), true, callbacks);
    const qint64 lastRow = Db::scalar(db, "SELECT MAX(Number) FROM BTransactions").toLongLong();
    const qint64 lastMap = Db::scalar(db, "SELECT MAX(rowid) FROM XAccountMaps").toLongLong();
    int asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Db::exec(db, "UPDATE XBankStatementLines SET WillImport = 1, Imported = 0");
        state.ResumeTiming();
        const BankUpload::Counts c = BankUpload::Upload(db, imported.Statement, env().UserName(), [&](const BankUpload::Line&, const QList<BankUpload::SimilarRow>&) {
            ++asked;
            return false;
        });
        if (c.Uploaded != kLines) state.SkipWithError("not every line was uploaded");
        state.PauseTiming();
        Db::exec(db, "DELETE FROM BTransactions WHERE Number > ?", {lastRow});
        Db::exec(db, "DELETE FROM XAccountMaps WHERE rowid > ?", {lastMap});
        Db::exec(db, "DELETE FROM UAudit");
        state.ResumeTiming();
    }
    state.counters["asked"] = double(asked) / double(state.iterations());
    Db::exec(db, "DELETE FROM XBankStatementLines");
    Db::exec(db, "DELETE FROM XBankStatements");
    Db::exec(db, "DELETE FROM XPaymentTypeMaps");
    Db::exec(db, "DELETE FROM BPaymentTypes WHERE PaymentType IN ('BPAY', 'Transfer to', 'Wdl ATM')");
}
BENCHMARK(BM_UploadWorksheet)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    return 0;
}
