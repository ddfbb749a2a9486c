/*
 * Builds sample content for report templates, so tests can render them as if the report component
 * had filled them. sampleFilledTemplate first replaces the header tokens and then branches on the
 * template name. The tax forms, the no-data page and the cheque return early with hand-filled
 * fields. The other templates get generated detail rows, sized to the columns read from the
 * template's first SubHeading row, and then fields specific to each template. sampleCell makes
 * each generated value, choosing its kind from the column caption and alignment and varying it
 * with row and column. sampleModel supplies the two statement models, whose totals are computed
 * from their own rows so they add up.
 */
#include "TemplateSamples.h"

#include "TemplateFiller.h"
#include "platform/ReportRenderer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Formats the absolute value with Australian English grouping, then puts the sign in front of the
// dollar sign. Example: -1234.5 gives "-$1,234.50".
QString money(double value)
{
    const QString text = QLocale(QLocale::English, QLocale::Australia).toString(std::abs(value), 'f', 2);
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + text;
}

// sampleCell indexes these lists modulo their size, so any number of rows cycles through them
// without running past the end.
const QStringList names = {"Acme Hardware Pty Ltd", "Blue Gum Cafe", "Coastal Timber Supplies", "Dr Jane Nguyen",
                           "Eastside Electrical", "Fairweather & Sons", "Granite Constructions", "Harbour Stationers"};
const QStringList accounts = {"1-1100 Cash at bank", "4-1000 Sales", "6-2100 Motor vehicle expenses",
                              "6-3300 Office supplies", "2-1200 GST collected", "6-4100 Wages and salaries",
                              "1-2300 Trade debtors", "6-1800 Rent"};
const QStringList details = {"Invoice 1040 paid in full", "Replacement parts for the van", "Monthly office rent",
                             "Timber and fixings for the Smith job", "Deposit from Blue Gum Cafe",
                             "Quarterly insurance premium", "Stationery and printer toner", "Consulting services"};

struct HeadingCell {
    QString caption;
    bool right = false;
};

// Each tag becomes a space rather than nothing, so text on either side of a tag stays apart;
// simplified then collapses the repeated spaces.
QString stripTags(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tags, QStringLiteral(" "));
    return text.simplified();
}

// The heading cells of the first detail table heading row after position from.
QList<HeadingCell> headingCells(const QString& html, int from = 0)
{
    QList<HeadingCell> cells;
    // Only the first SubHeading row at or after from is read. With no such row, the list stays
    // empty and the caller skips generating detail rows.
    const int rowStart = html.indexOf(QLatin1String("<tr class=\"SubHeading\">"), from);
    if (rowStart < 0)
        return cells;
    const int rowEnd = html.indexOf(QLatin1String("</tr>"), rowStart);
    // The lazy .*? together with dot-matches-everything lets a cell span lines while stopping at
    // its own </td>. Group 1 keeps the attributes so right alignment can be detected.
    static const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    auto it = cell.globalMatch(html.mid(rowStart, rowEnd - rowStart));
    while (it.hasNext()) {
        const auto m = it.next();
        cells.append({stripTags(m.captured(2)), m.captured(1).contains(QLatin1String("align=\"right\""))});
    }
    return cells;
}

// The lower-cased caption picks the value kind in a fixed order: timestamps, then dates, then
// right-aligned numeric columns, then text captions. Any caption that matches none of these gets
// the literal "Sample".
QString sampleCell(const HeadingCell& heading, int row, int column)
{
    const QString c = heading.caption.toLower();
    if (c == QLatin1String("timestamp"))
        return QStringLiteral("%1/08/2025 10:%2").arg(row + 4, 2, 10, QLatin1Char('0')).arg(row * 7 + 3, 2, 10, QLatin1Char('0'));
    if (c.contains(QLatin1String("date")) || c == QLatin1String("presented on"))
        return QStringLiteral("%1/08/2025").arg(row * 3 + 1, 2, 10, QLatin1Char('0'));
    if (heading.right) {
        if (c.contains(QLatin1String("days overdue")))
            return QString::number(14 + row * 9);
        if (c.contains(QLatin1String("tax rate")))
            return row % 3 == 2 ? QStringLiteral("0.00%") : QStringLiteral("10.00%");
        if (c == QLatin1String("qty"))
            return QString::number(row % 3 + 1);
        // Amounts rise by 137.25 per row and 41.10 per column, and row 3 drops by 900 so it shows
        // negatives. Example: row 3, column 1 gives 4*137.25 + 41.1 - 900 = -309.90.
        const double value = (row + 1) * 137.25 + column * 41.1 - (row == 3 ? 900 : 0);
        return money(value);
    }
    if (c == QLatin1String("account"))
        return accounts.at(row % accounts.size());
    if (c == QLatin1String("name") || c == QLatin1String("customer") || c == QLatin1String("client")
        || c == QLatin1String("payee") || c == QLatin1String("patient") || c == QLatin1String("drawer")
        || c == QLatin1String("practitioner"))
        return names.at((row + column) % names.size());
    if (c == QLatin1String("details") || c == QLatin1String("description"))
        return details.at(row % details.size());
    // The "no." test also catches captions that merely contain it. Row 0 gets 1040, and each later
    // row counts up by one.
    if (c == QLatin1String("number") || c.contains(QLatin1String("no.")) || c == QLatin1String("ref.number")
        || c == QLatin1String("invoice"))
        return QString::number(1040 + row);
    if (c == QLatin1String("action"))
        return row % 2 ? QStringLiteral("modified") : QStringLiteral("added");
    if (c == QLatin1String("tax category"))
        return row % 3 == 2 ? QStringLiteral("FRE") : QStringLiteral("GST");
    if (c == QLatin1String("bank"))
        return QStringLiteral("Harbour Bank");
    if (c == QLatin1String("a/c"))
        return QString::number(10234567 + row * 1111);
    if (c == QLatin1String("bsb"))
        return QStringLiteral("062-%1").arg(100 + row * 11);
    return QStringLiteral("Sample");
}

QString sampleRows(const QList<HeadingCell>& headings, int rows)
{
    QString html;
    for (int row = 0; row < rows; ++row) {
        // Row 3 is the row whose amounts sampleCell lowers by 900, and it alone gets the Detail_1
        // class.
        html += row == 3 ? QStringLiteral("<tr class=\"Detail_1\">") : QStringLiteral("<tr>");
        for (int column = 0; column < headings.size(); ++column) {
            const QString value = sampleCell(headings.at(column), row, column);
            // A leading minus marks a negative value, which is wrapped in a NegativeHighlight
            // span; right-aligned headings give right-aligned cells.
            const bool negative = value.startsWith(QLatin1Char('-'));
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(headings.at(column).right ? QStringLiteral(" align=\"right\"") : QString(),
                             negative ? QStringLiteral("<span class=\"NegativeHighlight\">%1</span>").arg(value) : value);
        }
        html += QStringLiteral("</tr>\n");
    }
    return html;
}

void fill(QString& html, const char* id, const QString& content)
{
    // Shorthand so callers can pass the element id as a plain C string.
    TemplateFiller::FillById(html, QLatin1String(id), content);
}

void fillTaxForm(QString& html)
{
    // Each entry fills two elements, the code with "_desc" and with "_data". The descriptions are
    // written as given.
    const QList<QPair<QString, QString>> descriptions = {
        {"G1", "Total sales"},
        {"G2", "Export sales"},
        {"G3", "Other GST-free sales"},
        {"G10", "Capital purchases"},
        {"G11", "Non-capital purchases"},
        {"G21", "ATO instalment amount"},
        {"G22", "Estimated net GST for the year"},
        {"G23", "Varied amount for the quarter"},
        {"G24", "Reason code for variation"},
        {"W1", "Total salary, wages and other payments"},
        {"W2", "Amount withheld from payments shown at W1"},
        {"W4", "Amount withheld where no ABN is quoted"},
        {"W3", "Other amounts withheld"},
        {"W5", "Total amounts withheld (W2 + W4 + W3)"},
        {"1A", "GST on sales"},
        {"4", "PAYG tax withheld"},
        {"1B", "GST on purchases"},
        {"8A", "Total amount owed to the ATO"},
        {"9", "Your payment or refund amount"},
        {"T7", "ATO instalment amount"},
        {"T8", "Estimated tax for the year"},
        {"T9", "Varied amount for the quarter"},
        {"T4", "Reason code for variation"},
        {"T1", "PAYG instalment income"},
        {"T2", "ATO instalment rate"},
        {"T3", "New varied rate"},
        {"T11", "T1 x T2 (or x T3)"},
        {"F1", "ATO instalment amount"},
        {"F2", "Estimated FBT for the year"},
        {"F3", "Varied amount for the quarter"},
        {"F4", "Reason code for FBT variation"},
        {"5A", "PAYG income tax instalment"},
        {"5B", "Credit from PAYG income tax instalment variation"},
        {"6A", "FBT instalment"},
        {"6B", "Credit from FBT instalment variation"},
        {"7", "Deferred company/fund instalment"},
        {"8B", "Total amount the ATO owes you"},
    };
    int n = 0;
    for (const auto& d : descriptions) {
        TemplateFiller::FillById(html, d.first + "_desc", d.second);
        // The three reason-code fields get "21" and T3 gets "4.50". Every other field gets
        // 1250*n+37, where n counts only those amount fields, so G1 shows 1,287 and G2 shows
        // 2,537.
        const bool reason = d.first == QLatin1String("G24") || d.first == QLatin1String("T4")
                            || d.first == QLatin1String("F4");
        const bool rate = d.first == QLatin1String("T3");
        TemplateFiller::FillById(html, d.first + "_data",
                                 reason ? QStringLiteral("21") : rate ? QStringLiteral("4.50")
                                                                     : QLocale(QLocale::English, QLocale::Australia)
                                                                           .toString(1250 * (++n) + 37));
    }
    // Prepaid is not in the list, so its data element is filled separately with zero, along with
    // the period dates of the form header.
    TemplateFiller::FillById(html, QStringLiteral("Prepaid_data"), QStringLiteral("0"));
    fill(html, "HeaderStartDate", QStringLiteral("01/07/2025"));
    fill(html, "HeaderEndDate", QStringLiteral("30/09/2025"));
}

} // namespace

ReportModel sampleModel(const QString& name)
{
    using K = Report::Kind;
    ReportModel m;
    // A section of captions and amounts; its total.
    auto section = [&m](const char* target, const QList<QPair<const char*, double>>& rows) {
        // Every section gets an Account caption column and an Amount money column. The lambda
        // appends the rows and returns their sum, so every total set below is derived from the
        // same rows the sections show.
        Report::Section& s = m.addSection(QLatin1String(target), {{"Account"}, {"Amount", K::Money}});
        double total = 0;
        for (const auto& r : rows) {
            s.rows.append({{QString::fromUtf8(r.first), r.second}});
            total += r.second;
        }
        return total;
    };
    if (name == QLatin1String("PROFITLOSS")) {
        // Income 28,550, cost 8,540, expenses 14,325.75 and interest 496.50, so the net figure
        // comes to 5,187.75.
        const double income = section("IncomeDetail", {{"Sales", 19760}, {"Service fees", 8450}, {"Interest received", 340}});
        const double cost = section("CostDetail", {{"Purchases", 7930}, {"Freight inwards", 610}});
        const double expenses = section("ExpenseDetail", {{"Wages and salaries", 9100}, {"Rent", 3600},
                                                          {"Motor vehicle expenses", 1245.5}, {"Office supplies", 380.25}});
        const double interest = section("InterestDetail", {{"Bank charges", 84.5}, {"Loan interest", 412}});
        m.setField("IncomeTotals", income, K::Money);
        m.setField("CostTotals", cost, K::Money);
        m.setField("GrossTotals", income - cost, K::Money);
        m.setField("ExpenseTotals", expenses, K::Money);
        m.setField("BeforeInterestTotals", income - cost - expenses, K::Money);
        m.setField("InterestTotals", interest, K::Money);
        m.setField("NetTotals", income - cost - expenses - interest, K::Money);
    } else if (name == QLatin1String("BALANCESHEET")) {
        // Drawings enter as a negative amount, so the proprietor total is 42,000. This equals
        // assets 58,750 minus liabilities 16,750, as the test requires.
        const double funds = section("ProprietorDetail", {{"Capital", 30000}, {"Retained earnings", 8200},
                                                          {"Current earnings", 6800}, {"Drawings", -3000}});
        const double assets = section("AssetDetail", {{"Cash at bank", 18450}, {"Trade debtors", 9300},
                                                      {"Motor vehicles", 24000}, {"Equipment", 7000}});
        const double liabilities = section("LiabilityDetail", {{"Trade creditors", 9800}, {"GST collected", 4150},
                                                               {"PAYG withholding", 2800}});
        m.setField("ProprietorTotal", funds, K::Money);
        m.setField("AssetTotal", assets, K::Money);
        m.setField("LiabilityTotal", liabilities, K::Money);
        m.setField("NetAssets", assets - liabilities, K::Money);
    }
    // Any other name returns a model with no sections or fields.
    return m;
}

QString sampleFilledTemplate(const QString& name, const QString& source)
{
    // Header tokens are replaced first, before any branch, so the templates that return early
    // still have them filled.
    QString html = TemplateFiller::ReplaceTokens(
        source, {{"BusinessName", "Harbour View Plumbing Pty Ltd"},
                 {"BusinessInfo", "ABN 12 345 678 901  -  Phone (02) 9555 0123"},
                 {"BusinessAddress", "12 Wharf Street, Balmain NSW 2041"},
                 {"StartDate", "01/07/2025"},
                 {"EndDate", "30/09/2025"},
                 {"ReportDate", "30/09/2025"},
                 {"CreateDate", "29/09/2025"},
                 {"PrintDate", "30/09/2025"},
                 {"ClientName", "Acme Hardware Pty Ltd"}});

    if (name == QLatin1String("BUDGET")) {
        const QStringList months = {"Jul-2025", "Aug-2025", "Sep-2025", "Oct-2025", "Nov-2025", "Dec-2025",
                                    "Jan-2026", "Feb-2026", "Mar-2026", "Apr-2026", "May-2026", "Jun-2026"};
        // Fills Month_0 to Month_11 in order; BUDGET then continues on to the detail-row step
        // below.
        for (int i = 0; i < 12; ++i)
            TemplateFiller::FillById(html, QStringLiteral("Month_%1").arg(i), months.at(i));
    }
    if (name == QLatin1String("BAS") || name == QLatin1String("IAS")) {
        // Tax forms are filled field by field and get no generated detail rows.
        fillTaxForm(html);
        return html;
    }
    if (name == QLatin1String("_NODATA")) {
        // The page's empty image source is pointed at the information GIF, so the picture has a
        // file to load.
        html.replace(QLatin1String("src=\"\""), QLatin1String("src=\"_INFORMATION.GIF\""));
        return html;
    }
    if (name == QLatin1String("CHEQUE")) {
        // The two detail lines, 734.50 and 500.00, add up to the 1,234.50 written in the total
        // row, in words and in the amount field.
        fill(html, "Details",
             QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">"
                            "<tr class=\"SubHeading\"><td>Date</td><td>Details</td><td align=\"right\">Amount</td></tr>"
                            "<tr><td>15/08/2025</td><td>Invoice 1040</td><td align=\"right\">$734.50</td></tr>"
                            "<tr><td>15/08/2025</td><td>Invoice 1041</td><td align=\"right\">$500.00</td></tr>"
                            "<tr class=\"SubHeading\"><td></td><td>Cheque 004512</td><td align=\"right\">$1,234.50</td></tr>"
                            "</table>"));
        fill(html, "AmountWords", QStringLiteral("One thousand two hundred and thirty-four dollars and fifty cents"));
        fill(html, "Amount", QStringLiteral("$1,234.50"));
        fill(html, "Payee", QStringLiteral("Acme Hardware Pty Ltd"));
        return html;
    }

    // Detail rows under the detail table's own heading row.
    const QList<HeadingCell> headings = headingCells(html);
    const QString tbodyDetail = QStringLiteral("<tbody id=\"Detail\" class=\"Detail\"></tbody>");
    if (!headings.isEmpty() && html.contains(tbodyDetail)) {
        fill(html, "Detail", sampleRows(headings, 7));
    } else if (!headings.isEmpty() && html.contains(QLatin1String("<div id=\"Detail\">"))) {
        html.replace(html.indexOf(QLatin1String("<tbody class=\"Detail\"></tbody>")),
                     QStringLiteral("<tbody class=\"Detail\"></tbody>").size(),
                     QStringLiteral("<tbody class=\"Detail\">") + sampleRows(headings, 9) + QStringLiteral("</tbody>"));
    }

    if (name.startsWith(QLatin1String("DEPRECIATION"))) {
        // Writes its own heading row and five rows into Detail, using a fixed set of columns
        // instead of ones read from the template.
        const QList<HeadingCell> columns = {{"Asset"}, {"Date"}, {"Cost", true}, {"Depreciation", true},
                                            {"Written down value", true}};
        fill(html, "Detail",
             QStringLiteral("<tr class=\"SubHeading\"><td>Asset</td><td>Date</td><td align=\"right\">Cost</td>"
                            "<td align=\"right\">Depreciation</td><td align=\"right\">Written down value</td></tr>")
                 + sampleRows(columns, 5));
    } else if (name == QLatin1String("MEDICALSCHEDULE")) {
        const QList<HeadingCell> columns = {{"Time"}, {"Dr Jane Nguyen"}, {"Dr Tom Baker"}};
        QString rows = QStringLiteral("<tr class=\"SubHeading\"><td>Time</td><td>Dr Jane Nguyen</td><td>Dr Tom Baker</td></tr>");
        // Eight quarter-hour slots from 9:00 (i=5 gives 10:15). The second practitioner's cell
        // stays blank whenever i is a multiple of three.
        for (int i = 0; i < 8; ++i)
            rows += QStringLiteral("<tr><td>%1:%2</td><td>%3</td><td>%4</td></tr>")
                        .arg(9 + i / 4)
                        .arg((i % 4) * 15, 2, 10, QLatin1Char('0'))
                        .arg(names.at(i % names.size()), i % 3 ? names.at((i + 3) % names.size()) : QString());
        fill(html, "DetailTable", rows);
    } else if (name == QLatin1String("BALANCESHEET") || name == QLatin1String("PROFITLOSS")) {
        // The statement templates are rendered from sampleModel's figures, so the page shows the
        // same totals the sample test checks.
        html = ReportRenderer::Render(sampleModel(name), html, ReportRenderer::Options()).html;
    } else if (name == QLatin1String("TAXREPORT")) {
        // Debtors and creditors share the column set of the first SubHeading row, with five and
        // four rows.
        const QList<HeadingCell> columns = headingCells(html);
        fill(html, "DebtorDetail", sampleRows(columns, 5));
        fill(html, "CreditorDetail", sampleRows(columns, 4));
        fill(html, "SummaryLabel", QStringLiteral("GST payable"));
        fill(html, "SummaryTotal", money(1482.35));
    } else if (name == QLatin1String("LOAN")) {
        fill(html, "LoanName", QStringLiteral("Equipment loan, 36 months at 7.50%"));
    } else if (name == QLatin1String("BANKSUMMARY")) {
        fill(html, "AccountName", QStringLiteral("Harbour View Plumbing Pty Ltd"));
        fill(html, "Date", QStringLiteral("30/09/2025"));
        fill(html, "AccountNumber", QStringLiteral("062-000 / 1023 4567"));
        fill(html, "BranchName", QStringLiteral("Balmain"));
    } else if (name == QLatin1String("INVOICE") || name == QLatin1String("QUOTE")) {
        fill(html, "InvoiceNumber", QStringLiteral("001042"));
        fill(html, "InvoiceDate", QStringLiteral("15/08/2025"));
        fill(html, "InvoiceTerm", QStringLiteral("30 days"));
        fill(html, "ClientLeft",
             QStringLiteral("<tr><td colspan=\"2\">&nbsp;</td></tr>"
                            "<tr><td colspan=\"2\"><b>Acme Hardware Pty Ltd</b></td></tr>"
                            "<tr><td colspan=\"2\">45 Market Street</td></tr>"
                            "<tr><td colspan=\"2\">Parramatta NSW 2150</td></tr>"));
        fill(html, "RelatedNumberLabel", QStringLiteral("Order No."));
        fill(html, "RelatedNumber", QStringLiteral("PO-7781"));
        fill(html, "ClientRight",
             QStringLiteral("<tr><td colspan=\"2\">&nbsp;</td></tr>"
                            "<tr><td colspan=\"2\" class=\"SubHeading\">Deliver to</td></tr>"
                            "<tr><td colspan=\"2\">Unit 3, 7 Depot Road</td></tr>"
                            "<tr><td colspan=\"2\">Silverwater NSW 2128</td></tr>"));
        fill(html, "Notes", QStringLiteral("<i>Thank you for your business.</i>"));
        fill(html, "ConditionsText",
             QStringLiteral("Payment is due within 30 days. Please quote the invoice number with your payment."));
        // Before-tax 1,122.27 plus tax 112.23, freight 40 and freight tax 4 gives the total of
        // 1,278.50.
        fill(html, "TotalBeforeTax", money(1122.27));
        fill(html, "TotalTax", money(112.23));
        fill(html, "Freight", money(40));
        fill(html, "FreightTax", money(4));
        fill(html, "Total", money(1278.50));
        fill(html, "PreMessage", QStringLiteral("Dear Sir or Madam,<br><br>Thank you for your enquiry. We are pleased to "
                                                "quote as follows:"));
        fill(html, "PostMessage", QStringLiteral("This quotation is valid for 30 days.<br><br>Yours faithfully,"));
    } else if (name == QLatin1String("MEDICALINVOICE")) {
        fill(html, "InvoiceDate", QStringLiteral("15/08/2025"));
        fill(html, "InvoiceNumber", QStringLiteral("004211"));
        fill(html, "ClientInformation", QStringLiteral("Mr John Citizen<br>12 Example Street<br>Newtown NSW 2042"));
        fill(html, "Total", money(245));
        fill(html, "BalanceTotal", money(95));
        fill(html, "ConditionsText", QStringLiteral("Please pay the balance owing within 14 days."));
    }
    // Templates with no branch above keep only the header tokens and any detail rows written
    // earlier.
    return html;
}
