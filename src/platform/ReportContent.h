#pragma once

#include "platform/ReportParameters.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// The figures of the profit and loss charts, read from the data file. Reports are made by their
// builders (ReportBuilder); a chart has no template and is drawn from these values.
class ReportContent {
public:
    // The values of the profit and loss chart: per account of the report roles the parameter
    // "role" lists ("'C','E'"), its amount over the dates, largest first; with
    // "fractionofsales" true, as a percentage of the income of the same dates.
    static QList<QPair<QString, double>> ChartValues(const ReportParameters& parameters, QSqlDatabase db);
};
