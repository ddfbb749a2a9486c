#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of its own on an SQLite file, for work beside the program's connection (a check,
// a copy, a compressed backup); closed and removed when it goes. Raises DbError when the file
// cannot be opened.
class OwnConnection {
public:
    OwnConnection(const QString& path, bool readOnly);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
