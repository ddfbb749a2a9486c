#include "bankimport/screens/RegisterBankimport.h"

#include "bankimport/screens/frmSimilar.h"
#include "bankimport/screens/frmWorksheets.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterBankimport()
{
    // A new possible-duplicate dialog for each transaction checked; its owner deletes it.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmSimilar"), [] { return new frmSimilar; });
    // The one worksheets screen; the menu finds the loaded one before making another.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmWorksheets"), [] { return new frmWorksheets; });
}
