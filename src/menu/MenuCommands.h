#pragma once

#include "platform/ReportOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ReportEngine;

// The rules behind the main menu's commands: the texts it shows, what it reads from the data
// file when it loads, and the procedures of other parts of the program that its commands call.
// Those procedures are commands of the services' command registry (platform/CommandKeys.h: the
// main menu's keys), registered by the part of the program that provides them; while one is
// absent its menu entry is disabled, or its load step is skipped.
namespace MenuCommands {

// The one message shown after the import: its result (or error) lines first, then at most 20
// warnings and "and n more warnings." for the rest.
QString ImportSummary(const QStringList& lines);

// ---- Load ---------------------------------------------------------------------------------

// "Quorvel v1.0 (build 650)", with " Medical Practitioners Edition" appended in that edition.
QString VersionText(int major, int minor, int revision, bool medical);
// The program's own version text.
QString VersionText();

// One text template of UTemplates.
struct TemplateEntry {
    QString Name;
    QString Type;
};
// The text templates by name. Raises DbError.
QList<TemplateEntry> Templates();
inline constexpr char NoTemplatesCaption[] = "(no templates found)";

// The steps of the load that need the data file, in order: the posting rules, the orphan
// records and the scheduled payments that have fallen due. A step without its procedure is
// skipped. A failing step is reported in a message and the next one runs.
void RunLoadSteps();

// True when the appointment book is to open when the menu first shows: in the medical edition,
// with the local setting "StartupTimesheet" a number that rounds to anything but 0.
bool StartupTimesheetPending(bool medicalEdition);

// ---- Section buttons ----------------------------------------------------------------------

// Whether the BAS or IAS report entry shows for the database setting "BASReporting" or
// "IASReporting": unless it is exactly "none".
bool ShowsTaxFormEntry(const QString& reportingSetting);

// ---- Commands -----------------------------------------------------------------------------

// The warning before the tax form rules screen; true when the user answered Yes.
QString TaxFormRulesWarning();
bool ConfirmTaxFormRules();

// "Export &BAS  calculations to Excel": refreshes the tax form account lists, asks for the
// quarter (with the "Export" and "Export Options" buttons) and writes the "BAS" workbook unless
// the dialog was cancelled. Returns true when the workbook was written; a failure is reported.
bool ExportBasCalculations(std::shared_ptr<ReportOptions>& options, ReportEngine* engine = nullptr);

// The help: the start page of the program's help folder (AppPath "help/index.html").
QString HelpIndexPath();
// The message shown when the help is not installed.
QString HelpMissingText(const QString& path);

// How the menu reports a failure of a step that it ran: the step, then the reason.
void ReportFailure(const QString& what, const QString& why);
// Runs a step of the menu's, a failure reported as ReportFailure does. True when it succeeded.
bool Guard(const QString& what, const std::function<void()>& step);
inline constexpr char MenuTitle[] = "Quorvel Menu";

} // namespace MenuCommands
