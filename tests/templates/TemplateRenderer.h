#pragma once

#include <QImage>
#include <QString>

// A filled template laid out by the program's own page painter (the style sheets behind
// "Reports.css" and "Tax.css", hidden elements left out, positioned boxes at their place), for
// the tests of the template library. The first page's picture outlines the positioned boxes.
class TemplateRenderer
{
public:
    explicit TemplateRenderer(bool colour = true) : m_colour(colour) {}

    // Prints every page to a PDF file; returns the number of pages (0 on failure).
    int PrintToPdf(const QString& html, const QString& fileName) const;

    // The first page as an image, with the places of the positioned boxes outlined.
    QImage FirstPage(const QString& html, qreal dpi = 110) const;

    // The text of the flow as Qt lays it out (positioned boxes left out).
    QString FlowText(const QString& html) const;

private:
    bool m_colour;
};
