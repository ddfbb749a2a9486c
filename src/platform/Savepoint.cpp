#include "platform/Savepoint.h"

#include "platform/Db.h"

#include <atomic>

Savepoint::Savepoint(QSqlDatabase db) : m_db(db)
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("qv_savepoint_%1").arg(++counter);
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
