/*
 * Wraps the program's report painter for the tests. Each method lays the HTML out afresh through
 * ReportRenderer::Page with the stored colour flag, then asks the painter for a PDF, a page image
 * or the flow text. FirstPage also draws dashed grey outlines over the template's positioned
 * boxes.
 */
#include "TemplateRenderer.h"

#include "TemplateFiller.h"
#include "platform/ReportRenderer.h"
#include "platform/widgets/ReportPainter.h"

#include <QPainter>

int TemplateRenderer::PrintToPdf(const QString& html, const QString& fileName) const
{
    return ReportPainter(ReportRenderer::Page(html, m_colour)).PrintToPdf(fileName);
}

QImage TemplateRenderer::FirstPage(const QString& html, qreal dpi) const
{
    QImage image = ReportPainter(ReportRenderer::Page(html, m_colour)).PageImage(0, dpi);
    // Where the form's own fields are, for a person looking at the page.
    QPainter painter(&image);
    painter.setPen(QPen(QColor(160, 160, 160), 0, Qt::DashLine));
    // Box rectangles are scaled by dpi/72, so they are taken as points. At the default 110 dpi, a
    // 72-point-wide box becomes 110 pixels wide.
    const qreal scale = dpi / 72.0;
    for (const TemplateFiller::PositionedBox& box : TemplateFiller::PositionedBoxes(html))
        painter.drawRect(QRectF(box.rect.left() * scale, box.rect.top() * scale, box.rect.width() * scale,
                                box.rect.height() * scale));
    return image;
}

QString TemplateRenderer::FlowText(const QString& html) const
{
    return ReportPainter(ReportRenderer::Page(html, m_colour)).FlowText();
}
