#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class Recordset;

// Grouping receipts under one bank figure: the receipts of the shown cashbook level that may be
// grouped, the running total of the ticked ones, the search of the grouping dialog, and the
// confirmation that writes one "Bank" receipt and moves the ticked receipts under it, in one
// transaction.
namespace ReceiptGrouping {

// One receipt of the dialog's list. Key is the transaction number followed by ":".
struct Line {
    QString Key;
    QString DateText;   // dd/mm/yyyy
    QString Description;
    QString StillDue;   // Amount x AmountMultiplier as currency
    QString AmountSort; // the same in fixed width ("000000000400.00"), so it sorts as a number
    QString Account;
    QString Invoice;    // the invoice number of an invoice row, else "0"
};

// The rows of rs (walked on a clone, from the first) that may be grouped: details other than
// "Bank" and not empty, an amount above 0, and, when parent is given, only the rows directly under
// that parent (a filtered view lists rows of several levels).
QList<Line> Candidates(const Recordset& rs, std::optional<qint64> parent = std::nullopt);

// The total after ticking (on) or unticking a line: the line's "Still Due" added to or taken
// from the total text, as currency.
QString Tick(const QString& totalText, const QString& stillDue, bool on);
// The total box left: an empty box reads 0; a number is shown as currency; other text stays.
QString Reformat(const QString& totalText);

// The first line matching one criterion, by precedence: the account (whole text), else the date
// (when it is a date), else the payee (case ignored, over the shorter length), else the invoice
// number (when it is a whole number). -1 when none matches.
int Search(const QList<Line>& lines, const QString& account, const QString& date, const QString& payee, const QString& invoice);

// What is wrong with the banked date and total (empty when nothing).
QString Check(const QString& dateText, const QString& totalText);

// Writes the bank row (Details "Bank", ParentNumber parent, Date and SortDate the banked date,
// the account, the total, AmountMultiplier 1, Payment 0, HasChildren 1) and makes it the parent of
// the ticked receipts (their keys), in one transaction. Returns the bank row's number. Call Check
// first. Raises DbError.
qint64 Confirm(QSqlDatabase db, qint64 parent, const QString& dateText, const QString& totalText, const QString& account,
               const QStringList& tickedKeys);

} // namespace ReceiptGrouping
