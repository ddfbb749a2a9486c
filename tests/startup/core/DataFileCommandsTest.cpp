#include "ShopFileFixture.h"
#include "Patience.h"

#include "platform/TempFiles.h"
#include "startup/ZipEngine.h"

#include "ChildTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <zlib.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DataFileCommands;

namespace {

// Expands a whole zlib stream with zlib's own one-call function.
QByteArray inflateAll(const QByteArray& packed, qsizetype expectedSize)
{
    QByteArray out(expectedSize + 1, '\0');
    uLongf outLen = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen, reinterpret_cast<const Bytef*>(packed.constData()),
                   uLong(packed.size()))
        != Z_OK)
        return {};
    out.resize(qsizetype(outLen));
    return out;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The bytes this process has written so far, to files or anywhere else.
qint64 bytesWritten()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class DataFileCommandsTest : public ShopFileFixture {
protected:
    // Backs Shop up into the folder "backups" and returns the backup's path.
    QString backUp(const QDateTime& when = QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)))
    {
        services.clock = [when] { return when; };
        QDir(dir.path()).mkpath("backups");
        prompt.texts = {dir.filePath("backups")};
        EXPECT_EQ(BackupDatabase(), Result::Done);
        return QDir(dir.filePath("backups")).filePath(BackupFileName("Shop", when));
    }
    Result restoreFrom(const QString& file)
    {
        prompt.answers = {MsgBox::Yes};
        prompt.texts = {file};
        return RestoreDatabase();
    }
};

TEST_F(DataFileCommandsTest, BackupIsOneLevelNineZlibStreamOfTheDataFileAndRestoresIt)
{
    const QStringList before = contents(shopPath());
    const QString backup = backUp();

    EXPECT_EQ(QFileInfo(backup).fileName(), "Shop Backup (05 Mar 2004, 14-07-09).qvbackup");
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(lastMessage().text, BackedUpText);
    EXPECT_EQ(lastMessage().title, "Backup");
    EXPECT_EQ(lastMessage().flags, MsgBox::Information);
    EXPECT_EQ(prompt.questions.first().title, "Select the folder where you want to place the backup file");
    // Nothing of the work is left behind.
    EXPECT_EQ(QDir(dir.filePath("backups")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());

    // A plain zlib stream at the best compression, expanding to a valid data file.
    const QByteArray packed = bytes(backup);
    ASSERT_GE(packed.size(), 2);
    EXPECT_EQ(quint8(packed[0]), 0x78);
    EXPECT_EQ(quint8(packed[1]), 0xDA);
    const QByteArray expanded = inflateAll(packed, 64 * 1024 * 1024);
    ASSERT_FALSE(expanded.isEmpty());
    const QString expandedPath = dir.filePath("expanded.qvdata");
    writeFile(expandedPath, expanded);
    EXPECT_TRUE(CheckDataFile(expandedPath));
    EXPECT_EQ(contents(expandedPath), before);

    const QString python = QStandardPaths::findExecutable("python3");
    if (!python.isEmpty()) {
        QProcess p;
        p.start(python, {"-c", "import zlib,sys; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))",
                         backup});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput(), expanded);
    }

    // Changes after the backup are undone by the restore, under the current name.
    Db::exec(db(), "DELETE FROM BClients");
    Db::exec(db(), "UPDATE BTransactions SET Amount = 1");
    prompt.messages.clear();
    EXPECT_EQ(restoreFrom(backup), Result::LoginRequired);
    EXPECT_EQ(prompt.messages.first().text, RestoreQuestionText());
    EXPECT_EQ(prompt.messages.first().flags, 292);
    EXPECT_EQ(prompt.questions.last().extra, "Backup files|*.qvbackup");
    EXPECT_EQ(lastMessage().text, RestoredText);
    EXPECT_EQ(upgradeCalls, QList<bool>{false});
    EXPECT_EQ(env().DataFile(), "Shop");
    EXPECT_TRUE(env().UserName().isEmpty()); // the user logs in to the restored file
    EXPECT_EQ(contents(shopPath()), before);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DataFileCommandsTest, BackupInTheSameSecondOverwritesAndACancelledFolderWritesNothing)
{
    const QString first = backUp();
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('ZED', 'Zed')");
    const QString second = backUp();
    EXPECT_EQ(first, second);
    EXPECT_EQ(QDir(dir.filePath("backups")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(bytes(second) != QByteArray());

    prompt.messages.clear();
    prompt.texts = {QVariant()};
    EXPECT_EQ(BackupDatabase(), Result::Cancelled);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(DataFileCommandsTest, BackupWhileAnotherProgramHoldsTheFileTakesTheLatestCommittedState)
{
    // Another program reads an old state (so the log cannot be emptied) while a third one writes.
    QSqlDatabase reader = Db::open("other-reader", shopPath());
    QSqlDatabase writer = Db::open("other-writer", shopPath());
    Db::exec(writer, "PRAGMA journal_mode=WAL").finish();
    Db::exec(reader, "BEGIN").finish();
    Db::exec(reader, "SELECT COUNT(*) FROM BClients").finish();
    Db::exec(writer, "INSERT INTO BClients ([Number], Name) VALUES ('LATE', 'Written by another program')");
    ASSERT_GT(QFileInfo(shopPath() + "-wal").size(), 0);

    const QString backup = backUp();
    Db::exec(reader, "ROLLBACK").finish();
    reader.close();
    writer.close();
    reader = writer = QSqlDatabase();
    QSqlDatabase::removeDatabase("other-reader");
    QSqlDatabase::removeDatabase("other-writer");

    ZipEngine().Decompress(backup, dir.filePath("expanded.qvdata"));
    EXPECT_TRUE(CheckDataFile(dir.filePath("expanded.qvdata")));
    env().CloseConnection();
    EXPECT_EQ(contents(dir.filePath("expanded.qvdata")), contents(shopPath()));
    EXPECT_EQ(contents(shopPath()).filter(QRegularExpression("^BClients\\|LATE\\|Written by another program")).size(), 1);
}

TEST_F(DataFileCommandsTest, BackupIntoAFolderThatCannotBeWrittenFailsAndLeavesNoFile)
{
    services.clock = [] { return QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)); };
    prompt.texts = {dir.filePath("no such folder")};
    EXPECT_EQ(BackupDatabase(), Result::Failed);
    EXPECT_FALSE(shown(BackedUpText));
    EXPECT_EQ(lastMessage().flags, MsgBox::Exclamation);
    EXPECT_FALSE(QDir(dir.filePath("no such folder")).exists());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*", "*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DataFileCommandsTest, RestoreOfAnUnusableFileLeavesTheDataFileByteForByte)
{
    const QString good = backUp();
    const QByteArray packed = bytes(good);

    // Another program's SQLite file, compressed like a backup.
    const QString foreign = dir.filePath("foreign.sqlite");
    {
        QSqlDatabase other = Db::open("foreign", foreign);
        Db::exec(other, "CREATE TABLE Songs (Title TEXT)");
        Db::exec(other, "INSERT INTO Songs VALUES ('x')");
        other.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    ZipEngine().Compress(foreign, dir.filePath("foreign.qvbackup"));
    // A data file whose pages were damaged after compression would have worked.
    QByteArray damagedDb = inflateAll(packed, 64 * 1024 * 1024);
    for (qsizetype i = 4096; i < damagedDb.size(); i += 97) damagedDb[i] = char(damagedDb[i] ^ 0x5A);
    writeFile(dir.filePath("damaged.qvdata"), damagedDb);
    ZipEngine().Compress(dir.filePath("damaged.qvdata"), dir.filePath("damaged.qvbackup"));
    QByteArray random(200000, '\0');
    for (auto& c : random) c = char(QRandomGenerator::global()->bounded(256));

    struct Case {
        const char* name;
        QByteArray content;
    };
    const QList<Case> cases = {
        {"truncated backup", packed.left(packed.size() / 2)},
        {"random bytes", random},
        {"another program's database", bytes(dir.filePath("foreign.qvbackup"))},
        {"damaged pages", bytes(dir.filePath("damaged.qvbackup"))},
        {"backup with trailing bytes", packed + QByteArray("tail")},
        {"empty file", QByteArray()},
    };
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("candidate.qvbackup");
        writeFile(file, c.content);
        prompt.messages.clear();
        EXPECT_EQ(restoreFrom(file), Result::Failed);
        EXPECT_FALSE(shown(RestoredText));
        EXPECT_EQ(lastMessage().title, "Backup");
        EXPECT_EQ(lastMessage().flags, MsgBox::Exclamation);
        EXPECT_TRUE(upgradeCalls.isEmpty());
        env().CloseConnection();
        EXPECT_EQ(bytes(shopPath()), original);
        EXPECT_EQ(env().UserName(), "Tester");
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*", "*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(DataFileCommandsTest, RestoreWhoseUpgradeIsRefusedPutsTheDataFileBack)
{
    const QString backup = backUp();
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('LATER', 'Added after the backup')");
    env().CloseConnection();
    const QStringList original = contents(shopPath());
    upgradeAnswer = false;
    prompt.messages.clear();
    EXPECT_EQ(restoreFrom(backup), Result::Failed);
    EXPECT_FALSE(shown(RestoredText));
    // The content is written back into the file where it is (the database engine counts the
    // change in the file's header), every row as it was.
    EXPECT_EQ(contents(shopPath()), original);
    EXPECT_TRUE(CheckDataFile(shopPath()));
    EXPECT_EQ(env().UserName(), "Tester");
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());

    // And answering No to the question does nothing at all.
    prompt.messages.clear();
    prompt.answers = {MsgBox::No};
    EXPECT_EQ(RestoreDatabase(), Result::Cancelled);
    EXPECT_EQ(prompt.messages.size(), 1);
}

TEST_F(DataFileCommandsTest, CompactionShrinksTheFileKeepsItsContentAndLeavesTheCopy)
{
    {
        QSqlDatabase d = db();
        Transaction tx(d);
        for (int i = 0; i < 20000; ++i)
            Db::exec(d, "INSERT INTO UAudit (AuditNumber, AuditUser, AuditArea) VALUES (?, 'Tester', ?)",
                     {i + 1, QString(200, QChar('a' + i % 26))});
        tx.commit();
        Db::exec(d, "DELETE FROM UAudit WHERE AuditNumber > 100");
    }
    env().CloseConnection();
    const QStringList before = contents(shopPath());
    const QByteArray original = bytes(shopPath());

    EXPECT_EQ(CompactDatabase(), Result::Done);
    EXPECT_EQ(lastMessage().text, CompactedText);
    EXPECT_EQ(lastMessage().title, "Backup");
    env().CloseConnection();
    EXPECT_LT(QFileInfo(shopPath()).size(), original.size() / 4);
    EXPECT_EQ(contents(shopPath()), before);
    EXPECT_TRUE(CheckDataFile(shopPath()));
    EXPECT_EQ(CompactionCopyPath(), shopPath() + ".backup");
    EXPECT_EQ(bytes(shopPath() + ".backup"), original);

    // A second compaction overwrites the copy with the file as it was then.
    const QByteArray compacted = bytes(shopPath());
    EXPECT_EQ(CompactDatabase(), Result::Done);
    EXPECT_EQ(contents(shopPath() + ".backup"), before);
    EXPECT_EQ(QFileInfo(shopPath() + ".backup").size(), compacted.size());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DataFileCommandsTest, CompactionThatCannotWriteLeavesTheDataFileAndSaysSo)
{
    // The copy cannot be put in place: a folder holds its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Shop.qvdata.backup"));
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());
    EXPECT_EQ(CompactDatabase(), Result::Failed);
    EXPECT_FALSE(shown(CompactedText));
    EXPECT_EQ(lastMessage().title, "Backup");
    EXPECT_EQ(lastMessage().flags, MsgBox::Exclamation);
    env().CloseConnection();
    EXPECT_EQ(bytes(shopPath()), original);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DataFileCommandsTest, EveryCommandIsRefusedWithoutTheMaintenanceRight)
{
    addUser("Clerk", false);
    env().setUserName("Clerk");
    const QList<std::pair<const char*, std::function<Result()>>> commands = {
        {"new", [] { return NewDatabase(); }},
        {"load", [] { return LoadDatabase([](const QStringList&) { return QString("Shop"); }); }},
        {"clear", [] { return ClearDatabase(); }},
        {"compact", [] { return CompactDatabase(); }},
        {"backup", [] { return BackupDatabase(); }},
        {"restore", [] { return RestoreDatabase(); }},
    };
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        prompt.messages.clear();
        prompt.questions.clear();
        EXPECT_EQ(run(), Result::Refused);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, AccessDeniedText);
        EXPECT_TRUE(prompt.questions.isEmpty());
        env().CloseConnection();
        EXPECT_EQ(bytes(shopPath()), original);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // Shop.qvdata and settings.ini
}

TEST_F(DataFileCommandsTest, NewDatabaseRefusesNamesThatAreNotPlainFileNames)
{
    for (const QString& name : {QString("..\\x"), QString("a/b"), QString("../x"), QString("a:b"), QString("x*"),
                                QString(".hidden"), QString("trailing."), QString(" lead"), QString("tab\tname")}) {
        SCOPED_TRACE(name.toStdString());
        prompt.messages.clear();
        prompt.texts = {name};
        EXPECT_EQ(NewDatabase(), Result::Refused);
        EXPECT_EQ(lastMessage().title, NewTitle);
        EXPECT_EQ(env().DataFile(), "Shop");
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.qvdata"}, QDir::Files | QDir::Hidden), QStringList{"Shop.qvdata"});
    // Nothing escaped into the folder above (the names that climb would make x.qvdata there).
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/../x.qvdata"));
    EXPECT_FALSE(QDir(dir.filePath("a")).exists());
    for (const QString& ok : {QString("New Database"), QString("Shop 2004-05"), QString("Ökonomie")})
        EXPECT_TRUE(IsValidDataFileName(ok)) << ok.toStdString();
}

TEST_F(DataFileCommandsTest, NewDatabaseNeverReplacesAFileWithoutAYes)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('KEEP', 'Keep me')");
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());
    prompt.texts = {"Shop"};
    EXPECT_EQ(NewDatabase(), Result::Cancelled); // the default answer of the question is No
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags, 308);
    EXPECT_EQ(MsgBox::defaultAnswer(prompt.messages[0].flags), MsgBox::No);
    env().CloseConnection();
    EXPECT_EQ(bytes(shopPath()), original);

    // Cancel and the empty answer do nothing.
    for (const QVariant& answer : {QVariant(), QVariant(QString()) }) {
        prompt.messages.clear();
        prompt.texts = {answer};
        EXPECT_EQ(NewDatabase(), Result::Cancelled);
        EXPECT_TRUE(prompt.messages.isEmpty());
    }
}

TEST_F(DataFileCommandsTest, NewDatabaseIsCurrentUpgradedAndHoldsTheLoggedInUser)
{
    prompt.texts = {"Branch"};
    // The session on the old file ends: the user logs in to the new one, as its first user.
    EXPECT_EQ(NewDatabase(), Result::LoginRequired);
    EXPECT_EQ(prompt.questions.first().text, "Please enter the name of the new database :");
    EXPECT_EQ(prompt.questions.first().title, "New database");
    EXPECT_EQ(prompt.questions.first().extra, "New Database");
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(env().DataFile(), "Branch");
    EXPECT_TRUE(env().UserName().isEmpty());
    EXPECT_EQ(env().AccessLevel(), 0);
    EXPECT_EQ(upgradeCalls, QList<bool>{true});
    QSqlQuery q = Db::exec(db(), "SELECT Username, Password, AccessLevel, AllowUsers, AllowMaintenance FROM UUsers");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Tester");
    EXPECT_EQ(q.value(1).toString(), QString(44, 'a'));
    EXPECT_EQ(q.value(2).toInt(), 128);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
}

TEST_F(DataFileCommandsTest, NewDatabaseWhoseUpgradeFailsReturnsToThePreviousFile)
{
    upgradeAnswer = false;
    prompt.texts = {"Branch"};
    EXPECT_EQ(NewDatabase(), Result::Failed);
    EXPECT_EQ(env().DataFile(), "Shop");
    EXPECT_EQ(Db::scalar(db(), "SELECT Name FROM BClients").toString(), "Acme Pty Ltd");
}

TEST_F(DataFileCommandsTest, LoadSwitchesFilesAndEndsTheSession)
{
    env().CreateDatabase(dir.path(), "Other", false);
    env().setDataFile("Shop");
    writeFile(dir.filePath("Broken.qvdata"), "not a database at all");

    // Cancel: the current file stays, no message.
    QStringList offered;
    EXPECT_EQ(LoadDatabase([&](const QStringList& names) {
                  offered = names;
                  return QString();
              }),
              Result::Cancelled);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Broken", "Other", "Shop"}));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(env().DataFile(), "Shop");
    EXPECT_EQ(env().UserName(), "Tester");

    // A file that is not a data file: reported, and the current file stays.
    EXPECT_EQ(LoadDatabase([](const QStringList&) { return QString("Broken"); }), Result::Failed);
    EXPECT_EQ(lastMessage().text, LoadFailedText);
    EXPECT_EQ(lastMessage().title, LoadErrorTitle);
    EXPECT_EQ(lastMessage().flags, MsgBox::Exclamation);
    EXPECT_EQ(env().DataFile(), "Shop");

    // A refused upgrade: back to the current file, no success message.
    upgradeAnswer = false;
    prompt.messages.clear();
    EXPECT_EQ(LoadDatabase([](const QStringList&) { return QString("Other"); }), Result::Failed);
    EXPECT_FALSE(shown(LoadedText));
    EXPECT_EQ(env().DataFile(), "Shop");

    upgradeAnswer = true;
    upgradeCalls.clear();
    EXPECT_EQ(LoadDatabase([](const QStringList&) { return QString("Other"); }), Result::LoginRequired);
    EXPECT_EQ(lastMessage().text, LoadedText);
    EXPECT_EQ(lastMessage().title, LoadTitle);
    EXPECT_EQ(lastMessage().flags, MsgBox::Information);
    EXPECT_EQ(upgradeCalls, QList<bool>{false});
    EXPECT_EQ(env().DataFile(), "Other");
    EXPECT_TRUE(env().UserName().isEmpty());
}

TEST_F(DataFileCommandsTest, ClearEmptiesTheFileAfterTwoYesesAndKeepsTheUser)
{
    prompt.answers = {MsgBox::Yes, MsgBox::No};
    EXPECT_EQ(ClearDatabase(), Result::Cancelled);
    EXPECT_EQ(prompt.messages[0].flags, 292);
    EXPECT_EQ(prompt.messages[1].flags, 276);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 1);

    bool unloaded = false;
    prompt.answers = {MsgBox::Yes, MsgBox::Yes};
    prompt.messages.clear();
    EXPECT_EQ(ClearDatabase([&] { unloaded = true; }), Result::Done);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(prompt.messages.size(), 2); // the two questions, no message after them
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT AllowMaintenance FROM UUsers WHERE Username = 'Tester'").toInt(), 1);
    EXPECT_TRUE(HasMaintenanceRight());
}

// A command killed half-way leaves its temporary files; the next command removes those of a
// process that no longer runs (with their journals) and leaves a running one's alone.
TEST_F(DataFileCommandsTest, TheNextCommandRemovesTheTemporaryFilesOfAKilledOne)
{
    env().CloseConnection();
    const QString folder = dir.path();
    auto temporary = [&] { return QDir(folder).entryList({".*.tmp*"}, QDir::Files | QDir::Hidden); };
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes what compaction, restore, backup and New write, then is stopped
        // in the middle of its work.
        for (const QString& purpose : {QString("restore"), QString("previous"), QString("Shop.qvdata.backup"), QString("Shop")}) {
            const QString path = TempFiles::PathIn(folder, purpose);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(4096, 'x')) != 4096) _exit(1);
            f.close();
            QFile journal(path + "-journal");
            if (!journal.open(QIODevice::WriteOnly)) _exit(1);
        }
        (void)!write(ready[1], "r", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(temporary().size(), 8);

    // While its process runs, nothing is taken away from it.
    const QString mine = TempFiles::PathIn(folder, "restore");
    writeFile(mine, "mine");
    EXPECT_EQ(TempFiles::RemoveStale(folder), 0);
    EXPECT_EQ(temporary().size(), 9);

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Other hidden files and this process's own file stay.
    writeFile(QDir(folder).filePath(".notes.tmp"), "notes");
    EXPECT_EQ(CompactDatabase(), Result::Done);
    EXPECT_EQ(temporary(), QStringList({".notes.tmp", QFileInfo(mine).fileName()}));
    EXPECT_TRUE(CheckDataFile(shopPath()));
}

// A restore looks at what it expands as it goes: a backup of something that is not a data file
// is refused on its first bytes, one whose data file declares more than the disk can take is
// refused before it fills the disk, one whose header declares no valid size is refused as damaged
// before anything is written, and one that runs on past the size its header declares is refused as
// damaged with nothing written beyond that size. Where the free space of the data folder's disk
// cannot be read (a folder on no mount point the system lists, as in a chroot whose root is not a
// mount point) the restore sets no limit of free space: the cases of the free space are skipped
// there, saying so, and the others run.
TEST_F(DataFileCommandsTest, RestoreStopsExpandingWhatIsNoDataFileOrDoesNotFit)
{
    const bool freeSpaceRead = QStorageInfo(dir.path()).isValid();
    // 32 MB of zeros, and a data file header declaring 2^31 pages of 4 KiB, each a few KB packed.
    writeFile(dir.filePath("zeros"), QByteArray(32 << 20, '\0'));
    ZipEngine().Compress(dir.filePath("zeros"), dir.filePath("zeros.qvbackup"));
    QByteArray huge = bytes(shopPath()).left(100);
    for (const int at : {24, 92}) huge.replace(at, 4, QByteArray("\0\0\0\1", 4));
    huge.replace(28, 4, QByteArray("\x7f\xff\xff\xff", 4));
    huge.append(QByteArray(32 << 20, '\0'));
    writeFile(dir.filePath("huge"), huge);
    ZipEngine().Compress(dir.filePath("huge"), dir.filePath("huge.qvbackup"));
    // A valid header declaring one page, followed by 32 MB of zeros.
    QByteArray onePage = bytes(shopPath()).left(100);
    for (const int at : {24, 92}) onePage.replace(at, 4, QByteArray("\0\0\0\1", 4));
    onePage.replace(28, 4, QByteArray("\0\0\0\1", 4));
    const qint64 pageSize = (quint8(onePage[16]) << 8) | quint8(onePage[17]);
    onePage.append(QByteArray(32 << 20, '\0'));
    writeFile(dir.filePath("onepage"), onePage);
    ZipEngine().Compress(dir.filePath("onepage"), dir.filePath("onepage.qvbackup"));
    // Valid headers that declare no size: a page count of 0, and a change counter other than the
    // one the size was written with (the size is stale); each followed by 32 MB of zeros.
    const auto noSize = [&](const char* name, quint32 counter, quint32 validFor, quint32 pages) {
        const auto be = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
        QByteArray head = bytes(shopPath()).left(100);
        head.replace(24, 4, be(counter));
        head.replace(92, 4, be(validFor));
        head.replace(28, 4, be(pages));
        writeFile(dir.filePath(name), head + QByteArray(32 << 20, '\0'));
        ZipEngine().Compress(dir.filePath(name), dir.filePath(name + QString(".qvbackup")));
        QFile::remove(dir.filePath(name));
    };
    noSize("nopages", 1, 1, 0);
    noSize("stale", 2, 1, 1);
    QFile::remove(dir.filePath("zeros"));
    QFile::remove(dir.filePath("huge"));
    QFile::remove(dir.filePath("onepage"));

    struct Case {
        const char* file;
        QString why;
        qint64 most; // the most the restore may write
    } cases[] = {{"zeros.qvbackup", "The backup does not hold a data file: The file is not a database.", 0},
                 {"huge.qvbackup", "The backup expands to more than the free space on the disk of the data folder allows", 0},
                 {"onepage.qvbackup", "The database in the file is damaged.", pageSize},
                 {"nopages.qvbackup", "The database in the file is damaged.", 0},
                 {"stale.qvbackup", "The database in the file is damaged.", 0}};
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!freeSpaceRead && c.why.contains("free space")) continue;
        prompt.messages.clear();
        const qint64 before = bytesWritten();
        EXPECT_EQ(restoreFrom(dir.filePath(c.file)), Result::Failed);
        // Beside the file, the process writes a few bytes of its own (the event loop's wake-ups).
        EXPECT_LE(bytesWritten() - before, c.most + 64);
        EXPECT_TRUE(lastMessage().text.startsWith("The database could not be restored from this file; your data was not "
                                                  "changed.\r\n\r\n"
                                                  + c.why))
            << lastMessage().text.toStdString();
        env().CloseConnection();
        EXPECT_EQ(bytes(shopPath()), original);
        EXPECT_TRUE(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // The limits themselves: the free space less the data file and the margin; none where the free
    // space cannot be read.
    const ZipEngine::Limits limits = RestoreLimits(dir.path(), shopPath());
    if (!freeSpaceRead) {
        EXPECT_EQ(limits.MaxBytes, -1);
        GTEST_SKIP() << "The free space of the disk of " << dir.path().toStdString()
                     << " cannot be read here (the folder is on no mount point the system lists), so the restore "
                        "sets no limit of free space: the case of a backup larger than the free space and the check "
                        "of the limit were skipped; the other cases ran.";
    }
    QStorageInfo disk(dir.path());
    EXPECT_NEAR(double(limits.MaxBytes), double(disk.bytesAvailable() - QFileInfo(shopPath()).size() - RestoreMargin), 64.0 * 1024 * 1024);
}

// Copies of the books (the backup, the compaction copy, the work files of a restore) are open to
// no more users than the data file, whatever the umask would give.
TEST_F(DataFileCommandsTest, CopiesOfTheBooksTakeTheDataFilesPermissions)
{
    const mode_t old = ::umask(0);
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        env().CloseConnection();
        ASSERT_EQ(::chmod(QFile::encodeName(shopPath()).constData(), mode), 0);
        const QString backup = backUp();
        ASSERT_EQ(CompactDatabase(), Result::Done);
        env().CloseConnection();
        for (const QString& copy : {backup, shopPath() + ".backup"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, mode) << copy.toStdString();
        }
        QFile::remove(backup);
    }
    ::umask(old);
}

// Runs in a child process: a backup ("backup", into the folder QV_CHILD_ARG) or a restore
// ("restore", of the file QV_CHILD_ARG) of the data file, to be killed half-way by
// DataFileCommandsTest.AKilledBackupOrRestoreLeavesNothingAfterTheNextCommand.
TEST(DataFileCommandsChild, Run)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    if (file.isEmpty()) GTEST_SKIP() << "only run by DataFileCommandsTest";
    TestServices services;
    QTemporaryDir own;
    env().setLocalSettingsFile(own.filePath("settings.ini"));
    env().setDataPath(QFileInfo(file).absolutePath());
    env().setDataFile(QFileInfo(file).completeBaseName());
    env().setUserName("Tester");
    env().setAccessLevel(128);
    services.commands.add(CommandKeys::UpgradeDataFile, [](IProgress*, bool) { return true; });
    services.commands.add(CommandKeys::CloseDatabase, [] { env().CloseConnection(); });
    services.scripted.answers = {MsgBox::Yes};
    services.scripted.texts = {qEnvironmentVariable("QV_CHILD_ARG")};
    const bool backup = qEnvironmentVariable("QV_CHILD_ROLE") == QLatin1String("backup");
    EXPECT_EQ(backup ? BackupDatabase() : RestoreDatabase(), backup ? Result::Done : Result::LoginRequired);
}

// A backup or a restore killed (SIGKILL) at moments spread over its work leaves partial files;
// the next command removes every one, in the data folder and in the backup folder.
TEST_F(DataFileCommandsTest, AKilledBackupOrRestoreLeavesNothingAfterTheNextCommand)
{
    // 8 MB of text a quarter random: a backup takes a moment to compress it.
    {
        QSqlDatabase d = db();
        Transaction tx(d);
        Db::exec(d, "CREATE TABLE Filler (b BLOB)");
        for (int i = 0; i < 8; ++i) Db::exec(d, "INSERT INTO Filler VALUES (hex(randomblob(131072)) || zeroblob(786432))");
        tx.commit();
    }
    const QString good = backUp();
    const QString backups = dir.filePath("backups");
    const QStringList expected{"Shop.qvdata", "settings.ini", "backups", QFileInfo(good).fileName()};
    // Whatever lies in the two folders besides the data file, its settings and the backups.
    const auto strays = [&] {
        QStringList out;
        for (const QString& folder : {dir.path(), backups})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                if (!expected.contains(name) && !name.startsWith("Shop Backup (")) out << name;
        return out;
    };
    int kills = 0, killedWithFilesLeft = 0, leftAfterNext = 0;
    for (const QString role : {"backup", "restore"}) {
        for (int delay : {0, 30, 100}) {
            SCOPED_TRACE(QStringLiteral("%1 after %2 ms").arg(role).arg(delay).toStdString());
            env().CloseConnection();
            QProcessEnvironment e;
            e.insert("QV_CHILD_DATAFILE", shopPath());
            e.insert("QV_CHILD_ROLE", role);
            e.insert("QV_CHILD_ARG", role == "backup" ? backups : good);
            std::unique_ptr<QProcess> child(startChildTest("DataFileCommandsChild.Run", e));
            // Killed a moment after its first work file (a hidden one) appears.
            const auto working = [&] {
                for (const QString& name : strays())
                    if (name.startsWith('.')) return true;
                return false;
            };
            QElapsedTimer waited;
            waited.start();
            while (!working() && child->state() != QProcess::NotRunning && waited.elapsed() < kPatienceMs) QThread::usleep(500);
            QThread::msleep(delay);
            if (child->state() == QProcess::NotRunning) continue; // it finished first
            child->kill();
            ASSERT_TRUE(child->waitForFinished(kPatienceMs));
            ++kills;
            if (working()) ++killedWithFilesLeft;

            // The next command: the same one again.
            prompt.messages.clear();
            if (role == "backup")
                EXPECT_EQ(backUp(), good);
            else
                EXPECT_EQ(restoreFrom(good), Result::LoginRequired) << lastMessage().text.toStdString();
            env().CloseConnection();
            env().setUserName("Tester");
            leftAfterNext += int(strays().size());
            EXPECT_EQ(strays(), QStringList());
            EXPECT_TRUE(CheckDataFile(shopPath()));
        }
    }
    std::printf("%d kills, %d of them left work files; after the next command %d stray files\n", kills, killedWithFilesLeft, leftAfterNext);
    EXPECT_GE(kills, 4);
    EXPECT_GT(killedWithFilesLeft, 0);
    EXPECT_EQ(leftAfterNext, 0);
}
