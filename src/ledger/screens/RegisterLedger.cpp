#include "ledger/screens/RegisterLedger.h"

#include "ledger/FinancialStatements.h"
#include "ledger/LedgerCharts.h"
#include "ledger/TaxFormReports.h"
#include "ledger/TotalsCarry.h"
#include "ledger/screens/TaxFormCommands.h"
#include "ledger/screens/frmBudget.h"
#include "ledger/screens/frmDepreciate.h"
#include "ledger/screens/frmDepreciateSell.h"
#include "ledger/screens/frmTaxCodes.h"
#include "ledger/screens/frmTaxRates.h"
#include "ledger/screens/frmTaxformRules.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterLedger()
{
    WindowRegistry& registry = WindowRegistry::instance();
    // The cashbook's depreciation popups: it makes each once, keeps it and connects to Confirmed.
    registry.registerScreen(QStringLiteral("frmDepreciate"), [] { return new frmDepreciate; });
    registry.registerScreen(QStringLiteral("frmDepreciateSell"), [] { return new frmDepreciateSell; });
    registry.registerScreen(QStringLiteral("frmTaxformRules"), [] { return new frmTaxformRules; });
    registry.registerScreen(QStringLiteral("frmTaxCodes"), [] { return new frmTaxCodes; });
    registry.registerScreen(QStringLiteral("frmTaxRates"), [] { return new frmTaxRates; });
    registry.registerScreen(QStringLiteral("frmBudget"), [] { return new frmBudget; });
    // The tax form commands: the account lists' refresh and the BAS workbook.
    TaxFormCommands::Register();
    // The activity statements and their calculations report, from the BAS figures.
    services().reportBuilders.add(QStringLiteral("BAS"), std::make_shared<TaxFormReports::FormReport>(QStringLiteral("BAS")));
    services().reportBuilders.add(QStringLiteral("IAS"), std::make_shared<TaxFormReports::FormReport>(QStringLiteral("IAS")));
    services().reportBuilders.add(QStringLiteral("BASCalculations"), std::make_shared<TaxFormReports::CalculationsReport>());
    FinancialStatements::Register(services().reportBuilders);
    // The profit and loss charts and the budget chart.
    LedgerCharts::Register(services().chartBuilders);
    // The closings the connection keeps are stored for the next process as the data file closes.
    services().commands.add(CommandKeys::DataFileClosing, TotalsCarry::StoreKept);
}
