#include "DataFileCommands.h"

#include "ZipEngine.h"
#include "LoginCheck.h"
#include "modMain.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <filesystem>

namespace DataFileCommands {

namespace {

bool runUpgrade(bool quiet) { return modMain::RunUpgradeDataFile(nullptr, quiet); }
QDateTime now() { return services().now(); }
void closeDatabase() { modMain::RunCloseDatabase(); }

QString currentPath() { return env().DataPath() + env().DataFile() + env().DataFileExtension(); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A file name in folder that nothing else uses, for work in progress.
QString tempPathIn(const QString& folder, const QString& purpose)
{
    return QDir(folder).filePath("." + purpose + "-" + QUuid::createUuid().toString(QUuid::Id128) + ".tmp");
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::remove(path + "-journal");
}

// Replaces to with from in one step (the old file stays until the new one is in place).
void replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec)
        throw DbError(-1, QStringLiteral("\"%1\" cannot be replaced: %2")
                              .arg(native(to), QString::fromLocal8Bit(ec.message().c_str())));
}

// A connection of its own on a file, closed and removed when it goes.
class OwnConnection {
public:
    OwnConnection(const QString& path, bool readOnly)
        : m_name("quorvel-files-" + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = Db::open(m_name, path, readOnly);
    }
    ~OwnConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// A consistent, compacted copy of the data file at path written to dest (which must not exist).
void vacuumInto(const QString& path, const QString& dest)
{
    OwnConnection c(path, false);
    Db::exec(c.db(), "VACUUM INTO ?", {dest}).finish();
}

// Compresses the data file at path into dest as one consistent state. The log is moved into the
// file and a read transaction holds that state while the file itself is compressed; when another
// program writes in between (the log is not empty), a compacted copy is taken into temp instead
// and compressed.
void compressConsistentCopy(const QString& path, const QString& dest, const QString& temp)
{
    {
        OwnConnection c(path, false);
        QSqlDatabase db = c.db();
        // Without waiting: a reader holding an older state means taking the copy instead.
        Db::exec(db, "PRAGMA busy_timeout=0").finish();
        bool busy = true;
        try {
            QSqlQuery cp = Db::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
            busy = !cp.next() || cp.value(0).toInt() != 0;
        } catch (const DbError&) {
            busy = true;
        }
        if (!busy) {
            Db::exec(db, "BEGIN").finish();
            bool held = false;
            try {
                Db::exec(db, "SELECT COUNT(*) FROM sqlite_master").finish();
                const QFileInfo wal(path + "-wal");
                // An empty log while this snapshot is held: nothing can be written into the file.
                held = !wal.exists() || wal.size() == 0;
                if (held) ZipEngine().Compress(path, dest);
            } catch (...) {
                try {
                    Db::exec(db, "ROLLBACK").finish();
                } catch (const DbError&) {
                }
                throw;
            }
            Db::exec(db, "ROLLBACK").finish();
            if (held) return;
        }
    }
    vacuumInto(path, temp);
    ZipEngine().Compress(temp, dest);
}

// Moves everything from the write-ahead log into the file itself and empties the log, without
// waiting for other programs. False when another program's reader kept part of the log.
bool checkpoint(const QString& path)
{
    OwnConnection c(path, false);
    Db::exec(c.db(), "PRAGMA busy_timeout=0").finish();
    try {
        QSqlQuery q = Db::exec(c.db(), "PRAGMA wal_checkpoint(TRUNCATE)");
        return q.next() && q.value(0).toInt() == 0;
    } catch (const DbError&) {
        return false;
    }
}

// Byte copy of from to to, through a temporary file so that an old copy survives a failure.
void copyFile(const QString& from, const QString& to)
{
    const QString temp = tempPathIn(QFileInfo(to).absolutePath(), "copy");
    if (!QFile::copy(from, temp)) {
        QFile::remove(temp);
        throw DbError(-1, QStringLiteral("\"%1\" cannot be copied to \"%2\".").arg(native(from), native(to)));
    }
    try {
        replaceFile(temp, to);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

// previous becomes a second name of path's content (a copy where links are not possible), so
// the content survives path being replaced.
void keepAside(const QString& path, const QString& previous)
{
    std::error_code ec;
    std::filesystem::create_hard_link(QFile::encodeName(path).toStdString(), QFile::encodeName(previous).toStdString(),
                                      ec);
    if (ec) copyFile(path, previous);
}

QVariantList loggedInUserRow()
{
    QSqlQuery q = Db::exec(env().Connection(),
                           "SELECT Username, Password, AccessLevel, AllowUsers, AllowDeletes, AllowMaintenance, "
                           "NotifySchedules, NotifyLoans FROM UUsers WHERE Username = ?",
                           {env().UserName()});
    QVariantList row;
    if (q.next())
        for (int i = 0; i < 8; ++i) row << q.value(i);
    return row;
}

void insertUser(QSqlDatabase db, const QVariantList& row)
{
    if (row.isEmpty()) return;
    Db::exec(db,
             "INSERT INTO UUsers (Username, Password, AccessLevel, AllowUsers, AllowDeletes, AllowMaintenance, "
             "NotifySchedules, NotifyLoans) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
             "ON CONFLICT(Username) DO UPDATE SET Password = excluded.Password, AccessLevel = excluded.AccessLevel, "
             "AllowUsers = excluded.AllowUsers, AllowDeletes = excluded.AllowDeletes, "
             "AllowMaintenance = excluded.AllowMaintenance, NotifySchedules = excluded.NotifySchedules, "
             "NotifyLoans = excluded.NotifyLoans",
             row);
}

void endSession()
{
    env().setUserName(QString());
    env().setAccessLevel(0);
}

// Asks for the right to maintain the data file; Done when granted.
Result checkRight()
{
    try {
        if (HasMaintenanceRight()) return Result::Done;
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Exclamation, AccessDeniedTitle);
        return Result::Failed;
    }
    prompt().msgBox(AccessDeniedText, MsgBox::Exclamation, AccessDeniedTitle);
    return Result::Refused;
}

QString failureText(const QString& what, const QString& why)
{
    return what + "\r\n\r\n" + why;
}

} // namespace


QString CreateFailedText()
{
    return QStringLiteral("An error has occured while attempting to create a new database. Make sure that the database "
                          "location is not read only and that you have appropriate permissions to create files at that "
                          "location.")
           + "\r\n\r\n" + QStringLiteral("Consult your system administrator for more information.");
}

QString RestoreQuestionText()
{
    return QStringLiteral("Restoring the database from backup will overwrite your current data. This operation is "
                          "irreversible.")
           + "\r\n\r\n" + QStringLiteral("Are you sure you want to continue?");
}

QString BackupFileName(const QString& dataFile, const QDateTime& when)
{
    return dataFile + " Backup " + vb::FormatDate(when, "(dd mmm yyyy, HH-nn-ss)") + ".qvbackup";
}

QString CompactionCopyPath() { return currentPath() + ".backup"; }

bool IsValidDataFileName(const QString& name)
{
    if (name.trimmed().isEmpty()) return false;
    if (name.startsWith('.') || name.endsWith('.') || name.front().isSpace() || name.back().isSpace()) return false;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32 || c.unicode() == 127) return false;
    return name.size() <= 200;
}

bool HasMaintenanceRight()
{
    if (env().UserName().isEmpty()) return false;
    return UserRights::HasRight(env().Connection(), env().UserName(), QStringLiteral("AllowMaintenance"));
}

bool CheckDataFile(const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("The file cannot be read."));
        const QByteArray header = f.read(16);
        if (header != QByteArray("SQLite format 3\0", 16))
            return fail(QStringLiteral("The file is not a database."));
    }
    try {
        OwnConnection c(path, true);
        // quick_check verifies every page, record and constraint; unlike integrity_check it does
        // not match each index entry to its row, which costs over twenty times as long on a large
        // file.
        QSqlQuery q = Db::exec(c.db(), "PRAGMA quick_check");
        const QString verdict = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (verdict.compare("ok", Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("The database in the file is damaged."));
        if (!AppEnvironment::IsDataFile(c.db()))
            return fail(QStringLiteral("The database in the file is not a data file of this program."));
    } catch (const DbError& e) {
        return fail(QStringLiteral("The database in the file is damaged: %1").arg(e.description()));
    }
    return true;
}

Result NewDatabase()
{
    if (Result r = checkRight(); r != Result::Done) return r;
    bool cancelled = false;
    const QString name =
        prompt().inputBox("Please enter the name of the new database :", NewTitle, "New Database", &cancelled);
    if (cancelled || name.isEmpty()) return Result::Cancelled;
    if (!IsValidDataFileName(name)) {
        prompt().msgBox(QStringLiteral("\"%1\" cannot be the name of a database. A name may not hold any of the "
                                       "characters \\ / : * ? \" < > |, begin with a dot, or end with a dot or a blank.")
                            .arg(name),
                        MsgBox::Exclamation, NewTitle);
        return Result::Refused;
    }
    const QString folder = env().DataPath();
    const QString target = folder + name + env().DataFileExtension();
    bool overwrite = false;
    if (QFileInfo::exists(target)) {
        const int answer = prompt().msgBox(
            QStringLiteral("A database named \"%1\" already exists. All its information will be lost if it is "
                           "replaced.")
                    .arg(name)
                + "\r\n\r\n" + QStringLiteral("Do you want to overwrite it ?.."),
            int(MsgBox::YesNo) | MsgBox::Exclamation | MsgBox::DefaultButton2, NewTitle);
        if (answer != MsgBox::Yes) return Result::Cancelled;
        overwrite = true;
    }

    const QString previousFile = env().DataFile();
    QVariantList user;
    try {
        user = loggedInUserRow();
        closeDatabase();
        env().CreateDatabase(folder, name, true, overwrite);
    } catch (const DbError&) {
        env().CloseConnection();
        env().setDataFile(previousFile);
        prompt().msgBox(CreateFailedText(), MsgBox::Exclamation, CreateErrorTitle);
        return Result::Failed;
    }
    try {
        QSqlDatabase db = env().Connection();
        Transaction tx(db);
        insertUser(db, user);
        tx.commit();
        if (runUpgrade(true)) return Result::Done;
    } catch (const DbError&) {
        prompt().msgBox(CreateFailedText(), MsgBox::Exclamation, CreateErrorTitle);
    }
    // The new file cannot be used: go back to the one the user was working in.
    env().CloseConnection();
    env().setDataFile(previousFile);
    return Result::Failed;
}

Result LoadDatabase(const std::function<QString(const QStringList& names)>& chooseFile)
{
    if (Result r = checkRight(); r != Result::Done) return r;
    const QString chosen =
        chooseFile ? chooseFile(LoginCheck::DataFileNames(env().DataPath(), env().DataFileExtension())) : QString();
    const QString previousFile = env().DataFile();
    try {
        closeDatabase();
    } catch (const DbError&) {
    }
    if (chosen.isEmpty()) return Result::Cancelled;

    auto goBack = [&] {
        env().CloseConnection();
        env().setDataFile(previousFile);
    };
    try {
        env().setDataFile(QString());
        env().setDataFile(chosen);
        env().Connection();
        if (!runUpgrade(false)) {
            goBack();
            return Result::Failed;
        }
    } catch (const DbError&) {
        goBack();
        prompt().msgBox(LoadFailedText, MsgBox::Exclamation, LoadErrorTitle);
        return Result::Failed;
    }
    env().CloseConnection();
    endSession();
    prompt().msgBox(LoadedText, MsgBox::Information, LoadTitle);
    return Result::LoginRequired;
}

Result ClearDatabase(const std::function<void()>& unloadOtherWindows)
{
    if (Result r = checkRight(); r != Result::Done) return r;
    if (prompt().msgBox("Are you sure you want to delete all information from your database and restore it to the "
                        "original state ?..",
                        int(MsgBox::YesNo) | MsgBox::Question | MsgBox::DefaultButton2, "Confirmation")
        != MsgBox::Yes)
        return Result::Cancelled;
    if (prompt().msgBox(QStringLiteral("Once the database is cleared, the data cannot be undeleted or restored to its "
                                       "prior state.")
                            + "\r\n" + QStringLiteral("Are you sure you want to do this ?.."),
                        int(MsgBox::YesNo) | MsgBox::Critical | MsgBox::DefaultButton2, "Confirmation")
        != MsgBox::Yes)
        return Result::Cancelled;
    if (unloadOtherWindows) unloadOtherWindows();
    try {
        const QVariantList user = loggedInUserRow();
        QSqlDatabase db = env().Connection();
        Transaction tx(db);
        env().ClearDatabase();
        insertUser(db, user);
        tx.commit();
    } catch (const DbError& e) {
        prompt().msgBox(failureText("The database could not be cleared; nothing was changed.", e.description()),
                        MsgBox::Exclamation, "Clear database");
        return Result::Failed;
    }
    return Result::Done;
}

Result CompactDatabase()
{
    if (Result r = checkRight(); r != Result::Done) return r;
    const QString path = currentPath();
    const QString temp = tempPathIn(env().DataPath(), "compact");
    try {
        closeDatabase();
        if (checkpoint(path)) {
            copyFile(path, CompactionCopyPath());
        } else {
            // Another program still reads from the log: the copy is taken through the database.
            const QString copy = tempPathIn(env().DataPath(), "copy");
            try {
                vacuumInto(path, copy);
                replaceFile(copy, CompactionCopyPath());
            } catch (...) {
                removeWithCompanions(copy);
                throw;
            }
        }
        vacuumInto(path, temp);
        QString why;
        if (!CheckDataFile(temp, &why)) throw DbError(-1, why);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        replaceFile(temp, path);
    } catch (const DbError& e) {
        removeWithCompanions(temp);
        prompt().msgBox(failureText("The optimisation failed; the database was not changed.", e.description()),
                        MsgBox::Exclamation, BackupTitle);
        return Result::Failed;
    }
    prompt().msgBox(CompactedText, MsgBox::Information, BackupTitle);
    return Result::Done;
}

Result BackupDatabase()
{
    if (Result r = checkRight(); r != Result::Done) return r;
    const QString folder = prompt().browseForFolder("Select the folder where you want to place the backup file");
    if (folder.isEmpty()) return Result::Cancelled;
    const QString dest = QDir(folder).filePath(BackupFileName(env().DataFile(), now()));
    const QString temp = tempPathIn(env().DataPath(), "backup");
    try {
        closeDatabase();
        compressConsistentCopy(currentPath(), dest, temp);
        removeWithCompanions(temp);
    } catch (const std::exception& e) {
        removeWithCompanions(temp);
        const QString why = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).description()
                            : dynamic_cast<const ZipError*>(&e) ? static_cast<const ZipError&>(e).description()
                                                                : QString::fromLocal8Bit(e.what());
        prompt().msgBox(failureText("The backup could not be written.", why), MsgBox::Exclamation, BackupTitle);
        return Result::Failed;
    }
    prompt().msgBox(BackedUpText, MsgBox::Information, BackupTitle);
    return Result::Done;
}

Result RestoreDatabase()
{
    if (Result r = checkRight(); r != Result::Done) return r;
    if (prompt().msgBox(RestoreQuestionText(), int(MsgBox::YesNo) | MsgBox::Question | MsgBox::DefaultButton2, BackupTitle)
        != MsgBox::Yes)
        return Result::Cancelled;
    const QString source = prompt().openFile("Select the backup file", "Backup files|*.qvbackup");
    if (source.isEmpty()) return Result::Cancelled;

    const QString path = currentPath();
    const QString expanded = tempPathIn(env().DataPath(), "restore");
    const QString previous = tempPathIn(env().DataPath(), "previous");
    auto report = [](const QString& why) {
        prompt().msgBox(failureText("The database could not be restored from this file; your data was not changed.", why),
                        MsgBox::Exclamation, BackupTitle);
    };
    try {
        closeDatabase();
        ZipEngine().Decompress(source, expanded);
        QString why;
        if (!CheckDataFile(expanded, &why)) throw DbError(-1, why);
        checkpoint(path);
        // Keep the current file aside until the restored one has passed the upgrade.
        keepAside(path, previous);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        replaceFile(expanded, path);
    } catch (const DbError& e) {
        removeWithCompanions(expanded);
        QFile::remove(previous);
        report(e.description());
        return Result::Failed;
    } catch (const ZipError& e) {
        removeWithCompanions(expanded);
        QFile::remove(previous);
        report(e.description());
        return Result::Failed;
    }

    bool upgraded = false;
    try {
        upgraded = runUpgrade(false);
    } catch (const DbError&) {
        upgraded = false;
    }
    env().CloseConnection();
    if (!upgraded) {
        // The restored content cannot be used: put the data file back as it was.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        try {
            replaceFile(previous, path);
        } catch (const DbError& e) {
            report(e.description());
        }
        return Result::Failed;
    }
    QFile::remove(previous);
    endSession();
    prompt().msgBox(RestoredText, MsgBox::Information, BackupTitle);
    return Result::LoginRequired;
}

} // namespace DataFileCommands
