#include "bankimport/screens/RegisterBankimport.h"

#include "bankimport/screens/frmSimilar.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterBankimport()
{
    // A new possible-duplicate dialog for each transaction checked; its owner deletes it.
    WindowRegistry::instance().registerScreen(QStringLiteral("frmSimilar"), [] { return new frmSimilar; });
}
