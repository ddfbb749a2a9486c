#include "LoginCheck.h"

#include "PasswordDigest.h"
#include "modMain.h"
#include "accounts/PeriodService.h"
#include "cashbook/CashbookRecord.h"
#include "ledger/TotalsReadAhead.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/TempFiles.h"
#include "platform/Vb.h"

#include <QDir>
#include <QSqlQuery>

namespace LoginCheck {

QStringList DataFileNames(const QString& folder, const QString& extension)
{
    QStringList names;
    if (folder.isEmpty()) return names;
    QDir dir(folder);
    const QStringList files = dir.entryList({"*" + extension}, QDir::Files, QDir::Unsorted);
    for (const QString& f : files) {
        if (!f.endsWith(extension, Qt::CaseInsensitive)) continue;
        const int dot = f.lastIndexOf('.');
        names << f.left(dot);
    }
    return names;
}

int IndexOfDataFile(const QStringList& names, const QString& current)
{
    // The current file itself before another whose name differs only in case.
    const int exact = int(names.indexOf(current));
    if (exact >= 0) return exact;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(current, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Result CheckLogin(QSqlDatabase db, const QString& userName, const QString& password, const QDateTime& now)
{
    Result r;
    QSqlQuery q = Db::exec(db,
                           "SELECT rowid, Password, AccessLevel FROM UUsers WHERE Username = ? COLLATE NOCASE "
                           "ORDER BY rowid LIMIT 1",
                           {userName});
    if (!q.next()) return r;
    const qint64 row = q.value(0).toLongLong();
    const QString stored = vb::Nz(q.value(1), QString()).toString();
    const int level = q.value(2).isNull() ? 0 : q.value(2).toInt();
    q.finish();
    const PasswordMatch match = VerifyPassword(password, stored);
    if (!match.accepted) return r;
    // A password still kept in an older form is kept in the current one from now on.
    if (match.outdated)
        Db::exec(db, "UPDATE UUsers SET LastLogin = ?, Password = ? WHERE rowid = ?",
                 {vb::SqlDateTime(now), MakePasswordDigest(password), row});
    else
        Db::exec(db, "UPDATE UUsers SET LastLogin = ? WHERE rowid = ?", {vb::SqlDateTime(now), row});
    r.ok = true;
    r.accessLevel = level;
    return r;
}

Outcome LogIn(const QString& selectedDataFile, const QString& userName, const QString& password, bool remember,
              IProgress* progress, const std::function<void()>& afterUpgrade)
{
    if (selectedDataFile.isEmpty()) {
        prompt().msgBox(nullptr, "You must select a database.", MsgBox::Exclamation, "Login");
        return Outcome::NoDatabase;
    }
    AppEnvironment& e = env();
    // The choice holds for this run even when this computer's settings cannot keep it.
    auto store = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const DbError& error) {
            prompt().msgBox(nullptr, error.description(), MsgBox::Exclamation, "Login");
        }
    };
    store([&] { e.setDataFile(selectedDataFile); });
    // What a command killed half-way left beside the data files goes now.
    TempFiles::RemoveStale(e.DataPath());
    auto fileFailed = [&](const DbError& error) {
        prompt().msgBox(nullptr, QStringLiteral("The data file '%1' could not be opened.\r\n\r\n%2")
                            .arg(QDir::toNativeSeparators(e.ConnectionString()), error.description()),
                        MsgBox::Exclamation, "Login");
        return Outcome::FileFailed;
    };
    bool upToDate = false;
    try {
        upToDate = modMain::RunUpgradeDataFile(progress, false);
    } catch (const DbError& error) {
        if (afterUpgrade) afterUpgrade();
        return fileFailed(error);
    }
    if (afterUpgrade) afterUpgrade();
    if (!upToDate) return Outcome::UpgradeStopped;
    Result result;
    try {
        result = CheckLogin(e.Connection(), userName, password);
    } catch (const DbError& error) {
        return fileFailed(error);
    }
    if (!result.ok) {
        prompt().msgBox(nullptr, InvalidLoginText, MsgBox::Exclamation, InvalidLoginTitle);
        return Outcome::Rejected;
    }
    // Cashbook rows another program left without a parent, a kind or a date are completed, so
    // the month view, the record search and the totals reach them; a busy file leaves it to the
    // next login.
    try {
        CashbookRecord::CompleteRows(e.Connection());
    } catch (const AppError&) {
    }
    store([&] { e.SaveLocalSetting("LastLogin", remember ? userName : QString()); });
    e.setUserName(userName);
    e.setAccessLevel(result.accessLevel);
    // The user's first report is most likely of the active period: its totals are read ahead.
    try {
        if (const auto period = PeriodService::ReportActivePeriod(e.Connection()))
            TotalsReadAhead::Start(e.Connection(), userName, period->PeriodStart, period->PeriodEnd);
    } catch (const AppError&) {
    }
    return Outcome::LoggedIn;
}

} // namespace LoginCheck
