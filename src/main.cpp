#include "platform/Prompt.h"
#include "platform/widgets/QtPrompt.h"
#include "startup/CommandLine.h"
#include "startup/modMain.h"
#include "startup/modUpgrade.h"
#include "platform/ReportEngine.h"
#include "platform/widgets/QtReportEngine.h"
#include "startup/screens/StartupScreens.h"
#include "menu/screens/ScreenCatalogue.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setOrganizationName("Quorvel");

    QtPrompt qtPrompt;
    setPrompt(&qtPrompt);
    StartupScreens::install();
    RegisterScreens();
    setReportEngine(&QtReportEngine::instance());
    modUpgrade::Hooks upgradeHooks;
    upgradeHooks.busyPointer = [](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    modUpgrade::setHooks(upgradeHooks);
    modMain::setCommandLine(CommandLine::FromArguments(QApplication::arguments()));

    if (!modMain::Main()) return 0;
    const int result = app.exec();
    setPrompt(nullptr);
    return result;
}
