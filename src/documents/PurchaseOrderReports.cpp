/*
 * Builds the printed purchase order. The order row gives the heading, the delivery block, the
 * notes and the freight; the supplier's client row fills the left block; a template gives the
 * conditions; and the lines fill one or two detail sections. InvoiceOrPurchaseOrder sends a
 * request to this report or to the invoice report according to its Table parameter.
 */
#include "documents/PurchaseOrderReports.h"

#include "documents/PurchaseOrderStore.h"
#include "invoices/InvoiceReports.h"
#include "invoices/InvoiceStore.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>

namespace PurchaseOrderReports {

namespace {

using K = Report::Kind;

// Each part is trimmed and blank ones are dropped, so "Springfield", "", "2000" gives "Springfield
// 2000".
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

bool isPurchaseOrder(const ReportParameters& parameters)
{
    // The Table text is compared without regard to case, with surrounding spaces ignored.
    return parameters.text(QStringLiteral("Table")).trimmed().compare(QLatin1String("PurchaseOrder"), Qt::CaseInsensitive) == 0;
}

} // namespace

ReportModel PurchaseOrder::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    // The report's Spec names the ledger; with none, the only ledger that has these documents.
    const QString spec = parameters.text(QStringLiteral("Spec"));
    const InvoiceLedger::Ledger L = spec.isEmpty() ? InvoiceLedger::Ledger::Creditors : InvoiceLedger::Parse(spec);
    // Val reads the number at the start of the text, so a Number that is not numeric gives 0.
    const qint64 number = qint64(vb::Val(parameters.text(QStringLiteral("Number"))));
    ReportModel model;
    model.title = QStringLiteral("Purchase Order");
    QSqlQuery h = Db::exec(db,
                           QStringLiteral("SELECT [Date], Client, Notes, COALESCE(Freight, 0), COALESCE(FreightTax, 0), "
                                          "ShipName, ShipAddress, ShipSuburb, ShipState, ShipPostcode FROM %1 WHERE [Number] = ?")
                               .arg(PurchaseOrderStore::OrderTable(L)),
                           {number});
    if (!h.next()) return model; // no such order: the no-data page

    model.setField(QStringLiteral("Heading"), model.title);
    model.setField(QStringLiteral("InvoiceNumber"), QString::number(number));
    model.setField(QStringLiteral("InvoiceDateLabel"), QStringLiteral("Order date"));
    model.setField(QStringLiteral("InvoiceDate"), h.value(0), K::Date);
    // An order has no payment terms, so the term label and value are taken off the page.
    model.removed << QStringLiteral("InvoiceTermLabel") << QStringLiteral("InvoiceTerm");

    const QString client = h.value(1).toString();
    Report::Section& left = model.addSection(QStringLiteral("ClientLeft"), {{QString(), K::Text}, {QString(), K::Text}});
    QSqlQuery c = Db::exec(db, QStringLiteral("SELECT [Name], Address, Suburb, State, Postcode, ABN FROM BClients WHERE [Number] = ?"),
                           {client});
    // known is false when the order's client code matches no BClients row.
    const bool known = c.next();
    // The name is the client row's name when it has one, empty for the NoSupplier code, and
    // otherwise the raw client code as stored on the order.
    const QString name = known && !c.value(0).toString().isEmpty()       ? c.value(0).toString()
                         : client == QLatin1String(PurchaseOrderStore::NoSupplier) ? QString()
                                                                                     : client;
    left.rows.append({{QStringLiteral("Supplier"), name}});
    // Address, place and ABN rows are added only for a known client, and any that would be empty
    // are skipped.
    if (known) {
        if (!c.value(1).toString().trimmed().isEmpty()) left.rows.append({{QVariant(), c.value(1).toString().trimmed()}});
        const QString place = joined({c.value(2).toString(), c.value(3).toString(), c.value(4).toString()});
        if (!place.isEmpty()) left.rows.append({{QVariant(), place}});
        if (!c.value(5).toString().trimmed().isEmpty())
            left.rows.append({{QStringLiteral("ABN"), c.value(5).toString().trimmed()}});
    }
    Report::Section& right = model.addSection(QStringLiteral("ClientRight"), {{QString(), K::Text}, {QString(), K::Text}});
    // Only the first non-empty delivery part gets the "Deliver to" label; empty parts add no row.
    bool first = true;
    for (const QString& part : {h.value(5).toString().trimmed(), h.value(6).toString().trimmed(),
                                joined({h.value(7).toString(), h.value(8).toString(), h.value(9).toString()})}) {
        if (part.isEmpty()) continue;
        right.rows.append({{first ? QStringLiteral("Deliver to") : QString(), part}});
        first = false;
    }
    model.setField(QStringLiteral("Notes"), h.value(2).toString());

    QString conditions =
        Db::scalar(db, QStringLiteral("SELECT COALESCE(Template, '') FROM UTemplates WHERE [Type] = 'PurchaseOrderNotes'")).toString();
    // Line breaks in the template become spaces, matched without regard to case, so the conditions
    // print as one paragraph.
    conditions.replace(QStringLiteral("<br>"), QStringLiteral(" "), Qt::CaseInsensitive);
    // Blank conditions remove the whole Conditions section instead of printing an empty one.
    if (conditions.trimmed().isEmpty()) model.removed << QStringLiteral("Conditions");
    else model.setField(QStringLiteral("ConditionsText"), conditions.trimmed());

    // The lines, each with the GST of its whole quantity; the totals add the lines as printed.
    const QList<Report::Column> columns = {{QStringLiteral("Date"), K::Date},  {QStringLiteral("Description"), K::Text},
                                           {QStringLiteral("Qty"), K::Number}, {QStringLiteral("Price"), K::Money},
                                           {QStringLiteral("GST"), K::Money},  {QStringLiteral("Total"), K::Money}};
    QList<Report::Row> onFront, onSecond;
    double beforeTax = 0, tax = 0;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Date], Description, COALESCE(Quantity, 0), COALESCE(Price, 0), "
                                          "COALESCE(TaxAmount, 0), COALESCE(TotalDue, 0) FROM %1 WHERE PurchaseOrderNumber = ? "
                                          "ORDER BY [Date], rowid")
                               .arg(PurchaseOrderStore::LineTable(L)),
                           {number});
    while (q.next()) {
        const double quantity = q.value(2).toDouble();
        // A line's GST is its quantity times the GST of one unit, rounded to cents; for example 3
        // x 0.3333 = 0.9999 gives 1.00.
        const double lineTax = Money::Cents(quantity * q.value(4).toDouble());
        const double total = Money::Cents(q.value(5).toDouble());
        // The amount before tax is the rounded total less the rounded GST, so the printed totals
        // add up from the printed line figures.
        beforeTax += total - lineTax;
        tax += lineTax;
        // Lines go on the front page until it holds FrontPageLines of them; every later line goes
        // on the second page.
        QList<Report::Row>& page = onFront.size() < InvoiceReports::FrontPageLines ? onFront : onSecond;
        page.append({{q.value(0), q.value(1).toString(), quantity, q.value(3).toDouble(), lineTax, total}});
    }
    const double freight = Money::Cents(h.value(3).toDouble());
    const double freightTax = Money::Cents(h.value(4).toDouble());
    model.setField(QStringLiteral("TaxColumnLabel"), QStringLiteral("GST"));
    model.setField(QStringLiteral("SubtotalColumnLabel"), QStringLiteral("Total"));
    model.setField(QStringLiteral("ActionWord"), QStringLiteral("Order"));
    model.setField(QStringLiteral("TotalBeforeTax"), Money::Cents(beforeTax), K::Money);
    model.setField(QStringLiteral("TotalTax"), Money::Cents(tax), K::Money);
    model.setField(QStringLiteral("Freight"), freight, K::Money);
    model.setField(QStringLiteral("FreightTax"), freightTax, K::Money);
    // The grand total adds the line amounts before tax, the line GST, the freight and the
    // freight's GST, then rounds to cents.
    model.setField(QStringLiteral("Total"), Money::Cents(beforeTax + tax + freight + freightTax), K::Money);
    model.addSection(QStringLiteral("Detail"), columns).rows = onFront;
    // The second detail section, its page and its page label appear only when some lines did not
    // fit on the front page.
    if (!onSecond.isEmpty()) {
        model.addSection(QStringLiteral("Detail2"), columns).rows = onSecond;
        model.shown << QStringLiteral("Page2");
        model.setField(QStringLiteral("PageNumber"), QStringLiteral("page 2"));
    }
    return model;
}

ReportModel InvoiceOrPurchaseOrder::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    // Any Table other than PurchaseOrder, an empty one included, goes to the invoice report.
    if (isPurchaseOrder(parameters)) return PurchaseOrder().Build(parameters, db);
    return InvoiceReports::Invoice().Build(parameters, db);
}

} // namespace PurchaseOrderReports
