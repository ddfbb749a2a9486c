/*
 * Stores chart builders under lower-cased names, so every look-up ignores letter case.
 */
#include "platform/ChartBuilder.h"

void ChartBuilderRegistry::add(const QString& chart, Function builder)
{
    // An empty builder drops the name instead, so has never reports a chart that find cannot
    // build.
    if (builder)
        m_builders.insert(chart.toLower(), std::move(builder));
    else
        remove(chart);
}

void ChartBuilderRegistry::remove(const QString& chart) { m_builders.remove(chart.toLower()); }

bool ChartBuilderRegistry::has(const QString& chart) const { return m_builders.contains(chart.toLower()); }

ChartBuilderRegistry::Function ChartBuilderRegistry::find(const QString& chart) const
{
    return m_builders.value(chart.toLower());
}
