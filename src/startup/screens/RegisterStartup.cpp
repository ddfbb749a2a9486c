#include "RegisterStartup.h"

#include "StartupScreens.h"
#include "frmUsers.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterStartup()
{
    StartupScreens::Register();
    // Only a user allowed to edit users gets the users screen; the refusal is said in a message.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmUsers"), []() -> QWidget* {
        return frmUsers::MayOpen() ? new frmUsers : nullptr;
    });
}
