#include "accounts/screens/RegisterAccounts.h"

#include "accounts/BookReports.h"
#include "accounts/PeriodService.h"
#include "accounts/PostingRules.h"
#include "accounts/screens/frmAccountRules.h"
#include "accounts/screens/frmAccounts.h"
#include "accounts/screens/frmDebitCredit.h"
#include "accounts/screens/frmOpeningBalances.h"
#include "platform/AppEnvironment.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterAccounts()
{
    CommandRegistry& commands = services().commands;
    // The menu's load brings the posting rules in step with the chart; a failure goes to the caller.
    commands.add(CommandKeys::RequeryAccountRules, [] { PostingRules::Requery(env().Connection()); });
    // "Start a new accounting period": asks, and reports its own failure.
    commands.add(CommandKeys::StartNewPeriod,
                 [] { PeriodService::StartNewPeriod(env().Connection(), services().today()); });
    BookReports::Register(services().reportBuilders);
    WindowRegistry& screens = WindowRegistry::instance();
    screens.registerScreen(QStringLiteral("frmAccounts"), [] { return new frmAccounts; });
    screens.registerScreen(QStringLiteral("frmAccountRules"), [] { return new frmAccountRules; });
    screens.registerScreen(QStringLiteral("frmOpeningBalances"), [] { return new frmOpeningBalances; });
    // The debit and credit view of one cashbook row or invoice line (modal, made per use).
    screens.registerScreen(QStringLiteral("frmDebitCredit"), [] { return new frmDebitCredit; });
}
