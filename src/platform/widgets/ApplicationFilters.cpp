/*
 * Installs the program's three application-wide event filters, in a fixed order, at most once per
 * application.
 */
#include "platform/widgets/ApplicationFilters.h"

#include "platform/widgets/Accessibility.h"
#include "platform/widgets/ClosingClick.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>

namespace ApplicationFilters {

void Install(QApplication* app)
{
    // This property marks the application, so a second call installs no second copy of any filter.
    if (app->property("applicationFiltersInstalled").toBool()) return;
    app->setProperty("applicationFiltersInstalled", true);
    Accessibility::InstallForApplication(app);
    ScreenFit::InstallForApplication(app);
    ClosingClick::InstallForApplication(app);
}

} // namespace ApplicationFilters
