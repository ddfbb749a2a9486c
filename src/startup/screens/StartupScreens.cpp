#include "StartupScreens.h"

#include "controls/screens/frmPicker.h"
#include "frmLogin.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/modMain.h"
#include "wizConfiguration.h"

void StartupScreens::showWizard(bool onDataFilePage, const QString& dataFilePath)
{
    auto* wizard = new wizConfiguration;
    WindowRegistry::instance().add(wizard, "wizConfiguration");
    if (onDataFilePage) wizard->EnterOnDataFilePage(dataFilePath);
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
}

void StartupScreens::showLogin()
{
    frmLogin* login = WindowRegistry::instance().single<frmLogin>("frmLogin", [] { return new frmLogin; });
    login->show();
    login->raise();
    login->activateWindow();
}

void StartupScreens::unloadWindowsExcept(const QStringList& keep)
{
    DropPicker();
    WindowRegistry::instance().unloadAllExcept(keep);
}

void StartupScreens::install()
{
    static StartupScreens screens;
    modMain::setHost(&screens);
}
