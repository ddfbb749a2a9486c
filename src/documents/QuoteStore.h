#pragma once

#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The quotation tables of the debtor ledger (DQuotes, DQuoteLines, DQuoteCostLines and
// DQuoteCategories) as the quotation screen reads and writes them: the table and counter names
// of the ledger, the rows the screen lists, a new quotation and the removal of one with
// everything that hangs on it, the cost of a line, the first cost line of a cost sheet, the
// category rows, the totals panel and the print command.
namespace QuoteStore {

// Only the debtor ledger has quotations: each name below raises AppError for the creditors'.
QString QuoteTable(InvoiceLedger::Ledger ledger);      // "DQuotes"
QString LineTable(InvoiceLedger::Ledger ledger);       // "DQuoteLines"
QString CostLineTable(InvoiceLedger::Ledger ledger);   // "DQuoteCostLines"
QString CategoryTable(InvoiceLedger::Ledger ledger);   // "DQuoteCategories"
QString QuoteCounter(InvoiceLedger::Ledger ledger);    // "DQuote"
QString LineCounter(InvoiceLedger::Ledger ledger);     // "DQuoteLine"
QString CostLineCounter(InvoiceLedger::Ledger ledger); // "DQuoteCostLine"

// The quotations in the order they were added (rowid order).
QString ListSql(InvoiceLedger::Ledger ledger);
// The lines of one quotation (its Number bound), ordered by LineNumber.
QString LinesSql(InvoiceLedger::Ledger ledger);
// The cost lines of one quotation line (its LineNumber bound) with the supplier's Name, ordered
// by Date. The supplier is joined with a LEFT JOIN, so a cost line without a supplier, or with
// one that is no client, still shows and can be edited.
QString CostLinesSql(InvoiceLedger::Ledger ledger);
// The categories of one quotation (its Number bound) with their print flags, ordered by Category.
QString CategoriesSql(InvoiceLedger::Ledger ledger);
// The distinct non-empty categories of every quotation's lines, in alphabetical order: the list
// of the category drop-down.
QString CategoryListSql(InvoiceLedger::Ledger ledger);

// Adds a quotation: the number from "DQuote", today's date and the client "[NEW]". Returns the
// number. Raises DbError; nothing is then written.
qint64 AddQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QDate& today);
inline constexpr char NewClient[] = "[NEW]";

// "Remove current quotation": the delete right, the question (No the default), then the lines,
// the cost lines, the categories and the quotation in one transaction. A failure is shown with
// title and nothing is deleted.
enum class DeleteOutcome { Deleted, NotAllowed, NotConfirmed, Failed };
DeleteOutcome DeleteQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 number, const QString& title);
inline constexpr char DeleteQuestion[] =
    "Are you sure you want to permanently delete this quotation and all of its associated data ?..";
inline constexpr char DeleteTitle[] = "Confirmation";

// Removes the cost lines of one quotation line (a deleted line takes its cost lines). Runs in the
// caller's transaction when there is one.
void DeleteCostLinesOf(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);

// The sum of Total of the line's cost lines; 0 when it has none.
double LineCost(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber);

// The quotation line a cost sheet opens on.
struct Line {
    qint64 LineNumber = 0;
    qint64 QuoteNumber = 0;
    QVariant Description;
    QVariant Quantity;
    QVariant Tax;
};
// When the line has no cost line yet, adds the first one: the number from "DQuoteCostLine", the
// line's number, quotation, description, quantity and GST rate, cost 0 and no supplier. True
// when a row was added. Raises DbError.
bool EnsureFirstCostLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, const Line& line);

// After a line with a category was saved: the quotation's category row, added when the quotation
// has none for that category (the case of the letters ignored). An empty category adds nothing.
// True when a row was added.
bool RegisterCategory(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 quoteNumber, const QString& category);

// The totals panel, from what is stored: the lines' totals and the cost lines' totals.
struct Totals {
    double Price = 0;  // sum of the lines' Total
    double Cost = 0;   // sum of the cost lines' Total
    // The total as shown (to the cent) less the cost.
    double Margin() const;
    // The margin as shown over the total as shown; 0 when the total is not above 0.
    double PcMargin() const;
    QString PriceText() const;   // "$1,100.00"
    QString MarginText() const;  // "$330.00"
    QString PcMarginText() const; // "30.00%"
};
Totals QuoteTotals(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 quoteNumber);

// The name of a client, empty for a code of no client; found is set when a client has the code.
QString ClientName(QSqlDatabase db, const QString& code, bool* found = nullptr);

// "&Use default template": the "PreQuote" and "PostQuote" templates with their tags replaced for
// the client and the date box's text, line breaks as CR LF (ready for the text boxes). A missing
// template gives an empty text.
struct Texts {
    QString Pre;
    QString Post;
};
Texts DefaultTexts(QSqlDatabase db, const QString& client, const QString& dateText, const QString& userName,
                   const QDate& today);

// The print of "Quote" through the services' report engine: "Number" (the number of the text,
// 0 for an empty one), "Table" "Quote", "Spec", "Connection", "PreMessage" and "PostMessage"
// (CR LF turned into "<br>"), in that order, then the document is shown.
void PrintQuote(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& numberText, const QString& pre,
                const QString& post);

// CR LF (and a lone LF) as "<br>", and back.
QString ToBreaks(const QString& text);
QString FromBreaks(const QString& text);

} // namespace QuoteStore
