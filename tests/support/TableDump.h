#pragma once

#include "platform/Db.h"

#include <QSqlRecord>
#include <QStringList>

// Every row of a table as text, in rowid order: compare two dumps to show that nothing changed.
inline QStringList DumpTable(QSqlDatabase db, const QString& table)
{
    QStringList rows;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Db::identifier(table)));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The dumps of several tables, one after the other.
inline QStringList DumpTables(QSqlDatabase db, const QStringList& tables)
{
    QStringList all;
    for (const QString& t : tables) all << QStringLiteral("== ") + t << DumpTable(db, t);
    return all;
}

// The rows of a statement, each as column name -> value.
inline QList<QVariantMap> RowsOf(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QList<QVariantMap> rows;
    QSqlQuery q = Db::exec(db, sql, values);
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), r.value(i));
        rows << row;
    }
    return rows;
}

// The first row of a statement (empty when there is none).
inline QVariantMap RowOf(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    const QList<QVariantMap> rows = RowsOf(db, sql, values);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Every row of a table as SQLite holds it, in rowid order: each field as quote() gives it, so a
// number stored as text, an integer stored as a real ("0" against "0.0") or a date with a time
// all show. Compare two dumps to show that a writer stores the same bytes.
inline QStringList DumpTableAsStored(QSqlDatabase db, const QString& table)
{
    QStringList fields;
    QSqlQuery info = Db::exec(db, QStringLiteral("PRAGMA table_info(%1)").arg(Db::identifier(table)));
    while (info.next()) fields << QStringLiteral("quote(%1)").arg(Db::identifier(info.value(1).toString()));
    QStringList rows;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(fields.join(QStringLiteral(" || '|' || ")), Db::identifier(table)));
    while (q.next()) rows << q.value(0).toString();
    return rows;
}
