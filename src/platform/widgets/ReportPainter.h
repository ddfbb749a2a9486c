#pragma once

#include "platform/ReportRenderer.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTextDocument;

// Lays a rendered report out on A4 pages, the one way the preview, Print and Save as PDF all
// use: the style sheets behind "Reports.css" and "Tax.css", hidden elements (display:none) left
// out, boxes with a fixed place (the cheque's fields) drawn at that place in points, the page on
// its side where the template asks for it, a table row never split across pages with the
// heading row repeated, and a footer on every page with the title, the printed date and
// "page n of m".
class ReportPainter {
public:
    explicit ReportPainter(RenderedReport report, const QDate& printed = QDate::currentDate());
    ~ReportPainter();

    const RenderedReport& report() const { return m_report; }
    int pageCount() const;

    // Paints every page on a printer (set up here: A4, orientation, full page); the number of
    // pages, 0 when the printer cannot be painted on.
    int Print(QPrinter& printer) const;
    // Writes a PDF file; the number of pages, 0 on failure.
    int PrintToPdf(const QString& fileName, const QString& docName = QString()) const;
    // One page (0-based) as an image.
    QImage PageImage(int page, qreal dpi = 110) const;
    // The text of the flow (positioned boxes left out).
    QString FlowText() const;

    // The page's HTML as the text engine takes it: hidden elements and positioned boxes
    // removed, and an empty block between a table and a rule that directly follows it (the
    // engine would otherwise draw the rule beside the table).
    static QString FlowHtml(const QString& html);

    static constexpr qreal MarginPoints = 19 * 72 / 25.4; // 19 mm on every side

    // How many rows of a long section are laid out at once (tests make it small).
    void setChunkRows(int rows) { m_chunkRows = std::max(rows, 1); m_plan.clear(); }

private:
    // A stretch of pages laid out from one document: the rows [from, to) of the long section
    // (with the part of the page before them on the first stretch, after them on the last), of
    // which the first `pages` pages are painted.
    struct Stretch {
        int from = 0;
        int to = 0;
        int pages = 0;
        bool first = true;
        bool last = true;
    };

    QSizeF paper() const;
    QSizeF body() const; // on the layout device
    void prepare(QTextDocument& doc, QPaintDevice* device) const;
    std::unique_ptr<QTextDocument> layout(const Stretch& stretch) const;
    const QList<Stretch>& plan() const;
    int paint(QPainter& painter, QPaintDevice* device, int first, int last, const std::function<void()>& newPage) const;

    RenderedReport m_report;
    QDate m_printed;
    QString m_flow;
    // The flow around a long section's rows: the page up to its table, the table's opening up to
    // the rows, the table's end, the rest of the page, and the page's head for later stretches.
    QString m_before, m_tableOpen, m_tableClose, m_after, m_head;
    int m_chunkRows = 300;
    mutable QList<Stretch> m_plan;
};
