#include "cashbook/screens/RegisterCashbook.h"

#include "cashbook/screens/frmTransactions.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterCashbook()
{
    WindowRegistry::instance().registerScreen(QStringLiteral("frmTransactions"), [] { return new frmTransactions; });
}
