#include "platform/widgets/ReportPainter.h"

#include "TemplateFiller.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>
#include <memory>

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
} // namespace

ReportPainter::ReportPainter(RenderedReport report, const QDate& printed)
    : m_report(std::move(report)), m_printed(printed), m_flow(FlowHtml(m_report.html))
{
    const qsizetype mark = m_flow.indexOf(RenderedReport::RowsMark);
    if (m_report.rows.isEmpty() || mark < 0)
        return;
    const qsizetype table = m_flow.lastIndexOf(QLatin1String("<table"), mark, Qt::CaseInsensitive);
    const qsizetype close = m_flow.indexOf(QLatin1String("</table>"), mark, Qt::CaseInsensitive);
    if (table < 0 || close < 0)
        return;
    m_before = m_flow.left(table);
    m_tableOpen = m_flow.mid(table, mark - table);
    m_tableClose = m_flow.mid(mark + RenderedReport::RowsMark.size(), close + 8 - mark - RenderedReport::RowsMark.size());
    m_after = m_flow.mid(close + 8);
    static const QRegularExpression head(QStringLiteral("<head\\b.*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    m_head = QStringLiteral("<html>") + head.match(m_flow).captured(0) + QStringLiteral("<body>");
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

QSizeF ReportPainter::body() const
{
    const qreal toDevice = layoutDevice()->logicalDpiY() / 72.0;
    return QSizeF((paper().width() - 2 * MarginPoints) * toDevice, (paper().height() - 2 * MarginPoints) * toDevice);
}

std::unique_ptr<QTextDocument> ReportPainter::layout(const Stretch& stretch) const
{
    auto doc = std::make_unique<QTextDocument>();
    prepare(*doc, layoutDevice());
    if (m_before.isEmpty() && m_tableOpen.isEmpty()) {
        doc->setHtml(m_flow);
    } else {
        QString html = stretch.first ? m_before : m_head;
        html += m_tableOpen;
        for (int i = stretch.from; i < stretch.to; ++i)
            html += m_report.rows.at(i);
        html += m_tableClose;
        html += stretch.last ? m_after : QStringLiteral("</body></html>");
        doc->setHtml(html);
    }
    doc->setPageSize(body());
    return doc;
}

namespace {
// The table with the most rows: the long section's.
QTextTable* longestTable(QTextFrame* frame, QTextTable* best = nullptr)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child); table && (!best || table->rows() > best->rows()))
            best = table;
        best = longestTable(child, best);
    }
    return best;
}
} // namespace

// Lays the long section out a stretch of rows at a time and keeps the pages that are full; the
// rows of the last, unfinished page start the next stretch. A row is never split: the text
// engine moves a row that does not fit to the next page and repeats the heading row there.
const QList<ReportPainter::Stretch>& ReportPainter::plan() const
{
    if (!m_plan.isEmpty())
        return m_plan;
    const int rows = int(m_report.rows.size());
    if (m_before.isEmpty() && m_tableOpen.isEmpty()) {
        m_plan.append(Stretch{0, 0, layout(Stretch())->pageCount(), true, true});
        return m_plan;
    }
    const qreal pageHeight = body().height();
    Stretch s;
    int size = m_chunkRows;
    while (true) {
        s.to = std::min(s.from + size, rows);
        s.last = s.to == rows;
        const auto doc = layout(s);
        s.pages = doc->pageCount();
        if (s.last) {
            m_plan.append(s);
            break;
        }
        QTextTable* table = longestTable(doc->rootFrame());
        const int header = table ? table->rows() - (s.to - s.from) : 0;
        if (!table || header < 0 || s.pages < 2) {
            size *= 2; // not a full page yet
            continue;
        }
        // The first row that starts on the last page goes to the next stretch.
        const qreal boundary = (s.pages - 1) * pageHeight;
        int next = s.to;
        for (int r = s.from; r < s.to; ++r) {
            const QTextBlock block = table->cellAt(header + r - s.from, 0).firstCursorPosition().block();
            if (doc->documentLayout()->blockBoundingRect(block).top() >= boundary) {
                next = r;
                break;
            }
        }
        if (next <= s.from) {
            size *= 2;
            continue;
        }
        Stretch kept = s;
        kept.pages = s.pages - 1;
        kept.to = s.to; // laid out as planned; only its full pages are painted
        m_plan.append(kept);
        s = Stretch{next, next, 0, false, false};
        size = m_chunkRows;
    }
    return m_plan;
}

int ReportPainter::pageCount() const
{
    int pages = 0;
    for (const Stretch& s : plan())
        pages += s.pages;
    return pages;
}

int ReportPainter::paint(QPainter& painter, QPaintDevice* target, int first, int last,
                         const std::function<void()>& newPage) const
{
    QPaintDevice* device = layoutDevice();
    painter.save();
    const qreal scale = qreal(target->logicalDpiY()) / device->logicalDpiY();
    painter.scale(scale, scale);
    const QSizeF sheet = paper();
    const qreal toDevice = device->logicalDpiY() / 72.0;
    const qreal margin = MarginPoints * toDevice;
    const QSizeF body((sheet.width() - 2 * MarginPoints) * toDevice, (sheet.height() - 2 * MarginPoints) * toDevice);

    const int pages = pageCount();
    last = std::min(last, pages - 1);
    const QList<TemplateFiller::PositionedBox> boxes = TemplateFiller::PositionedBoxes(m_report.html);

    QFont footerFont(QStringLiteral("Verdana"));
    footerFont.setPointSizeF(7);
    int stretchStart = 0; // the number of the stretch's first page
    for (const Stretch& stretch : plan()) {
      if (stretchStart + stretch.pages <= first || stretchStart > last) {
          stretchStart += stretch.pages;
          continue;
      }
      const auto doc = layout(stretch);
      for (int inner = 0; inner < stretch.pages; ++inner) {
        const int page = stretchStart + inner;
        if (page < first || page > last)
            continue;
        if (page > first)
            newPage();
        painter.save();
        painter.translate(margin, margin - inner * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, inner * body.height()), body);
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();

        if (page == 0) {
            for (const TemplateFiller::PositionedBox& box : boxes) {
                QTextDocument boxDoc;
                prepare(boxDoc, device);
                boxDoc.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"Reports.css\">"
                                              "</head><body><div class=\"%1\">%2</div></body></html>")
                                   .arg(box.className.toHtmlEscaped(), box.innerHtml));
                const QRectF area((box.rect.left() + box.paddingLeft) * toDevice, box.rect.top() * toDevice,
                                  (box.rect.width() - box.paddingLeft - box.paddingRight) * toDevice,
                                  box.rect.height() * toDevice);
                boxDoc.setTextWidth(area.width());
                painter.save();
                painter.translate(area.topLeft());
                QAbstractTextDocumentLayout::PaintContext boxContext;
                boxContext.clip = QRectF(QPointF(0, 0), area.size());
                painter.setClipRect(boxContext.clip);
                boxDoc.documentLayout()->draw(&painter, boxContext);
                painter.restore();
            }
        }

        // The footer, in the bottom margin.
        painter.save();
        painter.setFont(QFont(footerFont, device));
        painter.setPen(Qt::black);
        const QRectF line(margin, (sheet.height() - MarginPoints + 12) * toDevice, body.width(), 12 * toDevice);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_report.title);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("printed ") + m_printed.toString(QStringLiteral("dd/MM/yyyy")));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("page %1 of %2").arg(page + 1).arg(pages));
        painter.restore();
      }
      stretchStart += stretch.pages;
    }
    painter.restore();
    return pages;
}

int ReportPainter::Print(QPrinter& printer) const
{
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
