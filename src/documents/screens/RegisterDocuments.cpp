#include "documents/screens/RegisterDocuments.h"

#include "documents/screens/wizLoan.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterDocuments()
{
    // A new loan wizard for each opener (the loan schedules screen), which sets cn.
    WindowRegistry::instance().registerScreen(QStringLiteral("wizLoan"), [] { return new wizLoan; });
}
