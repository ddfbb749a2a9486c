#include "accounts/screens/RegisterAccounts.h"

#include "accounts/PeriodService.h"
#include "accounts/PostingRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Services.h"

void RegisterAccounts()
{
    CommandRegistry& commands = services().commands;
    // The menu's load brings the posting rules in step with the chart; a failure goes to the caller.
    commands.add(QStringLiteral("RequeryAccountRules"), [] { PostingRules::Requery(env().Connection()); });
    // "Start a new accounting period": asks, and reports its own failure.
    commands.add(QStringLiteral("StartNewPeriod"),
                 [] { PeriodService::StartNewPeriod(env().Connection(), services().today()); });
}
