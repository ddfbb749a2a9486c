#pragma once

#include "platform/ReportParameters.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// What a report shows, worked out from the data file: the values of the template's header tokens,
// the rows of its detail table and the HTML of elements filled by id. Then the filling of the
// template text itself. No widgets and no layout here: the report window lays the text out.
class ReportContent {
public:
    QString reportName;
    QHash<QString, QString> tokens;           // "BusinessName" -> value (without the braces)
    QString detailRows;                       // <tr> rows for the detail table
    QList<QPair<QString, QString>> fills;     // element id -> inner HTML
    QString message;                          // shown in the template's MessageBody

    // The content of the named report for its parameters, read from db.
    static ReportContent Build(const QString& reportName, const ReportParameters& parameters, QSqlDatabase db);

    // The template text with the header tokens replaced, the detail rows in the detail table,
    // the filled elements and the message.
    QString Fill(const QString& templateHtml) const;

    // The values of the profit and loss chart: per account of the report roles the parameter
    // "role" lists ("'C','E'"), its amount over the dates, largest first; with
    // "fractionofsales" true, as a percentage of the income of the same dates.
    static QList<QPair<QString, double>> ChartValues(const ReportParameters& parameters, QSqlDatabase db);

    // ---- text helpers for templates (comments are skipped: an id inside one is no element) ----
    // Replaces the content of the first element with that id; false when there is none.
    static bool FillById(QString& html, const QString& id, const QString& innerHtml);
    // Puts rows at the end of the detail table's body: the element "Detail" when it is a tbody,
    // or the first tbody inside the element "Detail". False when there is no such place.
    static bool AppendDetailRows(QString& html, const QString& rows);
    // "{Key}" -> value (escaped for HTML) for every key.
    static QString ReplaceTokens(const QString& html, const QHash<QString, QString>& tokens);
    // A minimal page with the common header and a detail table, for a report whose template
    // cannot be loaded.
    static QString FallbackTemplate(const QString& title);

private:
    void buildCashbook(const ReportParameters& parameters, QSqlDatabase db);
};
