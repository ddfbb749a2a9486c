#pragma once

#include "platform/ReportModel.h"
#include "platform/ReportParameters.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Turns a report's parameters into its model, reading the data file through the connection it
// is given. Each report has one builder, in the subsystem that owns its data.
class ReportBuilder {
public:
    virtual ~ReportBuilder() = default;
    virtual ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const = 0;
    // The model as its pages take it: a long list may stay on a cursor over the data file
    // (Report::Section::stream) rather than be read into memory. By default the model of Build.
    virtual ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const { return Build(parameters, db); }
};

// The builders by report name (names compared without regard to case). Subsystems add theirs
// from their Register function; the report engine looks a report up here, and a menu entry or a
// print command whose report has no builder stays disabled.
class ReportBuilderRegistry {
public:
    using Function = std::function<ReportModel(const ReportParameters&, QSqlDatabase)>;

    void add(const QString& report, std::shared_ptr<const ReportBuilder> builder);
    void add(const QString& report, Function builder);
    void remove(const QString& report);

    bool has(const QString& report) const;
    // The builder of that report; nullptr when there is none.
    std::shared_ptr<const ReportBuilder> find(const QString& report) const;
    QStringList names() const;

private:
    QHash<QString, QPair<QString, std::shared_ptr<const ReportBuilder>>> m_builders; // key: lower case
};
