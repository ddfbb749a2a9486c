#pragma once

#include "platform/ReportEngine.h"
#include "platform/ReportRenderer.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/frmReportChart.h"

#include <QPointer>
#include <QString>

class frmReport;
class frmReportChart;

// The program's report engine: the options dialog, and report windows filled from the data
// file and the report templates of the template library.
class QtReportEngine : public ReportEngine {
public:
    // The one engine of the program; main puts it in the Services object it installs.
    static QtReportEngine& instance();

    std::shared_ptr<ReportChart> OpenChart(const QString& name) override;
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override;
    long ShowOptions(long& flags, std::shared_ptr<ReportOptions>& options, const QStringList& presets = {}) override;

    // The report's page: the model of its builder (from the services' report registry) filled
    // into its template. Raises ReportError when the report has no builder.
    static RenderedReport Render(const ReportDocument& document);

    // The window of the latest report or chart shown (nullptr once it is closed).
    frmReport* lastReportWindow() const { return m_lastReport; }
    frmReportChart* lastChartWindow() const { return m_lastChart; }

private:
    void showReport(ReportDocument& document);
    void showChart(ReportChart& chart);

    QPointer<frmReport> m_lastReport;
    QPointer<frmReportChart> m_lastChart;
};
