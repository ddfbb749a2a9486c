/*
 * Turns report and chart names into open windows. OpenReport and OpenChart return document objects
 * whose show callback leads back to showReport or showChart on this engine. Those render from the
 * builder found by name in the services' registries and the environment's connection, register the
 * window and remember it in a QPointer. ShowOptions runs the options dialog modally over the
 * active window.
 */
#include "platform/widgets/QtReportEngine.h"

#include "platform/AppEnvironment.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"
#include "platform/widgets/frmReportOptions.h"

#include <QApplication>

QtReportEngine& QtReportEngine::instance()
{
    // A function-local static lives until the program ends, so the `this` captured by the
    // documents' callbacks stays valid.
    static QtReportEngine engine;
    return engine;
}

RenderedReport QtReportEngine::Render(const ReportDocument& document)
{
    const auto builder = services().reportBuilders.find(document.name());
    // An unknown name raises ReportError with code 1 before the database is touched.
    if (!builder)
        throw ReportError(1, QStringLiteral("There is no report named \"") + document.name() + QStringLiteral("\"."));
    QSqlDatabase db = env().Connection();
    const ReportModel model = builder->Stream(document.parameters(), db);
    return ReportRenderer::Render(document.name(), model,
                                  ReportRenderer::OptionsFor(db, document.parameters(), services().today()));
}

std::shared_ptr<ReportDocument> QtReportEngine::OpenReport(const QString& name)
{
    return std::make_shared<ReportDocument>(name, [this](ReportDocument& d) { showReport(d); });
}

std::shared_ptr<ReportChart> QtReportEngine::OpenChart(const QString& name)
{
    return std::make_shared<ReportChart>(name, [this](ReportChart& c) { showChart(c); });
}

long QtReportEngine::ShowOptions(long& flags, std::shared_ptr<ReportOptions>& options, const QStringList& presets)
{
    if (!options)
        options = std::make_shared<ReportOptions>();
    // Null options are made fresh, so the dialog always has an object to edit.
    frmReportOptions dialog(flags, *options, presets, QApplication::activeWindow());
    const int result = dialog.exec();
    // A cancelled dialog leaves `options` as it was; any other result copies the dialog's options
    // back.
    if (result != Cancelled)
        *options = dialog.options();
    return result;
}

void QtReportEngine::showReport(ReportDocument& document)
{
    // Render may throw, and then no window is made or registered.
    auto* window = new frmReport(document.name(), Render(document));
    WindowRegistry::instance().add(window, QStringLiteral("frmReport"));
    // The QPointer goes null when the window is destroyed, which is how lastReportWindow returns
    // nullptr once it is closed.
    m_lastReport = window;
    window->show();
    window->raise();
}

void QtReportEngine::showChart(ReportChart& chart)
{
    const ChartBuilderRegistry::Function builder = services().chartBuilders.find(chart.name());
    if (!builder)
        throw ReportError(1, QStringLiteral("There is no chart named \"") + chart.name() + QStringLiteral("\"."));
    const ReportParameters& p = chart.parameters();
    auto* window = new frmReportChart(builder(p, env().Connection()), p.value(QStringLiteral("charttype")).toInt());
    WindowRegistry::instance().add(window, QStringLiteral("frmReportChart"));
    m_lastChart = window;
    window->show();
    window->raise();
}
