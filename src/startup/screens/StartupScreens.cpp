/*
 * Defines three window actions and registers them in the services' command registry under the
 * ShowWizard, ShowLogin and UnloadWindows keys. Each action creates or fetches its window through
 * the window registry and brings it to the front.
 */
#include "StartupScreens.h"

#include "controls/screens/frmPicker.h"
#include "frmLogin.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/modMain.h"
#include "wizConfiguration.h"

namespace StartupScreens {

namespace {
void showWizard(bool onDataFilePage, const QString& dataFilePath)
{
    auto* wizard = new wizConfiguration;
    WindowRegistry::instance().add(wizard, "wizConfiguration");
    // A new wizard is built on every call; the path is passed on only when the caller asks for the
    // data file page.
    if (onDataFilePage) wizard->EnterOnDataFilePage(dataFilePath);
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
}

void showLogin()
{
    frmLogin* login = WindowRegistry::instance().single<frmLogin>("frmLogin", [] { return new frmLogin; });
    login->show();
    login->raise();
    login->activateWindow();
}

void unloadWindowsExcept(const QStringList& keep)
{
    DropPicker();
    WindowRegistry::instance().unloadAllExcept(keep);
}
} // namespace

void Register()
{
    CommandRegistry& commands = services().commands;
    commands.add(CommandKeys::ShowWizard, showWizard);
    commands.add(CommandKeys::ShowLogin, showLogin);
    commands.add(CommandKeys::UnloadWindows, unloadWindowsExcept);
}

} // namespace StartupScreens
