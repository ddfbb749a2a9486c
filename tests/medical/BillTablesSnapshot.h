#pragma once

#include "platform/Db.h"

#include <QSqlRecord>
#include <QString>

// Every row of the invoices and the bills, to show that a refused or failed posting wrote nothing.
inline QString BillTablesSnapshot(QSqlDatabase db)
{
    QString s;
    for (const char* sql : {"SELECT * FROM DInvoices ORDER BY [Number]", "SELECT * FROM DInvoiceLines ORDER BY LineNumber",
                            "SELECT * FROM MBills ORDER BY [Number]"}) {
        QSqlQuery q = Db::exec(db, QString::fromLatin1(sql));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + '|';
            s += '\n';
        }
    }
    return s;
}
