#pragma once

#include <QImage>
#include <functional>
#include <QString>

class QPainter;
class QPaintDevice;

// Lays a filled report template out on A4 pages the way the report component does: the style
// sheets behind "Reports.css" and "Tax.css" come from the template library, elements hidden with
// display:none are left out, and boxes with a fixed place on the page (the cheque fields, the
// envelope window) are drawn at that place instead of in the flow.
class TemplateRenderer
{
public:
    explicit TemplateRenderer(bool colour = true);

    // Prints every page to a PDF file; returns the number of pages (0 on failure).
    int PrintToPdf(const QString& html, const QString& fileName) const;

    // The first page as an image, with the places of the positioned boxes outlined.
    QImage FirstPage(const QString& html, qreal dpi = 110) const;

    // The text of the flow as Qt lays it out (positioned boxes left out).
    QString FlowText(const QString& html) const;

private:
    int Paint(QPainter& painter, QPaintDevice* device, const QString& html, int maxPages,
              const std::function<void()>& newPage, bool guides) const;

    QString m_reportsCss;
    QString m_taxCss;
    QImage m_information;
};
