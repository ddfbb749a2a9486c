/*
 * Runs a report for a print command: the options dialog when flags ask for one, then the caller's
 * check of the choices, then the report opened by name, each parameter set and the document shown.
 */
#include "platform/ReportRun.h"

#include "platform/ReportEngine.h"

namespace ReportRun {

QVariant ValueOf(const Parameter& parameter, const std::shared_ptr<ReportOptions>& options)
{
    if (parameter.value.isValid()) return parameter.value;
    // With no options object, a default-constructed one answers the property lookup.
    const ReportOptions none;
    return (options ? *options : none).property(parameter.name);
}

std::shared_ptr<ReportDocument> Show(ReportEngine& engine, std::shared_ptr<ReportOptions>& options, long flags,
                                     const QString& report, const QList<Parameter>& parameters, const QStringList& presets,
                                     const Proceed& proceed)
{
    // Flags 0 skip the dialog, so the options stay as they came; a cancel returns an empty pointer
    // before the report opens.
    if (flags != 0 && engine.ShowOptions(flags, options, presets) == ReportEngine::Cancelled) return {};
    if (proceed && !proceed(options ? *options : ReportOptions())) return {};
    std::shared_ptr<ReportDocument> document = engine.OpenReport(report);
    for (const Parameter& p : parameters) document->SetParameter(p.name, ValueOf(p, options));
    document->ShowDocument();
    return document;
}

long TaxFormFlags(const QString& reporting)
{
    long flags = ReportEngine::StartDateFlag | ReportEngine::EndDateFlag;
    // An exact, case-sensitive match: "Monthly" adds no period flag.
    if (reporting == u"monthly")
        flags |= ReportEngine::MonthFlag;
    else if (reporting == u"quarterly")
        flags |= ReportEngine::QuarterFlag;
    else if (reporting == u"yearly")
        flags |= ReportEngine::YearFlag;
    return flags;
}

} // namespace ReportRun
