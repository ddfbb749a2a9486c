#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Db {

// While a StatementCache of a connection is alive, exec() and scalar() on that connection keep
// each statement prepared after its first run and run it again with the new values, so a loop
// that writes thousands of rows through the usual writers prepares each of their statements once.
// A query exec() returned is good only until the same statement runs again. Caches of one
// connection nest; the outermost one ends the keeping.
class StatementCache {
public:
    explicit StatementCache(QSqlDatabase db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

private:
    QString m_connection;
    bool m_outer = false;
};

} // namespace Db
