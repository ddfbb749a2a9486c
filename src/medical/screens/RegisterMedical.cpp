#include "medical/screens/RegisterMedical.h"

#include "medical/screens/frmTimesheet.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterMedical()
{
    // The menu keeps one appointment book; the record search and the invoice screen take the open
    // one or make another.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmTimesheet"), [] { return new frmTimesheet; });
}
