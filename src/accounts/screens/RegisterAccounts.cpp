#include "accounts/screens/RegisterAccounts.h"

#include "accounts/PeriodService.h"
#include "accounts/PostingRules.h"
#include "accounts/screens/frmDebitCredit.h"
#include "platform/AppEnvironment.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterAccounts()
{
    CommandRegistry& commands = services().commands;
    // The menu's load brings the posting rules in step with the chart; a failure goes to the caller.
    commands.add(QStringLiteral("RequeryAccountRules"), [] { PostingRules::Requery(env().Connection()); });
    // "Start a new accounting period": asks, and reports its own failure.
    commands.add(QStringLiteral("StartNewPeriod"),
                 [] { PeriodService::StartNewPeriod(env().Connection(), services().today()); });
    // The debit and credit view of one cashbook row or invoice line (modal, made per use).
    WindowRegistry::instance().registerScreen(QStringLiteral("frmDebitCredit"), [] { return new frmDebitCredit; });
}
