#pragma once

#include <QList>
#include <QMainWindow>
#include <QPair>

class QChartView;

// The chart window: one value per account as a pie or a bar chart, with Print and Save as PDF.
class frmReportChart : public QMainWindow {
    Q_OBJECT
public:
    // chartType 0 pie, otherwise bars. percent: the values are percentages (of sales).
    frmReportChart(const QString& title, const QList<QPair<QString, double>>& values, long chartType, bool percent,
                   QWidget* parent = nullptr);

    QChartView* view() const { return m_view; }
    bool SaveAsPdf(const QString& path);

public slots:
    void print();
    void saveAsPdf();

private:
    QChartView* m_view;
};
