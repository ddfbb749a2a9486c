#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class IProgress;

// The rules of the login window: the data files offered, the user check and the log-in itself.
namespace LoginCheck {

// Base names of the data files in folder (files ending in extension), in the order the file
// system lists them.
QStringList DataFileNames(const QString& folder, const QString& extension);
// Index of current in names: the exact name first, else one that differs only in case; -1 when
// absent.
int IndexOfDataFile(const QStringList& names, const QString& current);

struct Result {
    bool ok = false;
    int accessLevel = 0;
};

// Checks a user name (case ignored) and a password (case kept) against UUsers through
// VerifyPassword; an empty or Null stored password matches only an empty typed one. On success
// the user's LastLogin becomes now, and a password stored in an older form is stored anew in the
// current one. A Null access level counts as 0.
// Raises DbError when the file cannot be read.
Result CheckLogin(QSqlDatabase db, const QString& userName, const QString& password,
                  const QDateTime& now = QDateTime::currentDateTime());

enum class Outcome {
    NoDatabase,     // nothing selected: "You must select a database."
    UpgradeStopped, // the upgrade was refused or failed (it said so itself)
    FileFailed,     // the data file could not be opened or read (reported here)
    Rejected,       // "Invalid username or password. Please try again."
    LoggedIn        // remembered name stored, user name and level handed to the environment
};

// The log-in of the login window, everything but the windows: the selected data file becomes
// the current one, the upgrade runs (asking the user), the user is checked, and on success the
// remembered user name is stored and the user handed to the environment. Messages go through
// the program's prompt. afterUpgrade (may be empty) runs once the upgrade has ended, whatever its
// result: the login unloads its progress window there. A login that succeeds starts reading ahead
// the account totals of the active period (TotalsReadAhead), from the event loop once the menu
// is up.
Outcome LogIn(const QString& selectedDataFile, const QString& userName, const QString& password, bool remember,
              IProgress* progress, const std::function<void()>& afterUpgrade = {});

inline constexpr char InvalidLoginText[] = "Invalid username or password. Please try again.";
inline constexpr char InvalidLoginTitle[] = "Quorvel Login";

} // namespace LoginCheck
