#pragma once

#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <cmath>
#include <limits>
#include <sqlite3.h>

// A statement run on the connection's own handle, for the totals run's few hundred rows read and
// written without a QVariant for each value. Raises DbError (BusyError when busy) as every
// statement does. A Null double (NaN) binds and reads as SQL's Null.
class RawStatement {
public:
    static sqlite3* handleOf(const QSqlDatabase& db)
    {
        if (sqlite3* h = Db::handleOf(db)) return h;
        throw DbError(-1, QStringLiteral("The data file is not open."));
    }

    RawStatement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail();
    }
    // A statement prepared and kept by another (a kept query's): used from its start, and reset
    // rather than finalized at the end.
    RawStatement(sqlite3* db, sqlite3_stmt* kept) : m_db(db), m_stmt(kept), m_owned(false) { sqlite3_reset(m_stmt); }
    ~RawStatement()
    {
        if (m_owned) {
            sqlite3_finalize(m_stmt);
        } else {
            // A kept statement holds no value of this one's.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bind(int i, const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // Text the statement reads where it is, without a copy: it must stay as it is until the
    // statement has run.
    void bindInPlace(int i, const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, i, text.constData(), int(text.size()), SQLITE_STATIC);
    }
    void bindNull(int i) { sqlite3_bind_null(m_stmt, i); }
    void bind(int i, double v)
    {
        if (std::isnan(v)) sqlite3_bind_null(m_stmt, i);
        else sqlite3_bind_double(m_stmt, i, v);
    }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    // The values in order, from the first parameter.
    void bindAll(const QVariantList& values)
    {
        for (int i = 0; i < int(values.size()); ++i) bind(i + 1, values[i]);
    }
    // As the Qt driver binds it: a null variant or null text as Null, text, a double, else an integer.
    void bind(int i, const QVariant& v)
    {
        if (v.isNull()) {
            bindNull(i);
        } else if (v.typeId() == QMetaType::Double) {
            bind(i, v.toDouble());
        } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            const QString text = v.toString();
            if (text.isNull()) bindNull(i);
            else bind(i, text.toUtf8());
        } else {
            bind(i, v.toLongLong());
        }
    }
    // The next row; false at the end.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    // Back to the start, keeping the bound values.
    void reset() { sqlite3_reset(m_stmt); }
    int type(int i) const { return sqlite3_column_type(m_stmt, i); }
    void execute()
    {
        while (step()) {
        }
        sqlite3_reset(m_stmt);
    }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    double real(int i) const { return isNull(i) ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(m_stmt, i); }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    QByteArray text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, i)) : QByteArray();
    }
    // The text without a copy, good until the statement steps again.
    QByteArrayView textView(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
    }
    QVariant value(int i) const
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: return QVariant(qlonglong(integer(i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
        default: return QVariant(QString::fromUtf8(text(i)));
        }
    }

private:
    [[noreturn]] void fail()
    {
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        if ((code & 0xFF) == SQLITE_BUSY) throw BusyError();
        throw DbError(code, message);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_owned = true;
};

