#pragma once

#include "UserRules.h"
#include "ZipEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class IProgress;

// The commands that act on the data file as a whole: new, load, clear, compact, back up and
// restore. They ask and report through the program's prompt and never open a window of their
// own; the load command gets its choice of file from the caller.
//
// Every command first checks that the logged-in user may maintain the data file
// (UUsers.AllowMaintenance); a refused command says so and does nothing. Success messages come
// only after the work succeeded; a failure is reported and leaves the data file as it was.
namespace DataFileCommands {

enum class Result {
    Cancelled, // the user stopped at a question; nothing changed
    Refused,   // the user may not maintain the data file, or the name was refused
    Failed,    // reported to the user; the data file is as it was
    Done,      // the user goes on working in the current data file
    LoginRequired // another data file's content is now current: the session on the old one has
                  // ended (the environment's user is cleared) and the login window must be shown
};

// "New database": asks for a name and creates the file in the data folder; the logged-in user
// becomes the new file's first user, and the file is brought to the newest layout. The session
// on the old file then ends: the user logs in to the new one (LoginRequired).
Result NewDatabase();

// "Load database": chooseFile gets the base names of the data files of the data folder and
// returns the one chosen, or an empty text when cancelled (the menu shows frmSelectDatabase).
Result LoadDatabase(const std::function<QString(const QStringList& names)>& chooseFile);

// "Clear database": after two questions, every window but the menu is unloaded
// (unloadOtherWindows) and the file is emptied back to a new one's content; the logged-in user
// is kept as its user.
Result ClearDatabase(const std::function<void()>& unloadOtherWindows = {});

// "Optimise current database".
Result CompactDatabase();
// "&Backup database".
Result BackupDatabase();
// "&Restore from backup".
Result RestoreDatabase();

// The backup file's name: "<dataFile> Backup (dd mmm yyyy, HH-nn-ss).qvbackup".
QString BackupFileName(const QString& dataFile, const QDateTime& when);
// The compaction copy: the data file's path with ".backup" appended.
QString CompactionCopyPath();

// True when name can be a data file's name: not empty, no path separator, no character a file
// name cannot hold, no leading dot and no blank or dot at its end.
bool IsValidDataFileName(const QString& name);

// True when the logged-in user may run the maintenance commands. Raises DbError.
bool HasMaintenanceRight();

// True when path is an SQLite file that passes the quick integrity check and holds the tables of a
// data file of this program; otherwise false with the reason in *why.
bool CheckDataFile(const QString& path, QString* why = nullptr);
// The reason for a file whose database is damaged.
inline constexpr const char* DamagedDataFileText = "The database in the file is damaged.";

// True when head (the first bytes of a file, 16 at least) begins as a database file does;
// otherwise false with the reason in *why. With 96 bytes or more, *declaredBytes is the size the
// header declares when it declares one reliably, else -1.
bool CheckDataFileHeader(const QByteArray& head, QString* why = nullptr, qint64* declaredBytes = nullptr);

// What a restore may expand into the data folder: a file that begins as a database and whose
// header declares a valid size (both checked on the first bytes expanded, before any is written;
// a header declaring none, a page count of 0 or a stale change counter, means a damaged database),
// no longer than that size (beyond it the database is damaged), and that fits into the free space
// of the folder's disk, less the size of the data file (its copy is kept aside meanwhile) and
// RestoreMargin.
ZipEngine::Limits RestoreLimits(const QString& dataFolder, const QString& dataFile);
inline constexpr qint64 RestoreMargin = 64LL * 1024 * 1024;

// The upgrade these commands run is modMain::RunUpgradeDataFile, the closing of the data file
// modMain::RunCloseDatabase, and the backup's name takes the services' clock.

// Texts.
inline constexpr char BackupTitle[] = "Backup";
inline constexpr char NewTitle[] = "New database";
inline constexpr char LoadTitle[] = "Load database";
inline constexpr char LoadErrorTitle[] = "Load database error";
inline constexpr char CreateErrorTitle[] = "Cannot create database";
inline constexpr const char* AccessDeniedTitle = UserRules::RefusedTitle;
inline constexpr char AccessDeniedText[] = "You do not have permission to maintain the database.";
inline constexpr char LoadedText[] = "Database loaded successfully.";
inline constexpr char LoadFailedText[] = "Failed to load database.";
inline constexpr char CompactedText[] = "Optimisation procedure completed successfully.";
inline constexpr char BackedUpText[] = "Database copied successfully.";
inline constexpr char RestoredText[] = "Database restored successfully.";
QString CreateFailedText();
QString RestoreQuestionText();

} // namespace DataFileCommands
