#pragma once

#include "platform/ReportParameters.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// A chart's figures: one or several named series of values over the same categories (the slices
// of a pie, the groups along the axis of a bar or line chart). The chart window draws them; what
// they mean is the builder's.
struct ChartModel {
    struct Series {
        QString name;         // the legend's label; "" for no legend
        QList<double> values; // one per category
    };
    QString title;
    QStringList categories;
    QList<Series> series;
    bool percent = false; // the values are percentages
    bool periods = false; // the categories are successive periods: a pie is never drawn of them

    bool isEmpty() const { return categories.isEmpty() || series.isEmpty(); }
};

// The chart builders by chart name (names compared without regard to case), the charts'
// counterpart of ReportBuilderRegistry: subsystems add theirs from their Register function and
// the report engine looks a chart up here.
class ChartBuilderRegistry {
public:
    using Function = std::function<ChartModel(const ReportParameters&, QSqlDatabase)>;

    void add(const QString& chart, Function builder);
    void remove(const QString& chart);
    bool has(const QString& chart) const;
    // The builder of that chart; an empty function when there is none.
    Function find(const QString& chart) const;

private:
    QHash<QString, Function> m_builders; // key: lower case
};
