#include "cashbook/screens/RegisterCashbook.h"

#include "cashbook/CashbookReports.h"
#include "cashbook/screens/frmAccrue.h"
#include "cashbook/screens/frmReconcile.h"
#include "cashbook/screens/frmTransactions.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterCashbook()
{
    CashbookReports::Register(services().reportBuilders);
    WindowRegistry& windows = WindowRegistry::instance();
    windows.registerScreen(QStringLiteral("frmTransactions"), [] { return new frmTransactions; });
    // The cashbook's own popups, made by the window at load.
    windows.registerScreen(QStringLiteral("frmReconcile"), [] { return new frmReconcile; });
    windows.registerScreen(QStringLiteral("frmAccrue"), [] { return new frmAccrue; });
}
