#include "modMain.h"

#include "CommandLine.h"
#include "StartupHost.h"
#include "modUpgrade.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/RegistryReader.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace modMain {

namespace {

bool g_setupMode = false;
QString g_commandLine;
StartupHost* g_host = nullptr;
RegistryReader* g_reader = nullptr;
UpgradeFunction g_upgrade;

const QString kInternational = QStringLiteral("Control Panel\\International");

// A data folder named relative to where the program was started.
QString absoluteFolder(const QString& folder)
{
    QString f = folder;
    f.replace('\\', '/');
    if (!f.isEmpty() && QDir::isAbsolutePath(f)) return f;
    QString abs = QDir::current().absoluteFilePath(f);
    if (!abs.endsWith('/')) abs += '/';
    return abs;
}

} // namespace

bool SetupMode() { return g_setupMode; }
void setSetupMode(bool on) { g_setupMode = on; }
void setCommandLine(const QString& text) { g_commandLine = text; }
QString commandLine() { return g_commandLine; }
void setHost(StartupHost* host) { g_host = host; }
StartupHost* host() { return g_host; }
void setRegistryReader(RegistryReader* reader) { g_reader = reader; }
void setUpgradeDataFile(UpgradeFunction f) { g_upgrade = std::move(f); }

bool RunUpgradeDataFile(IProgress* progress, bool quiet)
{
    return g_upgrade ? g_upgrade(progress, quiet) : modUpgrade::UpgradeDataFile(progress, quiet);
}

QString DateQuestionText()
{
    return QStringLiteral(
               "Quorvel is designed to work with Australian dates. You system is configured to display dates in a "
               "different format, and thus Quorvel may not perform correctly on this system. You can change the "
               "date format to the Australian standard 'dd/mm/yyyy' via Control Panel > Regional Settings.")
           + "\r\n\r\n" + QStringLiteral("Do you want to continue running Quorvel?");
}

bool CheckShortDateFormat(RegistryReader& reader)
{
    const QString format = reader.ReadValue(RegistryReader::CurrentUser, kInternational, "sShortDate");
    if (format.isEmpty())
        return reader.ReadValue(RegistryReader::CurrentUser, kInternational, "Locale") == QLatin1String("00000C09");
    static const QRegularExpression dayFirst(QStringLiteral("dd?/mm?/yy(yy)?"),
                                             QRegularExpression::CaseInsensitiveOption);
    return dayFirst.match(format).hasMatch();
}

bool CheckShortDateFormat()
{
    if (g_reader) return CheckShortDateFormat(*g_reader);
    RegistryReader reader;
    return CheckShortDateFormat(reader);
}

bool IsMedicalEdition()
{
#ifdef QUORVEL_MEDICAL_EDITION
    return true;
#else
    return false;
#endif
}

FirstWindow ChooseFirstWindow(const QString& setupDone, bool fileExists, bool resetRequested)
{
    if (vb::Val(setupDone) == 0) return FirstWindow::WizardOpeningPage;
    if (!fileExists || resetRequested) return FirstWindow::WizardDataFilePage;
    return FirstWindow::Login;
}

bool Main()
{
    if (!CheckShortDateFormat()) {
        if (prompt().msgBox(DateQuestionText(), DateQuestionFlags, DateQuestionTitle) != MsgBox::Yes) return false;
    }

    AppEnvironment& e = env();
    bool reset = false;
    if (!g_setupMode) {
        const CommandLine::OpenSwitch open = CommandLine::ParseOpen(g_commandLine);
        if (open.given) {
            e.setDataPath(absoluteFolder(open.folder));
            e.setDataFile(open.name);
        }
        reset = CommandLine::HasResetDb(g_commandLine);
    }

    const QString file = e.ConnectionString();
    const bool exists = !e.DataFile().isEmpty() && QFileInfo(file).isFile();
    const FirstWindow first = ChooseFirstWindow(e.GetLocalSetting("SetupDone", false), exists, reset);
    if (first == FirstWindow::WizardOpeningPage || first == FirstWindow::WizardDataFilePage) g_setupMode = true;
    if (!g_host) return true;
    switch (first) {
    case FirstWindow::WizardOpeningPage: g_host->showWizard(false, QString()); break;
    case FirstWindow::WizardDataFilePage: g_host->showWizard(true, QDir::toNativeSeparators(file)); break;
    case FirstWindow::Login: g_host->showLogin(); break;
    case FirstWindow::None: break;
    }
    return true;
}

void CloseDatabase()
{
    if (g_host) g_host->unloadWindowsExcept({QStringLiteral("wizConfiguration"), QStringLiteral("frmLogin"),
                                              QStringLiteral("frmMenu")});
    env().CloseConnection();
}

} // namespace modMain
