#pragma once

#include "platform/ReportEngine.h"

#include <QList>
#include <QVariant>
#include <functional>

// A report engine for tests and quiet runs: records every call in order and answers the options
// dialogs from a queue (0, Cancel, when the queue is empty). The documents and charts it opens
// keep their parameters (in the order set) and their showing is recorded.
class RecordingReportEngine : public ReportEngine {
public:
    struct Call {
        QString kind;    // "ShowOptions", "OpenReport", "OpenChart", "ShowDocument"
        QString name;    // report or chart name
        QVariant value;  // ShowOptions: the flags
        QStringList presets;
    };

    std::shared_ptr<ReportChart> OpenChart(const QString& name) override;
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override;
    long ShowOptions(long& flags, std::shared_ptr<ReportOptions>& options, const QStringList& presets = {}) override;

    // Answers of ShowOptions in order.
    QList<long> answers;
    // What the dialog "chooses": applied to the options object before a non-zero answer.
    std::function<void(ReportOptions&)> choose;
    // Called when a report is shown (a test fills ZAged for "OverdueSummary" here).
    std::function<void(const ReportDocument&)> onShowReport;

    QList<Call> calls;
    // The calls as "kind name" texts, for quick comparison.
    QStringList callNames() const;
    // The reports and charts opened, in order.
    QList<std::shared_ptr<ReportDocument>> reports;
    QList<std::shared_ptr<ReportChart>> charts;
    // The options object the last dialog received (after creation).
    std::shared_ptr<ReportOptions> lastOptions;
};
