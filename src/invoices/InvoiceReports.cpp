/*
 * Builds the report models for the invoice ledgers: a client statement over a date range, one
 * printed invoice or credit note, a medical memorandum of fees or receipt, and a list of invoices
 * printed one after another. Each Build reads the ledger from the Spec parameter, turns it into
 * table names through InvoiceLedger and InvoiceFreight, queries the database and fills a
 * ReportModel with sections, rows, fields, tokens and the names of parts to show or remove. Every
 * query on the invoices table here leaves out template invoices, those with a non-zero
 * TemplateNumber. InvoiceList builds Invoice models and renders each one, so the list and the
 * single invoice share one layout. Small helpers turn amounts, flags, client codes and terms into
 * the text the reports print.
 */
#include "invoices/InvoiceReports.h"

#include "invoices/InvoiceAgeing.h"
#include "ledger/InvoiceFreight.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ReportRenderer.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include "TemplateFiller.h"
#include "platform/Money.h"

#include <QSqlQuery>
#include <cmath>

namespace InvoiceReports {

namespace {

using K = Report::Kind;

// Amounts under half a cent give a null value, so the cell prints blank rather than 0.00. A
// credited total of 0.004 shows nothing; 12.34 shows Money::Cents of it.
QVariant amount(double v) { return std::abs(v) < 0.005 ? QVariant() : QVariant(Money::Cents(v)); }

// Reads a yes/no parameter that may arrive as a bool or as text. Text counts as set when it is
// "true" in any case, or when its leading number is non-zero, such as "1" or "-1". "0" or "false"
// leave it off.
bool flag(const ReportParameters& parameters, const char* name)
{
    const QVariant v = parameters.value(QString::fromLatin1(name));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || vb::Val(t) != 0;
}

// Trims each part, drops the blank ones and joins the rest with single spaces, so a missing suburb
// or state leaves no double space: {" Perth ", "", "6000"} gives "Perth 6000".
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

} // namespace

// Falls back to the code itself when the client has no row, or a null or empty name, so the client
// column is never blank because of a missing name.
QString ClientName(QSqlDatabase db, const QString& code)
{
    const QVariant name = Db::scalar(db, QStringLiteral("SELECT [Name] FROM BClients WHERE [Number] = ?"), {code});
    return vb::IsNull(name) || name.toString().isEmpty() ? code : name.toString();
}

// A creditor invoice with a non-blank ReferenceNumber is shown by that reference, trimmed. Debtor
// invoices, and creditor ones with a blank reference, show the internal number, such as 1042.
QString ShownNumber(InvoiceLedger::Ledger ledger, qint64 number, const QString& reference)
{
    return ledger == InvoiceLedger::Ledger::Creditors && !reference.trimmed().isEmpty() ? reference.trimmed() : QString::number(number);
}

// Spells out a payment term: the leading number is the day count, and a trailing M or m counts
// from the end of the month. "30M" gives "30 days from end of month" and "1" gives "1 day from
// invoice date". A null or blank term uses InvoiceAgeing::DefaultTerm.
QString TermWords(const QVariant& term)
{
    QString text = vb::IsNull(term) ? QString() : term.toString().trimmed();
    if (text.isEmpty())
        text = QString::fromLatin1(InvoiceAgeing::DefaultTerm);
    const int days = int(vb::Val(text));
    const bool monthEnd = text.right(1).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("%1 %2 from %3")
        .arg(days)
        .arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"))
        .arg(monthEnd ? QStringLiteral("end of month") : QStringLiteral("invoice date"));
}

// Builds one Detail section covering one client or every client with non-template invoices. Each
// client gets a brought-forward row, a row for each invoice dated in the range, optional credit
// and payment rows under each invoice, and a subtotal.
ReportModel Statement::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const InvoiceLedger::Ledger ledger = InvoiceAgeing::LedgerOf(parameters.text(QStringLiteral("Spec")));
    const QDate start = vb::DateFromSql(parameters.value(QStringLiteral("StartDate")));
    const QDate end = vb::DateFromSql(parameters.value(QStringLiteral("EndDate")));
    // Detail is on only for a positive number; text such as "yes" reads as 0 and leaves it off.
    const bool detail = vb::Val(parameters.text(QStringLiteral("Detail"))) > 0;
    const QString from = vb::SqlDate(start);
    // The range is queried as Date >= start and Date < the day after end, so invoices with a time
    // during the end day still fall inside. An end of 31 March gives an upper bound of 1 April.
    const QString dayAfter = vb::SqlDate(end.addDays(1));

    QStringList clients;
    // A given client number limits the statement to that one client, even one with no BClients
    // row. Otherwise every client of a non-template invoice is taken, in client order, leaving out
    // blank clients and the value '[NEW]'.
    const QString chosen = parameters.text(QStringLiteral("Number")).trimmed();
    if (!chosen.isEmpty()) {
        clients << chosen;
    } else {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT DISTINCT Client FROM %1 WHERE COALESCE(TemplateNumber, 0) = 0 "
                                                  "AND COALESCE(Client, '') NOT IN ('', '[NEW]') ORDER BY Client")
                                       .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices)));
        while (q.next())
            clients << q.value(0).toString();
    }

    ReportModel model;
    model.title = QStringLiteral("Statement");
    Report::Section& s = model.addSection(
        QStringLiteral("Detail"),
        {{QStringLiteral("Date"), K::Date}, {QStringLiteral("Customer"), K::Text}, {QStringLiteral("Invoice No."), K::Text},
         {QStringLiteral("Total Amount"), K::Money}, {QStringLiteral("Credited"), K::Money}, {QStringLiteral("Paid"), K::Money},
         {QStringLiteral("Still Due"), K::Money}});
    // Running totals across all clients, in column order: Total Amount, Credited, Paid, Still Due.
    double grand[4] = {0, 0, 0, 0};
    int listed = 0;
    QString lastName;
    for (const QString& client : std::as_const(clients)) {
        const QString name = ClientName(db, client);
        // The opening balance sums the stored StillDue of the client's invoices dated before
        // start, read through InvoiceFreight::Lines. It is what those invoices owe as stored now,
        // not what they owed on the start date.
        const double opening =
            Db::scalar(db, QStringLiteral("SELECT SUM(l.StillDue) FROM %1 AS i INNER JOIN %2 AS l "
                                          "ON l.InvoiceNumber = i.[Number] WHERE i.Client = ? AND COALESCE(i.TemplateNumber, 0) = 0 "
                                          "AND i.[Date] < ?")
                               .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices), InvoiceFreight::Lines(ledger)),
                       {client, from})
                .toDouble();
        struct Row {
            qint64 number;
            QVariant date;
            QString reference;
            double total, credited, stillDue, paid;
        };
        QList<Row> invoices;
        // One row per invoice in the range. Total Amount sums TotalDue over non-credit lines, and
        // Credited negates the sum over credit lines, so a credit stored as -50 shows as 50. Still
        // Due sums the lines' StillDue. Paid is a separate subquery on the payments table, so the
        // join over lines does not count a payment once per line.
        QSqlQuery q = Db::exec(db,
                               QStringLiteral("SELECT i.[Number], i.[Date], i.ReferenceNumber, "
                                              "SUM(CASE WHEN l.Credit <> 0 THEN 0 ELSE l.TotalDue END), "
                                              "-SUM(CASE WHEN l.Credit <> 0 THEN l.TotalDue ELSE 0 END), SUM(l.StillDue), "
                                              "(SELECT SUM(p.Amount) FROM %3 AS p WHERE p.InvoiceNumber = i.[Number]) "
                                              "FROM %1 AS i INNER JOIN %2 AS l ON l.InvoiceNumber = i.[Number] "
                                              "WHERE i.Client = ? AND COALESCE(i.TemplateNumber, 0) = 0 AND i.[Date] >= ? AND i.[Date] < ? "
                                              "GROUP BY i.[Number], i.[Date], i.ReferenceNumber ORDER BY i.[Date], i.[Number]")
                                   .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices), InvoiceFreight::Lines(ledger),
                                        InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments)),
                               {client, from, dayAfter});
        while (q.next())
            invoices.append({q.value(0).toLongLong(), q.value(1), q.value(2).toString(), q.value(3).toDouble(),
                             q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()});
        // A client with no invoice in the range and an opening under half a cent is left out
        // altogether and does not count in listed.
        if (invoices.isEmpty() && std::abs(opening) < 0.005)
            continue;
        ++listed;
        lastName = name;
        // The brought-forward row is dated start, puts its label in the Customer column and its
        // amount only under Still Due. The same amount seeds the client's Still Due sum.
        s.rows.append({{vb::SqlDate(start), QStringLiteral("Brought forward"), QVariant(), QVariant(), QVariant(), QVariant(),
                        Money::Cents(opening)}});
        double sums[4] = {0, 0, 0, Money::Cents(opening)};
        for (const Row& r : std::as_const(invoices)) {
            // Credited and Paid pass through amount(), so zeros print blank. The sums below still
            // add the rounded value in every case, so a subtotal matches its rows.
            s.rows.append({{r.date, name, ShownNumber(ledger, r.number, r.reference), Money::Cents(r.total), amount(r.credited), amount(r.paid), Money::Cents(r.stillDue)}});
            sums[0] += Money::Cents(r.total);
            sums[1] += Money::Cents(r.credited);
            sums[2] += Money::Cents(r.paid);
            sums[3] += Money::Cents(r.stillDue);
            // Without detail only the invoice row is shown. With it, credit and payment rows
            // follow under the invoice in Detail style and are not added to the sums.
            if (!detail)
                continue;
            // Under the invoice: its credits and its payments, shown and not summed again.
            QSqlQuery c = Db::exec(db, QStringLiteral("SELECT [Date], Description, -TotalDue FROM %1 "
                                                      "WHERE InvoiceNumber = ? AND Credit <> 0 ORDER BY [Date], LineNumber")
                                           .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines)),
                                   {r.number});
            // Credit lines are read from the lines table itself, not InvoiceFreight::Lines. Each
            // is negated to print positive and fills only the Credited column.
            while (c.next())
                s.rows.append({{c.value(0), QStringLiteral("Credit: ") + c.value(1).toString(), QVariant(), QVariant(),
                                Money::Cents(c.value(2).toDouble()), QVariant(), QVariant()},
                               Report::Style::Detail, 3});
            // Payments are grouped by parent transaction and day, so the several rows of one
            // payment show as one amount. The type shown is the parent's PaymentType when there is
            // a parent, else the row's own.
            QSqlQuery p = Db::exec(db, QStringLiteral("SELECT t.[Date], COALESCE(parent.PaymentType, t.PaymentType), SUM(p.Amount) "
                                                      "FROM %1 AS p INNER JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber "
                                                      "LEFT JOIN BTransactions AS parent ON parent.[Number] = t.ParentNumber "
                                                      "WHERE p.InvoiceNumber = ? GROUP BY t.ParentNumber, t.[Date] ORDER BY t.[Date]")
                                           .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments)),
                                   {r.number});
            while (p.next())
                s.rows.append({{p.value(0), joined({QStringLiteral("Payment"), p.value(1).toString()}), QVariant(), QVariant(),
                                QVariant(), Money::Cents(p.value(2).toDouble()), QVariant()},
                               Report::Style::Detail, 3});
        }
        // The client's subtotal; its Still Due includes the brought-forward amount as well as the
        // invoices'.
        s.rows.append({{QVariant(), QStringLiteral("Total ") + name, QVariant(), sums[0], sums[1], sums[2], sums[3]},
                       Report::Style::Subtotal});
        for (int i = 0; i < 4; ++i)
            grand[i] += sums[i];
    }
    // With only one client the subtotal already is the total, so the grand total row is added only
    // for two or more.
    if (listed > 1)
        s.rows.append({{QVariant(), QStringLiteral("Total"), QVariant(), grand[0], grand[1], grand[2], grand[3]},
                       Report::Style::GrandTotal});
    // The ClientName token names the client only when exactly one was listed; none or several give
    // "all clients".
    model.tokens.insert(QStringLiteral("ClientName"), listed == 1 ? lastName : QStringLiteral("all clients"));
    return model;
}

// Builds one printed invoice, or with Credit set a credit note of its credit lines only. Balance
// adds the amount paid and owing and marks a reprint; a credit note ignores it. The model comes
// back empty for another Table, for an unknown or template invoice, or for a credit note with no
// credit lines.
ReportModel Invoice::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const InvoiceLedger::Ledger ledger = InvoiceAgeing::LedgerOf(parameters.text(QStringLiteral("Spec")));
    const bool creditor = ledger == InvoiceLedger::Ledger::Creditors;
    const bool credit = flag(parameters, "Credit");
    const bool balance = flag(parameters, "Balance") && !credit;
    // The number is the leading numeric value of the text, so "1042a" reads as 1042.
    const qint64 number = qint64(vb::Val(parameters.text(QStringLiteral("Number"))));

    ReportModel model;
    const QString table = parameters.text(QStringLiteral("Table")).trimmed();
    if (!table.isEmpty() && table.compare(QLatin1String("Invoice"), Qt::CaseInsensitive) != 0)
        return model; // purchase orders and quotations are printed by their own screens' reports
    model.title = credit ? QStringLiteral("Credit Note") : creditor ? QStringLiteral("Purchase Invoice") : QStringLiteral("Tax Invoice");
    QSqlQuery h = Db::exec(db,
                           QStringLiteral("SELECT [Date], Client, ReferenceNumber, RelatedPurchaseOrder, COALESCE(Freight, 0), "
                                          "COALESCE(FreightTax, 0), Notes, ShipName, ShipAddress, ShipSuburb, ShipState, ShipPostcode "
                                          "FROM %1 WHERE [Number] = ? AND COALESCE(TemplateNumber, 0) = 0")
                               .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices)),
                           {number});
    if (!h.next())
        return model; // no such invoice: the no-data page
    const QString client = h.value(1).toString();

    // The lines: all of them, or only the credit lines of a credit note, shown positive.
    struct Line {
        QVariant date;
        QString description;
        double quantity, price, taxPerUnit, total;
    };
    QList<Line> lines;
    // A credit note flips the sign of quantity and total, so credit lines stored negative print
    // positive. The unit price and the tax per unit stay as stored.
    const double sign = credit ? -1.0 : 1.0;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Date], Description, COALESCE(Quantity, 0), COALESCE(Price, 0), COALESCE(TaxAmount, 0), "
                                          "COALESCE(TotalDue, 0) FROM %1 WHERE InvoiceNumber = ? %2 ORDER BY SortDate, LineNumber")
                               .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines), credit ? QStringLiteral("AND Credit <> 0") : QString()),
                           {number});
    while (q.next())
        lines.append({q.value(0), q.value(1).toString(), sign * q.value(2).toDouble(), q.value(3).toDouble(),
                      q.value(4).toDouble(), sign * q.value(5).toDouble()});
    if (credit && lines.isEmpty())
        return model; // nothing was credited

    // The tax is derived, not summed: Total Tax is the lines' total less quantity times price. Two
    // lines of 2 at 10.00, each with a total of 22.00, give 40.00 before tax, 44.00 total and 4.00
    // tax.
    double beforeTax = 0, total = 0;
    for (const Line& l : std::as_const(lines)) {
        beforeTax += l.quantity * l.price;
        total += l.total;
    }
    // A credit note carries no freight, so its totals are the credited lines' alone.
    const double freight = credit ? 0.0 : h.value(4).toDouble();
    const double freightTax = credit ? 0.0 : h.value(5).toDouble();

    model.setField(QStringLiteral("Heading"), model.title);
    if (balance)
        model.setField(QStringLiteral("MinorHeading"), QStringLiteral("(reprint)"));
    model.setField(QStringLiteral("InvoiceNumber"), QString::number(number));
    model.setField(QStringLiteral("InvoiceDate"), h.value(0), K::Date);

    QSqlQuery c = Db::exec(db, QStringLiteral("SELECT [Name], Address, Suburb, State, Postcode, ABN, Term FROM BClients WHERE [Number] = ?"),
                           {client});
    // An unknown client still prints: the name falls back to the code, no address rows are added,
    // and the term takes the default.
    const bool known = c.next();
    model.setField(QStringLiteral("InvoiceTerm"), TermWords(known ? c.value(6) : QVariant()));
    Report::Section& left = model.addSection(QStringLiteral("ClientLeft"), {{QString(), K::Text}, {QString(), K::Text}});
    const QString who = creditor ? QStringLiteral("Supplier") : QStringLiteral("Customer");
    left.rows.append({{who, known && !c.value(0).toString().isEmpty() ? c.value(0).toString() : client}});
    if (known) {
        if (!c.value(1).toString().trimmed().isEmpty())
            left.rows.append({{QVariant(), c.value(1).toString().trimmed()}});
        const QString place = joined({c.value(2).toString(), c.value(3).toString(), c.value(4).toString()});
        if (!place.isEmpty())
            left.rows.append({{QVariant(), place}});
        if (!c.value(5).toString().trimmed().isEmpty())
            left.rows.append({{QStringLiteral("ABN"), c.value(5).toString().trimmed()}});
    }
    Report::Section& right = model.addSection(QStringLiteral("ClientRight"), {{QString(), K::Text}, {QString(), K::Text}});
    const QString shipName = h.value(7).toString().trimmed();
    const QString shipStreet = h.value(8).toString().trimmed();
    const QString shipPlace = joined({h.value(9).toString(), h.value(10).toString(), h.value(11).toString()});
    // Delivery rows are written only for the parts that are filled in, with "Deliver to" against
    // the first of them. With none filled in, the right-hand section stays empty.
    if (!shipName.isEmpty() || !shipStreet.isEmpty() || !shipPlace.isEmpty()) {
        bool first = true;
        for (const QString& part : {shipName, shipStreet, shipPlace}) {
            if (part.isEmpty())
                continue;
            right.rows.append({{first ? QStringLiteral("Deliver to") : QString(), part}});
            first = false;
        }
    }
    // The related number is the supplier's reference on a creditor invoice and the purchase order
    // on a debtor one. The label and value are set only when it is filled in.
    const QString related = creditor ? h.value(2).toString().trimmed() : h.value(3).toString().trimmed();
    if (!related.isEmpty()) {
        model.setField(QStringLiteral("RelatedNumberLabel"), creditor ? QStringLiteral("Supplier's reference") : QStringLiteral("Purchase order"));
        model.setField(QStringLiteral("RelatedNumber"), related);
    }
    model.setField(QStringLiteral("Notes"), h.value(6).toString());

    // The conditions come from the InvoiceNotes template, with each <br> in any case turned into a
    // space so they print as one paragraph.
    QString conditions =
        Db::scalar(db, QStringLiteral("SELECT COALESCE(Template, '') FROM UTemplates WHERE [Type] = 'InvoiceNotes'")).toString();
    conditions.replace(QStringLiteral("<br>"), QStringLiteral(" "), Qt::CaseInsensitive);
    if (creditor || credit)
        conditions.clear(); // the conditions of sale are for what our own customers are to pay

    // The paid amount is derived: everything billed, freight and its tax included, less what is
    // still due across the lines and freight. A total of 100.00 with 10.00 freight, no freight tax
    // and 40.00 still due gives 70.00 paid and 40.00 owing. Cleared conditions for a creditor
    // still leave this sentence.
    if (balance) {
        // The freight still due with the lines'.
        const double stillDue = Db::scalar(db, QStringLiteral("SELECT SUM(l.StillDue) FROM %1 AS l WHERE l.InvoiceNumber = ?")
                                                   .arg(InvoiceFreight::Lines(ledger)),
                                           {number})
                                    .toDouble();
        const double grand = total + freight + freightTax;
        conditions = QStringLiteral("Amount paid: %1.  Balance owing: %2.  ")
                         .arg(Report::formatValue(Money::Cents(grand - stillDue), K::Money), Report::formatValue(Money::Cents(stillDue), K::Money))
                     + conditions;
    }
    // Conditions that end up blank remove the Conditions part of the layout rather than printing
    // it empty.
    if (conditions.trimmed().isEmpty())
        model.removed << QStringLiteral("Conditions");
    else
        model.setField(QStringLiteral("ConditionsText"), conditions.trimmed());
    model.setField(QStringLiteral("ActionWord"), credit ? QStringLiteral("Credit") : creditor ? QStringLiteral("Purchases") : QStringLiteral("Sales"));
    model.setField(QStringLiteral("TotalBeforeTax"), Money::Cents(beforeTax), K::Money);
    model.setField(QStringLiteral("TotalTax"), Money::Cents(total - beforeTax), K::Money);
    model.setField(QStringLiteral("Freight"), Money::Cents(freight), K::Money);
    model.setField(QStringLiteral("FreightTax"), Money::Cents(freightTax), K::Money);
    model.setField(QStringLiteral("Total"), Money::Cents(total + freight + freightTax), K::Money);

    const QList<Report::Column> columns = {{QStringLiteral("Date"), K::Date},       {QStringLiteral("Description"), K::Text},
                                           {QStringLiteral("Qty"), K::Number},       {QStringLiteral("Price/unit"), K::Money},
                                           {QStringLiteral("GST/unit"), K::Money},   {QStringLiteral("Subtotal"), K::Money}};
    // The first FrontPageLines lines go on the front page. Any beyond them go to a second section,
    // Detail2, which turns on Page2 and sets its label to "page 2".
    QList<Report::Row> onFront, onSecond;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        (i < FrontPageLines ? onFront : onSecond).append({{l.date, l.description, l.quantity, l.price, l.taxPerUnit, l.total}});
    }
    model.addSection(QStringLiteral("Detail"), columns).rows = onFront;
    if (!onSecond.isEmpty()) {
        model.addSection(QStringLiteral("Detail2"), columns).rows = onSecond;
        model.shown << QStringLiteral("Page2");
        model.setField(QStringLiteral("PageNumber"), QStringLiteral("page 2"));
    }
    return model;
}

// Builds a memorandum of fees, or with Balance set a receipt, for one non-template invoice; an
// unknown invoice gives an empty model. Each line shows its total and, in the last column, what is
// still owed or, on a receipt, what has been paid.
ReportModel MedicalInvoice::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const InvoiceLedger::Ledger ledger = InvoiceAgeing::LedgerOf(parameters.text(QStringLiteral("Spec")));
    const bool receipt = flag(parameters, "Balance");
    const qint64 number = qint64(vb::Val(parameters.text(QStringLiteral("Number"))));

    ReportModel model;
    model.title = receipt ? QStringLiteral("Receipt") : QStringLiteral("Memorandum of fees");
    QSqlQuery h = Db::exec(db,
                           QStringLiteral("SELECT [Date], Client FROM %1 WHERE [Number] = ? AND COALESCE(TemplateNumber, 0) = 0")
                               .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices)),
                           {number});
    if (!h.next())
        return model; // no such invoice: the no-data page
    const QString client = h.value(1).toString();
    model.setField(QStringLiteral("Heading"), model.title);
    model.setField(QStringLiteral("InvoiceNumber"), QString::number(number));
    model.setField(QStringLiteral("InvoiceDate"), h.value(0), K::Date);

    // The envelope window: the patient's name, then the address lines that are filled in.
    QStringList address;
    QSqlQuery c = Db::exec(db, QStringLiteral("SELECT [Name], Address, Suburb, State, Postcode FROM BClients WHERE [Number] = ?"),
                           {client});
    if (c.next()) {
        address << (c.value(0).toString().trimmed().isEmpty() ? client : c.value(0).toString().trimmed());
        // A multi-line street address keeps each of its lines as a separate entry; blank ones are
        // dropped below.
        address << c.value(1).toString().trimmed().split(QLatin1Char('\n'));
        address << joined({c.value(2).toString(), c.value(3).toString(), c.value(4).toString()});
    } else {
        address << client;
    }
    // Each kept line is trimmed and HTML-escaped before the lines are joined with <br>. The field
    // is markup, so a name holding & or < would otherwise be read as a tag.
    QStringList escaped;
    for (const QString& a : std::as_const(address))
        if (!a.trimmed().isEmpty())
            escaped << a.trimmed().toHtmlEscaped();
    model.setField(QStringLiteral("ClientInformation"), escaped.join(QStringLiteral("<br>")), K::Markup);

    const QString last = receipt ? QStringLiteral("Paid") : QStringLiteral("Balance Owing");
    model.setField(QStringLiteral("SubtotalColumnLabel"), QStringLiteral("Subtotal"));
    model.setField(QStringLiteral("BalanceColumnLabel"), last);
    Report::Section& lines = model.addSection(QStringLiteral("Detail"), {{QStringLiteral("Date"), K::Date},
                                                                         {QStringLiteral("Description"), K::Text},
                                                                         {QStringLiteral("Subtotal"), K::Money},
                                                                         {last, K::Money}});
    double total = 0, balance = 0;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Date], Description, COALESCE(TotalDue, 0), COALESCE(StillDue, 0) FROM %1 "
                                          "WHERE InvoiceNumber = ? ORDER BY SortDate, LineNumber")
                               .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines)),
                           {number});
    while (q.next()) {
        const double due = Money::Cents(q.value(2).toDouble());
        const double owed = Money::Cents(q.value(3).toDouble());
        // On a receipt the last column is what has been paid: the total less the amount still due,
        // both rounded first. 120.00 due with 45.00 still owed shows 75.00.
        const double shown = receipt ? Money::Cents(due - owed) : owed;
        lines.rows.append({{q.value(0), q.value(1).toString(), due, shown}});
        // The totals add the rounded row values, so they match the printed columns.
        total += due;
        balance += shown;
    }
    model.setField(QStringLiteral("Total"), Money::Cents(total), K::Money);
    model.setField(QStringLiteral("BalanceTotal"), Money::Cents(balance), K::Money);
    QString conditions =
        Db::scalar(db, QStringLiteral("SELECT COALESCE(Template, '') FROM UTemplates WHERE [Type] = 'InvoiceNotes'")).toString();
    conditions.replace(QStringLiteral("<br>"), QStringLiteral(" "), Qt::CaseInsensitive);
    // A receipt never prints the conditions; the memorandum prints them unless the template is
    // blank.
    if (receipt || conditions.trimmed().isEmpty())
        model.removed << QStringLiteral("Conditions");
    else
        model.setField(QStringLiteral("ConditionsText"), conditions.trimmed());
    return model;
}

// Prints several invoices as one document. Each number in the comma-separated list parameter is
// built as a plain invoice, never a credit note, with Balance taken from the lowercase balance
// parameter. Each is rendered with the Invoice layout, and only the content of its ReportBody is
// kept.
ReportModel InvoiceList::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Invoices");
    ReportRenderer::Options options = ReportRenderer::OptionsFor(db, parameters, services().today());
    options.logoPath.clear(); // the list's page carries no images of its own
    QString pages;
    for (const QString& item : parameters.text(QStringLiteral("list")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ReportParameters one;
        one.set(QStringLiteral("Spec"), parameters.text(QStringLiteral("Spec")));
        one.set(QStringLiteral("Table"), QStringLiteral("Invoice"));
        one.set(QStringLiteral("Credit"), false);
        one.set(QStringLiteral("Balance"), parameters.value(QStringLiteral("balance")));
        one.set(QStringLiteral("Number"), item.trimmed());
        const ReportModel invoice = Invoice().Build(one, db);
        // Numbers that match no invoice build an empty model and are skipped; if every number is
        // skipped, ReportBody is never set.
        if (invoice.isEmpty())
            continue;
        const RenderedReport page = ReportRenderer::Render(QStringLiteral("Invoice"), invoice, options);
        const QString body = TemplateFiller::InnerHtml(page.wholeHtml(), QStringLiteral("ReportBody"));
        // Every invoice after the first starts with a page break, so each one prints on a page of
        // its own.
        pages += pages.isEmpty() ? QStringLiteral("<div>") : QStringLiteral("<div style=\"page-break-before: always\">");
        pages += body + QStringLiteral("</div>");
    }
    if (!pages.isEmpty())
        model.setField(QStringLiteral("ReportBody"), pages, K::Markup);
    return model;
}

} // namespace InvoiceReports
