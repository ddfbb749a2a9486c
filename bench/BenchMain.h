#pragma once

#include "platform/AppEnvironment.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The whole of a benchmark program's main for cases that need the widgets' application: it runs
// off screen unless QT_QPA_PLATFORM names another platform, runs the cases asked for, and closes
// the data file they left open.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    return 0;
}
