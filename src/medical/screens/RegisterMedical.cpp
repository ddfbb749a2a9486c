#include "medical/screens/RegisterMedical.h"

#include "medical/MedicalReports.h"
#include "medical/screens/frmPrices.h"
#include "platform/Services.h"
#include "medical/screens/frmTimesheet.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterMedical()
{
    // The menu keeps one appointment book; the record search and the invoice screen take the open
    // one or make another.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmTimesheet"), [] { return new frmTimesheet; });
    WindowRegistry::instance().registerScreen(QStringLiteral("frmPrices"), [] { return new frmPrices; });
    MedicalReports::Register(services().reportBuilders);
}
