/*
 * Rules for a line in an invoice template's grid: the default values of a fresh row, recalculation
 * mapped onto the invoice line rules, and the check run before a line is kept. Check gives a new
 * line its number from the ledger's line counter. For a chosen client, it finds or makes that
 * client's invoice under the template through TemplateInvoice, so the line can point at it. The
 * text Check returns lists every refusal, each ending in CRLF.
 */
#include "invoices/TemplateLineRules.h"

#include "invoices/InvoiceStore.h"

#include "cashbook/InvoicePosting.h"
#include "platform/AppEnvironment.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace TemplateLineRules {

QVariantList NewLine(const QString& defaultClient, const QString& defaultAccount, const QVariant& salesTaxRate,
                     const QDateTime& now)
{
    // Ten values in the grid's column order: the time now, a Null, the template's default client
    // and account, then 1, 0, the sales tax rate and three zeros.
    return {now, QVariant(), defaultClient, defaultAccount, 1, 0, salesTaxRate, 0, 0, 0};
}

std::optional<InvoiceLineRules::Figures> Recalculate(int column, const InvoiceLineRules::Figures& line)
{
    // Template columns are translated to the invoice line rules' columns; any other column gives
    // no recalculation.
    switch (column) {
    case QtyCol: return InvoiceLineRules::Recalculate(InvoiceLineRules::QtyCol, line);
    case PriceCol: return InvoiceLineRules::Recalculate(InvoiceLineRules::PriceCol, line);
    case RateCol: return InvoiceLineRules::Recalculate(InvoiceLineRules::RateCol, line);
    case TotalCol: return InvoiceLineRules::Recalculate(InvoiceLineRules::TotalCol, line);
    default: return std::nullopt;
    }
}

bool ClientExists(QSqlDatabase db, const QString& code)
{
    // The result is true as soon as one BClients row has the code; the value itself is not read.
    return Db::exec(db, QStringLiteral("SELECT [Number] FROM BClients WHERE [Number] = ?"), {code}).next();
}

qint64 TemplateInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber, const QString& client, bool make,
                       const QDateTime& now)
{
    const QString table = InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices);
    // The lookup and the creation share one transaction.
    Transaction tx(db);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Number] FROM %1 WHERE TemplateNumber = ? AND Client = ? ORDER BY [Number]")
                               .arg(table),
                           {templateNumber, client});
    // When the template and client have several invoices, the lowest number is used.
    if (q.next()) return q.value(0).toLongLong();
    // With make false, 0 means the client has no invoice under the template.
    if (!make) return 0;
    // The header is dated with the time it was made; it writes no audit row.
    InvoicePosting posting(db, ledger, QString(), now);
    const qint64 number = posting.AddInvoice({.Time = now, .Client = client, .TemplateNumber = templateNumber});
    posting.Commit();
    tx.commit();
    return number;
}

QString Check(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber, const QString& templateName, Line& line,
              const QDateTime& now)
{
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    const QString select = QString::fromLatin1(SelectClientText);
    if (line.LineNumber == 0) {
        // A new line (number 0) draws its number now and takes the template's number and name;
        // line is changed in place.
        line.LineNumber = Counters::Next(db, InvoiceStore::LineCounter(ledger));
        line.TemplateNumber = templateNumber;
        line.Description = templateName;
    }
    const QString client = line.TemplateClient.trimmed();
    // The client's invoice is found or made even when a later check refuses the line.
    if (client.isEmpty()) text += select + crlf;
    else line.InvoiceNumber = TemplateInvoice(db, ledger, templateNumber, line.TemplateClient, true, now);
    // The other fields in the line table's order: Date, Description, Account.
    if (!vb::DateFromSql(line.Date).isValid()) text += QString::fromLatin1(InvalidDateText) + crlf;
    if (line.Description.isEmpty()) text += QStringLiteral("Description cannot be empty.") + crlf;
    if (line.Account.trimmed().isEmpty()) text += QStringLiteral("Account cannot be empty.") + crlf;
    const QString refusal = InvoiceLineRules::RateRefusal(db, line.Account, line.Tax);
    // RateRefusal's text, when there is any, is added after the field checks.
    if (!refusal.isEmpty()) text += refusal + crlf;
    // An empty text means every check held.
    return text;
}

} // namespace TemplateLineRules
