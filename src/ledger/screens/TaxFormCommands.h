#pragma once

#include <QString>
#include <memory>

class ReportOptions;

// The tax form commands that the main menu and the report commands call by name: the refresh of
// the account lists and the workbook export, with the windows they need.
namespace TaxFormCommands {

// Recomputes the account lists of the tax form rules; a failure is shown in a critical message
// and leaves every list as it was.
void UpdateTaxformAccountLists();
// Writes the workbook of that name for the period of Options under a progress window and opens
// it in the desktop's spreadsheet program.
void ExportToExcel(const QString& Name, std::shared_ptr<ReportOptions>& Options);

// Puts both commands into the services' command registry.
void Register();

} // namespace TaxFormCommands
