#include "platform/widgets/QtReportEngine.h"

#include "platform/AppEnvironment.h"
#include "platform/ReportContent.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"
#include "platform/widgets/frmReportOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QMutex>

#if __has_include("ResourceUtil.h")
#include "ResourceUtil.h"
#define QV_LINKS_RESOURCE 1
#endif

namespace {

// The bytes of a resource of the template library by its upper-case name.
QByteArray loadResource(const QString& name, bool* ok)
{
#ifdef QV_LINKS_RESOURCE
    return ResourceUtil::LoadByName(name, ok);
#else
    // Until the program links the library, load it beside the program: its resources register
    // themselves when it is loaded.
    static QMutex mutex;
    {
        QMutexLocker lock(&mutex);
        static bool tried = false;
        if (!tried && !QFile::exists(QStringLiteral(":/Resource/CASHBOOK"))) {
            tried = true;
            for (const QString& dir : {QCoreApplication::applicationDirPath(),
                                       QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")}) {
                auto* library = new QLibrary(dir + QStringLiteral("/Resource")); // kept loaded
                if (library->load())
                    break;
                delete library;
            }
        }
    }
    QFile file(QStringLiteral(":/Resource/") + name.toUpper());
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
#endif
}

} // namespace

QtReportEngine& QtReportEngine::instance()
{
    static QtReportEngine engine;
    return engine;
}

QString QtReportEngine::LoadTemplate(const QString& reportName, bool* found)
{
    bool ok = false;
    const QByteArray bytes = loadResource(reportName.toUpper(), &ok);
    if (found)
        *found = ok && !bytes.isEmpty();
    if (ok && !bytes.isEmpty())
        return QString::fromUtf8(bytes);
    return ReportContent::FallbackTemplate(reportName);
}

QString QtReportEngine::StyleSheet()
{
    bool ok = false;
    const QByteArray bytes = loadResource(QStringLiteral("_COMMON-C.CSS"), &ok);
    return ok ? QString::fromUtf8(bytes) : QString();
}

QString QtReportEngine::RenderHtml(const ReportDocument& document)
{
    const ReportContent content = ReportContent::Build(document.name(), document.parameters(), env().Connection());
    return content.Fill(LoadTemplate(document.name()));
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
    frmReportOptions dialog(flags, *options, presets, QApplication::activeWindow());
    const int result = dialog.exec();
    if (result != Cancelled)
        *options = dialog.options();
    return result;
}

void QtReportEngine::showReport(ReportDocument& document)
{
    auto* window = new frmReport(document.name(), RenderHtml(document), StyleSheet());
    WindowRegistry::instance().add(window, QStringLiteral("frmReport"));
    m_lastReport = window;
    window->show();
    window->raise();
}

void QtReportEngine::showChart(ReportChart& chart)
{
    const ReportParameters& p = chart.parameters();
    QString title = p.text(QStringLiteral("description"));
    const bool fraction = p.value(QStringLiteral("fractionofsales")).toBool();
    if (fraction)
        title += QStringLiteral(" as a fraction of sales");
    title += QStringLiteral(" from ") + p.text(QStringLiteral("startdate")) + QStringLiteral(" to ")
             + p.text(QStringLiteral("enddate"));
    auto* window = new frmReportChart(title, ReportContent::ChartValues(p, env().Connection()),
                                      p.value(QStringLiteral("charttype")).toInt(), fraction);
    WindowRegistry::instance().add(window, QStringLiteral("frmReportChart"));
    m_lastChart = window;
    window->show();
    window->raise();
}
