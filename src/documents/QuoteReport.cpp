/*
 * Builds the quotation page's model from the quotation row, the client's BClients row, the
 * quotation's lines and its category rows. The lines are read once in LineNumber order and placed
 * into groups by lower-cased category. The index hash maps each key to its group, with the
 * uncategorised group fixed at 0. The category rows then set each group's heading style and
 * subtotal flag. Last, one pass over the groups emits the caption, detail and subtotal rows and
 * adds up the three totals.
 */
#include "documents/QuoteReport.h"

#include "documents/QuoteStore.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace {

using K = Report::Kind;


// A line's tax is its whole GST (quantity x the GST of one unit), not the stored per-unit amount.
struct Line {
    QString description;
    double quantity, price, tax, total;
};

// The flags come from the category's row in the quotation's category table. A group with an empty
// name is the uncategorised one.
struct Category {
    QString name;
    bool bold = false, underline = false, subtotal = false;
    QList<Line> lines;
};

// The name is escaped before tags are added, and underline is nested inside bold. A heading that
// is not bold is given an explicit normal weight.
QString heading(const Category& c)
{
    QString html = c.name.toHtmlEscaped();
    if (c.underline) html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
    if (c.bold) html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    else html = QStringLiteral("<span style=\"font-weight: normal\">") + html + QStringLiteral("</span>");
    return html;
}

} // namespace

ReportModel QuoteReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    // The report's Spec names the ledger; with none, the only ledger that has these documents.
    const QString spec = parameters.text(QStringLiteral("Spec"));
    // Any Spec other than the debtors' letter makes QuoteTable throw AppError further down.
    const InvoiceLedger::Ledger L = spec.isEmpty() ? InvoiceLedger::Ledger::Debtors : InvoiceLedger::Parse(spec);
    // The cast drops any fraction of the number text's value.
    const qint64 number = qint64(vb::Val(parameters.text(QStringLiteral("Number"))));
    ReportModel model;
    model.title = QStringLiteral("Quotation");
    QSqlQuery h = Db::exec(db, QStringLiteral("SELECT [Date], Client FROM %1 WHERE [Number] = ?").arg(QuoteStore::QuoteTable(L)),
                           {number});
    // Only the title is set, which the engine shows as the no-data page.
    if (!h.next()) return model; // no such quotation: the no-data page
    const QString client = vb::Text(h.value(1));

    model.setField(QStringLiteral("Heading"), model.title);
    model.setField(QStringLiteral("InvoiceNumber"), QString::number(number));
    model.setField(QStringLiteral("QuoteDate"), h.value(0), K::Date);
    QSqlQuery c = Db::exec(db, QStringLiteral("SELECT [Name], Address, Suburb, State, Postcode FROM BClients WHERE [Number] = ?"),
                           {client});
    if (c.next()) {
        // A client whose name is empty is shown by its code.
        model.setField(QStringLiteral("ClientName"), vb::Text(c.value(0)).isEmpty() ? client : vb::Text(c.value(0)));
        model.setField(QStringLiteral("ClientAddress"), vb::Text(c.value(1)).trimmed());
        QStringList place;
        // Suburb, State and Postcode are trimmed and empty ones are skipped. For example,
        // "Carlton", "" and "3053" give "Carlton 3053".
        for (int i = 2; i <= 4; ++i)
            if (!vb::Text(c.value(i)).trimmed().isEmpty()) place << vb::Text(c.value(i)).trimmed();
        model.setField(QStringLiteral("ClientPlace"), place.join(QLatin1Char(' ')));
    } else if (client != QLatin1String(QuoteStore::NewClient)) {
        model.setField(QStringLiteral("ClientName"), client);
    }
    model.setField(QStringLiteral("PreMessage"), parameters.text(QStringLiteral("PreMessage")), K::Markup);
    model.setField(QStringLiteral("PostMessage"), parameters.text(QStringLiteral("PostMessage")), K::Markup);

    // The lines by category: the uncategorised ones first, then each category in the order of its
    // first line; categories compared without regard to case, as their rows are.
    QList<Category> groups;
    groups.append(Category());
    QHash<QString, int> index;
    // Lines with an empty category (COALESCE turns null into '') fall into group 0 through this
    // key.
    index.insert(QString(), 0);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT COALESCE(Category, ''), Description, COALESCE(Quantity, 0), COALESCE(Price, 0), "
                                          "COALESCE(TaxAmount, 0), COALESCE(Total, 0) FROM %1 WHERE QuoteNumber = ? ORDER BY LineNumber")
                               .arg(QuoteStore::LineTable(L)),
                           {number});
    while (q.next()) {
        const QString category = q.value(0).toString();
        // Keys are lower case so that "Labour" and "labour" share a group. The spelling of the
        // first line seen becomes the heading.
        const QString key = category.toLower();
        if (!index.contains(key)) {
            index.insert(key, int(groups.size()));
            Category g;
            g.name = category;
            groups.append(g);
        }
        // For example, Qty 3 with a per-unit TaxAmount of 1.5 stores 4.5 as the line's GST.
        groups[index.value(key)].lines.append({vb::Text(q.value(1)), q.value(2).toDouble(), q.value(3).toDouble(),
                                               q.value(2).toDouble() * q.value(4).toDouble(), q.value(5).toDouble()});
    }
    QSqlQuery f = Db::exec(db, QStringLiteral("SELECT Category, COALESCE(Bold, 0), COALESCE(Underline, 0), COALESCE(Subtotal, 0) "
                                              "FROM %1 WHERE QuoteNumber = ?")
                                   .arg(QuoteStore::CategoryTable(L)),
                           {number});
    while (f.next()) {
        // A category row that no line uses maps to 0 and is skipped, so the uncategorised group
        // never takes flags.
        const int i = index.value(vb::Text(f.value(0)).toLower(), 0);
        if (i == 0) continue;
        groups[i].bold = f.value(1).toInt() != 0;
        groups[i].underline = f.value(2).toInt() != 0;
        groups[i].subtotal = f.value(3).toInt() != 0;
    }

    Report::Section& detail = model.addSection(
        QStringLiteral("Detail"), {{QStringLiteral("Description"), K::Markup}, {QStringLiteral("Qty"), K::Number},
                                   {QStringLiteral("Price"), K::Money}, {QStringLiteral("GST"), K::Money},
                                   {QStringLiteral("Total"), K::Money}});
    double beforeTax = 0, tax = 0, total = 0;
    for (const Category& g : std::as_const(groups)) {
        // Only group 0 can be empty, since every other group is created by a line.
        if (g.lines.isEmpty()) continue;
        if (!g.name.isEmpty()) detail.rows.append({{heading(g)}, Report::Style::Caption});
        double sub = 0;
        for (const Line& l : g.lines) {
            detail.rows.append({{l.description.toHtmlEscaped(), l.quantity, l.price, l.tax, l.total}, Report::Style::Detail, 0});
            // Each total is summed separately from stored values (quantity x price, the line GST
            // and the stored Total), so nothing reconciles them with one another.
            beforeTax += l.quantity * l.price;
            tax += l.tax;
            total += l.total;
            sub += l.total;
        }
        // Uncategorised lines never get a subtotal, even though group 0 always exists.
        if (!g.name.isEmpty() && g.subtotal)
            detail.rows.append({{QStringLiteral("Subtotal ") + g.name.toHtmlEscaped(), QVariant(), QVariant(), QVariant(), sub},
                                Report::Style::Subtotal});
    }
    model.setField(QStringLiteral("TotalBeforeTax"), beforeTax, K::Money);
    model.setField(QStringLiteral("TotalTax"), tax, K::Money);
    model.setField(QStringLiteral("Total"), total, K::Money);
    return model;
}
