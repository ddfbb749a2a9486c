/*
 * Tests the start-up upgrade of a data file against a history store of SQL statements kept in a
 * temporary program folder. The fixture writes that store, fixes the clock so the backup copy's
 * name is known in advance, and counts CloseDatabase commands. Each test calls
 * modUpgrade::UpgradeDataFile with a progress sink and a quiet flag. It then checks the rows the
 * scripts wrote into UpgradeLog, the stored version settings, the messages and cursor changes
 * recorded by the scripted prompt, and the dated copy. Failure tests compare a dump of every table
 * taken before and after to show that nothing stayed changed. One test runs itself as a child
 * process and kills it while the copy is being written.
 */
#include "ChildTestProcess.h"
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/IProgress.h"
#include "platform/TempFiles.h"
#include "startup/modMain.h"
#include "startup/modUpgrade.h"
#include "startup/screens/ProgressLink.h"
#include "startup/screens/frmProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <sys/stat.h>

namespace {

// Name expected for the backup copy: the data file's base name Test followed by the fixed clock's
// date and time, as set in SetUp.
const QString kCopy = QStringLiteral("Test_20040305_1407_09");

// One row of the History table, with fields in the same order as the columns writeHistory creates
// and binds.
struct HistoryRow {
    int major, minor, revision, sequence;
    QString script;
};

// Remembers everything written to it.
class RecordingProgress : public IProgress {
public:
    double Progress() const override { return m_progress; }
    // Logs the fraction with two decimals, so 0.2 is logged as "progress 0.20". The expected logs
    // in the tests use that form.
    void setProgress(double fraction) override
    {
        m_progress = fraction;
        log << QString("progress %1").arg(fraction, 0, 'f', 2);
    }
    QString Label() const override { return m_label; }
    // Each label is logged before onLabel runs, so a hook sees a state in which the step it names
    // has not run yet.
    void setLabel(const QString& text) override
    {
        m_label = text;
        log << text;
        if (onLabel) onLabel(text);
    }
    // Labels and progress lines, interleaved in the order they were set.
    QStringList log;
    // Optional hook called on every label; tests use it to act at the moment a given step starts.
    std::function<void(const QString&)> onLabel;

private:
    double m_progress = 0;
    QString m_label;
};

// A data file at revision 1.0.100 and a history store of our own beside a program folder of our
// own; the dated copy is named after 5 March 2004, 14:07:09.
class UpgradeDataFileTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        ASSERT_TRUE(appDir.isValid());
        // Points the program folder at appDir, where writeHistory puts history.qvhist.
        env().setAppPath(appDir.path());
        // Replaces the CloseDatabase command with one that also counts its calls. The tests assert
        // on `closes` to see when the upgrade closed the file.
        services.commands.add(CommandKeys::CloseDatabase, [this] {
            ++closes;
            env().CloseConnection();
        });
        // A fixed clock makes the copy name deterministic, so it always equals kCopy.
        services.clock = [] { return QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)); };
    }
    void TearDown() override
    {
        env().setAppPath(QString());
        // Closes the named history connection without opening it (the false argument), so the
        // store in appDir is released before the folder is deleted.
        QSqlDatabase::database("quorvel-history", false).close();
        DataFileFixture::TearDown();
    }

    void writeHistory(const QList<HistoryRow>& rows)
    {
        const QString path = QDir(appDir.path()).filePath("history.qvhist");
        // Each call starts from an empty store rather than adding to the rows of an earlier call.
        QFile::remove(path);
        {
            QSqlDatabase h = Db::open("upgrade-test-history", path);
            Db::exec(h, "CREATE TABLE History (VersionMajor INTEGER, VersionMinor INTEGER, VersionRevision INTEGER, "
                        "Sequence INTEGER, Script TEXT)");
            for (const HistoryRow& r : rows)
                Db::exec(h, "INSERT INTO History VALUES (?, ?, ?, ?, ?)", {r.major, r.minor, r.revision, r.sequence, r.script});
            // The inner block ends before removeDatabase so that no QSqlDatabase handle to this
            // connection remains; Qt warns if one still does.
            h.close();
        }
        QSqlDatabase::removeDatabase("upgrade-test-history");
    }

    // Every table's definition and rows, and the settings: what an upgrade may change.
    QStringList dump()
    {
        QStringList out;
        QSqlDatabase d = db();
        QStringList tables;
        {
            // Internal sqlite_ objects are skipped. Ordering by name, with the type and SQL
            // included, means indexes and changed definitions show up as differences.
            QSqlQuery q = Db::exec(d, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
            while (q.next()) {
                out << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
                if (q.value(0).toString() == "table") tables << q.value(1).toString();
            }
        }
        for (const QString& t : tables) {
            // Rows are read in rowid order so that two dumps of the same content compare equal
            // line by line.
            QSqlQuery q = Db::exec(d, QString("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                out << t + ": " + cells.join('|');
            }
        }
        return out;
    }

    QStringList log()
    {
        QStringList out;
        // Returns an empty list while UpgradeLog does not exist, because the first pending
        // statement is the one that creates it.
        if (!Db::tableExists(db(), "UpgradeLog")) return out;
        QSqlQuery q = Db::exec(db(), "SELECT Step FROM UpgradeLog ORDER BY rowid");
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // The copy sits in the data folder (dir), not in the program folder.
    QString copyPath() const { return QDir(dir.path()).filePath(kCopy + ".qvdata"); }

    // Five statements above the file's revision 100 (given here out of order), one of another
    // version but no newer revision, and older ones.
    QList<HistoryRow> pending(const QString& third = "INSERT INTO UpgradeLog VALUES ('102.1')")
    {
        // Above revision 100 the rows sort to five steps: 101.1 creates UpgradeLog, 101.2 and
        // 102.1 insert, 103.1 builds an index, and 103.2 inserts. The log then reads 101.2, 102.1,
        // 103.2, and 1.2.103 becomes the newest version. The 9.9.100 row is not above revision 100
        // despite its higher version. The 99 row is older and must not run, since it would drop
        // UUsers. `third` replaces step 3 so failure tests can make that step fail.
        return {
            {1, 1, 102, 1, third},
            {1, 0, 101, 2, "INSERT INTO UpgradeLog VALUES ('101.2')"},
            {1, 0, 101, 1, "CREATE TABLE UpgradeLog (Step TEXT)"},
            {9, 9, 100, 1, "INSERT INTO UpgradeLog VALUES ('not newer')"},
            {1, 0, 99, 1, "DROP TABLE UUsers"},
            {1, 2, 103, 2, "INSERT INTO UpgradeLog VALUES ('103.2')"},
            {1, 2, 103, 1, "CREATE INDEX UpgradeLog_Step ON UpgradeLog (Step)"},
        };
    }

    QTemporaryDir appDir;
    int closes = 0;
    // Alias of the prompt's record of cursor shapes, checked for busy then normal.
    QStringList& pointer = prompt.pointer;
};

} // namespace

TEST_F(UpgradeDataFileTest, YesRunsThePendingStatementsInOrderAfterACopy)
{
    writeHistory(pending());
    prompt.answers = {MsgBox::Yes};
    RecordingProgress progress;
    // Stays -1 if the first step's label never appears.
    int closesBeforeFirstStatement = -1;
    progress.onLabel = [&](const QString& text) {
        // Captures the close count at the moment step 1 is announced. A value of 1 shows that the
        // file was closed once, for the copy, before any statement ran.
        if (text.endsWith("step 1 of 5")) closesBeforeFirstStatement = closes;
    };

    // The question is answered Yes from prompt.answers; false means not quiet, so the user is
    // asked and a copy is made.
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(&progress, false));

    EXPECT_EQ(log(), (QStringList{"101.2", "102.1", "103.2"}));
    EXPECT_TRUE(Db::scalar(db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'UpgradeLog_Step'").toInt() == 1);
    EXPECT_EQ(env().GetSetting("VersionMajor"), "1");
    EXPECT_EQ(env().GetSetting("VersionMinor"), "2");
    EXPECT_EQ(env().GetSetting("VersionRevision"), "103");
    EXPECT_EQ(closesBeforeFirstStatement, 1);
    EXPECT_EQ(pointer, (QStringList{"busy", "normal"}));
    // The first label comes with 0; then step i of 5 is reported with i/5, so step 3 gives 0.60.
    EXPECT_EQ(progress.log, (QStringList{"Upgrading data file ... please wait", "progress 0.00",
                                          "Upgrading data file ... step 1 of 5", "progress 0.20",
                                          "Upgrading data file ... step 2 of 5", "progress 0.40",
                                          "Upgrading data file ... step 3 of 5", "progress 0.60",
                                          "Upgrading data file ... step 4 of 5", "progress 0.80",
                                          "Upgrading data file ... step 5 of 5", "progress 1.00"}));

    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].title, "Upgrade required");
    EXPECT_EQ(prompt.messages[0].flags, 36);
    EXPECT_EQ(prompt.messages[0].text,
              "Your data file is out of date. It has to be upgraded to the latest version before you can continue "
              "using Quorvel.\r\n\r\n"
              "      Your version:   \t1.0 revision 100\r\n"
              "      Latest version: \t1.2 revision 103\r\n\r\n"
              "A backup copy of your existing data file will be created with the name 'Test_20040305_1407_09'.\r\n"
              "Would you like to upgrade your data file now?");
    EXPECT_EQ(prompt.messages[1].title, "Upgrade");
    EXPECT_EQ(prompt.messages[1].flags, 64);
    EXPECT_EQ(prompt.messages[1].text,
              "Successfully upgraded you data file to the latest version (1.2 revision 103).\r\n"
              "You can safely remove the backup file (Test_20040305_1407_09) if you do not experience any problems "
              "after this upgrade.");

    // The copy is the file as it was, and a data file in its own right.
    ASSERT_TRUE(QFileInfo::exists(copyPath()));
    {
        QSqlDatabase copy = Db::open("upgrade-test-copy", copyPath(), true);
        // The copy must still be a data file and must hold the pre-upgrade state: revision 100 and
        // no UpgradeLog.
        EXPECT_TRUE(AppEnvironment::IsDataFile(copy));
        EXPECT_FALSE(Db::tableExists(copy, "UpgradeLog"));
        EXPECT_EQ(Db::scalar(copy, "SELECT Value FROM USettings WHERE Name = 'VersionRevision'").toString(), "100");
        EXPECT_EQ(Db::scalar(copy, "PRAGMA integrity_check").toString(), "ok");
        copy.close();
    }
    QSqlDatabase::removeDatabase("upgrade-test-copy");

    // Once upgraded there is nothing more to do: no question, the file stays open.
    prompt.messages.clear();
    const int closed = closes;
    // The stored revision now equals the newest in the store, so the call returns true without
    // prompting or closing the file.
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(nullptr, false));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(closes, closed);
}

TEST_F(UpgradeDataFileTest, AFailingStatementLeavesTheFileAsItWas)
{
    // Step 3 (1.1.102 step 1) now fails because its table does not exist, after steps 1 and 2 have
    // created and filled UpgradeLog.
    writeHistory(pending("INSERT INTO NoSuchTable VALUES (1)"));
    const QStringList before = dump();
    prompt.answers = {MsgBox::Yes};

    EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, false));

    // An unchanged dump shows that the earlier two statements were undone as well, not just the
    // failing one.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(env().GetSetting("VersionRevision"), "100");
    EXPECT_EQ(closes, 2); // before the copy, and after the failure
    EXPECT_TRUE(QFileInfo::exists(copyPath())); // the copy stays for the user
    ASSERT_EQ(prompt.messages.size(), 2);
    const ScriptedPrompt::Message& m = prompt.messages[1];
    // The title names the failing row's version, revision and sequence.
    EXPECT_EQ(m.title, "Critical Error (1.1.102 step 1)");
    EXPECT_EQ(m.flags, 16);
    EXPECT_TRUE(m.text.startsWith(
        "An error has occurred while upgrading the data file. All changes have been rolled back. If you experience "
        "problems with your data file after this, please restore the file from the backup copy "
        "(Test_20040305_1407_09)\r\n\r\nAdditional information:\r\nError number 1\r\n"))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("no such table: NoSuchTable")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("\r\n\r\nPlease contact software support."));
    EXPECT_EQ(pointer.last(), "normal");
}

TEST_F(UpgradeDataFileTest, AFailedCommitIsAFailure)
{
    writeHistory(pending());
    const QStringList before = dump();
    prompt.answers = {MsgBox::Yes};
    // The database refuses the commit (its commit hook turns it into a rollback).
    RecordingProgress progress;
    // Installs the hook when step 1 is announced, on the connection the statements will run on.
    // The hook returns nonzero, which SQLite treats as a demand to roll the commit back.
    progress.onLabel = [](const QString& text) {
        if (!text.endsWith("step 1 of 5")) return;
        QVariant h = env().Connection().driver()->handle();
        // The Qt SQLite driver's handle is a QVariant holding a sqlite3 pointer, read here through
        // constData.
        sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
        sqlite3_commit_hook(handle, [](void*) { return 1; }, nullptr);
    };

    EXPECT_FALSE(modUpgrade::UpgradeDataFile(&progress, false));

    // Closes the hooked connection so the dump below goes through a new one.
    env().CloseConnection(); // a fresh connection, without the hook
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(prompt.messages.size(), 2);
    // The error names 1.2.103 step 2, the last statement run before the refused commit.
    EXPECT_EQ(prompt.messages[1].title, "Critical Error (1.2.103 step 2)");
    EXPECT_FALSE(prompt.messages[1].text.contains("Successfully"));
    // No success message may appear when the commit was refused.
    for (const auto& m : prompt.messages) EXPECT_NE(m.title, "Upgrade");
}

TEST_F(UpgradeDataFileTest, NoClosesTheFileAndChangesNothing)
{
    writeHistory(pending());
    const QStringList before = dump();
    prompt.answers = {MsgBox::No};
    EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, false));
    // Answering No still closes the file once, and it stays closed.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(env().IsConnected());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(copyPath()));
    EXPECT_EQ(dump(), before);
}

TEST_F(UpgradeDataFileTest, QuietModeAsksNothingCopiesNothingAndReportsOnlyFailures)
{
    writeHistory(pending());
    // Quiet mode runs the same five steps with no question and no copy.
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    EXPECT_EQ(log(), (QStringList{"101.2", "102.1", "103.2"}));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copyPath()));

    // Revision 100 and a dropped UpgradeLog make the same five rows pending again, this time with
    // step 3 failing.
    env().SaveSetting("VersionRevision", "100");
    Db::exec(db(), "DROP TABLE UpgradeLog");
    writeHistory(pending("INSERT INTO NoSuchTable VALUES (1)"));
    EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, true));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Critical Error");
    EXPECT_EQ(prompt.messages[0].flags, 16);
    // In quiet mode the failure is still reported, but the title has no version suffix and the
    // text has no backup wording.
    EXPECT_TRUE(prompt.messages[0].text.startsWith(
        "An error has occurred while configuring the data file.\r\n\r\nAdditional information:\r\nError number 1\r\n"));
    // The rollback also removes the UpgradeLog that step 1 created.
    EXPECT_FALSE(Db::tableExists(db(), "UpgradeLog"));
    EXPECT_EQ(env().GetSetting("VersionRevision"), "100");
}

TEST_F(UpgradeDataFileTest, AnUnusableStoredRevisionRunsNothing)
{
    // A single pending row; if it ran, UpgradeLog would exist.
    writeHistory({{1, 0, 101, 1, "CREATE TABLE UpgradeLog (Step TEXT)"}});
    // Stored revisions tried: empty, non-numeric, a number followed by SQL text, a negative
    // number, and no setting row at all (the invalid QVariant). Each must be refused before any
    // statement runs.
    for (const QVariant& stored : {QVariant(""), QVariant("abc"), QVariant("100 OR 1=1"), QVariant("-5"), QVariant()}) {
        prompt.messages.clear();
        if (stored.isValid()) env().SaveSetting("VersionRevision", stored.toString());
        else Db::exec(db(), "DELETE FROM USettings WHERE Name = 'VersionRevision'");
        EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, false)) << stored.toString().toStdString();
        EXPECT_FALSE(Db::tableExists(db(), "UpgradeLog"));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].title, "Critical Error");
        EXPECT_TRUE(prompt.messages[0].text.startsWith("The data file records ")) << prompt.messages[0].text.toStdString();
    }
    // A store that cannot be read is reported too.
    QFile::remove(QDir(appDir.path()).filePath("history.qvhist"));
    env().SaveSetting("VersionRevision", "100");
    prompt.messages.clear();
    EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, false));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Critical Error");
    EXPECT_TRUE(prompt.messages[0].text.contains("are missing"));
}

TEST_F(UpgradeDataFileTest, TheProgressWindowMayBeUnloadedInTheMiddle)
{
    writeHistory(pending());
    // Closing the data file unloads every window but three, as the start-up's CloseDatabase does.
    services.commands.add(CommandKeys::CloseDatabase, [] {
        WindowRegistry::instance().unloadAllExcept({"wizConfiguration", "frmLogin", "frmMenu"});
        env().CloseConnection();
    });
    auto* window = new frmProgress;
    window->setProgressAndShow(0.01);
    // QPointer becomes null once the first window is deleted, which the test checks after posted
    // deletions run.
    QPointer<frmProgress> first = window;
    ProgressLink link(window);
    prompt.answers = {MsgBox::Yes};

    // The link is passed as the progress sink, so it must survive its window being unloaded.
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(&link, false));

    // Runs pending deleteLater calls so that an unloaded window is actually destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(link.isLoaded());
    // The link loaded a new window after the first was unloaded, and that window still received
    // the last label and progress.
    EXPECT_NE(link.window(), window);
    EXPECT_FALSE(link.window()->isVisible()); // loaded again, hidden
    EXPECT_EQ(link.Label(), "Upgrading data file ... step 5 of 5");
    EXPECT_DOUBLE_EQ(link.Progress(), 1.0);
    // Unloads the reloaded window so the next test does not find it registered.
    link.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(UpgradeDataFileTest, TheShippedHistoryStoreBringsANewFileUpToDate)
{
    const QString shipped = QDir(binaryDir()).filePath("bin/history.qvhist");
    // The shipped store is a build output; without it the test stops with a hint.
    ASSERT_TRUE(QFileInfo::exists(shipped)) << "build the history_store target";
    QFile::copy(shipped, QDir(appDir.path()).filePath("history.qvhist"));
    // The store is read through the environment's history connection, so it must already be in
    // appDir.
    const int newest = Db::scalar(env().HistoryConnection(), "SELECT MAX(VersionRevision) FROM History").toInt();
    // The shipped store must go beyond the revision a new data file starts at, or the upgrade
    // would have nothing to do.
    EXPECT_GT(newest, DataLayout::BaseRevision);
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    EXPECT_EQ(env().GetSetting("VersionRevision"), QString::number(newest));
    // An index created by the shipped scripts has to exist afterwards.
    EXPECT_TRUE(Db::scalar(db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'BTransactions_Month'").toInt() == 1);
}

// The copy taken before the upgrade is open to no more users than the data file, whatever the
// umask would give, as the backup's copies are; no work file stays beside it.
TEST_F(UpgradeDataFileTest, TheCopyTakesTheDataFilesPermissions)
{
    // With umask 022 a freshly created file would get mode 0644, so matching 0600 and 0640 shows
    // the mode comes from the data file.
    const mode_t old = ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        writeHistory(pending());
        // Resets the revision and drops the log so every round upgrades again and writes a new
        // copy.
        env().SaveSetting("VersionRevision", "100");
        Db::exec(db(), "DROP TABLE IF EXISTS UpgradeLog");
        // The connection is closed before chmod and is reopened by the upgrade.
        env().CloseConnection();
        ASSERT_EQ(::chmod(QFile::encodeName(path("Test.qvdata")).constData(), mode), 0);
        QFile::remove(copyPath());
        prompt.answers = {MsgBox::Yes};
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, false));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copyPath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        // No hidden, dot-named work file may remain in the data folder after the copy.
        EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
    ::umask(old);
}

// Runs in a child process: the upgrade of the data file QV_CHILD_DATAFILE with the history store
// of the folder QV_CHILD_ARG, answered Yes, to be killed while it copies the file by
// UpgradeDataFileTest.AnUpgradeKilledWhileCopyingLeavesACompleteCopyOrNothing.
TEST(UpgradeCopyChild, Run)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    // Skipped unless the parent test sets the variable, so an ordinary test run passes over it.
    if (file.isEmpty()) GTEST_SKIP() << "only run by UpgradeDataFileTest";
    TestServices services;
    QTemporaryDir own;
    env().setLocalSettingsFile(own.filePath("settings.ini"));
    env().setAppPath(qEnvironmentVariable("QV_CHILD_ARG"));
    env().setDataPath(QFileInfo(file).absolutePath());
    // The data file is given by folder and base name, so Test.qvdata becomes folder plus Test.
    env().setDataFile(QFileInfo(file).completeBaseName());
    env().setUserName("Tester");
    // The same user settings the parent test logs in with.
    env().setAccessLevel(128);
    services.commands.add(CommandKeys::CloseDatabase, [] { env().CloseConnection(); });
    services.clock = [] { return QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)); };
    // The child's only question is answered Yes, so it goes straight on to the copy.
    services.scripted.answers = {MsgBox::Yes};
    EXPECT_TRUE(modUpgrade::UpgradeDataFile(nullptr, false));
    env().CloseConnection();
}

// An upgrade killed (SIGKILL) at moments spread over its copy leaves, once the next log-in has
// swept the folder, nothing beside the data file but, under the promised name, either nothing or
// a complete copy of the file as it was before the upgrade.
TEST_F(UpgradeDataFileTest, AnUpgradeKilledWhileCopyingLeavesACompleteCopyOrNothing)
{
    writeHistory(pending());
    {
        QSqlDatabase d = db();
        Transaction tx(d);
        Db::exec(d, "CREATE TABLE Filler (b BLOB)");
        // Forty-eight blobs of 65536 + 458752 = 524288 bytes each make the file about 24 MiB, so
        // the copy lasts long enough to be interrupted at several points.
        for (int i = 0; i < 48; ++i) Db::exec(d, "INSERT INTO Filler VALUES (randomblob(65536) || zeroblob(458752))");
        tx.commit();
    }
    env().CloseConnection();
    const QString file = path("Test.qvdata");
    // The file's bytes are read after the connection is closed. Every round writes them back, so
    // each child starts from the same file.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The copy as the next log-in finds it: nothing, or the whole file before the upgrade.
    const auto copyIsWhole = [&]() -> QString {
        if (!QFileInfo::exists(copyPath())) return "none";
        QString state;
        {
            QSqlDatabase copy = Db::open("upgrade-killed-copy", copyPath(), true);
            try {
                state = Db::scalar(copy, "PRAGMA integrity_check").toString() + " " +
                        Db::scalar(copy, "SELECT COUNT(*) FROM Filler").toString() + " " +
                        Db::scalar(copy, "SELECT Value FROM USettings WHERE Name = 'VersionRevision'").toString();
            } catch (const DbError& e) {
                state = e.description();
            }
            copy.close();
        }
        QSqlDatabase::removeDatabase("upgrade-killed-copy");
        return state;
    };
    // Files allowed in the data folder: the data file and its SQLite companions, the settings
    // file, and the copy under its final name.
    const QStringList ours{"Test.qvdata", "Test.qvdata-wal", "Test.qvdata-shm", "settings.ini", kCopy + ".qvdata"};
    const auto strays = [&] {
        QStringList out;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!ours.contains(name)) out << name;
        return out;
    };
    int kills = 0, whole = 0;
    // Two rounds of six delays give twelve attempts; a child that finishes before its kill is not
    // counted.
    for (int round = 0; round < 2; ++round) {
        for (int delay : {0, 5, 20, 60, 150, 300}) {
            SCOPED_TRACE(QStringLiteral("round %1, killed %2 ms into the copy").arg(round).arg(delay).toStdString());
            // The file as it was before the upgrade, whatever the last child did to it.
            QFile::remove(copyPath());
            // Removes journal, WAL and shared-memory files left by a killed child before the file
            // is rewritten.
            for (const char* companion : {"-journal", "-wal", "-shm"}) QFile::remove(file + companion);
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(before), before.size());
            }
            QProcessEnvironment e;
            e.insert("QV_CHILD_DATAFILE", file);
            e.insert("QV_CHILD_ARG", appDir.path());
            std::unique_ptr<QProcess> child(startChildTest("UpgradeCopyChild.Run", e));
            // Killed a moment after the copy begins: its work file, or the promised name, appears.
            QElapsedTimer waited;
            waited.start();
            // Waits until the copy begins, shown by a work file or the final name appearing, or
            // until the child ends or patience runs out. The delay then places the kill later in
            // the copy.
            while (strays().isEmpty() && !QFileInfo::exists(copyPath()) && child->state() != QProcess::NotRunning &&
                   waited.elapsed() < kPatienceMs)
                QThread::usleep(200);
            QThread::msleep(delay);
            if (child->state() == QProcess::NotRunning) continue; // it finished first
            child->kill();
            ASSERT_TRUE(child->waitForFinished(kPatienceMs));
            ++kills;

            // The next log-in sweeps the folder.
            TempFiles::RemoveStale(dir.path());
            EXPECT_EQ(strays(), QStringList());
            const QString copy = copyIsWhole();
            if (copy != "none") {
                EXPECT_EQ(copy, "ok 48 100");
                ++whole;
            }
        }
    }
    std::printf("%d kills, %d left a complete copy\n", kills, whole);
    // At least half the attempts must have been real kills, or the test proves little.
    EXPECT_GE(kills, 6);
}

// The shipped store lists its statements in the order they run (its rows as the checked-in file
// gives them), so that reading the file shows each revision after the ones it builds on.
TEST_F(UpgradeDataFileTest, TheShippedHistoryIsListedInRevisionOrder)
{
    const QString shipped = QDir(binaryDir()).filePath("bin/history.qvhist");
    ASSERT_TRUE(QFileInfo::exists(shipped)) << "build the history_store target";
    QSqlDatabase h = Db::open("upgrade-test-shipped", shipped, true);
    QStringList outOfOrder;
    {
        // Rows are read in stored order, not sorted, to check the order of the file itself.
        QSqlQuery q = Db::exec(h, "SELECT VersionRevision, Sequence FROM History ORDER BY rowid");
        qint64 last = -1;
        while (q.next()) {
            // Packs revision and sequence into one key, e.g. revision 101, sequence 2 gives
            // 10100002. This holds while sequences stay below 100000. Using <= below also flags a
            // repeated pair.
            const qint64 key = q.value(0).toLongLong() * 100000 + q.value(1).toLongLong();
            if (key <= last) outOfOrder << q.value(0).toString() + "." + q.value(1).toString();
            last = key;
        }
    }
    h.close();
    // The handle is released before removeDatabase so no open handle to the connection remains.
    h = QSqlDatabase();
    QSqlDatabase::removeDatabase("upgrade-test-shipped");
    EXPECT_EQ(outOfOrder, QStringList());
}
