/*
 * Builds the quotation report model from a stored quotation and checks its header fields, the
 * detail rows grouped under category headings with subtotals, the totals, and the escaping in the
 * rendered page. params() supplies the parameters that the print path hands the report.
 */
#include "QuoteFixture.h"

#include "documents/QuoteReport.h"
#include "platform/ReportRenderer.h"

namespace {

// Number goes in as a double, the type the print path gives it.
ReportParameters params(qint64 number, const QString& pre = "Dear <b>client</b>", const QString& post = "Regards")
{
    ReportParameters p;
    p.set("Number", double(number));
    p.set("Table", "Quote");
    p.set("Spec", "D");
    p.set("PreMessage", pre);
    p.set("PostMessage", post);
    return p;
}

} // namespace

using QuoteReportTest = QuoteFixture;

TEST_F(QuoteReportTest, LinesByCategoryWithHeadingsSubtotalsAndTotals)
{
    client("ACME1", "Acme & Sons");
    const qint64 q = quote("ACME1");
    line(q, "Labour", "Fitting", 2, 100);   // 220
    line(q, "Parts", "Taps <chrome>", 3, 50); // 165
    // This category differs from Labour only in case, so the line lands under the same heading.
    line(q, "labour", "Testing", 1, 100);   // 110
    // A line without a category comes before any heading.
    line(q, "", "Call-out", 1, 50);         // 55
    costLine(q, 1, 30);
    Db::exec(db(), "UPDATE DQuoteCategories SET Subtotal = 1, Bold = 1 WHERE Category = 'Labour'");
    Db::exec(db(), "UPDATE DQuoteCategories SET Underline = 1 WHERE Category = 'Parts'");

    const ReportModel m = QuoteReport().Build(params(q), db());
    EXPECT_EQ(m.field("InvoiceNumber")->value.toString(), QString::number(q));
    EXPECT_EQ(m.field("QuoteDate")->value.toString(), "2026-05-04");
    EXPECT_EQ(m.field("ClientName")->value.toString(), "Acme & Sons");
    EXPECT_EQ(m.field("PreMessage")->kind, Report::Kind::Markup);
    EXPECT_EQ(m.field("PreMessage")->value.toString(), "Dear <b>client</b>");
    EXPECT_EQ(m.field("PostMessage")->value.toString(), "Regards");

    const Report::Section* d = m.section("Detail");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->columns.size(), 5); // no cost or margin column
    QStringList shape;
    for (const Report::Row& r : d->rows) shape << QString::number(int(r.style)) + ":" + r.cells.value(0).toString();
    // Style 0 is a line, 1 a heading and 2 a subtotal. Labour's flags make its heading bold and
    // give it a subtotal row, Parts is underlined in normal weight, and the description's angle
    // brackets come out escaped.
    EXPECT_EQ(shape, QStringList({"0:Call-out", "1:<b>Labour</b>", "0:Fitting", "0:Testing", "2:Subtotal Labour",
                                  "1:<span style=\"font-weight: normal\"><u>Parts</u></span>", "0:Taps &lt;chrome&gt;"}));
    // The subtotal adds its lines; a line shows its whole GST.
    EXPECT_DOUBLE_EQ(d->rows[4].cells[4].toDouble(), 330);
    // Taps: 3 × 50 × 0.1 = 15.
    EXPECT_DOUBLE_EQ(d->rows[6].cells[3].toDouble(), 15);
    double sum = 0;
    for (const Report::Row& r : d->rows)
        if (r.style == Report::Style::Detail) sum += r.cells[4].toDouble();
    EXPECT_NEAR(m.field("Total")->value.toDouble(), sum, 1e-9);
    // 220 + 165 + 110 + 55 = 550, of which 500 is before GST and 50 is GST.
    EXPECT_NEAR(m.field("Total")->value.toDouble(), 550, 1e-9);
    EXPECT_NEAR(m.field("TotalBeforeTax")->value.toDouble(), 500, 1e-9);
    EXPECT_NEAR(m.field("TotalTax")->value.toDouble(), 50, 1e-9);

    // The page: the client's name escaped, the texts as their HTML.
    const RenderedReport page = ReportRenderer::Render("Quote", m, {});
    const QString html = page.wholeHtml();
    EXPECT_TRUE(html.contains("Acme &amp; Sons"));
    EXPECT_TRUE(html.contains("Dear <b>client</b>"));
    EXPECT_FALSE(html.contains("<chrome>"));
}

TEST_F(QuoteReportTest, AQuotationThatIsNotThereGivesTheNoDataPage)
{
    // No quotation with that number gives an empty model.
    EXPECT_TRUE(QuoteReport().Build(params(999), db()).isEmpty());
}
