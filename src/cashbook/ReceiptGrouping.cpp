/*
 * Builds the candidate lines of a receipt-banking dialog from a recordset and keeps its running
 * total as currency text. It also finds the line that matches the dialog's search entries. Once
 * the entries pass Check, it writes one "Bank" row that becomes the parent of every ticked line.
 * Each line is keyed by its number followed by a colon, the form that Confirm splits back into a
 * number. Confirm does all its writes in one CashbookPosting and commits only after the last
 * amend.
 */
#include "cashbook/ReceiptGrouping.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <functional>

namespace ReceiptGrouping {

namespace {
const QString Currency = QStringLiteral("Currency");
}

QList<Line> Candidates(const Recordset& rs, std::optional<qint64> parent)
{
    QList<Line> out;
    auto walk = rs.Clone();
    for (walk->MoveFirst(); !walk->isEOF(); walk->MoveNext()) {
        const QString details = walk->Value(QStringLiteral("Details")).toString();
        const double amount = walk->Value(QStringLiteral("Amount")).toDouble();
        // Rows without details, existing "Bank" rows and amounts of zero or less are left out.
        if (details.isEmpty() || details == QLatin1String("Bank") || amount <= 0) continue;
        // With a parent given, only that parent's children are listed.
        if (parent && walk->Value(QStringLiteral("ParentNumber")).toLongLong() != *parent) continue;
        // The amount is scaled by its multiplier, then kept both as currency text for display and
        // as a zero-padded fixed-width text.
        const double due = amount * walk->Value(QStringLiteral("AmountMultiplier")).toDouble();
        const QString code = walk->Value(QStringLiteral("ReferenceCode")).toString();
        // Only debtor and creditor payments carry an invoice number; every other line gets "0".
        const bool invoice = code == QLatin1String(CashbookRecord::DebtorPayment) || code == QLatin1String(CashbookRecord::CreditorPayment);
        out.append({walk->Value(QStringLiteral("Number")).toString() + ':',
                    vb::FormatDate(vb::DateFromSql(walk->Value(QStringLiteral("Date"))), QStringLiteral("dd/mm/yyyy")), details,
                    vb::FormatNumber(due, Currency), vb::FormatNumber(due, QStringLiteral("000000000000.00")),
                    walk->Value(QStringLiteral("Account")).toString(),
                    invoice ? vb::FormatNumber(walk->Value(QStringLiteral("ReferenceNumber")).toDouble(), QStringLiteral("0"))
                            : QStringLiteral("0")});
    }
    return out;
}

QString Tick(const QString& totalText, const QString& stillDue, bool on)
{
    // Ticking adds the line's due and unticking takes it off, rounding half-even to 4 places:
    // "120.00" ticked with "30.50" gives 150.5, shown as currency.
    const double total = vb::RoundHalfEven(vb::ToNumber(totalText) + (on ? 1 : -1) * vb::ToNumber(stillDue), 4);
    return vb::FormatNumber(total, Currency);
}

QString Reformat(const QString& totalText)
{
    // A blank total reads as 0; text that is not a number is handed back unchanged.
    const QString text = totalText.trimmed().isEmpty() ? QStringLiteral("0") : totalText;
    return vb::IsNumeric(text) ? vb::FormatNumber(vb::ToNumber(text), Currency) : text;
}

int Search(const QList<Line>& lines, const QString& account, const QString& date, const QString& payee, const QString& invoice)
{
    auto first = [&lines](const std::function<bool(const Line&)>& match) {
        for (int i = 0; i < lines.size(); ++i)
            if (match(lines[i])) return i;
        return -1;
    };
    // The criteria are tried in this order and the first non-empty one decides alone; the answer
    // is the first matching index, or -1.
    if (!account.isEmpty()) return first([&](const Line& l) { return l.Account == account; });
    if (const QDate d = vb::ParseDate(date); d.isValid()) {
        // Compared as text in the same dd/mm/yyyy form that Candidates wrote.
        const QString text = vb::FormatDate(d, QStringLiteral("dd/mm/yyyy"));
        return first([&](const Line& l) { return l.DateText == text; });
    }
    if (!payee.isEmpty())
        return first([&](const Line& l) {
            // Prefixes match both ways, as TextFold compares: "Smi" finds "Smith Ltd", and so does
            // "Smith Ltd extra".
            return TextFold::StartsWith(l.Description, payee) || TextFold::StartsWith(payee, l.Description);
        });
    // One to 18 digits with optional spaces, so the value fits a qint64; any other text gives -1.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,18}\\s*$"));
    if (whole.match(invoice).hasMatch()) {
        const qint64 n = invoice.trimmed().toLongLong();
        return first([&](const Line& l) { return l.Invoice.toLongLong() == n; });
    }
    return -1;
}

QString Check(const QString& dateText, const QString& totalText)
{
    // The date is checked first, so only the first problem is reported; an empty answer means both
    // entries are accepted.
    if (!vb::ParseDate(dateText).isValid()) return QStringLiteral("\"Date banked\" must be a date (dd/mm/yyyy).");
    if (!vb::IsNumeric(totalText)) return QStringLiteral("\"Total amount banked\" must be an amount.");
    return QString();
}

qint64 Confirm(QSqlDatabase db, qint64 parent, const QString& dateText, const QString& totalText, const QString& account,
               const QStringList& tickedKeys)
{
    const QDate banked = vb::ParseDate(dateText);
    // The banking row writes no audit row; the lines it gathers write theirs, with no user named.
    CashbookPosting posting(db, QString());
    CashbookRow row;
    row.ParentNumber = parent;
    row.Date = banked;
    // The row sorts at midnight of the banked date.
    row.SortDate = banked.startOfDay();
    row.Account = account;
    row.Details = QStringLiteral("Bank");
    row.Amount = vb::RoundHalfEven(vb::ToNumber(totalText), 4);
    row.HasChildren = true;
    // The banking row is added first, so its number exists for the amends.
    const qint64 number = posting.Add(row);
    for (const QString& key : tickedKeys)
        posting.Amend(key.section(':', 0, 0).toLongLong(), {.ParentNumber = number});
    // Committed once, after every ticked line has its new parent.
    posting.Commit();
    return number;
}

} // namespace ReceiptGrouping
