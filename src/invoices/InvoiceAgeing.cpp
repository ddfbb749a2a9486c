/*
 * Works out when each open invoice of a ledger falls due and how many days past that it is, then
 * stores and reads those figures per user in ZAged. DueDate turns a client's term into a date, and
 * BucketOf maps a day count to a column of the aged summary. RebuildAged first reads every unpaid,
 * non-template invoice with its balance and term. It then replaces the user's ZAged rows inside
 * one transaction. ReadAged returns those rows for display.
 */
#include "invoices/InvoiceAgeing.h"

#include "ledger/InvoiceFreight.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <cmath>

namespace InvoiceAgeing {

QDate DueDate(const QDate& invoiceDate, const QVariant& term)
{
    // A Null or blank term falls back to DefaultTerm, so an invoice whose client has no BClients
    // row still gets a due date.
    QString text = vb::IsNull(term) ? QString() : term.toString().trimmed();
    if (text.isEmpty())
        text = QString::fromLatin1(DefaultTerm);
    // The term's leading number gives the days: "30-I" gives 30 and "07-M" gives 7.
    const int days = int(vb::Val(text));
    // Only the term's last character matters, so any final letter other than M counts from the
    // invoice's own date.
    const bool fromMonthEnd = text.right(1).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    const QDate from = fromMonthEnd ? QDate(invoiceDate.year(), invoiceDate.month(), invoiceDate.daysInMonth()) : invoiceDate;
    return from.addDays(days);
}

Bucket BucketOf(int daysOverdue)
{
    // daysTo gives asOf minus the due date, so zero means asOf is the due date itself and is still
    // not due.
    if (daysOverdue <= 0)
        return Bucket::NotDueYet;
    // Each test is strict: 29 days is Current, 30 is Days30, 119 is Days90 and 120 or more is
    // Days120.
    if (daysOverdue < 30)
        return Bucket::Current;
    if (daysOverdue < 60)
        return Bucket::Days30;
    if (daysOverdue < 90)
        return Bucket::Days60;
    if (daysOverdue < 120)
        return Bucket::Days90;
    return Bucket::Days120;
}

InvoiceLedger::Ledger LedgerOf(const QString& spec)
{
    return spec.trimmed().isEmpty() ? InvoiceLedger::Ledger::Debtors : InvoiceLedger::Parse(spec);
}

void RebuildAged(QSqlDatabase db, const QString& Username, InvoiceLedger::Ledger ledger, const QDate& asOf)
{
    struct Open {
        qint64 number;
        QString client;
        QDate date;
        double balance;
        QVariant term;
    };
    QList<Open> open;
    {
        // Sums StillDue over each invoice's lines. A Null or 0 TemplateNumber keeps templates out,
        // and the left join yields a Null term when the client is missing.
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT i.[Number], i.Client, i.[Date], SUM(l.StillDue), c.Term "
                                                  "FROM %1 AS i INNER JOIN %2 AS l ON l.InvoiceNumber = i.[Number] "
                                                  "LEFT JOIN BClients AS c ON c.[Number] = i.Client "
                                                  "WHERE COALESCE(i.TemplateNumber, 0) = 0 "
                                                  "GROUP BY i.[Number], i.Client, i.[Date], c.Term")
                                       .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices), InvoiceFreight::Lines(ledger)));
        while (q.next()) {
            const double balance = q.value(3).toDouble();
            // Balances within half a cent of zero count as settled. Credit balances beyond that
            // are kept.
            if (std::abs(balance) < 0.005)
                continue;
            open.append({q.value(0).toLongLong(), q.value(1).toString(), vb::DateFromSql(q.value(2)), balance, q.value(4)});
        }
    }
    // The delete and every insert run in one transaction, committed only after the last insert.
    Transaction t(db);
    Db::exec(db, QStringLiteral("DELETE FROM ZAged WHERE Username = ?"), {Username});
    for (const Open& o : open) {
        // An invoice with an unreadable date gets 0 days, which BucketOf reports as not due yet.
        const int days = o.date.isValid() ? int(DueDate(o.date, o.term).daysTo(asOf)) : 0;
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZAged (Username, [Number], Client, [Date], Balance, DaysOverdue) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {Username, o.number, o.client, vb::SqlDate(o.date), o.balance, days});
    }
    t.commit();
}

QList<AgedInvoice> ReadAged(QSqlDatabase db, const QString& Username)
{
    QList<AgedInvoice> out;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], Client, [Date], Balance, DaysOverdue FROM ZAged "
                                              "WHERE Username = ? ORDER BY Client, [Number]"),
                           {Username});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), vb::DateFromSql(q.value(2)), q.value(3).toDouble(),
                    q.value(4).toInt()});
    return out;
}

} // namespace InvoiceAgeing
