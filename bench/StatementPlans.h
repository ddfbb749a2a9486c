#pragma once

#include "BenchMain.h"
#include "platform/Db.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>

// The query plans of the statements a step of the program runs, for the benchmark programs'
// --plan: the statements are taken from the connection as the step runs them, not written again.

// The statements work runs on db that name table, each once, with their values bound.
inline QStringList StatementsNaming(QSqlDatabase db, const QString& table, const std::function<void()>& work)
{
    struct Trace {
        QString table;
        QStringList statements;
    } trace{table, {}};
    sqlite3* handle = Db::handleOf(db);
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, [](unsigned, void* context, void* p, void*) -> int {
        auto* t = static_cast<Trace*>(context);
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
            const QString text = QString::fromUtf8(sql);
            sqlite3_free(sql);
            if (text.contains(t->table) && !t->statements.contains(text)) t->statements << text;
        }
        return 0;
    }, &trace);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return trace.statements;
}

// Prints each statement with its plan (the plan's ids and details).
inline void PrintPlans(QSqlDatabase db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        std::printf("%s\n", qPrintable(sql));
        QSqlQuery plan = Db::exec(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        while (plan.next())
            std::printf("  %3d %3d  %s\n", plan.value(0).toInt(), plan.value(1).toInt(), qPrintable(plan.value(3).toString()));
    }
}

// A benchmark program's main: printPlans alone when --plan is given, the benchmarks otherwise.
inline int RunPlansOrBenchmarks(int argc, char** argv, const std::function<void()>& printPlans)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plan") != 0) continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        printPlans();
        env().CloseConnection();
        return 0;
    }
    return RunWidgetBenchmarks(argc, argv);
}
