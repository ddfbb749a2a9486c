#pragma once

#include "platform/widgets/ReportPainter.h"

#include <QMainWindow>

class QPrintPreviewWidget;

// The report window: the report's pages in a preview, with Print and Save as PDF. The preview,
// the printer and the PDF file are all painted by one ReportPainter, so what the user sees is
// what is printed.
class frmReport : public QMainWindow {
    Q_OBJECT
public:
    frmReport(const QString& reportName, RenderedReport report, QWidget* parent = nullptr);

    QString reportName() const { return m_name; }
    const ReportPainter& painter() const { return m_painter; }
    QPrintPreviewWidget* preview() const { return m_preview; }

    // Writes the report as a PDF file (A4); false when the file cannot be written.
    bool SaveAsPdf(const QString& path) const;

public slots:
    void print();
    void saveAsPdf();

private:
    QString m_name;
    ReportPainter m_painter;
    QPrintPreviewWidget* m_preview;
};
