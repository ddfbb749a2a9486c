/*
 * Builds the bound SQL of the record search and gives the result columns, the searchable fields
 * and how each value is shown. Build picks its statement by type: payments and receipts read
 * BTransactions; invoices and orders join their ledger tables, named by tablesOf, to BClients;
 * appointments join a union of sixteen client columns. Each field turns the typed text into a
 * Criterion whose "{0}" applyColumn later replaces with the real column, and whose values are
 * appended in the order their fragments land in the statement. OverdueDays and Display turn the
 * returned rows into grid text, and Display chooses its format from the ColumnDef that Columns
 * made.
 */
#include "controls/SearchQuery.h"

#include "controls/GridHelper.h"
#include "platform/InvoiceLedger.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"

#include <QTime>
#include <cmath>

namespace {

// A condition fragment kept together with its values, so that a statement made of several
// fragments can append each fragment's values in placeholder order.
struct Criterion {
    QString text;         // with "{0}" for the searched column
    QVariantList values;  // bound in the order their "?" appear
};

// One condition per word of the text split at single blanks, each letter compared without
// regard to case; two blanks in a row give an empty word, which matches every value that is not
// Null. A word is matched as it stands, "%" and "_" as themselves.
Criterion keywordCriterion(const QString& text, const QString& column)
{
    Criterion c;
    const QStringList words = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    QStringList parts;
    for (const QString& word : words) {
        // One fragment and one bound value for each word, so "red car" gives two fragments joined
        // by AND and two values. Callers pass "{0}" as the column so that applyColumn fills it in
        // later.
        parts << TextFold::SqlContains(column);
        c.values << word;
    }
    c.text = parts.join(QStringLiteral(" AND "));
    return c;
}

Criterion dateCriterion(const QString& text)
{
    // Text that does not parse as a date gives "{0} IS NULL" with no values: it finds only rows
    // without a date and raises no error.
    const QDate day = vb::ParseDate(text.trimmed());
    if (!day.isValid()) return {QStringLiteral("{0} IS NULL"), {}};
    // A half-open range of one day: a search for the 5th binds the 5th and the 6th and matches any
    // time on the 5th.
    return {QStringLiteral("{0} >= ? AND {0} < ?"), {vb::SqlDate(day), vb::SqlDate(day.addDays(1))}};
}

QVariant boundNumber(double value)
{
    // Whole finite numbers below 9e15 in size are bound as qint64 (120.0 binds 120); fractions,
    // infinities and NaN stay double. Every whole double below that bound converts exactly.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) return qint64(value);
    return value;
}

Criterion numberCriterion(double value) { return {QStringLiteral("{0} = ?"), {boundNumber(value)}}; }

// Replaces every "{0}", so the date range, which names its column twice, gets the column at both
// places.
QString applyColumn(QString text, const QString& column) { return text.replace(QLatin1String("{0}"), column); }

struct Tables {
    QString main, lines, lineKey, balanceField;
};

// lineKey is the lines table's column that holds its parent's number, and balanceField is the
// column summed into Balance. Build calls this only for the three types that isInvoiceType
// accepts, so the empty default is not used there.
Tables tablesOf(SearchQuery::Type type)
{
    using InvoiceLedger::Ledger;
    using InvoiceLedger::Table;
    using InvoiceLedger::TableName;
    switch (type) {
    case SearchQuery::DebtorInvoice:
        return {TableName(Ledger::Debtors, Table::Invoices), TableName(Ledger::Debtors, Table::Lines), "InvoiceNumber", "StillDue"};
    case SearchQuery::CreditorInvoice:
        return {TableName(Ledger::Creditors, Table::Invoices), TableName(Ledger::Creditors, Table::Lines), "InvoiceNumber", "StillDue"};
    case SearchQuery::PurchaseOrder:
        return {TableName(Ledger::Creditors, Table::PurchaseOrders), TableName(Ledger::Creditors, Table::PurchaseOrderLines),
                "PurchaseOrderNumber", "TotalDue"};
    default: return {};
    }
}

bool isInvoiceType(SearchQuery::Type type)
{
    return type == SearchQuery::DebtorInvoice || type == SearchQuery::CreditorInvoice || type == SearchQuery::PurchaseOrder;
}

} // namespace

SearchQuery::Type SearchQuery::TypeOf(const QString& name)
{
    // Trimmed and lower-cased, so " Debtor Invoice " gives DebtorInvoice; TypeName returns the
    // same lower-case names.
    const QString n = name.trimmed().toLower();
    if (n == "payment") return Payment;
    if (n == "receipt") return Receipt;
    if (n == "debtor invoice") return DebtorInvoice;
    if (n == "creditor invoice") return CreditorInvoice;
    if (n == "purchase order") return PurchaseOrder;
    if (n == "appointment") return Appointment;
    return Unknown;
}

QString SearchQuery::TypeName(Type type)
{
    switch (type) {
    case Payment: return "payment";
    case Receipt: return "receipt";
    case DebtorInvoice: return "debtor invoice";
    case CreditorInvoice: return "creditor invoice";
    case PurchaseOrder: return "purchase order";
    case Appointment: return "appointment";
    default: return QString();
    }
}

QString SearchQuery::ProperCase(const QString& text)
{
    // Everything is lowered first, then any letter after whitespace is raised: "dEBTOR iNVOICE"
    // gives "Debtor Invoice", while "o'neil" gives "O'neil" because an apostrophe does not start a
    // word.
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& ch : out) {
        if (ch.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            ch = ch.toUpper();
            wordStart = false;
        }
    }
    return out;
}

QList<ColumnDef> SearchQuery::Columns(Type type)
{
    using GridHelper::NewColumnDef;
    // Visible columns are locked and read-only; only the name column takes the focus. The hidden
    // key column is neither locked nor skipped.
    auto shown = [](const QString& caption, const QString& field, const QString& format, double width, int align,
                    bool nameColumn) {
        return NewColumnDef(caption, field, format, width, 0, true, align, !nameColumn, false, 0);
    };
    auto key = [](const QString& field) { return NewColumnDef(QString(), field, QString(), 0, 0, false, 9, false, true, 0); };
    const QString overdueFormat = QStringLiteral("0 \"days\"; ; ");
    switch (type) {
    case Payment:
    case Receipt:
        // Widths are fractions of the grid and add up to 1.0 for each type (0.2 + 0.6 + 0.2 here;
        // 0.1 + 0.2 + 0.35 + 0.2 + 0.15 for invoices and orders). Only payments, receipts and
        // appointments add a hidden key column.
        return {shown("Date", "Date", "dd/mm/yyyy", 0.2, 1, false), shown("Payee", "Details", "", 0.6, 1, true),
                shown("Amount", "Amount", "Currency", 0.2, 7, false), key("Number")};
    case DebtorInvoice:
    case CreditorInvoice:
        return {shown("No.", "Number", "", 0.1, 1, false), shown("Date", "Date", "dd/mm/yyyy", 0.2, 1, false),
                shown("Client", "Client", "", 0.35, 1, true), shown("Balance", "Balance", "$#,##0.00", 0.2, 7, false),
                shown("Overdue", "Overdue", overdueFormat, 0.15, 1, false)};
    case PurchaseOrder:
        return {shown("No.", "Number", "", 0.1, 1, false), shown("Date", "Date", "dd/mm/yyyy", 0.2, 1, false),
                shown("Supplier", "Client", "", 0.35, 1, true), shown("Amount", "Balance", "$#,##0.00", 0.2, 7, false),
                shown("Overdue", "Overdue", overdueFormat, 0.15, 1, false)};
    case Appointment:
        return {shown("Date", "Date", "dd/mm/yyyy", 0.2, 1, false), shown("Time", "Time", "hh:mm", 0.2, 1, false),
                shown("Patient", "Client", "", 0.6, 1, true), key("LineNumber")};
    default:
        return {};
    }
}

QStringList SearchQuery::Fields(Type type)
{
    // Build trims and lower-cases these names, so "Payee" reaches its "payee" branch and
    // "Supplier" the "client"/"supplier" branch.
    switch (type) {
    case Payment:
    case Receipt: return {"Date", "Payee", "Amount"};
    case DebtorInvoice:
    case CreditorInvoice: return {"Number", "Client", "Date", "Details"};
    case PurchaseOrder: return {"Number", "Supplier", "Date"};
    case Appointment: return {"Patient"};
    default: return {};
    }
}

QString SearchQuery::KeyField(Type type) { return type == Appointment ? QStringLiteral("LineNumber") : QStringLiteral("Number"); }

QString SearchQuery::EscapeLike(const QString& keyword)
{
    QString out;
    out.reserve(keyword.size());
    for (QChar ch : keyword) {
        // "50%_a\b" becomes "50\%\_a\\b", the escape character itself escaped too.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

double SearchQuery::NumberOf(const QString& text)
{
    // "$1,200.50" reads as an amount and gives 1200.5; text that is not an amount falls to
    // vb::Val.
    return vb::IsNumeric(text) ? vb::ToNumber(text) : vb::Val(text);
}

SearchQuery::Statement SearchQuery::Build(Type type, const QString& fieldName, const QString& text, const QDate& today)
{
    // An empty sql in the returned Statement tells the caller there is nothing to run.
    if (text.isEmpty() || type == Unknown) return {};
    // Fields are compared trimmed and lower-cased, so "Amount " still searches the amount.
    const QString field = fieldName.trimmed().toLower();

    if (type == Payment || type == Receipt) {
        Criterion c;
        QString column;
        if (field == "amount") {
            column = "Amount";
            c = numberCriterion(NumberOf(text));
        } else if (field == "date") {
            column = "[Date]";
            c = dateCriterion(text);
        } else if (field == "payee") {
            column = "Details";
            c = keywordCriterion(text, "{0}");
        } else {
            return {};
        }
        // Newest first, a day's rows the last written first. Words and dates walk the top rows
        // down the date index, which holds the columns shown, so the first page comes without
        // reading the table; an amount looks its few rows up by amount instead (the "+" keeps the
        // planner off the date index) and sorts them.
        Statement s;
        s.sql = QStringLiteral("SELECT [Number], [Date], Amount, Details FROM BTransactions "
                               "WHERE %1ParentNumber = 0 AND Payment %2 AND (%3) ORDER BY [Date] DESC, [Number] DESC")
                    .arg(field == "amount" ? "+" : "", type == Payment ? "<> 0" : "= 0", applyColumn(c.text, column));
        s.values = c.values;
        return s;
    }

    if (isInvoiceType(type)) {
        const Tables t = tablesOf(type);
        Criterion c;
        QString column;
        if (field == "number") {
            column = t.main + ".[Number]";
            // The number takes vb::Val of the text, not NumberOf, so an amount-style text is not
            // read as an amount here.
            c = numberCriterion(vb::Val(text));
        } else if (field == "client" || field == "supplier") {
            // The words are matched against the client number stored on the record.
            column = t.main + ".Client";
            c = keywordCriterion(text, "{0}");
        } else if (field == "date") {
            column = t.main + ".[Date]";
            c = dateCriterion(text);
        } else if (field == "details" && type != PurchaseOrder) {
            // The words are searched in the Description of the line rows, and the record matches
            // when its number is among those lines' parent keys; the word values carry over
            // unchanged.
            column = t.main + ".[Number]";
            const Criterion words = keywordCriterion(text, "Description");
            c.text = QStringLiteral("{0} IN (SELECT %1 FROM %2 WHERE %3)").arg(t.lineKey, t.lines, words.text);
            c.values = words.values;
        } else {
            return {};
        }
        // The balance is worked out once in the inner select; the outer one derives the overdue
        // days from it and the client's term, counted in whole days to today.
        const QString today1 = QStringLiteral("julianday(?)");
        Statement s;
        // A Null Balance fails "Balance = 0" and falls to the term branches, and a term matching
        // neither LIKE gives Null through the missing ELSE, as OverdueDays does. The INNER JOIN
        // leaves out records whose client has no BClients row.
        s.sql = QStringLiteral(
                    "SELECT [Number], [Date], Balance, Client, "
                    "CASE WHEN Balance = 0 THEN 0 "
                    "WHEN Term LIKE '%-I' THEN CAST(%1 - julianday(date([Date])) AS INTEGER) - CAST(val(Term) AS INTEGER) "
                    "WHEN Term LIKE '%-M' THEN CAST(%1 - julianday(date([Date], 'start of month', '+1 month', '-1 day')) "
                    "AS INTEGER) - CAST(val(Term) AS INTEGER) "
                    "END AS Overdue FROM ("
                    "SELECT %2.[Number] AS [Number], %2.[Date] AS [Date], "
                    "(SELECT SUM(%3) FROM %4 WHERE %5 = %2.[Number]) AS Balance, "
                    "BClients.Name AS Client, BClients.Term AS Term "
                    "FROM %2 INNER JOIN BClients ON %2.Client = BClients.Number WHERE %6"
                    ") ORDER BY [Date] DESC")
                    .arg(today1, t.main, t.balanceField, t.lines, t.lineKey, applyColumn(c.text, column));
        const QString day = vb::SqlDate(today);
        // Order matches the placeholders: the two julianday(?) come first in the text, then the
        // criterion's.
        s.values << day << day << c.values;
        return s;
    }

    if (type == Appointment) {
        if (field != "patient") return {};
        const Criterion c = keywordCriterion(text, "{0}");
        QStringList parts;
        Statement s;
        // One SELECT for each of Client_0 to Client_15, each with its own copy of the values, so a
        // two-word search binds 32 values. UNION also drops rows that repeat.
        for (int n = 0; n < 16; ++n) {
            const QString column = QStringLiteral("Client_%1").arg(n);
            parts << QStringLiteral("SELECT MTimesheets.[Number] AS [Number], LineNumber, [Date], [Time], %1 AS Client "
                                    "FROM MTimesheetLines INNER JOIN MTimesheets "
                                    "ON MTimesheetLines.SheetNumber = MTimesheets.[Number] WHERE %2")
                         .arg(column, applyColumn(c.text, column));
            s.values << c.values;
        }
        s.sql = parts.join(QStringLiteral(" UNION "));
        return s;
    }
    return {};
}

QVariant SearchQuery::OverdueDays(const QDate& date, const QString& term, const QVariant& balance, const QDate& today)
{
    // A Null balance skips this test and is treated as unpaid.
    if (!vb::IsNull(balance) && balance.toDouble() == 0) return 0;
    const QString t = term.toUpper();
    // For "30-I", a record dated 1 March and today 5 April: 1 March + 30 is 31 March, which gives
    // 5; a day before the due day gives a negative number. The term is upper-cased first, so
    // "30-i" also counts.
    const qint64 days = qint64(vb::Val(term));
    if (t.endsWith("-I")) return date.addDays(days).daysTo(today);
    if (t.endsWith("-M")) {
        const QDate monthEnd(date.year(), date.month(), date.daysInMonth());
        // For "30-M", dated 10 March and today 5 May: 31 March + 30 is 30 April, which gives 5.
        return monthEnd.addDays(days).daysTo(today);
    }
    return QVariant();
}

QString SearchQuery::Display(const ColumnDef& column, const QVariant& value)
{
    if (vb::IsNull(value)) return QString();
    const QString format = column.Format;
    if (format.isEmpty()) return value.toString();
    if (format == "dd/mm/yyyy") {
        const QDate d = vb::DateFromSql(value);
        // A value that does not read as a date is shown as its raw text.
        return d.isValid() ? vb::FormatDate(d, format) : value.toString();
    }
    if (format == "hh:mm") {
        // The first five characters are tried as hours and minutes ("09:30:00" gives 09:30);
        // failing that, the whole value is read as an ISO date-time.
        QTime time = QTime::fromString(value.toString().left(5), "HH:mm");
        if (!time.isValid()) time = QDateTime::fromString(value.toString(), Qt::ISODate).time();
        return time.isValid() ? time.toString("HH:mm") : value.toString();
    }
    // The overdue format leaves a blank for zero and negative days.
    return vb::FormatNumber(value.toDouble(), format).trimmed();
}
