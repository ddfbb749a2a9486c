#pragma once

#include "platform/ReportRenderer.h"

#include <QDate>
#include <QGlyphRun>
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
    // The number of pages, from one measuring pass over the rows (nothing drawn).
    int pageCount() const;
    // The sheet (A4, on its side for a landscape report), in points.
    QSizeF paper() const;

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

    // The footer every printed page carries, in the bottom margin of a sheet of the given height:
    // the title on the left, "printed dd/mm/yyyy" in the middle, "page n of m" on the right.
    // pointsToDevice: device units per point; page is counted from 1.
    static void PaintFooter(QPainter& painter, qreal pointsToDevice, const QSizeF& sheetPoints, const QString& title,
                            const QDate& printed, int page, int pages);

    // A text wrapped at the words to a column of the given width, laid out once as the text
    // engine lays out word-wrapped text in a box: the lines on whole pixels with the font's
    // leading between them, a new line at every line break. `runs` are its glyphs placed from the
    // column's top left, `height` the lines' height and `width` the widest line (more than the
    // column where one word is wider). A text the engine gives length variants (U+009C) is not
    // laid out here: `runs` stays empty and `height` is 0.
    struct WrappedText {
        QList<QGlyphRun> runs;
        qreal height = 0;
        qreal width = 0;
    };
    static WrappedText WrapText(const QFont& font, qreal width, const QString& text);
    // A text on one line as the rows draw it, its glyphs placed from the line's top left: a figure
    // or a date set from its characters' glyphs where the font lets each stand alone, any other
    // text shaped whole.
    static QList<QGlyphRun> LineGlyphs(const QFont& font, const QString& text);

private:
    struct Plan;

    QSizeF body() const; // on the layout device
    void prepare(QTextDocument& doc, QPaintDevice* device) const;
    std::unique_ptr<QTextDocument> document(const QString& html) const;
    const Plan& plan() const;
    int paint(QPainter& painter, QPaintDevice* device, int first, int last, const std::function<void()>& newPage) const;
    void paintRows(QPainter& painter, int page) const;

    RenderedReport m_report;
    QDate m_printed;
    QString m_flow;
    // Around a section kept apart: the page up to its table's heading row (the table closed
    // after it), and the rest of the page after the table.
    QString m_head, m_tail;
    mutable std::shared_ptr<Plan> m_plan;
};
