#pragma once

#include "platform/Db.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

// The statements sent on the connection while work runs, as prepared (positional parameters, or
// the driver's numbered ones: :0, :1 ...), or with their values (withValues): what a test counts
// to tell how often the data file was asked.
inline QStringList StatementsSent(QSqlDatabase on, const std::function<void()>& work, bool withValues = false)
{
    struct Trace {
        QStringList sent;
        bool withValues;
    } trace{{}, withValues};
    sqlite3* h = Db::handleOf(on);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, [](unsigned, void* context, void* statement, void*) -> int {
        auto* t = static_cast<Trace*>(context);
        auto* st = static_cast<sqlite3_stmt*>(statement);
        if (!t->withValues) {
            t->sent.append(QString::fromUtf8(sqlite3_sql(st)));
        } else if (char* sql = sqlite3_expanded_sql(st)) {
            t->sent.append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
        return 0;
    }, &trace);
    work();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return trace.sent;
}
