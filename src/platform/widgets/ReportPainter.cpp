#include "platform/widgets/ReportPainter.h"

#include "TemplateFiller.h"
#include "platform/ReportEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTemporaryFile>
#include <QTextTable>
#include <array>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <vector>

namespace {
const QSizeF A4Points(595.276, 841.890);

// Every page is laid out on one device of the printer's resolution, whatever it is painted on,
// so the preview, the printer and the PDF file break the pages at the same rows.
QPaintDevice* layoutDevice()
{
    // Kept for the whole run: it is never painted on, only measured.
    static QPdfWriter* writer = [] {
        auto* w = new QPdfWriter(new QBuffer);
        w->setResolution(1200);
        return w;
    }();
    return writer;
}

qreal toDevice() { return layoutDevice()->logicalDpiY() / 72.0; }

// The last table of a document (the one a section kept apart belongs to).
QTextTable* lastTable(QTextFrame* frame, QTextTable* last = nullptr)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child); table && (!last || table->firstPosition() > last->firstPosition()))
            last = table;
        last = lastTable(child, last);
    }
    return last;
}

bool figure(Report::Kind kind)
{
    return kind == Report::Kind::Money || kind == Report::Kind::Number || kind == Report::Kind::Percent;
}

// The report style sheet's fonts of the row styles (9pt rows, bold sums and captions, a larger
// total and grand total, small italic lines under a row), in the layout device's pixels.
QFont rowFont(const Report::Row& row)
{
    qreal points = 9;
    bool bold = false, italic = false;
    switch (row.style) {
    case Report::Style::Detail:
        bold = row.level == 1;
        italic = row.level >= 3;
        points = row.level >= 3 ? 8 : 9;
        break;
    case Report::Style::Caption:
    case Report::Style::Subtotal:
        bold = true;
        break;
    case Report::Style::Total:
        bold = true;
        points = 11;
        break;
    case Report::Style::GrandTotal:
        bold = true;
        points = 14;
        break;
    }
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(qRound(points * toDevice()));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Which of the row fonts a row takes: the detail levels, then the captions and subtotals, the
// total and the grand total.
int fontIndex(const Report::Row& row)
{
    switch (row.style) {
    case Report::Style::Detail:
        return qBound(0, row.level, 3);
    case Report::Style::Caption:
    case Report::Style::Subtotal:
        return 4;
    case Report::Style::Total:
        return 5;
    case Report::Style::GrandTotal:
        return 6;
    }
    return 0;
}
constexpr int RowFonts = 7;

// A row font with its metrics, made once for all the rows that take it.
struct MeasuredFont {
    QFont font;
    QFontMetricsF metrics;
    explicit MeasuredFont(const QFont& f) : font(f), metrics(f) {}

    // The width of a text, remembered: a list repeats its accounts, payees, dates and amounts.
    qreal advance(const QString& text)
    {
        if (const auto found = widths.constFind(text); found != widths.cend())
            return *found;
        if (widths.size() > 50000)
            widths.clear();
        return widths.insert(text, metrics.horizontalAdvance(text)).value();
    }
    QHash<QString, qreal> widths;
};

// A cell as the rows' pages keep it: laid out once, drawn as it is.
enum CellFlag : quint8 { Negative = 1, Wrapped = 2, Ruled = 4 };
} // namespace

// Where everything goes: the pages of the head document, the rows kept apart laid out page by
// page, and the place of the rest of the page after them.
struct ReportPainter::Plan {
    std::unique_ptr<QTextDocument> head; // the whole page when nothing is kept apart
    std::unique_ptr<QTextDocument> tail;
    int headPages = 1;
    QRectF heading;                      // the table's heading row, in the head document
    QList<qreal> left, width;            // the columns
    // The rows laid out, written page after page to a file of their own, so a long list is never
    // held in memory: a row's place, font and style, then each cell drawn with its text and where
    // it stands. rowPages[page]: where the page's rows start and end in the file.
    std::unique_ptr<QTemporaryFile> rows;
    QList<QPair<qint64, qint64>> rowPages;
    std::vector<MeasuredFont> fonts;
    int tailPage = 0;
    qreal tailTop = 0;
    int pages = 1;
    qreal padding = 0;
};

ReportPainter::ReportPainter(RenderedReport report, const QDate& printed)
    : m_report(std::move(report)), m_printed(printed), m_flow(FlowHtml(m_report.html))
{
    const qsizetype mark = m_flow.indexOf(RenderedReport::RowsMark);
    if ((m_report.apart.rows.isEmpty() && !m_report.apart.stream) || mark < 0)
        return;
    const qsizetype close = m_flow.indexOf(QLatin1String("</table>"), mark, Qt::CaseInsensitive);
    if (close < 0)
        return;
    m_head = m_flow.left(mark) + m_flow.mid(mark + RenderedReport::RowsMark.size(),
                                            close + 8 - mark - RenderedReport::RowsMark.size());
    static const QRegularExpression head(QStringLiteral("<head\\b.*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    m_tail = QStringLiteral("<html>") + head.match(m_flow).captured(0) + QStringLiteral("<body>") + m_flow.mid(close + 8);
}

ReportPainter::~ReportPainter() = default;

QString ReportPainter::FlowHtml(const QString& html)
{
    QString flow = html;
    TemplateFiller::RemoveHidden(flow);
    for (const TemplateFiller::PositionedBox& box : TemplateFiller::PositionedBoxes(flow))
        TemplateFiller::RemoveById(flow, box.id);
    static const QRegularExpression ruleAfterTable(QStringLiteral("(</table>\\s*)(<hr)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    flow.replace(ruleAfterTable, QStringLiteral("\\1<div style=\"font-size: 1pt\">&nbsp;</div>\\2"));
    return flow;
}

QSizeF ReportPainter::paper() const { return m_report.landscape ? A4Points.transposed() : A4Points; }

QSizeF ReportPainter::body() const
{
    return QSizeF((paper().width() - 2 * MarginPoints) * toDevice(), (paper().height() - 2 * MarginPoints) * toDevice());
}

void ReportPainter::prepare(QTextDocument& doc, QPaintDevice* device) const
{
    if (device)
        doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    for (auto it = m_report.styleSheets.cbegin(); it != m_report.styleSheets.cend(); ++it) {
        QString sheet = QString::fromUtf8(it.value());
        if (it.key() == u"Reports.css")
            sheet += QStringLiteral("\n.SubHeading td { white-space: nowrap }\n"); // column headings on one line
        doc.addResource(QTextDocument::StyleSheetResource, QUrl(it.key()), sheet);
    }
    for (auto it = m_report.images.cbegin(); it != m_report.images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), QImage::fromData(it.value()));
}

std::unique_ptr<QTextDocument> ReportPainter::document(const QString& html) const
{
    auto doc = std::make_unique<QTextDocument>();
    prepare(*doc, layoutDevice());
    doc->setHtml(html);
    doc->setPageSize(body());
    return doc;
}

// A section kept apart is drawn row by row under its table's heading row: a row that does not
// fit goes whole to the next page, which starts with the heading row again.
const ReportPainter::Plan& ReportPainter::plan() const
{
    if (m_plan)
        return *m_plan;
    auto plan = std::make_shared<Plan>();
    m_plan = plan;
    if (m_head.isEmpty()) {
        plan->head = document(m_flow);
        plan->headPages = plan->pages = plan->head->pageCount();
        return *plan;
    }
    plan->head = document(m_head);
    plan->headPages = plan->head->pageCount();
    const qreal pageHeight = body().height();
    const Report::Section& section = m_report.apart;
    const int columns = int(section.columns.size());
    plan->padding = 2 * toDevice();

    QTextTable* table = lastTable(plan->head->rootFrame());
    qreal tableBottom = plan->head->documentLayout()->documentSize().height();
    if (table && table->columns() == columns) {
        plan->heading = plan->head->documentLayout()->frameBoundingRect(table);
        tableBottom = plan->heading.bottom();
        for (int c = 0; c < columns; ++c) {
            const QRectF cell = plan->head->documentLayout()->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block());
            plan->left << cell.left();
            plan->width << cell.width();
        }
    } else {
        // No heading row to follow: equal columns across the page.
        for (int c = 0; c < columns; ++c) {
            plan->left << body().width() * c / columns + plan->padding;
            plan->width << body().width() / columns - 2 * plan->padding;
        }
    }

    for (int f = 0; f < RowFonts; ++f)
        plan->fonts.emplace_back(rowFont(f < 4 ? Report::Row{{}, Report::Style::Detail, f}
                                               : Report::Row{{}, std::array{Report::Style::Subtotal, Report::Style::Total,
                                                                            Report::Style::GrandTotal}[f - 4], 0}));

    plan->rows = std::make_unique<QTemporaryFile>();
    if (!plan->rows->open())
        throw ReportError(1, QStringLiteral("The report's pages could not be laid out: no temporary file could be made."),
                          QStringLiteral("ReportPainter"));
    QDataStream out(plan->rows.get());
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);

    int page = std::max(0, int(tableBottom / pageHeight));
    qreal top = tableBottom - page * pageHeight;
    const qreal headingHeight = plan->heading.height();
    auto startPage = [&](int number) {
        while (plan->rowPages.size() <= number)
            plan->rowPages.append({-1, -1});
        plan->rowPages[number] = {plan->rows->pos(), plan->rows->pos()};
    };
    startPage(page);

    struct Cell {
        quint8 column, flags;
        qreal x; // where the text starts
        QByteArray text;
    };
    QList<Cell> cells;
    const Report::RowReader read = section.read();
    for (Report::Row row; read(row);) {
        const int f = fontIndex(row);
        MeasuredFont& font = plan->fonts[f];
        const QFontMetricsF& metrics = font.metrics;
        qreal height = metrics.height();
        cells.clear();
        for (int c = 0; c < columns; ++c) {
            const Report::Kind kind = section.columns[c].kind;
            const QVariant value = row.cells.value(c);
            const QString text = Report::formatValue(value, kind);
            if (text.isEmpty())
                continue;
            Cell cell{quint8(c), 0, plan->left[c], text.toUtf8()};
            if (Report::isNegative(value, kind))
                cell.flags |= Negative;
            if (figure(kind) && row.style != Report::Style::Detail && row.style != Report::Style::Caption)
                cell.flags |= Ruled;
            const qreal advance = font.advance(text);
            if (advance > plan->width[c] && !figure(kind) && kind != Report::Kind::Date) {
                cell.flags |= Wrapped;
                height = std::max(height,
                                  metrics.boundingRect(QRectF(0, 0, plan->width[c], 1e6), Qt::TextWordWrap, text).height());
            } else if (figure(kind)) {
                cell.x = plan->left[c] + plan->width[c] - advance; // one line, whole, whatever its width
            }
            cells << std::move(cell);
        }
        height += 2 * plan->padding;
        if (row.style == Report::Style::GrandTotal)
            height += 3 * toDevice(); // the double rule
        if (top + height > pageHeight && top > headingHeight + 0.5) {
            ++page;
            top = headingHeight;
            startPage(page);
        }
        out << float(top) << float(height) << quint8(f) << quint8(row.style) << quint8(cells.size());
        for (const Cell& cell : cells) {
            out << cell.column << cell.flags << float(cell.x);
            out << cell.text;
        }
        plan->rowPages[page].second = plan->rows->pos();
        top += height;
    }
    if (out.status() != QDataStream::Ok || !plan->rows->flush())
        throw ReportError(1, QStringLiteral("The report's pages could not be laid out: the temporary file could not be written."),
                          QStringLiteral("ReportPainter"));

    plan->tail = document(m_tail);
    if (!plan->tail->toPlainText().trimmed().isEmpty()) {
        const qreal tailHeight = plan->tail->documentLayout()->documentSize().height();
        if (top + tailHeight > pageHeight && top > 0) {
            ++page;
            top = 0;
        }
        plan->tailPage = page;
        plan->tailTop = top;
    } else {
        plan->tail.reset();
    }
    plan->pages = std::max(plan->headPages, page + 1);
    return *plan;
}

int ReportPainter::pageCount() const { return plan().pages; }

void ReportPainter::paintRows(QPainter& painter, int page) const
{
    const Plan& p = plan();
    if (!p.rows || page >= p.rowPages.size() || p.rowPages[page].first < 0)
        return;
    const qreal rule = 0.75 * toDevice();
    QFile& file = *p.rows;
    const auto [begin, end] = p.rowPages[page];
    if (!file.seek(begin))
        return;
    QDataStream in(&file);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    const QColor red(0xff, 0, 0), black(Qt::black);
    const QPen rulePen(Qt::black, rule);
    QByteArray bytes;
    while (file.pos() < end && in.status() == QDataStream::Ok) {
        float rowTop = 0, rowHeight = 0;
        quint8 f = 0, style = 0, count = 0;
        in >> rowTop >> rowHeight >> f >> style >> count;
        const MeasuredFont& font = p.fonts[std::min<int>(f, RowFonts - 1)];
        painter.setFont(font.font);
        const qreal top = rowTop + p.padding;
        const qreal baseline = top + font.metrics.ascent();
        for (int i = 0; i < count; ++i) {
            quint8 c = 0, flags = 0;
            float x = 0;
            in >> c >> flags >> x >> bytes;
            if (c >= p.left.size())
                continue;
            const QString text = QString::fromUtf8(bytes);
            painter.setPen((flags & Negative) && m_report.colour ? red : black);
            const QRectF cell(p.left[c], top, p.width[c], rowHeight - 2 * p.padding);
            if (flags & Wrapped)
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            else
                painter.drawText(QPointF(x, baseline), text);
            if (!(flags & Ruled))
                continue;
            // The rule above a sum, and the double rule under a grand total.
            painter.setPen(rulePen);
            painter.drawLine(QPointF(cell.left(), rowTop + rule), QPointF(cell.right(), rowTop + rule));
            if (Report::Style(style) == Report::Style::GrandTotal) {
                const qreal bottom = rowTop + rowHeight - rule;
                painter.drawLine(QPointF(cell.left(), bottom), QPointF(cell.right(), bottom));
                painter.drawLine(QPointF(cell.left(), bottom - 2.5 * rule), QPointF(cell.right(), bottom - 2.5 * rule));
            }
        }
    }
}

int ReportPainter::paint(QPainter& painter, QPaintDevice* target, int first, int last,
                         const std::function<void()>& newPage) const
{
    QPaintDevice* device = layoutDevice();
    const Plan& p = plan();
    painter.save();
    const qreal scale = qreal(target->logicalDpiY()) / device->logicalDpiY();
    painter.scale(scale, scale);
    const QSizeF sheet = paper();
    const qreal margin = MarginPoints * toDevice();
    const QSizeF area = body();
    last = std::min(last, p.pages - 1);
    const QList<TemplateFiller::PositionedBox> boxes = TemplateFiller::PositionedBoxes(m_report.html);

    // Draws the part `clip` of a document (in its own coordinates) with its top left at `at`.
    auto draw = [&painter](QTextDocument& doc, const QPointF& at, const QRectF& clip) {
        painter.save();
        painter.translate(at - clip.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    };

    for (int page = first; page <= last; ++page) {
        if (page > first)
            newPage();
        const QPointF origin(margin, margin);
        if (page < p.headPages)
            draw(*p.head, origin, QRectF(QPointF(0, page * area.height()), area));
        else if (!p.heading.isEmpty())
            draw(*p.head, origin, p.heading); // the heading row again
        if (!m_head.isEmpty()) {
            painter.save();
            painter.translate(origin);
            paintRows(painter, page);
            painter.restore();
        }
        if (p.tail && page == p.tailPage)
            draw(*p.tail, origin + QPointF(0, p.tailTop), QRectF(QPointF(0, 0), QSizeF(area.width(), area.height() - p.tailTop)));

        if (page == 0) {
            for (const TemplateFiller::PositionedBox& box : boxes) {
                QTextDocument boxDoc;
                prepare(boxDoc, device);
                boxDoc.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"Reports.css\">"
                                              "</head><body><div class=\"%1\">%2</div></body></html>")
                                   .arg(box.className.toHtmlEscaped(), box.innerHtml));
                const QRectF place((box.rect.left() + box.paddingLeft) * toDevice(), box.rect.top() * toDevice(),
                                   (box.rect.width() - box.paddingLeft - box.paddingRight) * toDevice(),
                                   box.rect.height() * toDevice());
                boxDoc.setTextWidth(place.width());
                draw(boxDoc, place.topLeft(), QRectF(QPointF(0, 0), place.size()));
            }
        }

        PaintFooter(painter, toDevice(), sheet, m_report.title, m_printed, page + 1, p.pages);
    }
    painter.restore();
    return p.pages;
}

void ReportPainter::PaintFooter(QPainter& painter, qreal pointsToDevice, const QSizeF& sheetPoints,
                                const QString& title, const QDate& printed, int page, int pages)
{
    QFont footerFont(QStringLiteral("Verdana"));
    footerFont.setPixelSize(qRound(7 * pointsToDevice));
    painter.save();
    painter.setFont(footerFont);
    painter.setPen(Qt::black);
    const QRectF line(MarginPoints * pointsToDevice, (sheetPoints.height() - MarginPoints + 12) * pointsToDevice,
                      (sheetPoints.width() - 2 * MarginPoints) * pointsToDevice, 12 * pointsToDevice);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("printed ") + printed.toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("page %1 of %2").arg(page).arg(pages));
    painter.restore();
}

int ReportPainter::Print(QPrinter& printer) const
{
#ifdef __GLIBC__
    // The PDF engine takes two buffers of ten megabytes for every page it writes. Kept by the
    // allocator rather than handed back to the system after each page, they are not faulted in
    // again page after page (which costs more than drawing a page of a long list).
    static const bool keepBuffers = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(keepBuffers);
#endif
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = paint(painter, &printer, 0, INT_MAX, [&printer] { printer.newPage(); });
    painter.end();
    return pages;
}

int ReportPainter::PrintToPdf(const QString& fileName, const QString& docName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setCreator(QStringLiteral("Quorvel"));
    printer.setDocName(docName.isEmpty() ? m_report.title : docName);
    return Print(printer);
}

QImage ReportPainter::PageImage(int page, qreal dpi) const
{
    const QSizeF sheet = paper();
    QImage image(qRound(sheet.width() * dpi / 72), qRound(sheet.height() * dpi / 72), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, &image, page, page, [] {});
    painter.end();
    return image;
}

QString ReportPainter::FlowText() const
{
    QTextDocument doc;
    prepare(doc, nullptr);
    doc.setHtml(m_flow);
    return doc.toPlainText();
}
