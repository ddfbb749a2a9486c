#include "SettingsScreens.h"

#include "menu/screens/frmEditTemplate.h"
#include "menu/screens/frmNumbers.h"
#include "menu/screens/frmOptions.h"
#include "menu/screens/frmSettings.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/screens/frmUsers.h"

void RegisterSettingsScreens()
{
    WindowRegistry& registry = WindowRegistry::instance();
    // Only a user allowed to edit users gets the users screen; the refusal is said in a message.
    registry.registerScreen(QStringLiteral("frmUsers"), []() -> QWidget* {
        return frmUsers::MayOpen() ? new frmUsers : nullptr;
    });
    registry.registerScreen(QStringLiteral("frmOptions"), [] { return new frmOptions; });
    registry.registerScreen(QStringLiteral("frmSettings"), [] { return new frmSettings; });
    registry.registerScreen(QStringLiteral("frmNumbers"), [] { return new frmNumbers; });
    // The caller sets Key (setKey, or the "Key" property) before showing it.
    registry.registerScreen(QStringLiteral("frmEditTemplate"), [] { return new frmEditTemplate; });
}
