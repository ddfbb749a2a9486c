#include "medical/screens/RegisterMedical.h"

#include "medical/AppointmentReports.h"
#include "medical/MedicalReports.h"
#include "medical/screens/frmPrices.h"
#include "medical/modMD.h"
#include "medical/screens/frmTimesheet.h"
#include "platform/AppEnvironment.h"
#include "platform/ILog.h"
#include "platform/IProgress.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterMedical()
{
    // The menu keeps one appointment book; the record search and the invoice screen take the open
    // one or make another.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmTimesheet"), [] { return new frmTimesheet; });
    WindowRegistry::instance().registerScreen(QStringLiteral("frmPrices"), [] { return new frmPrices; });
    MedicalReports::Register(services().reportBuilders);
    AppointmentReports::Register(services().reportBuilders);
    // The menu's import of the practice software's patient file ("ImportMDPatients"); the entry
    // stays disabled in a program without it.
    services().commands.add(
        CommandKeys::ImportMDPatients,
        [](const QString& path, IProgress* progress, ILog* log) {
            modMD::ImportMDPatients(env().Connection(), path, progress, log);
        });
}
