#pragma once

#include <QSqlDatabase>
#include <QString>

// A part of a transaction that can be undone on its own: a record of an import or an upload is
// written under a savepoint, so a refused record rolls back alone and the rest goes on. The
// savepoint is rolled back unless release() succeeded.
class Savepoint {
public:
    explicit Savepoint(QSqlDatabase db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();  // keeps the writes (raises DbError when the database refuses)
    void rollback(); // undoes the writes since the savepoint was opened

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_done = false;
};
