#pragma once

#include "platform/widgets/ReportPainter.h"
#include "platform/widgets/ReportPreview.h"

#include <QMainWindow>

class QLabel;

// The report window: the report's pages in a preview, with Print and Save as PDF, zoom and the
// moves from page to page. The preview, the printer and the PDF file are all painted by one
// ReportPainter, so what the user sees is what is printed; the preview draws a page only when it
// is shown.
class frmReport : public QMainWindow {
    Q_OBJECT
public:
    frmReport(const QString& reportName, RenderedReport report, QWidget* parent = nullptr);

    QString reportName() const { return m_name; }
    const ReportPainter& painter() const { return m_painter; }
    ReportPreview* preview() const { return m_preview; }

    // Writes the report as a PDF file (A4); false when the file cannot be written.
    bool SaveAsPdf(const QString& path) const;

public slots:
    void print();
    void saveAsPdf();

private:
    QString m_name;
    ReportPainter m_painter;
    ReportPreview* m_preview;
    QLabel* m_page;
};
