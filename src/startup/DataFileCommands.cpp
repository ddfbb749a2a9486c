#include "DataFileCommands.h"

#include "ZipEngine.h"
#include "LoginCheck.h"
#include "modMain.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ExclusiveDataFile.h"
#include "platform/OwnConnection.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/TempFiles.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

namespace DataFileCommands {

namespace {

bool runUpgrade(bool quiet) { return modMain::RunUpgradeDataFile(nullptr, quiet); }
QDateTime now() { return services().now(); }
void closeDatabase() { modMain::RunCloseDatabase(); }

QString currentPath() { return env().DataPath() + env().DataFile() + env().DataFileExtension(); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A file name in folder that nothing else uses, for work in progress.
QString tempPathIn(const QString& folder, const QString& purpose) { return TempFiles::PathIn(folder, purpose); }


// A temporary copy of the books renamed to a data file of its own beside the data file
// ("<name> before restore <date and time><extension>"); the old path when it cannot be renamed.
QString keepAside(const QString& temp)
{
    const QString kept = env().DataPath() + env().DataFile() + QStringLiteral(" before restore ")
                         + now().toString(QStringLiteral("yyyy-MM-dd hhmmss")) + env().DataFileExtension();
    return QFile::rename(temp, kept) ? kept : temp;
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::remove(path + "-journal");
}

// A consistent, compacted copy of the data file at path written to dest (which must not exist),
// open to no more users than the data file.
void vacuumInto(const QString& path, const QString& dest)
{
    if (!TempFiles::CreatePrivate(dest, path)) throw DbError(-1, QStringLiteral("The file \"%1\" cannot be written.").arg(native(dest)));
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
        // Without waiting: a reader holding an older state means taking the copy instead. The
        // connection is this copy's own and closed after it, so its wait is not put back.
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

// Makes file the current data file again after a command failed. When this computer's settings
// cannot keep it, it still holds for this run (the failure has been told already).
void backTo(const QString& file)
{
    env().CloseConnection();
    try {
        env().setDataFile(file);
    } catch (const DbError&) {
    }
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
        prompt().msgBox(nullptr, e.description(), MsgBox::Exclamation, AccessDeniedTitle);
        return Result::Failed;
    }
    prompt().msgBox(nullptr, AccessDeniedText, MsgBox::Exclamation, AccessDeniedTitle);
    return Result::Refused;
}

// Every data file command starts by removing what one killed half-way left behind.
Result startCommand()
{
    TempFiles::RemoveStale(env().DataPath());
    return checkRight();
}

QString failureText(const QString& what, const QString& why)
{
    return what + "\r\n\r\n" + why;
}

// A failure of a command that rewrites the data file; a file in use says only that.
void reportFailure(const QString& what, const DbError& e, const char* title)
{
    if (e.number() == ExclusiveDataFile::InUseNumber)
        prompt().msgBox(nullptr, ExclusiveDataFile::InUseText(), MsgBox::Exclamation, title);
    else
        prompt().msgBox(nullptr, failureText(what, e.description()), MsgBox::Exclamation, title);
}

} // namespace

bool CheckDataFileHeader(const QByteArray& head, QString* why, qint64* declaredBytes)
{
    if (declaredBytes) *declaredBytes = -1;
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        if (why) *why = QStringLiteral("The file is not a database.");
        return false;
    }
    if (declaredBytes && head.size() >= 96) {
        const auto u8 = [&](int at) { return quint32(quint8(head[at])); };
        const auto u32 = [&](int at) { return u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3); };
        const quint32 pageSize = (u8(16) << 8 | u8(17)) == 1 ? 65536 : (u8(16) << 8 | u8(17));
        // The size in the header counts only while its change counter matches the one it was written with.
        if (u32(24) == u32(92) && u32(28) != 0 && pageSize >= 512) *declaredBytes = qint64(pageSize) * u32(28);
    }
    return true;
}

ZipEngine::Limits RestoreLimits(const QString& dataFolder, const QString& dataFile)
{
    // Room kept for the copy of the current data kept aside while the restore runs, and a margin.
    const qint64 keep = QFileInfo(dataFile).size() + RestoreMargin;
    QStorageInfo disk(dataFolder);
    disk.refresh();
    const qint64 free = disk.isValid() ? disk.bytesAvailable() : -1;
    ZipEngine::Limits limits;
    limits.MaxBytes = free < 0 ? -1 : qMax<qint64>(0, free - keep);
    limits.TooLarge = QStringLiteral("The backup expands to more than the free space on the disk of the data folder allows "
                                     "(%1 MB, leaving room for a copy of the current data). Free some space and try again.")
                          .arg(limits.MaxBytes / (1024 * 1024));
    limits.CheckHead = [max = limits.MaxBytes, tooLarge = limits.TooLarge](const QByteArray& head) {
        QString why;
        qint64 declared = -1;
        if (!CheckDataFileHeader(head, &why, &declared))
            throw ZipError(QStringLiteral("The backup does not hold a data file: %1").arg(why));
        // Every data file this program writes declares its size (its backups are its own files
        // or their copies made by VACUUM INTO): one that declares none cannot be bounded.
        if (declared < 0) throw ZipError(QString::fromLatin1(DamagedDataFileText));
        if (max >= 0 && declared > max) throw ZipError(tooLarge);
        return declared;
    };
    // A data file is as long as its header says where the header's size is valid: anything after
    // that is no part of it.
    limits.BeyondHead = QString::fromLatin1(DamagedDataFileText);
    return limits;
}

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
        QString reason;
        if (!CheckDataFileHeader(f.read(16), &reason)) return fail(reason);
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
            return fail(QString::fromLatin1(DamagedDataFileText));
        if (!AppEnvironment::IsDataFile(c.db()))
            return fail(QStringLiteral("The database in the file is not a data file of this program."));
    } catch (const DbError& e) {
        return fail(QStringLiteral("The database in the file is damaged: %1").arg(e.description()));
    }
    return true;
}

Result NewDatabase()
{
    if (Result r = startCommand(); r != Result::Done) return r;
    bool cancelled = false;
    const QString name =
        prompt().inputBox(nullptr, "Please enter the name of the new database :", NewTitle, "New Database", &cancelled);
    if (cancelled || name.isEmpty()) return Result::Cancelled;
    if (!IsValidDataFileName(name)) {
        prompt().msgBox(nullptr, QStringLiteral("\"%1\" cannot be the name of a database. A name may not hold any of the "
                                       "characters \\ / : * ? \" < > |, begin with a dot, or end with a dot or a blank.")
                            .arg(name),
                        MsgBox::Exclamation, NewTitle);
        return Result::Refused;
    }
    const QString folder = env().DataPath();
    const QString target = folder + name + env().DataFileExtension();
    // A name that differs from an existing file's only in letter case means that file.
    const QString existing = env().ExistingDataFile(folder, name);
    bool overwrite = false;
    if (QFileInfo::exists(target) || !existing.isEmpty()) {
        const int answer = prompt().msgBox(nullptr,
            QStringLiteral("A database named \"%1\" already exists. All its information will be lost if it is "
                           "replaced.")
                    .arg(existing.isEmpty() ? name : existing)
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
    } catch (const DbError& e) {
        backTo(previousFile);
        prompt().msgBox(nullptr, e.number() == ExclusiveDataFile::InUseNumber ? ExclusiveDataFile::InUseText() : CreateFailedText(),
                        MsgBox::Exclamation, CreateErrorTitle);
        return Result::Failed;
    }
    try {
        QSqlDatabase db = env().Connection();
        Transaction tx(db);
        insertUser(db, user);
        tx.commit();
        if (runUpgrade(true)) {
            // The session on the old file ends; the user's copied row lets them log in to the new one.
            env().CloseConnection();
            endSession();
            return Result::LoginRequired;
        }
    } catch (const DbError&) {
        prompt().msgBox(nullptr, CreateFailedText(), MsgBox::Exclamation, CreateErrorTitle);
    }
    // The new file cannot be used: go back to the one the user was working in.
    backTo(previousFile);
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

    auto goBack = [&] { backTo(previousFile); };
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
        prompt().msgBox(nullptr, LoadFailedText, MsgBox::Exclamation, LoadErrorTitle);
        return Result::Failed;
    }
    env().CloseConnection();
    endSession();
    prompt().msgBox(nullptr, LoadedText, MsgBox::Information, LoadTitle);
    return Result::LoginRequired;
}

Result ClearDatabase(const std::function<void()>& unloadOtherWindows)
{
    if (Result r = checkRight(); r != Result::Done) return r;
    if (prompt().msgBox(nullptr, "Are you sure you want to delete all information from your database and restore it to the "
                        "original state ?..",
                        int(MsgBox::YesNo) | MsgBox::Question | MsgBox::DefaultButton2, "Confirmation")
        != MsgBox::Yes)
        return Result::Cancelled;
    if (prompt().msgBox(nullptr, QStringLiteral("Once the database is cleared, the data cannot be undeleted or restored to its "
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
        prompt().msgBox(nullptr, failureText("The database could not be cleared; nothing was changed.", e.description()),
                        MsgBox::Exclamation, "Clear database");
        return Result::Failed;
    }
    return Result::Done;
}

Result CompactDatabase()
{
    if (Result r = startCommand(); r != Result::Done) return r;
    const QString path = currentPath();
    try {
        closeDatabase();
        ExclusiveDataFile file(path);
        file.copyTo(CompactionCopyPath());
        file.compact();
    } catch (const DbError& e) {
        reportFailure("The optimisation failed; the database was not changed.", e, BackupTitle);
        return Result::Failed;
    }
    prompt().msgBox(nullptr, CompactedText, MsgBox::Information, BackupTitle);
    return Result::Done;
}

Result BackupDatabase()
{
    if (Result r = startCommand(); r != Result::Done) return r;
    const QString folder = prompt().browseForFolder(nullptr, "Select the folder where you want to place the backup file");
    if (folder.isEmpty()) return Result::Cancelled;
    // What a backup killed half-way left in that folder goes first.
    TempFiles::RemoveStale(folder);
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
        prompt().msgBox(nullptr, failureText("The backup could not be written.", why), MsgBox::Exclamation, BackupTitle);
        return Result::Failed;
    }
    prompt().msgBox(nullptr, BackedUpText, MsgBox::Information, BackupTitle);
    return Result::Done;
}

Result RestoreDatabase()
{
    if (Result r = startCommand(); r != Result::Done) return r;
    if (prompt().msgBox(nullptr, RestoreQuestionText(), int(MsgBox::YesNo) | MsgBox::Question | MsgBox::DefaultButton2, BackupTitle)
        != MsgBox::Yes)
        return Result::Cancelled;
    const QString source = prompt().openFile(nullptr, "Select the backup file", "Backup files|*.qvbackup");
    if (source.isEmpty()) return Result::Cancelled;

    const QString path = currentPath();
    const QString expanded = tempPathIn(env().DataPath(), "restore");
    const QString previous = tempPathIn(env().DataPath(), "previous");
    const QString what = QStringLiteral("The database could not be restored from this file; your data was not changed.");
    try {
        closeDatabase();
        ZipEngine().Decompress(source, expanded, RestoreLimits(env().DataPath(), path), path);
        QString why;
        const bool usable = CheckDataFile(expanded, &why);
        // The check opened the copy: its empty log and index files go with it.
        QFile::remove(expanded + "-wal");
        QFile::remove(expanded + "-shm");
        if (!usable) throw DbError(-1, why);
        ExclusiveDataFile file(path);
        // The current content stays aside until the restored one has passed the upgrade.
        file.copyTo(previous);
        file.replaceWith(expanded);
    } catch (const DbError& e) {
        removeWithCompanions(expanded);
        removeWithCompanions(previous);
        reportFailure(what, e, BackupTitle);
        return Result::Failed;
    } catch (const ZipError& e) {
        removeWithCompanions(expanded);
        removeWithCompanions(previous);
        reportFailure(what, DbError(-1, e.description()), BackupTitle);
        return Result::Failed;
    }
    removeWithCompanions(expanded);

    bool upgraded = false;
    try {
        upgraded = runUpgrade(false);
    } catch (const DbError&) {
        upgraded = false;
    }
    env().CloseConnection();
    if (!upgraded) {
        // The restored content cannot be used: the data file gets its own content back.
        try {
            ExclusiveDataFile file(path);
            file.replaceWith(previous);
        } catch (const DbError& e) {
            // The only copy of the user's data is kept, under a name no clean-up ever removes, and
            // the user is told where.
            const QString kept = keepAside(previous);
            prompt().msgBox(nullptr, failureText(QStringLiteral("The restored database could not be used, and the data it "
                                                       "replaced could not be put back. That data is kept in \"%1\".")
                                            .arg(native(kept)),
                                        e.description()),
                            MsgBox::Exclamation, BackupTitle);
            return Result::Failed;
        }
        removeWithCompanions(previous);
        return Result::Failed;
    }
    removeWithCompanions(previous);
    endSession();
    prompt().msgBox(nullptr, RestoredText, MsgBox::Information, BackupTitle);
    return Result::LoginRequired;
}

} // namespace DataFileCommands
