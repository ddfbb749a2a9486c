#include "cashbook/InvoicePosting.h"

#include "platform/Counters.h"
#include "platform/Vb.h"

#include <QStringList>
#include <QVariantList>

namespace {

QString table(InvoicePosting::Ledger ledger, const char* what)
{
    return QLatin1String(ledger == InvoicePosting::Ledger::Debtor ? "D" : "C") + QLatin1String(what);
}

// Writes one row of the columns given, and the ReferenceNumber when it is not a null text.
void insert(QSqlDatabase db, const QString& table, QStringList columns, QVariantList values, const QString& reference)
{
    if (!reference.isNull()) {
        columns << QStringLiteral("ReferenceNumber");
        values << reference;
    }
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns.join(QStringLiteral(", ")),
                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
             values);
}

} // namespace

InvoicePosting::InvoicePosting(QSqlDatabase db, Ledger ledger, const QString& user, const QDateTime& now)
    : m_db(db), m_ledger(ledger), m_user(user), m_now(now), m_tx(db)
{
    if (!m_tx.isOuter()) m_inner.emplace(db);
}

qint64 InvoicePosting::NextInvoiceNumber()
{
    return Counters::Next(m_db, QLatin1String(m_ledger == Ledger::Debtor ? DebtorInvoiceCounter : CreditorInvoiceCounter));
}

qint64 InvoicePosting::AddInvoice(const InvoiceHeaderRow& header, const std::optional<AuditWriter::Entry>& entry)
{
    const qint64 number = header.Number != 0 ? header.Number : NextInvoiceNumber();
    insert(m_db, table(m_ledger, "Invoices"), {QStringLiteral("[Number]"), QStringLiteral("[Date]"), QStringLiteral("Client")},
           {number, vb::SqlDate(header.Date), header.Client}, header.ReferenceNumber);
    audit(entry, number);
    return number;
}

qint64 InvoicePosting::AddLine(qint64 invoice, const InvoiceLineRow& line, const std::optional<AuditWriter::Entry>& entry)
{
    const qint64 number =
        line.LineNumber != 0
            ? line.LineNumber
            : Counters::Next(m_db, QLatin1String(m_ledger == Ledger::Debtor ? DebtorInvoiceLineCounter : CreditorInvoiceLineCounter));
    const QString date = vb::SqlDate(line.Date);
    QStringList columns{QStringLiteral("LineNumber"), QStringLiteral("InvoiceNumber"), QStringLiteral("[Date]"),
                        QStringLiteral("SortDate"),   QStringLiteral("Description"),   QStringLiteral("Account"),
                        QStringLiteral("Price"),      QStringLiteral("TotalDue"),      QStringLiteral("StillDue")};
    QVariantList values{number,
                        invoice,
                        date,
                        line.SortDate.isValid() ? vb::SqlDate(line.SortDate) : date,
                        line.Description,
                        line.Account,
                        line.Price,
                        line.TotalDue,
                        line.StillDue};
    if (line.Tax) {
        columns << QStringLiteral("Tax") << QStringLiteral("TaxAmount");
        values << *line.Tax << line.TaxAmount;
    }
    insert(m_db, table(m_ledger, "InvoiceLines"), columns, values, line.ReferenceNumber);
    audit(entry, number);
    return number;
}

void InvoicePosting::RemoveInvoice(qint64 invoice, const std::optional<AuditWriter::Entry>& entry)
{
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE InvoiceNumber = ?").arg(table(m_ledger, "InvoiceLines")), {invoice});
    Db::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(table(m_ledger, "Invoices")), {invoice});
    audit(entry, invoice);
}

void InvoicePosting::audit(const std::optional<AuditWriter::Entry>& entry, qint64 record)
{
    if (!entry) return;
    AuditWriter::Entry e = *entry;
    if (e.record == 0) e.record = record;
    AuditWriter::Write(m_db, e, m_user, m_now);
}

void InvoicePosting::Commit()
{
    if (m_inner) m_inner->release();
    m_tx.commit();
}
