// Backup and restore of a data file of about 100 MB, next to gzip -9 and gunzip on the same file.
// Goal: the compression and expansion take no longer than 1.15 times those tools.
// Run: backup_bench [--benchmark_filter=...]; QV_BENCH_MB sets another size (about 100,000 cashbook
// rows are 40 MB), QV_BENCH_CACHE keeps the file for later runs (BenchDataFile.h).

#include "BenchDataFile.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "startup/DataFileCommands.h"
#include "startup/ZipEngine.h"
#include "startup/modMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;
ScriptedPrompt* g_prompt = nullptr;

// The data file's name matches the "Shop" data file set in main, and its size is what every case's
// throughput is measured against.
QString dataFile() { return g_dir->filePath("Shop.qvdata"); }
QString backupFile() { return g_dir->filePath("Shop.qvbackup"); }

// A data file of realistic cashbook rows until it reaches the size asked for.
void makeDataFile(qint64 bytes)
{
    // The settings file is pointed into the temporary folder before the data file is created, so
    // nothing from another run's settings is read or written.
    env().setLocalSettingsFile(g_dir->filePath("settings.ini"));
    env().CreateDatabase(g_dir->path(), "Shop", false);
    env().setUserName("Bench");
    QSqlDatabase db = env().Connection();
    // The user row goes with the "Bench" user name set above and again by the restore case.
    Db::exec(db, "INSERT INTO UUsers (Username, AccessLevel, AllowMaintenance) VALUES ('Bench', 128, 1)");
    const QStringList accounts{"3000", "4001", "4003", "4003.1", "1001", "1001.1", "1001.2", "1004"};
    const QStringList words{"Company", "Office", "supplies", "Rent", "March", "invoice", "Fuel", "Wages",
                            "Telephone", "Stationery", "Cleaning", "Insurance", "Repairs", "Interest"};
    auto* rng = QRandomGenerator::global();
    qint64 number = 1;
    // The size is checked only between batches of 50,000 rows, so the file can end up to one batch
    // larger than asked for.
    while (QFileInfo(dataFile()).size() < bytes) {
        Transaction tx(db);
        QSqlQuery q(db);
        q.prepare("INSERT INTO BTransactions ([Number], [Date], SortDate, PaymentType, PaymentNumber, Account, Details, "
                  "Amount, AmountMultiplier, Payment, ChequeName, Timestamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < 50000; ++i, ++number) {
            // A random day of the year from 1 July 2023 (0 to 364 days on).
            const QDate day = QDate(2023, 7, 1).addDays(rng->bounded(365));
            QString details;
            // Two to six random words, then a number below 100,000, e.g. "Rent Fuel Wages 4521".
            for (int w = 0, n = 2 + rng->bounded(5); w < n; ++w) details += words[rng->bounded(words.size())] + " ";
            details += QString::number(rng->bounded(100000));
            const bool payment = rng->bounded(2) == 0;
            q.addBindValue(number);
            q.addBindValue(day.toString("yyyy-MM-dd"));
            q.addBindValue(day.toString("yyyy-MM-dd"));
            q.addBindValue(payment ? QVariant("Cash") : QVariant());
            q.addBindValue(QString::number(rng->bounded(1000000)));
            q.addBindValue(accounts[rng->bounded(accounts.size())]);
            q.addBindValue(details);
            // An amount from 10 up to below 1010, cut to cents: 0.12345 gives (123.45 + 10) * 100
            // = 13345, so 133.45.
            q.addBindValue(std::floor((rng->generateDouble() * 1000 + 10) * 100) / 100);
            q.addBindValue(payment ? -1 : 1);
            q.addBindValue(payment ? 1 : 0);
            q.addBindValue(words[rng->bounded(words.size())] + " Pty Ltd");
            q.addBindValue(day.toString("yyyy-MM-dd") + " 10:15:00");
            // The throw is not caught in main, so a failed insert ends the program before anything
            // is timed.
            if (!q.exec()) throw DbError(-1, "insert failed");
        }
        tx.commit();
        // Moves the batch's rows out of the write-ahead log into the data file itself, whose size
        // the loop measures; without it the rows would sit in the -wal file and the file would
        // grow past the size asked for.
        Db::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)").finish();
    }
    env().CloseConnection();
}

void run(const QString& command)
{
    // Runs through the shell so that the > redirections in the commands work; any nonzero exit
    // status throws.
    if (std::system(command.toLocal8Bit().constData()) != 0) throw std::runtime_error("command failed");
}

// Single quotes keep a path with spaces one word for the shell.
QString quoted(const QString& path) { return "'" + path + "'"; }

void BM_ZipEngineCompress(benchmark::State& state)
{
    // Each iteration writes zip.z again; the ratio is taken from the last one's output.
    for (auto _ : state) ZipEngine().Compress(dataFile(), g_dir->filePath("zip.z"));
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
    // A 100 MB file compressed to 20 MB gives 20.
    state.counters["ratio_pct"] = 100.0 * QFileInfo(g_dir->filePath("zip.z")).size() / QFileInfo(dataFile()).size();
}

void BM_Gzip9(benchmark::State& state)
{
    for (auto _ : state) run("gzip -9 -c " + quoted(dataFile()) + " > " + quoted(g_dir->filePath("tool.gz")));
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
    state.counters["ratio_pct"] = 100.0 * QFileInfo(g_dir->filePath("tool.gz")).size() / QFileInfo(dataFile()).size();
}

void BM_ZipEngineDecompress(benchmark::State& state)
{
    // Makes its own compressed file when the compression case has not run, e.g. under a filter.
    if (!QFileInfo::exists(g_dir->filePath("zip.z"))) ZipEngine().Compress(dataFile(), g_dir->filePath("zip.z"));
    for (auto _ : state) ZipEngine().Decompress(g_dir->filePath("zip.z"), g_dir->filePath("unzipped"));
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
}

void BM_Gunzip(benchmark::State& state)
{
    // The same for gunzip, with gzip's output.
    if (!QFileInfo::exists(g_dir->filePath("tool.gz")))
        run("gzip -9 -c " + quoted(dataFile()) + " > " + quoted(g_dir->filePath("tool.gz")));
    for (auto _ : state) run("gunzip -c " + quoted(g_dir->filePath("tool.gz")) + " > " + quoted(g_dir->filePath("gunzipped")));
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
}

// The whole command: a consistent copy of the data file, compressed.
void BM_BackupDatabase(benchmark::State& state)
{
    QDir(g_dir->path()).mkpath("backups");
    for (auto _ : state) {
        // The folder the command asks for comes from the scripted prompt, filled again before
        // every call.
        g_prompt->texts = {g_dir->filePath("backups")};
        if (DataFileCommands::BackupDatabase() != DataFileCommands::Result::Done)
            state.SkipWithError("backup failed");
    }
    // The first backup listed becomes the file the restore case expands, so restore works on a
    // real backup rather than a bare compression.
    const QStringList made = QDir(g_dir->filePath("backups")).entryList({"*.qvbackup"}, QDir::Files);
    if (!made.isEmpty()) {
        QFile::remove(backupFile());
        QFile::copy(QDir(g_dir->filePath("backups")).filePath(made.first()), backupFile());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
}

// The whole command: expansion, the data file check and the replacement.
void BM_RestoreDatabase(benchmark::State& state)
{
    // Run on its own, the case falls back to the data file compressed by ZipEngine.
    if (!QFileInfo::exists(backupFile())) ZipEngine().Compress(dataFile(), backupFile());
    for (auto _ : state) {
        env().setUserName("Bench");
        // Yes to the command's question and the backup's path as the text it asks for;
        // LoginRequired is the result counted as success.
        g_prompt->answers = {MsgBox::Yes};
        g_prompt->texts = {backupFile()};
        if (DataFileCommands::RestoreDatabase() != DataFileCommands::Result::LoginRequired)
            state.SkipWithError("restore failed");
    }
    // The user name is set back after the last restore for the cases that follow.
    env().setUserName("Bench");
    state.SetBytesProcessed(state.iterations() * QFileInfo(dataFile()).size());
}

// The parts of the restore's check of the expanded file, on their own.
void BM_Check(benchmark::State& state, const char* pragma)
{
    // A connection of its own, under its own name, on the data file.
    QSqlDatabase db = Db::open("bench-check", dataFile(), true);
    for (auto _ : state) {
        QSqlQuery q = Db::exec(db, pragma);
        if (!q.next() || q.value(0).toString() != "ok") state.SkipWithError("check failed");
    }
    db.close();
    // The handle is dropped before removeDatabase, so the connection is no longer in use when Qt
    // removes it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench-check");
}
BENCHMARK_CAPTURE(BM_Check, integrity_check, "PRAGMA integrity_check")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_Check, quick_check, "PRAGMA quick_check")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Real time, since gzip and gunzip work in child processes whose time the benchmark's CPU timer
// does not see.
BENCHMARK(BM_ZipEngineCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gzip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipEngineDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BackupDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    // The commands need a prompt and two commands: closing the data file closes the connection,
    // and the upgrade answers true without doing anything, so backup and restore run without a
    // user.
    Services services;
    services.prompt = &prompt;
    services.commands.add(CommandKeys::CloseDatabase, [] { env().CloseConnection(); });
    services.commands.add(CommandKeys::UpgradeDataFile, [](IProgress*, bool) { return true; });
    ServicesScope installed(services);
    g_dir = &dir;
    g_prompt = &prompt;
    // The size in MB, 100 unless QV_BENCH_MB gives another; the kept file's key ends in e.g.
    // "100MB".
    const qint64 mb = qEnvironmentVariableIsSet("QV_BENCH_MB") ? qEnvironmentVariableIntValue("QV_BENCH_MB") : 100;
    const QString key = benchcache::key(QStringLiteral("%1MB").arg(mb));
    // A kept file needs only the paths and user set; a new one is made, then kept.
    if (benchcache::restore(key, dir.path())) {
        env().setLocalSettingsFile(dir.filePath("settings.ini"));
        env().setDataPath(dir.path());
        env().setDataFile("Shop");
        env().setUserName("Bench");
    } else {
        makeDataFile(mb * 1024 * 1024);
        benchcache::keep(key, dir.path());
    }
    std::printf("Data file: %lld cashbook rows, %.0f MB\n",
                Db::scalar(env().Connection(), "SELECT COUNT(*) FROM BTransactions").toLongLong(),
                QFileInfo(dataFile()).size() / 1048576.0);
    // The connection opened for the count is closed, so every case begins with no connection open.
    env().CloseConnection();
    // With QV_BENCH_PREPARE set the program ends here, its data file made and nothing timed.
    if (benchcache::preparing()) return 0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    return 0;
}
