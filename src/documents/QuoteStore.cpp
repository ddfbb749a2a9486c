/*
 * Gives the debtor ledger's quotation table and counter names and the SQL the quotation screen's
 * grids read. It adds and deletes quotations, keeps cost lines and categories, works out the price
 * and margin panel, prepares the default top and bottom texts, and prints a quotation. Every table
 * and counter name passes through debtorsOnly, so any other ledger raises AppError before SQL is
 * built. Writes that take a counter number run inside a Transaction. The texts are edited with CR
 * LF and sent to the report with "<br>"; ToBreaks and FromBreaks convert between the two.
 */
#include "documents/QuoteStore.h"

#include "base/AppError.h"
#include "documents/ReplaceTemplateFields.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>
#include <cmath>

namespace QuoteStore {

namespace {

// Quotations are the debtors' alone: the creditors' ledger has no tables of them.
QString debtorsOnly(InvoiceLedger::Ledger ledger)
{
    if (ledger != InvoiceLedger::Ledger::Debtors)
        throw AppError(QStringLiteral("Quotations are kept for the debtor ledger only."));
    // The returned prefix doubles as the report's Spec in PrintQuote.
    return InvoiceLedger::Prefix(ledger);
}

QString debtorsOnly(InvoiceLedger::Ledger ledger, InvoiceLedger::Table table)
{
    // This call is only for its check; the prefix it returns is discarded.
    debtorsOnly(ledger);
    return InvoiceLedger::TableName(ledger, table);
}

} // namespace

QString QuoteTable(InvoiceLedger::Ledger ledger) { return debtorsOnly(ledger, InvoiceLedger::Table::Quotes); }
QString LineTable(InvoiceLedger::Ledger ledger) { return debtorsOnly(ledger, InvoiceLedger::Table::QuoteLines); }
QString CostLineTable(InvoiceLedger::Ledger ledger) { return debtorsOnly(ledger, InvoiceLedger::Table::QuoteCostLines); }
QString CategoryTable(InvoiceLedger::Ledger ledger) { return debtorsOnly(ledger, InvoiceLedger::Table::QuoteCategories); }
// Quotations are the debtors' alone, so each counter is one name.
QString QuoteCounter(InvoiceLedger::Ledger ledger) { debtorsOnly(ledger); return CounterName::Quote; }
QString LineCounter(InvoiceLedger::Ledger ledger) { debtorsOnly(ledger); return CounterName::QuoteLine; }
QString CostLineCounter(InvoiceLedger::Ledger ledger) { debtorsOnly(ledger); return CounterName::QuoteCostLine; }

QString ListSql(InvoiceLedger::Ledger ledger) { return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteTable(ledger)); }

QString LinesSql(InvoiceLedger::Ledger ledger)
{
    return QStringLiteral("SELECT * FROM %1 WHERE QuoteNumber = ? ORDER BY LineNumber").arg(LineTable(ledger));
}

QString CostLinesSql(InvoiceLedger::Ledger ledger)
{
    const QString t = CostLineTable(ledger);
    // The LEFT JOIN keeps cost lines whose supplier has no BClients row; their Name is then null.
    return QStringLiteral("SELECT %1.*, BClients.[Name] FROM %1 LEFT JOIN BClients ON %1.Supplier = BClients.[Number] "
                          "WHERE QuoteLineNumber = ? ORDER BY %1.[Date], %1.CostLineNumber")
        .arg(t);
}

QString CategoriesSql(InvoiceLedger::Ledger ledger)
{
    return QStringLiteral("SELECT * FROM %1 WHERE QuoteNumber = ? ORDER BY Category").arg(CategoryTable(ledger));
}

QString CategoryListSql(InvoiceLedger::Ledger ledger)
{
    // The list covers every quotation of the ledger, not just one. Both '' and null categories are
    // left out, because null never compares unequal to ''.
    return QStringLiteral("SELECT DISTINCT Category FROM %1 WHERE Category <> '' ORDER BY Category").arg(LineTable(ledger));
}

qint64 AddQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QDate& today)
{
    Transaction tx(db);
    const qint64 number = Counters::Next(db, QuoteCounter(ledger));
    Db::exec(db, QStringLiteral("INSERT INTO %1 ([Number], [Date], Client) VALUES (?, ?, ?)").arg(QuoteTable(ledger)),
             {number, vb::SqlDate(today), QString::fromLatin1(NewClient)});
    tx.commit();
    return number;
}

DeleteOutcome DeleteQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title)
{
    try {
        // Without the delete right, the function returns NotAllowed without asking the question.
        if (!UserRights::CheckMayDelete(db)) return DeleteOutcome::NotAllowed;
        // DefaultButton2 makes No the default answer.
        const int answer = prompt().msgBox(nullptr, QString::fromLatin1(DeleteQuestion),
                                           int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                           QString::fromLatin1(DeleteTitle));
        if (answer != MsgBox::Yes) return DeleteOutcome::NotConfirmed;
        Transaction tx(db);
        // Children go before the quotation row (cost lines, lines, categories), all in one
        // transaction. An AppError from any statement skips the commit, is shown with the title
        // and gives Failed.
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE QuoteNumber = ?").arg(CostLineTable(ledger)), {number});
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE QuoteNumber = ?").arg(LineTable(ledger)), {number});
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE QuoteNumber = ?").arg(CategoryTable(ledger)), {number});
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE [Number] = ?").arg(QuoteTable(ledger)), {number});
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const AppError& e) {
        prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), title);
        return DeleteOutcome::Failed;
    }
}

// This runs on its own, without a transaction. A line with no cost lines simply deletes nothing.
void DeleteCostLinesOf(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE QuoteLineNumber = ?").arg(CostLineTable(ledger)), {lineNumber});
}

double LineCost(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    return Db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(Total), 0) FROM %1 WHERE QuoteLineNumber = ?").arg(CostLineTable(ledger)),
                      {lineNumber})
        .toDouble();
}

bool EnsureFirstCostLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, const Line& line)
{
    const QString t = CostLineTable(ledger);
    Transaction tx(db);
    // If the line already has any cost line, nothing is written and false is returned without
    // committing.
    if (Db::scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE QuoteLineNumber = ? LIMIT 1").arg(t), {line.LineNumber}).isValid())
        return false;
    // The first cost line copies the quote line's description, quantity and tax, with a price of
    // 0. This insert does not set its Total.
    const qint64 number = Counters::Next(db, CostLineCounter(ledger));
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (CostLineNumber, QuoteLineNumber, QuoteNumber, Description, Quantity, Price, Tax) "
                            "VALUES (?, ?, ?, ?, ?, 0, ?)")
                 .arg(t),
             {number, line.LineNumber, line.QuoteNumber, line.Description, line.Quantity, line.Tax});
    tx.commit();
    return true;
}

bool RegisterCategory(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 quoteNumber, const QString& category)
{
    // An empty category is never registered.
    if (category.isEmpty()) return false;
    const QString t = CategoryTable(ledger);
    // Registration is an insert-if-absent, with names compared without regard to case. For
    // example, if "Labour" is present, "labour" adds no row and the function returns false.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("INSERT INTO %1 (QuoteNumber, Category) SELECT ?, ? WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %1 WHERE QuoteNumber = ? AND Category = ? COLLATE NOCASE)")
                               .arg(t),
                           {quoteNumber, category, quoteNumber, category});
    return q.numRowsAffected() > 0;
}

namespace {
// An amount as the panel's boxes show it, read back.
double shown(double amount) { return Money::Cents(amount); }
} // namespace

// The price is taken as the box shows it; the cost is used as summed.
double Totals::Margin() const { return shown(Price) - Cost; }
// A price of zero or less gives 0% instead of dividing. For example, Price 110 and Cost 88 give a
// margin of 22 and 22 / 110 = "20.00%".
double Totals::PcMargin() const { return shown(Price) > 0 ? shown(Margin()) / shown(Price) : 0; }

QString Totals::PriceText() const { return vb::FormatNumber(Price, QStringLiteral("$#,##0.00")); }
QString Totals::MarginText() const { return vb::FormatNumber(Margin(), QStringLiteral("$#,##0.00")); }
QString Totals::PcMarginText() const { return vb::FormatNumber(PcMargin(), QStringLiteral("0.00%")); }

Totals QuoteTotals(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 quoteNumber)
{
    Totals t;
    // Price is the sum of the quotation's line totals and Cost the sum of all its cost-line
    // totals. The margin is therefore the whole quotation's margin.
    t.Price = Db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(Total), 0) FROM %1 WHERE QuoteNumber = ?").arg(LineTable(ledger)),
                         {quoteNumber})
                  .toDouble();
    t.Cost = Db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(Total), 0) FROM %1 WHERE QuoteNumber = ?").arg(CostLineTable(ledger)),
                        {quoteNumber})
                 .toDouble();
    return t;
}

QString ClientName(QSqlDatabase db, const QString& code, bool* found)
{
    // A client row with a null name still counts as found and gives ''. Only a missing row leaves
    // the variant invalid and sets found to false.
    const QVariant name = Db::scalar(db, QStringLiteral("SELECT COALESCE([Name], '') FROM BClients WHERE [Number] = ?"), {code});
    if (found) *found = name.isValid();
    return vb::Text(name);
}

Texts DefaultTexts(QSqlDatabase db, const QString& client, const QString& dateText, const QString& userName, const QDate& today)
{
    const std::optional<TemplateClient> row = ReadTemplateClient(db, client);
    const TemplateContext context = ReadTemplateContext(db, userName, today);
    const auto templ = [&db](const char* type) {
        // Only the first template of each type by rowid is used.
        return vb::Text(Db::scalar(db, QStringLiteral("SELECT [Template] FROM UTemplates WHERE [Type] = ? ORDER BY rowid LIMIT 1"),
                               {QString::fromLatin1(type)}));
    };
    Texts t;
    // Templates keep "<br>" for line breaks; FromBreaks turns them into CR LF for the text boxes.
    t.Pre = FromBreaks(ReplaceTemplateFields(templ("PreQuote"), row, dateText, context));
    t.Post = FromBreaks(ReplaceTemplateFields(templ("PostQuote"), row, dateText, context));
    return t;
}

QString ToBreaks(const QString& text)
{
    QString t = text;
    // CR LF is replaced before a lone LF; the other way round would leave a CR before each "<br>".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return t;
}

QString FromBreaks(const QString& text)
{
    QString t = text;
    // Only the exact "<br>" is turned back into CR LF; spellings such as "<BR>" stay as they are.
    t.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    return t;
}

void PrintQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& numberText, const QString& pre, const QString& post)
{
    std::shared_ptr<ReportDocument> report = reportEngine().OpenReport(QStringLiteral("Quote"));
    report->SetParameter(QStringLiteral("Number"), vb::Val(numberText));
    report->SetParameter(QStringLiteral("Table"), QStringLiteral("Quote"));
    // For the creditors' ledger, debtorsOnly throws here, before the document is shown.
    report->SetParameter(QStringLiteral("Spec"), debtorsOnly(ledger));
    report->SetParameter(QStringLiteral("Connection"), db.connectionName());
    report->SetParameter(QStringLiteral("PreMessage"), ToBreaks(pre));
    report->SetParameter(QStringLiteral("PostMessage"), ToBreaks(post));
    report->ShowDocument();
}

} // namespace QuoteStore
