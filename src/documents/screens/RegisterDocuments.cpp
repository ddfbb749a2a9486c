#include "documents/screens/RegisterDocuments.h"

#include "documents/QuoteReport.h"
#include "documents/screens/frmQuotes.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

#include <memory>

void RegisterDocuments()
{
    services().reportBuilders.add(QStringLiteral("Quote"), std::make_shared<QuoteReport>());
    WindowRegistry::instance().registerScreen(QStringLiteral("frmQuotes"), [] { return new frmQuotes; });
}
