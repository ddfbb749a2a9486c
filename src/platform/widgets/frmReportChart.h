#pragma once

#include "platform/ChartBuilder.h"

#include <QMainWindow>

class QChartView;

// The chart window: a chart builder's series as a pie, bar or line chart, with Print and Save as
// PDF.
class frmReportChart : public QMainWindow {
    Q_OBJECT
public:
    // chartType 0 a pie, otherwise bars. A pie shows one series of values that are not periods;
    // of several series or of periods, chart type 0 draws lines.
    frmReportChart(const ChartModel& model, long chartType, QWidget* parent = nullptr);

    QChartView* view() const { return m_view; }
    bool SaveAsPdf(const QString& path);

public slots:
    void print();
    void saveAsPdf();

private:
    QChartView* m_view;
};
