#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// What a report shows, before any template or page: the builder of a report turns its
// parameters and the data file into this model, and the renderer fills the report's template
// from it. Builders are tested on the model, so the figures are checked without any HTML.
//
// A report is made of sections, each aimed at an element of its template by id ("Detail",
// "IncomeDetail", "DebtorDetail"), holding columns with a kind and rows with a level and a
// style; and of single fields by id ("NetAssets", "G1_data", "InvoiceNumber") with a kind. A
// model without any row and without any field is empty: it is shown as the no-data page.
namespace Report {

// Markup is a field's own HTML, placed as it is, never escaped: a stored cheque body (whose
// writer escaped the values it composed), or a piece of page a builder made itself from report
// templates already filled (the invoices of a list, each on its own pages). Every other kind is
// escaped.
enum class Kind { Text, Date, Money, Number, Percent, Markup };

// Detail rows carry a level (0 the main line, 1 and more the lines under it); the other styles
// are the caption above a group, its subtotal, a section's total and the grand total.
enum class Style { Detail, Caption, Subtotal, Total, GrandTotal };

struct Column {
    QString caption;
    Kind kind = Kind::Text;
};

struct Row {
    QVariantList cells; // one per column; an invalid or null value leaves its cell empty
    Style style = Style::Detail;
    int level = 0;
};

// Reads rows in order, one a call into `row`; false after the last.
using RowReader = std::function<bool(Row& row)>;

// A list longer than this is laid out row by row on its pages rather than as one document; a
// builder may keep it on a cursor over the data file (Section::stream).
inline constexpr int LongList = 400;

struct Section {
    QString target; // the template element the rows go into
    QList<Column> columns;
    QList<Row> rows;
    bool heading = false; // the template has no heading row for it: the captions stand above the rows
    // A long list kept on the data file rather than in `rows` (then empty): each call opens a
    // reader of its rows from the first, so the whole list is never held in memory. A model keeps
    // no more than one section so; the painter lays it out row by row.
    std::function<RowReader()> stream;

    // A reader of the section's rows, held or streamed.
    RowReader read() const;
};

struct Field {
    QString id;
    QVariant value;
    Kind kind = Kind::Text;
};

// A value as the reports show it: money "$1,234.56" (negatives "-$1,234.56"), dates
// "dd/mm/yyyy" (from a date or an ISO text), percentages from a fraction of one ("12.50%"),
// numbers with thousands separators and no more than two decimals. Null or invalid: empty.
QString formatValue(const QVariant& value, Kind kind);
// True when a money, number or percent value is below zero (shown with the negative highlight).
bool isNegative(const QVariant& value, Kind kind);

} // namespace Report

class ReportModel {
public:
    QString title;                  // the report's title (the page's title when empty)
    QList<Report::Section> sections;
    QList<Report::Field> fields;
    QHash<QString, QString> tokens; // extra header tokens ("ClientName" -> text), without braces
    QStringList shown;              // template elements hidden with display:none that this report shows
    QStringList removed;            // template elements this report leaves out

    Report::Section& addSection(const QString& target, const QList<Report::Column>& columns);
    Report::Section* section(const QString& target);
    const Report::Section* section(const QString& target) const;

    void setField(const QString& id, const QVariant& value, Report::Kind kind = Report::Kind::Text);
    const Report::Field* field(const QString& id) const;

    // The rows held (a section kept on a stream counts none of its rows).
    int rowCount() const;
    bool isEmpty() const;
};
