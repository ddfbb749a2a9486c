/*
 * Keeps builders in a hash keyed by the lower-cased report name, and each entry keeps the name as
 * it was added so names() can list it that way. A plain function is wrapped in FunctionBuilder, so
 * both add overloads store the same kind of object.
 */
#include "platform/ReportBuilder.h"

namespace {
class FunctionBuilder : public ReportBuilder {
public:
    explicit FunctionBuilder(ReportBuilderRegistry::Function f) : m_f(std::move(f)) {}
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override { return m_f(parameters, db); }

private:
    ReportBuilderRegistry::Function m_f;
};
} // namespace

void ReportBuilderRegistry::add(const QString& report, std::shared_ptr<const ReportBuilder> builder)
{
    // An empty builder removes the report instead, so find() never hands back a stored null. A
    // second add under any case of the name replaces the first.
    if (builder)
        m_builders.insert(report.toLower(), {report, std::move(builder)});
    else
        remove(report);
}

void ReportBuilderRegistry::add(const QString& report, Function builder)
{
    add(report, builder ? std::make_shared<FunctionBuilder>(std::move(builder)) : nullptr);
}

void ReportBuilderRegistry::remove(const QString& report) { m_builders.remove(report.toLower()); }

bool ReportBuilderRegistry::has(const QString& report) const { return m_builders.contains(report.toLower()); }

std::shared_ptr<const ReportBuilder> ReportBuilderRegistry::find(const QString& report) const
{
    return m_builders.value(report.toLower()).second;
}

QStringList ReportBuilderRegistry::names() const
{
    QStringList out;
    for (const auto& entry : m_builders)
        out << entry.first;
    out.sort(Qt::CaseInsensitive);
    return out;
}
