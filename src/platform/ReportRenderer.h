#pragma once

#include "platform/ReportModel.h"
#include "platform/ReportParameters.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A report filled and ready to be laid out on pages: the page's HTML and what it links (the
// style sheets behind "Reports.css" and "Tax.css", the images), the title and the orientation.
struct RenderedReport {
    QString title;
    QString html;
    // A long section kept apart from the page, so the painter can draw its rows itself, page by
    // page, rather than lay the whole list out as one document: html then holds RowsMark where
    // its rows go, inside their table's body. No rows: html is the whole page.
    Report::Section apart;
    static inline const QString RowsMark = QStringLiteral("<!--qv-rows-->");
    // The page with the rows kept apart in place.
    QString wholeHtml() const;
    bool landscape = false;
    bool colour = true;
    bool noData = false;
    QHash<QString, QByteArray> styleSheets; // link name -> sheet
    QHash<QString, QByteArray> images;      // image source -> bytes
};

// Fills a report template from a report model. Every element of an id is filled (a template may
// repeat one, as the BAS form repeats G1), fixed fields before the data rows; every value but a Markup field is
// escaped, so text holding markup shows as text. Money, dates and percentages follow one rule
// (Report::formatValue), negatives carry the template's NegativeHighlight class, row styles map
// to the style sheet's classes with a rule above subtotals and a double rule under the grand
// total. An empty model gives the no-data page. No widgets: the page painter lays the result out.
class ReportRenderer {
public:
    struct Options {
        bool colour = true;                 // the colour sheets, else the black-and-white ones
        QString logoPath;                   // an image file placed in "Logo" where the template keeps it
        QHash<QString, QString> tokens;     // header tokens without braces ("BusinessName" -> text)
        int longSection = Report::LongList; // a section of more rows is kept apart (RenderedReport::apart)
    };

    // The options of the data file and the user: the business tokens, the dates of the
    // parameters, "PrintColour" ("1" colour, anything else black and white) and "LogoImage".
    static Options OptionsFor(QSqlDatabase db, const ReportParameters& parameters, const QDate& today);

    // The report's template from the template library (by the report name in capitals).
    static QString LoadTemplate(const QString& reportName, bool* found = nullptr);

    static RenderedReport Render(const ReportModel& model, const QString& templateHtml, const Options& options);

    // A page already filled, with what it links: the colour or black-and-white sheets, the
    // no-data page's icon, its title and the orientation its template asks for.
    static RenderedReport Page(const QString& html, bool colour);
    static RenderedReport Render(const QString& reportName, const ReportModel& model, const Options& options);

    // One row of a section as the page shows it.
    static QString RowHtml(const Report::Section& section, const Report::Row& row);
    // A value as a cell's content (escaped, with the negative highlight where it applies).
    static QString CellHtml(const QVariant& value, Report::Kind kind);
};
