/*
 * Supplies the engine the program uses, falling back to a quiet one when the services hold none,
 * and reads the key:value presets that ShowOptions takes.
 */
#include "platform/ReportEngine.h"

#include "platform/Services.h"


namespace {
// Cancels every options dialog; its documents and charts show nothing.
class QuietReportEngine : public ReportEngine {
public:
    std::shared_ptr<ReportChart> OpenChart(const QString& name) override { return std::make_shared<ReportChart>(name); }
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override
    {
        return std::make_shared<ReportDocument>(name);
    }
    long ShowOptions(long&, std::shared_ptr<ReportOptions>& options, const QStringList&) override
    {
        // options is still created when it is empty, so a caller reading it after a cancel finds
        // an object with default values.
        if (!options) options = std::make_shared<ReportOptions>();
        return Cancelled;
    }
};
} // namespace

ReportEngine& reportEngine()
{
    // The services are asked on each call, so an engine installed later takes over from the quiet
    // one from then on.
    if (ReportEngine* installed = services().reportEngine) return *installed;
    static QuietReportEngine quiet;
    return quiet;
}

ReportEngine::Presets ReportEngine::ParsePresets(const QStringList& presets)
{
    Presets out;
    for (const QString& preset : presets) {
        // A preset without a colon, or with nothing before it, is skipped, as is a key that is not
        // a number or is zero.
        const int colon = preset.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        bool ok = false;
        const long key = preset.left(colon).trimmed().toLong(&ok);
        if (!ok || key == 0)
            continue;
        // The value is everything after the first colon, untrimmed, so it may itself hold colons.
        const QString value = preset.mid(colon + 1);
        if (key > 0)
            out.fields.append({key, value});
        else
            out.buttons.append({-key + 1, value});
    }
    return out;
}
