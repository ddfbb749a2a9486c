/*
 * Supplies the main menu's texts and the steps behind its commands: version and help texts, the
 * template list, the load steps and the BAS export. Procedures provided elsewhere are fetched from
 * the services' command registry by key and run only when registered. Each step runs inside Guard,
 * which shows any failure through ReportFailure and returns false, so a failing load step does not
 * stop the ones after it.
 */
#include "MenuCommands.h"

#include "BuildInfo.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Services.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/Vb.h"
#include "startup/modFunctions.h"
#include "startup/modMain.h"

#include <QDir>

namespace MenuCommands {

namespace {

} // namespace

QString VersionText(int major, int minor, int revision, bool medical)
{
    QString text = QStringLiteral("Quorvel v%1.%2 (build %3)").arg(major).arg(minor).arg(revision);
    if (medical) text += QStringLiteral(" Medical Practitioners Edition");
    return text;
}

QString VersionText()
{
    return VersionText(BuildInfo::VersionMajor, BuildInfo::VersionMinor, BuildInfo::VersionRevision,
                       modMain::IsMedicalEdition());
}

QList<TemplateEntry> Templates()
{
    QList<TemplateEntry> out;
    QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT Name, Type FROM UTemplates ORDER BY [Name]"));
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void RunLoadSteps()
{
    const CommandRegistry& commands = services().commands;
    if (const auto requery = commands.get(CommandKeys::RequeryAccountRules))
        Guard(QStringLiteral("The trial balance rules could not be refreshed."), requery);
    Guard(QStringLiteral("Records left without their parent could not be removed."),
            [] { modFunctions::DeleteOrphanRecords(); });
    if (const auto due = commands.get(CommandKeys::ProcessDueScheduledPayments))
        Guard(QStringLiteral("The scheduled payments that have fallen due could not be processed."), due);
}

bool StartupTimesheetPending(bool medicalEdition)
{
    if (!medicalEdition) return false;
    // The setting is read as a number and rounded half to even, so "0.5" rounds to 0 and stays off
    // while "1.5" rounds to 2 and is on.
    return vb::RoundHalfEven(vb::Val(env().GetLocalSetting(QStringLiteral("StartupTimesheet"), true)), 0) != 0;
}

// Exact, case-sensitive comparison: "None" or "" still shows the entry.
bool ShowsTaxFormEntry(const QString& reportingSetting) { return reportingSetting != QStringLiteral("none"); }

QString TaxFormRulesWarning()
{
    return QStringLiteral("Making changes to the current settings will affect the calculations associated with the "
                          "BAS & IAS Reports. If you are unsure about using these settings, please consult the "
                          "software manufacturer first.")
           + QStringLiteral("\r\n\r\n") + QStringLiteral("Continue?");
}

bool ConfirmTaxFormRules()
{
    // DefaultButton2 makes No the default answer of the Yes/No box.
    return prompt().msgBox(nullptr, TaxFormRulesWarning(),
                           int(MsgBox::YesNo) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton2),
                           QStringLiteral("Warning"))
           == MsgBox::Yes;
}

bool ExportBasCalculations(std::shared_ptr<ReportOptions>& options, ReportEngine* engine)
{
    const CommandRegistry& commands = services().commands;
    const auto exportToExcel = commands.get(CommandKeys::ExportToExcel);
    // Without the workbook export registered nothing runs, not even the refresh.
    if (!exportToExcel) return false;
    ReportEngine& e = engine ? *engine : reportEngine();
    // The refresh is optional: when absent the dialog still shows; when it fails the export stops
    // with its message.
    if (const auto update = commands.get(CommandKeys::UpdateTaxformAccountLists);
        update && !Guard(QStringLiteral("The tax form account lists could not be refreshed."), update))
        return false;
    long flags = 67;
    long result = 0;
    if (!Guard(QStringLiteral("The export options could not be shown."), [&] {
            // result is set inside the guarded step; if showing the dialog fails, false returns
            // before result is read.
            result = e.ShowOptions(flags, options, {QStringLiteral("-1:Export"), QStringLiteral("-2:Export Options")});
        }))
        return false;
    // Cancelling ends quietly, with no message.
    if (result == ReportEngine::Cancelled) return false;
    return Guard(QStringLiteral("The BAS calculations could not be exported."),
                   [&] { exportToExcel(QStringLiteral("BAS"), options); });
}

// cleanPath removes the doubled separator when SharedPath already ends with one.
QString HelpIndexPath() { return QDir::cleanPath(env().SharedPath() + QStringLiteral("/help/index.html")); }

QString HelpMissingText(const QString& path)
{
    return QStringLiteral("The help is not installed on this computer.") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("It was looked for at ") + QDir::toNativeSeparators(path) + QStringLiteral(".");
}

bool Guard(const QString& what, const std::function<void()>& step)
{
    // The failure's description becomes the reason under the step's text.
    return Guarded::Run(step, [&](const Guarded::Failure& failure) { ReportFailure(what, failure.description); });
}

void ReportFailure(const QString& what, const QString& why)
{
    // No parent window; the reason follows the step after a blank line.
    prompt().msgBox(nullptr, what + QStringLiteral("\r\n\r\n") + why, int(MsgBox::Exclamation), QString::fromLatin1(MenuTitle));
}

QString ImportSummary(const QStringList& lines)
{
    constexpr int MaxWarnings = 20;
    QStringList results;
    QStringList warnings;
    // Lines starting with "Warning" (case-sensitive) are warnings; the rest keep their order as
    // results and always come first.
    for (const QString& line : lines) (line.startsWith(QLatin1String("Warning")) ? warnings : results) << line;
    QStringList shown = results;
    shown += warnings.mid(0, MaxWarnings);
    // Example: 25 warnings show the first 20, then "and 5 more warnings.".
    if (warnings.size() > MaxWarnings) shown << QStringLiteral("and %1 more warnings.").arg(warnings.size() - MaxWarnings);
    return shown.join(QLatin1Char('\n'));
}

} // namespace MenuCommands
