#include "platform/ReportEngine.h"

#include "platform/RecordingReportEngine.h"

ReportError::ReportError(int number, const QString& description, const QString& source)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_source(source)
{
}

namespace {
ReportEngine* g_engine = nullptr;
}

ReportEngine& reportEngine()
{
    if (g_engine)
        return *g_engine;
    static RecordingReportEngine quiet;
    return quiet;
}

void setReportEngine(ReportEngine* engine) { g_engine = engine; }

ReportEngine::Presets ReportEngine::ParsePresets(const QStringList& presets)
{
    Presets out;
    for (const QString& preset : presets) {
        const int colon = preset.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        bool ok = false;
        const long key = preset.left(colon).trimmed().toLong(&ok);
        if (!ok || key == 0)
            continue;
        const QString value = preset.mid(colon + 1);
        if (key > 0)
            out.fields.append({key, value});
        else
            out.buttons.append({-key + 1, value});
    }
    return out;
}
