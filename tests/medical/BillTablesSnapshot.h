#pragma once

#include "medical/BillRules.h"
#include "medical/BillStore.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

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

// The invoice lines a bill line was posted as, in order: the invoice's client and the amount, as
// "MEDI 30, SMITH 15".
inline QString InvoiceLinesOfBillLine(QSqlDatabase db, qint64 billLine)
{
    QStringList out;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT i.Client, l.TotalDue FROM DInvoiceLines AS l INNER JOIN DInvoices AS i "
                                          "ON i.[Number] = l.InvoiceNumber WHERE l.ReferenceNumber = ? ORDER BY l.LineNumber"),
                           {QString::number(billLine)});
    while (q.next()) out << QStringLiteral("%1 %2").arg(q.value(0).toString()).arg(q.value(1).toDouble());
    return out.join(QStringLiteral(", "));
}

// A bill line written as the bill panel writes its lines, by a recordset of the panel's query of the
// bill's lines, with every field as given (a line as an earlier build stored it, its Total
// included); numbered from the counter. Its number.
inline qint64 StoredBillLine(QSqlDatabase db, qint64 bill, const BillRules::Line& l)
{
    const qint64 number = Counters::Next(db, CounterName::BillLine);
    Recordset rs;
    rs.Open(db, QString::fromLatin1(BillStore::LinesQuery), {bill});
    rs.AddNew();
    const QList<std::pair<const char*, QVariant>> fields = {
        {"BillNumber", bill},     {"LineNumber", number}, {"ItemCode", l.ItemCode}, {"Description", l.Description},
        {"BillCode", l.BillCode}, {"Fee", l.Fee},         {"Medicare", l.Medicare}, {"Gap", l.Gap},
        {"Repat", l.Repat},       {"Total", l.Total},     {"Account", l.Account}};
    for (const auto& [field, v] : fields) rs.setValue(QString::fromLatin1(field), v);
    rs.Update();
    return number;
}
