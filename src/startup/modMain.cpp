/*
 * Runs program start-up. It sets the Australian locale and checks the user's short date format,
 * asking before going on. Outside set-up mode it applies the command line's open and reset
 * switches. It then picks the wizard page or the login window through ChooseFirstWindow. Window
 * actions go through commands registered in the services, and an absent command shows nothing.
 * Either wizard page turns set-up mode on, so a later call skips the command line.
 */
#include "modMain.h"

#include "CommandLine.h"
#include "modUpgrade.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/RegistryReader.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace modMain {

namespace {

// The current user's registry key that both regional values are read from.
const QString kInternational = QStringLiteral("Control Panel\\International");

// A data folder named relative to where the program was started.
QString absoluteFolder(const QString& folder)
{
    QString f = folder;
    f.replace('\\', '/');
    // An absolute folder is returned unchanged, without a trailing slash. A relative one is
    // resolved against the current folder and ends in '/': "data" becomes "<current>/data/".
    if (!f.isEmpty() && QDir::isAbsolutePath(f)) return f;
    QString abs = QDir::current().absoluteFilePath(f);
    if (!abs.endsWith('/')) abs += '/';
    return abs;
}

} // namespace

bool SetupMode() { return services().setupMode; }
QString commandLine() { return services().commandLine; }

void ShowLogin()
{
    if (const auto show = services().commands.get(CommandKeys::ShowLogin)) show();
}

void RunCloseDatabase()
{
    // Falls back to this module's CloseDatabase when run reports that no registered command ran.
    if (!services().commands.run(CommandKeys::CloseDatabase)) CloseDatabase();
}

bool RunUpgradeDataFile(IProgress* progress, bool quiet)
{
    if (const auto upgrade = services().commands.get(CommandKeys::UpgradeDataFile))
        return upgrade(progress, quiet);
    return modUpgrade::UpgradeDataFile(progress, quiet);
}

QString DateQuestionText()
{
    return QStringLiteral(
               "Quorvel is designed to work with Australian dates. You system is configured to display dates in a "
               "different format, and thus Quorvel may not perform correctly on this system. You can change the "
               "date format to the Australian standard 'dd/mm/yyyy' via Control Panel > Regional Settings.")
           + "\r\n\r\n" + QStringLiteral("Do you want to continue running Quorvel?");
}

void SetProgramLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); }

bool CheckShortDateFormat(RegistryReader& reader)
{
    const QString format = reader.ReadValue(RegistryReader::CurrentUser, kInternational, "sShortDate");
    // With no short date format stored, the answer rests on the stored Locale value alone.
    if (format.isEmpty())
        return reader.ReadValue(RegistryReader::CurrentUser, kInternational, "Locale") == QLatin1String("00000C09");
    // The pattern is unanchored and ignores case: "d/MM/yyyy" and "dd/MM/yy" match, while
    // "M/d/yyyy" does not, because a month comes first.
    static const QRegularExpression dayFirst(QStringLiteral("dd?/mm?/yy(yy)?"),
                                             QRegularExpression::CaseInsensitiveOption);
    return dayFirst.match(format).hasMatch();
}

bool CheckShortDateFormat()
{
    // A reader installed in the services is used when there is one; otherwise a local reader is
    // made for this one check.
    if (RegistryReader* installed = services().registry) return CheckShortDateFormat(*installed);
    RegistryReader reader;
    return CheckShortDateFormat(reader);
}

bool IsMedicalEdition() { return services().medicalEdition; }

FirstWindow ChooseFirstWindow(const QString& setupDone, bool fileExists, bool resetRequested)
{
    // Set-up not done wins over a missing file. Any SetupDone that Val reads as zero starts the
    // wizard at its opening page.
    if (vb::Val(setupDone) == 0) return FirstWindow::WizardOpeningPage;
    if (!fileExists || resetRequested) return FirstWindow::WizardDataFilePage;
    return FirstWindow::Login;
}

bool Main()
{
    // The locale is set before the date check and before anything else.
    SetProgramLocale();
    if (!CheckShortDateFormat()) {
        // Any answer but Yes ends the start-up with false, before the command line is read.
        if (prompt().msgBox(nullptr, DateQuestionText(), DateQuestionFlags, DateQuestionTitle) != MsgBox::Yes) return false;
    }

    AppEnvironment& e = env();
    Services& s = services();
    bool reset = false;
    // On the wizard's call setupMode is already true, so the open and reset switches are not
    // applied again.
    if (!s.setupMode) {
        const CommandLine::OpenSwitch open = CommandLine::ParseOpen(s.commandLine);
        if (open.given) {
            try {
                e.setDataPath(absoluteFolder(open.folder));
                e.setDataFile(open.name);
            } catch (const DbError& error) {
                // The file is opened for this run all the same.
                prompt().msgBox(nullptr, error.description(), MsgBox::Exclamation, "Quorvel");
            }
        }
        reset = CommandLine::HasResetDb(s.commandLine);
    }

    const QString file = e.ConnectionString();
    // The file counts as existing only when a data file is named and its connection path is a
    // regular file.
    const bool exists = !e.DataFile().isEmpty() && QFileInfo(file).isFile();
    const FirstWindow first = ChooseFirstWindow(e.GetLocalSetting("SetupDone", false), exists, reset);
    if (first == FirstWindow::WizardOpeningPage || first == FirstWindow::WizardDataFilePage) s.setupMode = true;
    const auto showWizard = s.commands.get(CommandKeys::ShowWizard);
    switch (first) {
    case FirstWindow::WizardOpeningPage:
        if (showWizard) showWizard(false, QString());
        break;
    case FirstWindow::WizardDataFilePage:
        // The wizard's data-file page is given the path in native separators.
        if (showWizard) showWizard(true, QDir::toNativeSeparators(file));
        break;
    case FirstWindow::Login: ShowLogin(); break;
    case FirstWindow::None: break;
    }
    return true;
}

void CloseDatabase()
{
    // The connection is closed whether or not an unload command is registered.
    if (const auto unload = services().commands.get(CommandKeys::UnloadWindows))
        unload({QStringLiteral("wizConfiguration"), QStringLiteral("frmLogin"), QStringLiteral("frmMenu")});
    env().CloseConnection();
}

} // namespace modMain
