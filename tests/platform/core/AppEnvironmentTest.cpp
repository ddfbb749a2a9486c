#include "ChildTestProcess.h"
#include "DataFileFixture.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/StatementCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

const QStringList kTables = {
    "BAccounts", "BAccountRules", "BAccountDataEntryRoles", "BAccountReportRoles", "BBudget", "BBudgetDetails",
    "BChequeBatches", "BCheques", "BClients", "BDeletedTransactions", "BDepreciation", "BOpeningBalances",
    "BPaymentTypes", "BTaxFormRules", "BTransactions", "CInvoiceLines", "CInvoicePayments", "CInvoiceSchedules",
    "CInvoiceTemplates", "CInvoices", "CLoanScheduleLines", "CLoanSchedules", "CPurchaseOrderLines",
    "CPurchaseOrders", "DInvoiceLines", "DInvoicePayments", "DInvoiceTemplates", "DInvoices", "DQuoteCategories",
    "DQuoteCostLines", "DQuoteLines", "DQuotes", "MBillCodes", "MBillLines", "MBills", "MOperators", "MPrices",
    "MProcedures", "MTimesheetLines", "MTimesheets", "UAudit", "UNumbers", "UPeriods", "UTaxCodes", "UTaxRates",
    "UTemplates", "UUsers", "UWizards", "UWizardSteps", "XAccountMaps", "BClientDetails_Patient",
    "XBankStatementFormats", "XBankStatementLines", "XBankStatements", "XPaymentTypeMaps", "ZAccountLookup",
    "ZAccountTotals", "ZAccountTotalsYTD", "ZAged", "ZDepreciation", "ZDepreciationTotals", "ZTaxFormTotals",
    "USettings"};

const QString kNasty = QStringLiteral("O'Brien \"Q\"; DROP TABLE UUsers; -- 100% _x_");

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

using AppEnvironmentTest = DataFileFixture;

TEST_F(AppEnvironmentTest, NewDataFileHoldsEveryTableViewAndSeed)
{
    for (const QString& t : kTables) EXPECT_TRUE(Db::tableExists(db(), t)) << t.toStdString();
    for (const char* v : {"QCashbook", "QDepreciation", "QDaybook"}) {
        EXPECT_EQ(Db::scalar(db(), "SELECT type FROM sqlite_master WHERE name = ?", {v}).toString(), "view") << v;
        EXPECT_NO_THROW(Db::exec(db(), QString("SELECT * FROM %1 LIMIT 1").arg(v)));
    }
    EXPECT_TRUE(Db::tableExists(db(), "ZAged"));
    EXPECT_TRUE(Db::exec(db(), "SELECT Username FROM ZAged").isActive());

    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
    EXPECT_EQ(env().GetSetting("VersionRevision"), QString::number(DataLayout::BaseRevision));
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM UNumbers").toInt(), 20);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM UNumbers WHERE Description IS NOT NULL").toInt(), 20);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM UTaxCodes").toInt(), 0);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM BPaymentTypes").toInt(), 0);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM BAccountDataEntryRoles").toInt(), 0);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM BAccountReportRoles").toInt(), 0);
    for (const char* type : {"InvoiceNotes", "PurchaseOrderNotes", "PreQuote", "PostQuote"})
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UTemplates WHERE [Type] = ?", {type}).toInt(), 1) << type;
    for (const char* role : {"CashAtBank", "RetainedEarnings", "Drawings", "TradeDebtor", "TradeCreditor",
                             "TaxCollected", "TaxPaid", "DefaultReceipt", "DefaultPayment", "Wages"})
        EXPECT_FALSE(env().GetSystemAccount(role).isEmpty()) << role;
    // Every account hangs off the top or off another account.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts a WHERE ParentAccount <> '0' AND NOT EXISTS "
                               "(SELECT 1 FROM BAccounts p WHERE p.Account = a.ParentAccount)").toInt(), 0);
}

TEST_F(AppEnvironmentTest, CreateLeavesAnExistingFileAloneUnlessAgreed)
{
    const QString file = path("Test.qvdata");
    env().SaveSetting("BusinessName", "Keep me");
    env().CloseConnection();
    const QByteArray before = fileHash(file);
    EXPECT_THROW(env().CreateDatabase(dir.path(), "Test", true), DbError);
    EXPECT_EQ(fileHash(file), before);
    EXPECT_EQ(env().GetSetting("BusinessName"), "Keep me");

    env().CreateDatabase(dir.path(), "Test", false, true);
    EXPECT_EQ(env().GetSetting("BusinessName"), "");
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(AppEnvironmentTest, MissingOrForeignFilesAreRefusedAndUntouched)
{
    env().setDataFile("Missing");
    EXPECT_THROW(env().Connection(), DbError);
    EXPECT_FALSE(QFile::exists(path("Missing.qvdata")));

    struct Case { const char* name; QByteArray bytes; };
    QFile garbage(path("Garbage.qvdata"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(5000, 'z'));
    garbage.close();
    {
        QSqlDatabase other = Db::open("foreign", path("Foreign.qvdata"));
        Db::exec(other, "CREATE TABLE Notes (x TEXT)");
        Db::exec(other, "PRAGMA journal_mode=DELETE");
        other.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    for (const char* name : {"Garbage", "Foreign"}) {
        const QString file = path(QString(name) + ".qvdata");
        const QByteArray before = fileHash(file);
        env().setDataFile(name);
        try {
            env().Connection();
            ADD_FAILURE() << name << " opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.description().contains("not a data file")) << e.what();
        }
        EXPECT_EQ(fileHash(file), before) << name;
    }
}

TEST_F(AppEnvironmentTest, CountersIgnoreCaseAndNeverRepeat)
{
    const qint64 a = Counters::Next(env().Connection(), "Transaction");
    const qint64 b = Counters::Next(env().Connection(), "transaction");
    const qint64 c = Counters::Next(env().Connection(), "TRANSACTION");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(Counters::Next(env().Connection(), kNasty), 1);
    EXPECT_EQ(Counters::Next(env().Connection(), kNasty), 2);
    EXPECT_TRUE(Db::tableExists(db(), "UUsers"));

    // Inside the caller's transaction the counter rolls back with it.
    {
        Transaction tx(db());
        const qint64 first = Counters::Next(env().Connection(), "Period");
        EXPECT_EQ(Counters::Next(env().Connection(), "Period"), first + 1);
        tx.rollback();
    }
    const qint64 p = Counters::Next(env().Connection(), "Period");
    EXPECT_EQ(Counters::Next(env().Connection(), "period"), p + 1);
}

// Statements kept prepared give each run its own values and rows, counters included, inside and
// outside a transaction; a failing run leaves the next one sound; the keeping ends with the
// outermost cache.
TEST_F(AppEnvironmentTest, KeptStatementsRunAgainWithNewValues)
{
    Db::exec(db(), "CREATE TABLE Kept (Name TEXT PRIMARY KEY, Amount REAL)");
    const QString add = QStringLiteral("INSERT INTO Kept (Name, Amount) VALUES (?, ?)");
    const QString read = QStringLiteral("SELECT Name FROM Kept WHERE Amount >= ? ORDER BY Name");
    auto names = [&](double from) {
        QStringList found;
        QSqlQuery q = Db::exec(db(), read, {from});
        while (q.next()) found << q.value(0).toString();
        return found;
    };
    {
        Db::StatementCache outer(db());
        {
            Db::StatementCache inner(db());
            Transaction tx(db());
            Db::exec(db(), add, {"a", 1.0});
            Db::exec(db(), add, {"b", 2.0});
            EXPECT_THROW(Db::exec(db(), add, {"a", 3.0}), DbError); // the name is taken
            Db::exec(db(), add, {"c", 3.0});
            const qint64 first = Counters::Next(env().Connection(), "Kept");
            EXPECT_EQ(Counters::Next(env().Connection(), "Kept"), first + 1);
            tx.commit();
        }
        EXPECT_EQ(names(2), QStringList({"b", "c"}));
        EXPECT_EQ(names(0), QStringList({"a", "b", "c"}));
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM Kept WHERE Amount < ?", {3.0}).toInt(), 2);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM Kept WHERE Amount < ?", {2.0}).toInt(), 1);
    }
    // Without a cache every run prepares afresh, so a query read earlier is not disturbed.
    QSqlQuery held = Db::exec(db(), read, {0.0});
    EXPECT_EQ(names(3), QStringList({"c"}));
    QStringList rest;
    while (held.next()) rest << held.value(0).toString();
    EXPECT_EQ(rest, QStringList({"a", "b", "c"}));
    // Paused, a cache keeps its statements aside: every run prepares afresh, as without one.
    {
        Db::StatementCache cache(db());
        EXPECT_EQ(names(1), QStringList({"a", "b", "c"}));
        {
            Db::StatementCache::Pause pause(db());
            QSqlQuery open = Db::exec(db(), read, {0.0});
            EXPECT_EQ(names(3), QStringList({"c"}));
            QStringList all;
            while (open.next()) all << open.value(0).toString();
            EXPECT_EQ(all, QStringList({"a", "b", "c"}));
        }
        EXPECT_EQ(names(2), QStringList({"b", "c"}));
    }
    Db::exec(db(), "DROP TABLE Kept");
}

// Commits that do not wait for the disk last as long as the guard, or until durable(); inside a
// transaction the guard changes nothing.
TEST_F(AppEnvironmentTest, RelaxedCommitsLastTillTheGuardEnds)
{
    ASSERT_EQ(Db::scalar(db(), "PRAGMA journal_mode").toString(), "wal");
    const int own = Db::scalar(db(), "PRAGMA synchronous").toInt();
    ASSERT_GT(own, 1);
    auto level = [&] { return Db::scalar(db(), "PRAGMA synchronous").toInt(); };
    {
        RelaxedSync relaxed(db());
        EXPECT_EQ(level(), 1);
        Counters::Next(db(), "Relaxed");
        relaxed.durable();
        EXPECT_EQ(level(), own);
    }
    {
        RelaxedSync relaxed(db());
        EXPECT_EQ(level(), 1);
    }
    EXPECT_EQ(level(), own);
    {
        Transaction tx(db());
        Counters::Next(db(), "Relaxed");
        RelaxedSync inside(db());
        EXPECT_EQ(level(), own);
        tx.commit();
    }
}

// A loop's block of numbers: kept across its commits, each number handed out until it is used,
// a reservation rolled back forgotten, and the rest given back when no one took a number after it.
TEST_F(AppEnvironmentTest, ABlockOfNumbersIsTheLoopsAndItsRestGoesBack)
{
    const qint64 start = Counters::Next(db(), "Block") + 1;
    Counters::Block block("Block");
    {
        Transaction tx(db());
        EXPECT_EQ(block.next(db(), 5), start);
        block.used();
        tx.commit();
        block.committed();
    }
    EXPECT_EQ(Counters::Next(db(), "block"), start + 5); // another user's number comes after the block
    {
        Transaction tx(db());
        EXPECT_EQ(block.next(db(), 99), start + 1);
        block.used();
        EXPECT_EQ(block.next(db(), 99), start + 2);
        EXPECT_EQ(block.next(db(), 99), start + 2); // not used yet: handed out again
        tx.commit();
        block.committed();
    }
    block.finish(db()); // a number was taken after the block: nothing goes back
    EXPECT_EQ(Counters::Next(db(), "Block"), start + 6);

    Counters::Block second("Block");
    {
        Transaction tx(db());
        EXPECT_EQ(second.next(db(), 3), start + 7);
        tx.rollback();
        second.rolledBack();
    }
    {
        Transaction tx(db());
        EXPECT_EQ(second.next(db(), 3), start + 7); // reserved again, the rollback having given it back
        second.used();
        second.finish(db());
        tx.commit();
    }
    EXPECT_EQ(Counters::Next(db(), "Block"), start + 8);
}

// Runs in a second process: takes numbers from one counter and writes them to a file, one at a
// time, or (QV_CHILD_BLOCKS) in blocks of 1 to 7, every other block giving back its last two
// numbers when no one has taken a number since.
TEST(AppEnvironmentChild, TakeNumbers)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    if (file.isEmpty()) GTEST_SKIP() << "only run by CountersAreSafeAcrossProcesses";
    QFileInfo info(file);
    env().setLocalSettingsFile(qEnvironmentVariable("QV_CHILD_SETTINGS"));
    env().setDataPath(info.absolutePath());
    env().setDataFile(info.completeBaseName());
    const bool blocks = qEnvironmentVariableIsSet("QV_CHILD_BLOCKS");
    QStringList numbers;
    for (int i = 0; numbers.size() < 1000; ++i) {
        if (!blocks) {
            numbers << QString::number(Counters::Next(env().Connection(), "audit"));
            continue;
        }
        const qint64 count = 1 + i % 7;
        const qint64 first = Counters::Reserve(env().Connection(), "audit", count);
        qint64 end = first + count;
        if (count > 2 && i % 2 && Counters::GiveBack(env().Connection(), "audit", end - 2, end)) end -= 2;
        for (qint64 n = first; n < end && numbers.size() < 1000; ++n) numbers << QString::number(n);
    }
    QFile out(qEnvironmentVariable("QV_CHILD_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(numbers.join('\n').toUtf8());
}

TEST_F(AppEnvironmentTest, CountersAreSafeAcrossProcesses)
{
    env().CloseConnection();
    for (const bool blocks : {false, true}) {
        QList<QProcess*> children;
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment e;
            e.insert("QV_CHILD_DATAFILE", path("Test.qvdata"));
            e.insert("QV_CHILD_SETTINGS", path(QString("child%1.ini").arg(i)));
            e.insert("QV_CHILD_OUT", path(QString("numbers%1.txt").arg(i)));
            if (blocks) e.insert("QV_CHILD_BLOCKS", "1");
            children << startChildTest("AppEnvironmentChild.TakeNumbers", e);
        }
        QSet<QString> all;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(children[i]->waitForFinished(120000));
            EXPECT_EQ(children[i]->exitCode(), 0) << children[i]->readAllStandardOutput().toStdString();
            QFile f(path(QString("numbers%1.txt").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList numbers = QString::fromUtf8(f.readAll()).split('\n');
            EXPECT_EQ(numbers.size(), 1000);
            for (const QString& n : numbers) all.insert(n);
            delete children[i];
        }
        EXPECT_EQ(all.size(), 2000) << (blocks ? "in blocks" : "one at a time");
    }
}

// A data file that another connection holds for itself is reported as busy, never as damaged,
// and opens once it is let go.
TEST_F(AppEnvironmentTest, AFileHeldElsewhereIsBusyNotDamaged)
{
    // The file is held for the whole of the open's waits: shortened, they keep the test quick.
    services.waits = {.busyTimeoutMs = 100, .busyOpenRetryMs = 300, .busyOpenPauseMs = 20};
    env().CloseConnection();
    {
        QSqlDatabase holder = Db::open(QStringLiteral("holder"), path("Test.qvdata"));
        Db::exec(holder, "PRAGMA locking_mode=EXCLUSIVE").finish();
        Db::exec(holder, "BEGIN EXCLUSIVE").finish();
        Db::scalar(holder, "SELECT COUNT(*) FROM USettings");
        try {
            env().Connection();
            ADD_FAILURE() << "a file held elsewhere was opened";
        } catch (const BusyError& e) {
            EXPECT_STREQ(e.what(), BusyError::Text);
        }
        Db::exec(holder, "ROLLBACK").finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_FALSE(env().GetSetting("FirstTime").isEmpty());
}

TEST_F(AppEnvironmentTest, TextWithSqlCharactersIsStoredAsItIs)
{
    env().SaveSetting(kNasty, kNasty);
    EXPECT_EQ(env().GetSetting(kNasty), kNasty);
    env().SaveLocalSetting("Nasty", kNasty);
    EXPECT_EQ(env().GetLocalSetting("Nasty"), kNasty);

    // Every text column of every table takes the text back unchanged.
    for (const QString& table : kTables) {
        QSqlQuery info = Db::exec(db(), QString("PRAGMA table_info(%1)").arg(table));
        QStringList columns, marks;
        QVariantList values;
        QStringList textColumns;
        while (info.next()) {
            const QString name = info.value(1).toString();
            const QString type = info.value(2).toString().toUpper();
            columns << "[" + name + "]";
            marks << "?";
            if (type.startsWith("TEXT") || type == "MEMO") {
                values << kNasty + name; // distinct per column, for keys
                textColumns << name;
            } else if (type == "DATETIME") {
                values << "2024-07-01";
            } else {
                values << 7000 + values.size();
            }
        }
        info.finish();
        ASSERT_FALSE(columns.isEmpty()) << table.toStdString();
        Db::exec(db(), QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')), values);
        for (const QString& c : textColumns) {
            EXPECT_EQ(Db::scalar(db(), QString("SELECT COUNT(*) FROM %1 WHERE [%2] = ?").arg(table, c), {kNasty + c}).toInt(), 1)
                << table.toStdString() << "." << c.toStdString();
        }
    }
    EXPECT_TRUE(Db::tableExists(db(), "UUsers"));
}

TEST_F(AppEnvironmentTest, UpdateRecordTreeReachesEveryDepthOnly)
{
    // 1 -> 2 -> 3 -> 4; 5 stands alone; 6 and 7 point at each other.
    const QList<QPair<int, int>> rows = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {6, 7}, {7, 6}};
    for (const auto& r : rows)
        Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, Reconciled) VALUES (?, ?, 0)", {r.first, r.second});
    env().UpdateRecordTree("BTransactions", {"Reconciled", "ReconciledDate"}, {1, "2024-07-31"}, "[Number] = ?", {2},
                           "Number", "ParentNumber");
    QSqlQuery q = Db::exec(db(), "SELECT [Number], Reconciled, ReconciledDate FROM BTransactions ORDER BY [Number]");
    QMap<int, bool> reconciled;
    while (q.next()) reconciled[q.value(0).toInt()] = q.value(1).toInt() != 0;
    EXPECT_EQ(reconciled, (QMap<int, bool>{{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}, {7, false}}));
    // A cycle ends.
    env().UpdateRecordTree("BTransactions", {"Reconciled"}, {1}, "[Number] = ?", {6}, "Number", "ParentNumber");
    EXPECT_EQ(Db::scalar(db(), "SELECT SUM(Reconciled) FROM BTransactions WHERE [Number] IN (6, 7)").toInt(), 2);
    EXPECT_THROW(env().UpdateRecordTree("BTransactions; DROP TABLE UUsers", {"Reconciled"}, {1}, "1", {}, "Number", "ParentNumber"),
                 DbError);
}

TEST_F(AppEnvironmentTest, ClearAndPersistence)
{
    env().SaveSetting("BusinessName", "Shop");
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('A', 'A')");
    env().ClearDatabase();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
    EXPECT_EQ(env().GetSetting("BusinessName"), "");
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
    EXPECT_EQ(env().GetSetting("VersionRevision"), QString::number(DataLayout::BaseRevision));
    EXPECT_FALSE(env().GetSystemAccount("CashAtBank").isEmpty());
    // The books' stamp keeps its one row, under which the totals keep their closings in the file.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UBooksStamp").toInt(), 1);

    // Data folder and file are kept between runs.
    AppEnvironment other;
    other.setLocalSettingsFile(path("settings.ini"));
    EXPECT_EQ(other.DataFile(), "Test");
    EXPECT_EQ(QDir(other.DataPath()), QDir(dir.path()));
    EXPECT_TRUE(other.DataPath().endsWith('/'));

    EXPECT_EQ(AppEnvironment::Max(3, 5).toInt(), 5);
    EXPECT_EQ(AppEnvironment::Min(3, 5).toInt(), 3);
    EXPECT_EQ(AppEnvironment::Nz(QVariant(), "x").toString(), "x");
}

// A file emptied by an earlier version lost the books' stamp row with its other rows, so no
// closing was kept in it again: opened, it gets the row back, and the closings it kept are emptied
// with it (none could meet the stamp put back). A file with its row keeps both as they are.
TEST_F(AppEnvironmentTest, AFileThatLostTheBooksStampRowGetsItBackAsItOpensWithNoClosingKept)
{
    const auto closing = [&](int stamp) {
        Db::exec(db(), "INSERT OR REPLACE INTO ZCarriedClosings (PeriodStart, Model, Layout, Stamp, [Schema], Figures) "
                       "VALUES ('2024-07-01', 'cash', 1, ?, 1, x'00')",
            {stamp});
    };
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the row lost" : "the row kept");
        Db::exec(db(), "UPDATE UBooksStamp SET [Stamp] = 7");
        closing(lost ? 0 : 7);
        if (lost) Db::exec(db(), "DELETE FROM UBooksStamp");
        env().CloseConnection();
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UBooksStamp").toInt(), 1);
        EXPECT_EQ(Db::scalar(db(), "SELECT [Stamp] FROM UBooksStamp").toInt(), lost ? 0 : 7);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZCarriedClosings").toInt(), lost ? 0 : 1);
        // The triggers move the row put back.
        Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], Account, Amount) VALUES (?, '2024-08-01', '1001', 5)",
            {lost ? 2 : 1});
        EXPECT_EQ(Db::scalar(db(), "SELECT [Stamp] FROM UBooksStamp").toInt(), lost ? 1 : 8);
    }
}
