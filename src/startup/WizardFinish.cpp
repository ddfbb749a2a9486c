/*
 * Carries out the set-up wizard's Finish. Finish creates or selects the data file, then calls
 * WriteFirstSetup when the file's FirstTime setting is 1 and SaveComputerSetup when this
 * computer's SetupDone is 0. WriteFirstSetup checks the period and opening balance before any
 * write, then writes the administrator, business settings, account changes, first period and
 * opening balance under one Transaction that is committed last. Failures arrive as DbError and are
 * shown by reportError, and the returned Outcome tells the screen which page to show.
 */
#include "WizardFinish.h"

#include "DataFilePath.h"
#include "PasswordDigest.h"
#include "accounts/PeriodService.h"
#include "modMain.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFileInfo>

namespace WizardFinish {

// Index i names the setting for WizardChoices::fields[i], so the order must stay in step with the
// business boxes.
const char* const FieldTags[4] = {"BusinessName", "ABN", "ACN", "CompanyName"};

QString FontSizeText(double size)
{
    QString s = QString::number(size, 'f', 4);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) s.chop(1);
    return s;
}

namespace {

QString truth(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The folder of a new data file cannot be written: missing after the attempt to create it, or
// read-only, or the file itself is read-only.
bool permissionDenied(const QString& folder, const QString& file)
{
    // An empty folder means the current directory.
    const QFileInfo dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.isDir() || !dir.isWritable()) return true;
    const QFileInfo target(file);
    return target.exists() && !target.isWritable();
}

void reportError(const DbError& error)
{
    // A positive error number goes into the title, so 5 gives "Error 5"; any other number gives
    // just "Error".
    const QString title = error.number() > 0 ? QStringLiteral("Error %1").arg(error.number()) : QStringLiteral("Error");
    prompt().msgBox(nullptr, error.description(), MsgBox::Critical, title);
}

} // namespace

void WriteFirstSetup(const WizardChoices& c)
{
    const QDate start = vb::ParseDate(c.start), end = vb::ParseDate(c.end);
    if (!start.isValid() || !end.isValid() || end <= start)
        throw DbError(-1, QStringLiteral("The accounting period %1 to %2 is not valid.").arg(c.start, c.end));
    if (!vb::IsNumeric(c.openingBalance))
        throw DbError(-1, QStringLiteral("The opening balance \"%1\" is not a number.").arg(c.openingBalance));
    const double opening = vb::ToNumber(c.openingBalance);

    AppEnvironment& e = env();
    QSqlDatabase db = e.Connection();
    Transaction tx(db);
    // The first user gets access level 128 and the users, deletions and maintenance rights; the
    // two notify columns are left to the table's defaults.
    Db::exec(db,
             "INSERT INTO UUsers (Username, [Password], AccessLevel, AllowUsers, AllowDeletes, AllowMaintenance) "
             "VALUES (?, ?, 128, 1, 1, 1)",
             {c.userName, MakePasswordDigest(c.password)});
    for (int i = 0; i < 4; ++i) e.SaveSetting(FieldTags[i], c.fields[i].trimmed());
    e.SaveSetting("BusinessType", c.businessType);
    const bool company = c.businessType == QLatin1String("Company");
    Db::exec(db, "UPDATE BAccounts SET Description = ? WHERE SpecialRole = ?",
             {company ? QStringLiteral("Retained Earnings") : QStringLiteral("Share of Profit or Loss for Distribution"),
              SystemRole::RetainedEarnings});
    // A company hides the drawings account (Visible 0); every other business type shows it.
    Db::exec(db, "UPDATE BAccounts SET Visible = ? WHERE SpecialRole = ?", {company ? 0 : 1, SystemRole::Drawings});
    e.SaveSetting("AccountingModel", c.accountingModel);
    e.SaveSetting("BASReporting", c.basReporting);
    e.SaveSetting("IASReporting", c.iasReporting);

    // The opening balance goes to the cash at bank account's row for the period just created.
    const qint64 period = PeriodService::CreatePeriod(db, start, end);
    Db::exec(db, "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND Period = ?",
             {opening, e.GetSystemAccount(SystemRole::CashAtBank), period});
    // Marking the file as set up is the last write before the commit.
    e.SaveSetting("FirstTime", "0");
    tx.commit();
}

void SaveComputerSetup(const WizardChoices& c)
{
    AppEnvironment& e = env();
    e.SaveLocalSetting("FontSetting", QString::number(c.fontSetting));
    e.SaveLocalSetting("GridFontName", c.gridFont.name);
    e.SaveLocalSetting("GridFontSize", FontSizeText(c.gridFont.size));
    e.SaveLocalSetting("GridFontBold", truth(c.gridFont.bold));
    e.SaveLocalSetting("GridFontItalic", truth(c.gridFont.italic));
    e.SaveLocalSetting("DefaultFontName", c.defaultFont.name);
    e.SaveLocalSetting("DefaultFontSize", FontSizeText(c.defaultFont.size));
    e.SaveLocalSetting("DefaultFontBold", truth(c.defaultFont.bold));
    e.SaveLocalSetting("DefaultFontItalic", truth(c.defaultFont.italic));
    e.SaveLocalSetting("SetupDone", "1");
}

Outcome Finish(const WizardChoices& c)
{
    AppEnvironment& e = env();
    const DataFilePath parts = DataFilePath::split(c.dataFilePath);
    if (c.dataFileOption == 0) {
        // Missing folders are made first; a failure here shows in the creation below.
        if (!parts.folder.isEmpty()) QDir().mkpath(parts.folder);
        for (;;) {
            try {
                // The loop repeats only on Retry, and each pass tries the creation again with the
                // same overwrite answer.
                e.CreateDatabase(parts.folder, parts.name, false, c.overwriteAgreed);
                break;
            } catch (const DbError& error) {
                // Only a folder or file that cannot be written leads to the Retry/Cancel question;
                // any other error is reported and ends the attempt.
                if (permissionDenied(parts.folder, c.dataFilePath)) {
                    const int answer = prompt().msgBox(nullptr,
                        "Unable to create database file.\r\n\r\nThe location you selected might be read-only, or "
                        "the file might be locked by another process.",
                        int(MsgBox::RetryCancel) + int(MsgBox::Exclamation), "Permission Denied");
                    if (answer == MsgBox::Retry) {
                        if (!parts.folder.isEmpty()) QDir().mkpath(parts.folder);
                        continue;
                    }
                    return Outcome::DataFilePage;
                }
                reportError(error);
                return Outcome::LastPage;
            }
        }
        // The new file is brought to the newest layout without asking; a failure has been
        // reported by the upgrade itself.
        if (!modMain::RunUpgradeDataFile(nullptr, true)) return Outcome::LastPage;
    }

    // Every write below, the settings of this computer included, is reported when it fails, and
    // the wizard stays where it is.
    try {
        if (c.dataFileOption != 0) {
            // For an existing file, the chosen path becomes the current data file before its
            // settings are read.
            e.setDataPath(parts.folder);
            e.setDataFile(parts.name);
        }
        if (vb::Val(e.GetSetting("FirstTime")) == 1) {
            WriteFirstSetup(c);
            // The administrator's name is stored on this computer as the last login.
            e.SaveLocalSetting("LastLogin", c.userName);
        }
        if (vb::Val(e.GetLocalSetting("SetupDone", true)) == 0) SaveComputerSetup(c);
    } catch (const DbError& error) {
        reportError(error);
        return Outcome::LastPage;
    }
    return Outcome::Finished;
}

} // namespace WizardFinish
