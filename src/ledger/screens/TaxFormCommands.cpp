/*
 * Implements the two tax form commands and registers them in the services' command registry under
 * their keys. The export reads the report options and asks about unreconciled rows. It then has
 * the BAS calculation write the workbook while a progress window, made through a factory, reports
 * its steps, and finally opens the file it wrote. The account-list refresh runs the tax form
 * rules' update under Guarded::Run, which reports a failure with the given title and message.
 */
#include "ledger/screens/TaxFormCommands.h"

#include "ledger/BasCalculation.h"
#include "ledger/TaxFormRules.h"
#include "ledger/UnreconciledRows.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/ReportOptions.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProgressDialog>
#include <QUrl>

namespace TaxFormCommands {

namespace {

// The progress window of the export, shown while it lives.
class ProgressWindow : public BasCalculation::ExportProgress {
public:
    // The bar runs from 0 to 1000, has no cancel button and appears at once. Processing events
    // right after show paints it before the export starts its work.
    ProgressWindow()
        : m_dialog(QStringLiteral("Exporting"), QString(), 0, 1000, QApplication::activeWindow())
    {
        m_dialog.setObjectName(QStringLiteral("frmProgress"));
        m_dialog.setWindowTitle(QStringLiteral("Export"));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(0);
        m_dialog.setMinimumWidth(320);
        m_dialog.show();
        QApplication::processEvents();
    }
    void setLabel(const QString& text) override { m_dialog.setLabelText(text); }
    // A fraction is scaled onto the 0 to 1000 range, so 0.25 sets 250. The events processed here
    // keep the window painted while the export runs.
    void setProgress(double fraction) override
    {
        m_dialog.setValue(int(fraction * 1000));
        QApplication::processEvents();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void UpdateTaxformAccountLists()
{
    Guarded::Run(QStringLiteral("Tax form rules"),
                 [] { TaxFormRules::UpdateTaxformAccountLists(env().Connection()); },
                 QStringLiteral("The account lists of the tax form rules could not be brought up to date."));
}

void ExportToExcel(const QString& Name, std::shared_ptr<ReportOptions>& Options)
{
    // A null Options runs the export with default options instead of failing.
    const ReportOptions options = Options ? *Options : ReportOptions();
    if (!UnreconciledRows::AskToGoOn(env().Connection(), options))
        return;
    // The export builds its progress window through this factory. An empty path means nothing was
    // written, so nothing is opened.
    const QString path = BasCalculation::ExportToExcel(Name, options, [] { return std::make_unique<ProgressWindow>(); });
    if (path.isEmpty()) return;
    const QUrl url = QUrl::fromLocalFile(path);
    // An opener set in the services replaces the desktop's. Only a failure to open reaches the
    // message, because the file is already saved by then.
    const auto& openUrl = services().openUrl;
    if (!(openUrl ? openUrl(url) : QDesktopServices::openUrl(url)))
        prompt().msgBox(nullptr, QStringLiteral("The workbook was saved as %1, but no spreadsheet program could open it.").arg(path),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Export"));
}

void Register()
{
    CommandRegistry& commands = services().commands;
    commands.add(CommandKeys::UpdateTaxformAccountLists, [] { UpdateTaxformAccountLists(); });
    commands.add(CommandKeys::ExportToExcel, ExportToExcel);
}

} // namespace TaxFormCommands
