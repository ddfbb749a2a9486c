#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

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

    // While a Pause is alive, the connection's kept statements are put aside, reset first so they
    // hold no reading of the file open, and exec() prepares afresh as without a cache (for a
    // question the loop puts to the user, whose dialog reads on its own); they come back, still
    // prepared, when the pause ends (before the cache does).
    class Pause {
    public:
        explicit Pause(QSqlDatabase db);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        QString m_connection;
        std::shared_ptr<void> m_kept; // the statements put aside, if any
    };

private:
    QString m_connection;
    bool m_outer = false;
};

} // namespace Db
