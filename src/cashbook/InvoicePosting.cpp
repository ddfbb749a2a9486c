/*
 * Writes invoice headers, lines and payment allocations for one ledger, debtors' or creditors',
 * whose table names table() looks up for each statement. The constructor opens a Transaction on
 * the connection and, when that transaction is not the outer one, a Savepoint inside it; Commit
 * releases the savepoint before committing. Headers and lines are built through InsertedFields, so
 * optional columns that are left out keep the table's defaults. The add and remove methods then
 * call audit(), which writes a row only when an entry was given. Allocate and the give-back
 * methods change a line's StillDue together with its rows in the payments table, except for the
 * freight line.
 */
#include "cashbook/InvoicePosting.h"

#include "ledger/InvoiceFreight.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Money.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <tuple>

namespace {

// The fields of a row to write: each column with its value, bound as a ? or (in place of the ?)
// through an expression of the caller's with one ? of its own.
struct InsertedFields {
    // The three lists are kept parallel: the nth column, mark and value belong together, and
    // insert relies on that when it joins them.
    QStringList columns;
    QStringList marks;
    QVariantList values;

    // A mark other than "?" must hold exactly one ?, because its value is still bound in list
    // order.
    void add(const QString& column, const QVariant& value, const QString& mark = QStringLiteral("?"))
    {
        columns << column;
        marks << mark;
        values << value;
    }
    // The ReferenceNumber when it is not a null text.
    void addReference(const QString& reference)
    {
        // A null text is left out, so the column keeps its default; an empty but non-null text is
        // stored as empty.
        if (!reference.isNull()) add(QStringLiteral("ReferenceNumber"), reference);
    }
    void insert(QSqlDatabase db, const QString& table) const
    {
        // Table and column names are pasted into the text; only the values are bound.
        Db::exec(db,
                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 values);
    }
};

} // namespace

InvoicePosting::InvoicePosting(QSqlDatabase db, Ledger ledger, const QString& user, const QDateTime& now)
    : m_db(db), m_ledger(ledger), m_user(user), m_now(now), m_tx(db)
{
    // Emplaced after m_tx is constructed, so the savepoint sits inside that transaction.
    if (!m_tx.isOuter()) m_inner.emplace(db);
}

double InvoicePosting::AccountTaxRate(QSqlDatabase db, const QString& account)
{
    return vb::Nz(Db::scalar(db,
                             QStringLiteral("SELECT UTaxCodes.Rate FROM UTaxCodes INNER JOIN BAccounts "
                                            "ON UTaxCodes.Code = BAccounts.TaxCode WHERE BAccounts.Account = ?"),
                             {account}),
                  0)
        .toDouble();
}

qint64 InvoicePosting::NextInvoiceNumber()
{
    // Debtors take the debtor counter; any other ledger takes the creditor counter.
    return Counters::Next(m_db, m_ledger == Ledger::Debtors ? CounterName::DebtorInvoice : CounterName::CreditorInvoice);
}

qint64 InvoicePosting::AddInvoice(const InvoiceHeaderRow& header, const std::optional<AuditWriter::Entry>& entry)
{
    // A number given by the caller is written as it is, and the counter is not advanced.
    const qint64 number = header.Number != 0 ? header.Number : NextInvoiceNumber();
    InsertedFields f;
    f.add(QStringLiteral("[Number]"), number);
    // A valid Time is stored as a date-time text in place of Date; otherwise only the date is
    // stored.
    f.add(QStringLiteral("[Date]"), header.Time.isValid() ? vb::SqlDateTime(header.Time) : vb::SqlDate(header.Date));
    f.add(QStringLiteral("Client"), header.Client);
    f.addReference(header.ReferenceNumber);
    if (header.TemplateNumber != 0) f.add(QStringLiteral("TemplateNumber"), header.TemplateNumber);
    f.insert(m_db, table(InvoiceLedger::Table::Invoices));
    audit(entry, number);
    return number;
}

qint64 InvoicePosting::AddLine(qint64 invoice, const InvoiceLineRow& line, const std::optional<AuditWriter::Entry>& entry)
{
    const qint64 number =
        line.LineNumber != 0
            ? line.LineNumber
            : Counters::Next(m_db, m_ledger == Ledger::Debtors ? CounterName::DebtorInvoiceLine : CounterName::CreditorInvoiceLine);
    const QString date = vb::SqlDate(line.Date);
    const QString lines = table(InvoiceLedger::Table::Lines);
    InsertedFields f;
    f.add(QStringLiteral("LineNumber"), number);
    f.add(QStringLiteral("InvoiceNumber"), invoice);
    f.add(QStringLiteral("[Date]"), date);
    // SortedWith takes precedence over Unsorted and SortDate, and its subquery copies the other
    // line's stored SortDate with its time. With SortedWith 0, Unsorted false and SortDate
    // invalid, SortDate gets the line's own date text.
    if (line.SortedWith != 0)
        f.add(QStringLiteral("SortDate"), line.SortedWith,
              QStringLiteral("(SELECT SortDate FROM %1 WHERE LineNumber = ?)").arg(lines));
    else if (!line.Unsorted) f.add(QStringLiteral("SortDate"), line.SortDate.isValid() ? vb::SqlDate(line.SortDate) : date);
    f.add(QStringLiteral("Description"), line.Description);
    f.add(QStringLiteral("Account"), line.Account);
    // Optional columns are added only when present, so their absence leaves the table default
    // rather than writing Null.
    if (line.Quantity) f.add(QStringLiteral("Quantity"), *line.Quantity);
    f.add(QStringLiteral("Price"), line.Price);
    f.add(QStringLiteral("TotalDue"), line.TotalDue);
    f.add(QStringLiteral("StillDue"), line.StillDue);
    // The rate and TaxAmount go in together or not at all; without Tax, a non-zero TaxAmount is
    // dropped too.
    if (line.Tax) {
        f.add(QStringLiteral("Tax"), *line.Tax);
        f.add(QStringLiteral("TaxAmount"), line.TaxAmount);
    }
    // Flags are written only when set; false leaves the column to its default.
    if (line.Payed) f.add(QStringLiteral("Payed"), 1);
    if (line.Credit) f.add(QStringLiteral("Credit"), 1);
    if (line.CreditedLineNumber != 0) f.add(QStringLiteral("CreditedLineNumber"), line.CreditedLineNumber);
    if (line.ExtraTax) f.add(QStringLiteral("ExtraTax"), *line.ExtraTax);
    if (line.TemplateNumber != 0) f.add(QStringLiteral("TemplateNumber"), line.TemplateNumber);
    if (!line.TemplateClient.isNull()) f.add(QStringLiteral("TemplateClient"), line.TemplateClient);
    f.addReference(line.ReferenceNumber);
    f.insert(m_db, lines);
    audit(entry, number);
    return number;
}

double InvoicePosting::ReduceStillDue(qint64 line, double amount, const std::optional<AuditWriter::Entry>& entry)
{
    const QString lines = table(InvoiceLedger::Table::Lines);
    // COALESCE counts a Null StillDue as 0, and round keeps cents: from Null, taking 3.333 stores
    // -3.33.
    Db::exec(m_db, QStringLiteral("UPDATE %1 SET StillDue = round(COALESCE(StillDue, 0) - ?, 2) WHERE LineNumber = ?").arg(lines),
             {amount, line});
    // Read back after the update, so the answer is the rounded stored value and not a local
    // subtraction.
    const double stillDue =
        Db::scalar(m_db, QStringLiteral("SELECT StillDue FROM %1 WHERE LineNumber = ?").arg(lines), {line}).toDouble();
    audit(entry, line);
    return stillDue;
}

void InvoicePosting::Allocate(qint64 line, qint64 invoice, qint64 transaction, double amount)
{
    // The same converted amount is stored in the allocation and taken off StillDue, so the two
    // agree.
    const double paid = Money::Cents(amount);
    Db::exec(m_db,
             QStringLiteral("INSERT INTO %1 (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (?, ?, ?, ?)")
                 .arg(table(InvoiceLedger::Table::Payments)),
             {line, transaction, invoice, paid});
    // The freight's due is its total less its allocations: nothing is stored for it.
    if (!InvoiceFreight::IsFreight(line))
        Db::exec(m_db,
                 QStringLiteral("UPDATE %1 SET StillDue = round(COALESCE(StillDue, 0) - ?, 2) WHERE LineNumber = ?")
                     .arg(table(InvoiceLedger::Table::Lines)),
                 {paid, line});
}

void InvoicePosting::GiveBack(const QList<qint64>& transactions)
{
    const QString lines = table(InvoiceLedger::Table::Lines), payments = table(InvoiceLedger::Table::Payments);
    for (const qint64 transaction : transactions) {
        Db::exec(m_db,
                 QStringLiteral("UPDATE %1 SET StillDue = round(COALESCE(StillDue, 0) + (SELECT TOTAL(p.Amount) FROM %2 AS p "
                                "WHERE p.InvoiceLineNumber = %1.LineNumber AND p.TransactionNumber = ?), 2) "
                                "WHERE LineNumber IN (SELECT InvoiceLineNumber FROM %2 WHERE TransactionNumber = ?)")
                     .arg(lines, payments),
                 {transaction, transaction});
        // Must follow the update, which reads these rows.
        Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE TransactionNumber = ?").arg(payments), {transaction});
    }
}

void InvoicePosting::GiveBackReversed(qint64 reversed, qint64 reversing)
{
    // The rows are collected first and the query is finished before Allocate runs statements on
    // the same connection.
    QList<std::tuple<qint64, qint64, double>> given; // line, invoice, amount
    QSqlQuery q = Db::exec(m_db,
                           QStringLiteral("SELECT InvoiceLineNumber, InvoiceNumber, TOTAL(Amount) FROM %1 "
                                          "WHERE TransactionNumber = ? GROUP BY InvoiceLineNumber, InvoiceNumber")
                               .arg(table(InvoiceLedger::Table::Payments)),
                           {reversed});
    while (q.next()) given.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble()});
    q.finish();
    for (const auto& [line, invoice, amount] : given) Allocate(line, invoice, reversing, -amount);
}

void InvoicePosting::RemoveInvoice(qint64 invoice, const std::optional<AuditWriter::Entry>& entry)
{
    // The lines are removed before their header.
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE InvoiceNumber = ?").arg(table(InvoiceLedger::Table::Lines)), {invoice});
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(table(InvoiceLedger::Table::Invoices)), {invoice});
    audit(entry, invoice);
}

void InvoicePosting::RemoveLines(const QString& condition, const QVariantList& values,
                                 const std::optional<AuditWriter::Entry>& entry)
{
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE ").arg(table(InvoiceLedger::Table::Lines)) + condition, values);
    // Record 0 is passed, so only the entry's own record can name the audit row.
    audit(entry, 0);
}

void InvoicePosting::RenameTemplateLines(qint64 templateNumber, const QString& description)
{
    Db::exec(m_db, QStringLiteral("UPDATE %1 SET Description = ? WHERE TemplateNumber = ?").arg(table(InvoiceLedger::Table::Lines)),
             {description, templateNumber});
}

void InvoicePosting::RemoveTemplateInvoices(qint64 templateNumber, const std::optional<AuditWriter::Entry>& entry)
{
    // Both tables are matched on TemplateNumber, lines first.
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE TemplateNumber = ?").arg(table(InvoiceLedger::Table::Lines)), {templateNumber});
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE TemplateNumber = ?").arg(table(InvoiceLedger::Table::Invoices)), {templateNumber});
    audit(entry, templateNumber);
}

QString InvoicePosting::table(InvoiceLedger::Table which) const
{
    return InvoiceLedger::TableName(m_ledger, which);
}

void InvoicePosting::audit(const std::optional<AuditWriter::Entry>& entry, qint64 record)
{
    if (!entry) return;
    // Copied so the caller's entry stays unchanged; a record already set is kept, and only a 0
    // takes the written row's number.
    AuditWriter::Entry e = *entry;
    if (e.record == 0) e.record = record;
    AuditWriter::Write(m_db, e, m_user, m_now);
}

void InvoicePosting::Commit()
{
    // The savepoint is released before the transaction it sits in commits.
    if (m_inner) m_inner->release();
    m_tx.commit();
}
