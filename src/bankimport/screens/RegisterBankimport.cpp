#include "bankimport/screens/RegisterBankimport.h"

#include "bankimport/WorksheetReport.h"
#include "bankimport/screens/frmWorksheets.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterBankimport()
{
    // The one worksheets screen; the menu finds the loaded one before making another.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmWorksheets"), [] { return new frmWorksheets; });
    // The bank statement report with a worksheet's lines after it; it takes the place of the
    // cashbook's (registered before this), which it shows alone without a worksheet.
    services().reportBuilders.add(QStringLiteral("BankStatement"), &WorksheetReport::Build);
}
