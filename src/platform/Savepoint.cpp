#include "platform/Savepoint.h"

#include "platform/Db.h"


Savepoint::Savepoint(QSqlDatabase db) : m_db(db)
{
    // One name for every savepoint: they nest as the guards do, and RELEASE and ROLLBACK TO act on
    // the innermost savepoint of the name. The same three statements then serve every record of a
    // loop that keeps its statements prepared.
    m_name = QStringLiteral("qv_savepoint");
    Db::exec(m_db, QStringLiteral("SAVEPOINT %1").arg(m_name));
}

Savepoint::~Savepoint()
{
    if (m_done) return;
    try {
        rollback();
    } catch (...) {
        // Nothing more can be done here; the outer transaction decides.
    }
}

void Savepoint::release()
{
    if (m_done) return;
    Db::exec(m_db, QStringLiteral("RELEASE %1").arg(m_name));
    m_done = true;
}

void Savepoint::rollback()
{
    if (m_done) return;
    m_done = true;
    Db::exec(m_db, QStringLiteral("ROLLBACK TO %1").arg(m_name));
    Db::exec(m_db, QStringLiteral("RELEASE %1").arg(m_name));
}
