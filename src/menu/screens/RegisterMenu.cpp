#include "RegisterMenu.h"

#include "frmEditTemplate.h"
#include "frmMenu.h"
#include "frmNumbers.h"
#include "frmOptions.h"
#include "frmSettings.h"
#include "wizMini.h"
#include "menu/CashbookReport.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterMenu()
{
    WindowRegistry& windows = WindowRegistry::instance();
    windows.registerScreen(QStringLiteral("frmMenu"), [] { return new frmMenu; });
    windows.registerScreen(QStringLiteral("frmOptions"), [] { return new frmOptions; });
    windows.registerScreen(QStringLiteral("frmSettings"), [] { return new frmSettings; });
    windows.registerScreen(QStringLiteral("frmNumbers"), [] { return new frmNumbers; });
    // The caller sets Key (setKey, or the "Key" property) before showing it.
    windows.registerScreen(QStringLiteral("frmEditTemplate"), [] { return new frmEditTemplate; });
    // The cashbook report belongs with the cashbook export.
    services().reportBuilders.add(QStringLiteral("Cashbook"), std::make_shared<CashbookReport>());
    // A screen's guide button: the guide window lists the guides written for that screen.
    services().commands.add(CommandKeys::ShowGuide, [](const QString& formName) {
        wizMini* guide = wizMini::instance();
        guide->setFormName(formName);
        guide->show();
        guide->raise();
    });
}
