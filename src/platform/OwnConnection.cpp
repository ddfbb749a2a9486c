/*
 * Each connection gets a fresh unique name; the destructor closes and drops its handle before
 * removing that name.
 */
#include "OwnConnection.h"

#include "Db.h"

#include <QUuid>

OwnConnection::OwnConnection(const QString& path, bool readOnly)
    : m_name("quorvel-own-" + QUuid::createUuid().toString(QUuid::Id128))
{
    m_db = Db::open(m_name, path, readOnly);
}

OwnConnection::~OwnConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
