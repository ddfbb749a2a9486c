#pragma once

#include <QMainWindow>

class QTextBrowser;
class QTextDocument;

// The report window: the filled report in a preview, with Print and Save as PDF.
class frmReport : public QMainWindow {
    Q_OBJECT
public:
    // html: the filled template; styleSheet: the report style sheet the template links as
    // "Reports.css".
    frmReport(const QString& reportName, const QString& html, const QString& styleSheet, QWidget* parent = nullptr);

    QString reportName() const { return m_name; }
    QTextDocument* document() const { return m_document; }
    QTextBrowser* preview() const { return m_preview; }

    // Writes the report as a PDF file (A4); false when the file cannot be written.
    bool SaveAsPdf(const QString& path) const;

    // A document laid out from the filled template and its style sheet.
    static QTextDocument* MakeDocument(const QString& html, const QString& styleSheet, QObject* parent);

public slots:
    void print();
    void saveAsPdf();

private:
    QString m_name;
    QTextDocument* m_document;
    QTextBrowser* m_preview;
};
