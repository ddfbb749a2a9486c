#include "platform/AppEnvironment.h"
#include "platform/Services.h"
#include "platform/widgets/ApplicationFilters.h"
#include "platform/widgets/QtPrompt.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/CommandLine.h"
#include "startup/modMain.h"
#include "ResourceUtil.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QThread>

// Every subsystem's Register function of this program, in the order the build declares them
// (generated).
void RegisterSubsystems();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setOrganizationName("Quorvel");
    QApplication::setWindowIcon(QIcon(QV_MEDICAL_EDITION ? QStringLiteral(":/icons/quorvel-medical-256.png")
                                                         : QStringLiteral(":/icons/quorvel-256.png")));
    // Access keys and accessible names, windows wholly on the screen, the click that closes a list
    // (the screen tests install the same).
    ApplicationFilters::Install(&app);
    // A template that cannot be found is told in a message box on the window thread, and logged
    // from any other.
    ResourceUtil::SetErrorReporter([](const QString& title, const QString& text) {
        if (QThread::currentThread() == qApp->thread()) QMessageBox::critical(nullptr, title, text);
        else qCritical("%s: %s", qPrintable(title), qPrintable(text));
    });

    QtPrompt prompt;
    WindowRegistry windows;
    Services services;
    services.prompt = &prompt;
    services.reportEngine = &QtReportEngine::instance();
    services.windows = &windows;
    services.commandLine = CommandLine::FromArguments(QApplication::arguments());
    services.medicalEdition = QV_MEDICAL_EDITION != 0; // quorvel-medical, the medical practitioners' edition
    ServicesScope installed(services);
    RegisterSubsystems();

    if (!modMain::Main()) return 0;
    const int exitCode = app.exec();
    // The data file is closed while the services still stand, so what the program keeps for the
    // next process goes into it first.
    env().CloseConnection();
    return exitCode;
}
