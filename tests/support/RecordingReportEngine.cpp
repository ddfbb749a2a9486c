/*
 * Each call is added to calls in the order it happens. The documents and charts it opens report
 * their showing back through a callback. ShowOptions takes its answers from the front of the
 * answers queue, and callNames flattens the record into "kind name" strings.
 */
#include "RecordingReportEngine.h"

std::shared_ptr<ReportChart> RecordingReportEngine::OpenChart(const QString& name)
{
    calls.append({QStringLiteral("OpenChart"), name, {}, {}});
    // The callback captures this, so a chart shown later is recorded on this engine, which must
    // outlive the charts it hands out.
    auto chart = std::make_shared<ReportChart>(name, [this](ReportChart& c) {
        calls.append({QStringLiteral("ShowDocument"), c.name(), {}, {}});
    });
    charts.append(chart);
    return chart;
}

std::shared_ptr<ReportDocument> RecordingReportEngine::OpenReport(const QString& name)
{
    calls.append({QStringLiteral("OpenReport"), name, {}, {}});
    auto doc = std::make_shared<ReportDocument>(name, [this](ReportDocument& d) {
        calls.append({QStringLiteral("ShowDocument"), d.name(), {}, {}});
        if (onShowReport)
            onShowReport(d);
    });
    reports.append(doc);
    return doc;
}

long RecordingReportEngine::ShowOptions(long& flags, std::shared_ptr<ReportOptions>& options,
                                        const QStringList& presets)
{
    calls.append({QStringLiteral("ShowOptions"), QString(), QVariant::fromValue<qint64>(flags), presets});
    // A caller that passes no options gets a fresh object, so lastOptions and choose always have
    // one to work on.
    if (!options)
        options = std::make_shared<ReportOptions>();
    lastOptions = options;
    // An empty queue gives Cancelled, and choose runs only for other answers, so a cancelled
    // dialog leaves the options as they were.
    const long answer = answers.isEmpty() ? Cancelled : answers.takeFirst();
    if (answer != Cancelled && choose)
        choose(*options);
    return answer;
}

QStringList RecordingReportEngine::callNames() const
{
    QStringList out;
    for (const Call& call : calls)
        out << (call.name.isEmpty() ? call.kind : call.kind + QLatin1Char(' ') + call.name);
    return out;
}
