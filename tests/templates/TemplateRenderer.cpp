#include "TemplateRenderer.h"

#include "ResourceUtil.h"
#include "TemplateFiller.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <functional>

namespace {

const QSizeF a4Points(595.276, 841.890);
const qreal marginPoints = 19 * 72 / 25.4;    // 19 mm on every side

// The wide reports ask for the page on its side.
bool landscape(const QString& html)
{
    return html.contains(QLatin1String(R"(<meta name="orientation" content="landscape">)"));
}

QSizeF paperPoints(const QString& html)
{
    return landscape(html) ? a4Points.transposed() : a4Points;
}

QString flowHtml(const QString& html)
{
    QString flow = html;
    TemplateFiller::RemoveHidden(flow);
    for (const TemplateFiller::PositionedBox& box : TemplateFiller::PositionedBoxes(flow))
        TemplateFiller::RemoveById(flow, box.id);
    return flow;
}

} // namespace

TemplateRenderer::TemplateRenderer(bool colour)
{
    m_reportsCss = QString::fromUtf8(ResourceUtil::LoadByName(colour ? "_COMMON-C.CSS" : "_COMMON-BW.CSS"));
    m_taxCss = QString::fromUtf8(ResourceUtil::LoadByName(colour ? "_TAX-C.CSS" : "_TAX-BW.CSS"));
    m_information = QImage::fromData(ResourceUtil::LoadByName(QStringLiteral("_INFORMATION.GIF")), "GIF");
}

int TemplateRenderer::Paint(QPainter& painter, QPaintDevice* device, const QString& html, int maxPages,
                            const std::function<void()>& newPage, bool guides) const
{
    const QSizeF paper = paperPoints(html);
    const qreal toDevice = device->logicalDpiY() / 72.0;
    const qreal margin = marginPoints * toDevice;
    const QSizeF body((paper.width() - 2 * marginPoints) * toDevice, (paper.height() - 2 * marginPoints) * toDevice);

    auto prepare = [&](QTextDocument& doc) {
        doc.documentLayout()->setPaintDevice(device);
        doc.setDocumentMargin(0);
        doc.addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("Reports.css")), m_reportsCss);
        doc.addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("Tax.css")), m_taxCss);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("_INFORMATION.GIF")), m_information);
    };

    QTextDocument doc;
    prepare(doc);
    doc.setHtml(flowHtml(html));
    doc.setPageSize(body);
    const int pages = std::min(doc.pageCount(), maxPages);

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            newPage();
        painter.save();
        painter.translate(margin, margin - page * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, page * body.height()), body);
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        if (page != 0)
            continue;
        for (const TemplateFiller::PositionedBox& box : TemplateFiller::PositionedBoxes(html)) {
            QTextDocument boxDoc;
            prepare(boxDoc);
            boxDoc.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"Reports.css\">"
                                          "</head><body><div class=\"%1\">%2</div></body></html>")
                               .arg(box.className, box.innerHtml));
            const QRectF area((box.rect.left() + box.paddingLeft) * toDevice, box.rect.top() * toDevice,
                              (box.rect.width() - box.paddingLeft - box.paddingRight) * toDevice,
                              box.rect.height() * toDevice);
            boxDoc.setTextWidth(area.width());
            if (guides) {
                // Where the form's own fields are, for a person looking at the page.
                painter.save();
                painter.setPen(QPen(QColor(160, 160, 160), 0, Qt::DashLine));
                painter.drawRect(QRectF(box.rect.left() * toDevice, box.rect.top() * toDevice,
                                        box.rect.width() * toDevice, box.rect.height() * toDevice));
                painter.restore();
            }
            painter.save();
            painter.translate(area.topLeft());
            QAbstractTextDocumentLayout::PaintContext boxContext;
            boxContext.clip = QRectF(QPointF(0, 0), area.size());
            painter.setClipRect(boxContext.clip);
            boxDoc.documentLayout()->draw(&painter, boxContext);
            painter.restore();
        }
    }
    return pages;
}

int TemplateRenderer::PrintToPdf(const QString& html, const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape(html) ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = Paint(painter, &printer, html, 1000, [&printer] { printer.newPage(); }, false);
    painter.end();
    return pages;
}

QImage TemplateRenderer::FirstPage(const QString& html, qreal dpi) const
{
    const QSizeF paper = paperPoints(html);
    QImage image(qRound(paper.width() * dpi / 72), qRound(paper.height() * dpi / 72), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Paint(painter, &image, html, 1, [] {}, true);
    painter.end();
    return image;
}

QString TemplateRenderer::FlowText(const QString& html) const
{
    QTextDocument doc;
    doc.addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("Reports.css")), m_reportsCss);
    doc.addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("Tax.css")), m_taxCss);
    doc.setHtml(flowHtml(html));
    return doc.toPlainText();
}
