/*
 * Reads and changes a ledger's template table, whose name follows from the ledger. Each change
 * opens a Transaction and commits it only after its last write, so a throw leaves it uncommitted.
 * Rename and Delete do the line and invoice part through an InvoicePosting, committed before the
 * template row is updated or deleted. The payment checks join the payment table's
 * InvoiceLineNumber to the line table's LineNumber.
 */
#include "invoices/TemplateStore.h"

#include "base/AppError.h"
#include "invoices/InvoiceStore.h"

#include "cashbook/InvoicePosting.h"
#include "platform/AppEnvironment.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace TemplateStore {

QString Table(InvoiceLedger::Ledger ledger) { return InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Templates); }

QList<Template> Templates(QSqlDatabase db, InvoiceLedger::Ledger ledger)
{
    QList<Template> list;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], Description, DefaultClient, DefaultAccount, ScheduleNumber "
                                              "FROM %1 ORDER BY rowid")
                                   .arg(Table(ledger)));
    // A null ScheduleNumber reads as 0, which Delete treats as no schedule.
    while (q.next())
        list << Template{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         vb::Nz(q.value(4), 0).toLongLong()};
    return list;
}

int FirstNamed(const QList<Template>& templates, const QString& name)
{
    for (int i = 0; i < templates.size(); ++i)
        if (templates[i].Description.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

qint64 NewTemplate(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& name)
{
    // An empty name returns before the counter is read, so no number is used up.
    if (name.isEmpty()) return 0;
    Transaction tx(db);
    // The number is taken inside the same transaction as the insert that uses it.
    const qint64 number = Counters::Next(db, InvoiceStore::TemplateCounter(ledger));
    Db::exec(db, QStringLiteral("INSERT INTO %1 ([Number], Description) VALUES (?, ?)").arg(Table(ledger)), {number, name});
    tx.commit();
    return number;
}

void RenameLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& name)
{
    InvoicePosting posting(db, ledger, QString());
    posting.RenameTemplateLines(number, name);
    posting.Commit();
}

void Rename(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& name)
{
    if (name.isEmpty()) return;
    Transaction tx(db);
    // The lines are renamed before the template row, both within tx.
    RenameLines(db, ledger, number, name);
    Db::exec(db, QStringLiteral("UPDATE %1 SET Description = ? WHERE [Number] = ?").arg(Table(ledger)), {name, number});
    tx.commit();
}

bool HasPayments(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber)
{
    // LIMIT 1 with next() answers true on the first allocation found, without counting the rest.
    return Db::exec(db,
                    QStringLiteral("SELECT 1 FROM %1 p JOIN %2 l ON l.LineNumber = p.InvoiceLineNumber "
                                   "WHERE l.TemplateNumber = ? LIMIT 1")
                        .arg(InvoiceStore::PaymentTable(ledger), InvoiceStore::LineTable(ledger)),
                    {templateNumber})
        .next();
}

bool LineHasPayments(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    return Db::exec(db, QStringLiteral("SELECT 1 FROM %1 WHERE InvoiceLineNumber = ? LIMIT 1").arg(InvoiceStore::PaymentTable(ledger)),
                    {lineNumber})
        .next();
}

void Delete(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& user)
{
    // The delete right is checked before any transaction opens.
    if (!UserRights::MayDelete(db, user))
        throw AppError(QString::fromLatin1(UserRights::DeleteRefusedText));
    Transaction tx(db);
    // Checked inside the transaction so the removal works on the state it checked; the throw
    // leaves before tx.commit().
    if (HasPayments(db, ledger, number)) throw AppError(QString::fromLatin1(HasPaymentsText));
    // The schedule number is read before the posting removes anything; null gives 0.
    const qint64 schedule =
        vb::Nz(Db::scalar(db, QStringLiteral("SELECT ScheduleNumber FROM %1 WHERE [Number] = ?").arg(Table(ledger)), {number}), 0)
            .toLongLong();
    InvoicePosting posting(db, ledger, user);
    posting.RemoveTemplateInvoices(number);
    posting.Commit();
    // Only a creditor template's schedule row is deleted; a debtor template's schedule number is
    // ignored.
    if (schedule != 0 && ledger == InvoiceLedger::Ledger::Creditors)
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Schedules)),
                 {schedule});
    // The template row goes last, after its invoices and its schedule.
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(Table(ledger)), {number});
    tx.commit();
}

} // namespace TemplateStore
