/*
 * Tests the reporting path from parameters to finished page: values formatted by kind, builders
 * looked up by report name, `TabularReport` turning an SQL query into grouped rows with subtotals
 * and running balances, and `ReportRenderer` filling HTML templates with escaped cells, tokens,
 * style sheets and images. `TabularReportTest` builds a fresh in-memory Sales table for each test,
 * and its `spec()` and `july()` give the query and the date range that tests then adjust.
 * `ReportOptionsTest` relies on `DataFileFixture` for settings and files on disk. Built models go
 * to `ReportRenderer::Render`, and the tests read the resulting html, images and flags.
 */
#include "DataFileFixture.h"

#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/ReportBuilder.h"
#include "platform/ReportRenderer.h"
#include "platform/TabularReport.h"

#include "ResourceUtil.h"
#include "TemplateFiller.h"

#include <QLocale>
#include <QSqlDatabase>
#include <cmath>

namespace {

using K = Report::Kind;

// Each case gives the text `formatValue` must show and whether `isNegative` must flag the value,
// so the text and the highlight follow the same rounding.
TEST(ReportValueTest, OneRuleForMoneyDatesPercentagesAndNumbers)
{
    struct Case {
        QVariant value;
        K kind;
        const char* shown;
        bool negative;
    };
    const Case cases[] = {
        {1234.56, K::Money, "$1,234.56", false},
        {-1234.5, K::Money, "-$1,234.50", true},
        {0.0, K::Money, "$0.00", false},
        {-0.004, K::Money, "$0.00", false}, // rounds to nothing: no minus sign, no highlight
        {1234567.891, K::Money, "$1,234,567.89", false},
        {QDate(2024, 7, 2), K::Date, "02/07/2024", false},
        {"2024-07-02", K::Date, "02/07/2024", false},
        {"2024-07-02 10:30:00", K::Date, "02/07/2024", false},
        {0.125, K::Percent, "12.50%", false},
        {-0.1, K::Percent, "-10.00%", true},
        {1234, K::Number, "1,234", false},
        {2.5, K::Number, "2.50", false},
        {QVariant(), K::Money, "", false},
        {"<b>bold</b>", K::Text, "<b>bold</b>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Report::formatValue(c.value, c.kind), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(Report::isNegative(c.value, c.kind), c.negative) << c.shown;
    }
    // `CellHtml` wraps a negative money value in the highlight span and escapes text, so markup in
    // a cell is shown as characters.
    EXPECT_EQ(ReportRenderer::CellHtml(-3, K::Money), "<span class=\"NegativeHighlight\">-$3.00</span>");
    EXPECT_EQ(ReportRenderer::CellHtml("<b>x</b> & y", K::Text), "&lt;b&gt;x&lt;/b&gt; &amp; y");
}

// Money and dates are written digit by digit; they read as the locale's and the date's own
// formatters write them, over every size of sum (cents and thousands, carried nines, long sums)
// and over the years.
TEST(ReportValueTest, MoneyAndDatesReadAsTheFormattersWriteThem)
{
    const QLocale australian(QLocale::English, QLocale::Australia);
    QList<double> sums = {0.01, 0.1, 0.99, 9.99, 999.99, 1000, 99999.995, 999999.99, 1000000, 123456789.01,
                          987654321098.76, 1e13 + 0.01};
    // Grows a cent count through 1, 10, 73, 514 and so on (times seven plus three) until it passes
    // a trillion, giving sums of every width with varied digits.
    for (qint64 cents = 1; cents < 1000000000000LL; cents = cents * 7 + 3)
        sums << cents / 100.0;
    for (const double sum : sums)
        for (const double v : {sum, -sum}) {
            // The expected sign comes from what `Money::Cents` returns rather than from `v`, so a
            // sum that rounds to zero is expected without a minus sign.
            const double cents = Money::Cents(v);
            const QString text = QStringLiteral("$") + australian.toString(std::fabs(cents), 'f', 2);
            EXPECT_EQ(Report::formatValue(v, K::Money), cents < 0 ? "-" + text : text) << v;
        }
    // Years one, 999, 9999, 10000 and a negative year test the zero-padded day, month and year
    // beyond the usual four-digit range.
    for (const QDate& d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1900, 2, 28), QDate(2024, 2, 29), QDate(9999, 12, 31),
                           QDate(10000, 1, 1), QDate(-5, 3, 4)})
        EXPECT_EQ(Report::formatValue(d, K::Date), d.toString("dd/MM/yyyy")) << d.toString().toStdString();
}

// Names match without regard to case, but `names()` keeps the spelling the builder was added with.
TEST(ReportBuilderRegistryTest, BuildersByReportNameWithoutRegardToCase)
{
    ReportBuilderRegistry registry;
    EXPECT_FALSE(registry.has("ProfitLoss"));
    registry.add("ProfitLoss", [](const ReportParameters& p, QSqlDatabase) {
        ReportModel m;
        m.setField("NetTotals", p.value("Figure"), K::Money);
        return m;
    });
    EXPECT_TRUE(registry.has("PROFITLOSS"));
    ReportParameters p;
    // Set as "figure" but read as "Figure" by the builder, so parameter names also match without
    // regard to case.
    p.set("figure", 7);
    const ReportModel m = registry.find("profitloss")->Build(p, QSqlDatabase());
    ASSERT_NE(m.field("NetTotals"), nullptr);
    EXPECT_EQ(m.field("NetTotals")->value.toInt(), 7);
    EXPECT_EQ(registry.names(), QStringList{"ProfitLoss"});
    // Adding an empty function under an existing name removes that builder rather than storing a
    // builder that cannot be called.
    registry.add("ProfitLoss", ReportBuilderRegistry::Function());
    EXPECT_FALSE(registry.has("ProfitLoss"));
    EXPECT_EQ(registry.find("ProfitLoss"), nullptr);
}

// A small table of sales by region, with lines under some rows.
class TabularReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own in-memory database under the connection name "tabular", so rows
        // never carry over between tests.
        db = Db::open(QStringLiteral("tabular"), QStringLiteral(":memory:"));
        Db::exec(db, "CREATE TABLE Sales (Id INTEGER, Region TEXT, Day TEXT, Item TEXT, Amount REAL, Level INTEGER)");
        // Row 3 is a level-1 line under Rolls, and row 5 falls in August, so a July range must
        // leave it out.
        const char* rows[] = {
            "(1, 'North', '2024-07-01', 'Bread', 10.10, 0)", "(2, 'North', '2024-07-02', 'Rolls', 5.25, 0)",
            "(3, 'North', '2024-07-02', 'Rolls: half', 2.00, 1)", "(4, 'South', '2024-07-03', 'Cakes', -4.00, 0)",
            "(5, 'South', '2024-08-01', 'Pies', 99.00, 0)",
        };
        for (const char* r : rows)
            Db::exec(db, QStringLiteral("INSERT INTO Sales VALUES ") + r);
    }
    void TearDown() override
    {
        // The handle is dropped before `removeDatabase`, because Qt warns and keeps the connection
        // while a `QSqlDatabase` copy is still alive.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tabular"));
    }

    TabularReport::Spec spec() const
    {
        TabularReport::Spec s;
        // The quoted ':From' must stay literal text. Only the bare `:From` and `:To` are
        // parameters.
        s.sql = "SELECT Region, Day, Item, Amount, Level, Amount AS Movement FROM Sales "
                "WHERE Day >= :From AND Day < :To AND Item <> ':From' ORDER BY Region, Id";
        // `To` is bound as the day after the date given, so 31/07/2024 becomes 2024-08-01 and `Day
        // < :To` keeps all of 31 July.
        s.binds = {{"From", TabularReport::Bind::Date}, {"To", TabularReport::Bind::DayAfter}};
        s.columns = {{"Day", K::Date, "Day"}, {"Item", K::Text, "Item"}, {"Amount", K::Money, "Amount", true}};
        // Column 1 (Item) holds the labels, which is where the subtotal and total rows write
        // "Total North" and "Total".
        s.labelColumn = 1;
        // Values in the Level field become each row's level. A nonzero level marks a line under
        // the row before it.
        s.levelField = "Level";
        return s;
    }
    ReportParameters july() const
    {
        ReportParameters p;
        // The keys differ in case from the binds "From" and "To", so each test also checks
        // case-insensitive lookup.
        p.set("from", "01/07/2024");
        p.set("TO", "31/07/2024");
        return p;
    }
    // `value()` on a short cell list gives an invalid variant, which reads as an empty label
    // rather than failing.
    static QStringList labels(const Report::Section& s, int column)
    {
        QStringList out;
        for (const Report::Row& r : s.rows)
            out << r.cells.value(column).toString();
        return out;
    }

    QSqlDatabase db;
};

// Worked totals: North is 10.10 + 5.25 = 15.35 (the 2.00 line is left out), South is -4.00 (Pies
// is in August), and the grand total is 15.35 - 4.00 = 11.35.
TEST_F(TabularReportTest, GroupsCloseWithSubtotalsAndTheGrandTotalAddsThemUp)
{
    TabularReport::Spec s = spec();
    s.groupField = "Region";
    const ReportModel m = TabularReport(s).Build(july(), db);
    ASSERT_EQ(m.sections.size(), 1);
    const Report::Section& d = m.sections[0];
    EXPECT_EQ(d.target, "Detail");
    EXPECT_EQ(labels(d, 1), (QStringList{"Bread", "Rolls", "Rolls: half", "Total North", "Cakes", "Total South", "Total"}));
    EXPECT_EQ(d.rows[2].level, 1);
    EXPECT_EQ(d.rows[3].style, Report::Style::Subtotal);
    EXPECT_DOUBLE_EQ(d.rows[3].cells[2].toDouble(), 15.35); // the line under Rolls is not summed
    EXPECT_DOUBLE_EQ(d.rows[5].cells[2].toDouble(), -4.00);
    EXPECT_EQ(d.rows[6].style, Report::Style::GrandTotal);
    EXPECT_DOUBLE_EQ(d.rows[6].cells[2].toDouble(), 11.35);
}

// With no group field there are no subtotals, so the six rows are the opening row, four sales rows
// and the total.
TEST_F(TabularReportTest, RunningBalanceStartsFromItsOpeningLine)
{
    TabularReport::Spec s = spec();
    s.columns.append({"Balance", K::Money, QString()});
    s.balanceColumn = 3;
    s.movementField = "Movement";
    // No sales fall before July, so COALESCE turns the empty SUM into 0 and the opening balance is
    // 0 + 100.
    s.openingSql = "SELECT COALESCE(SUM(Amount), 0) + 100 FROM Sales WHERE Day < :From";
    const ReportModel m = TabularReport(s).Build(july(), db);
    const Report::Section& d = m.sections[0];
    ASSERT_EQ(d.rows.size(), 6);
    EXPECT_EQ(d.rows[0].cells[1].toString(), "Opening balance");
    EXPECT_NEAR(d.rows[0].cells[3].toDouble(), 100.0, 1e-9); // nothing before July but the start
    // The balance adds each row's Movement: 100 + 10.10 = 110.10, then + 5.25 = 115.35, then -
    // 4.00 = 111.35 after the line row is skipped.
    EXPECT_NEAR(d.rows[1].cells[3].toDouble(), 110.10, 1e-9);
    EXPECT_NEAR(d.rows[2].cells[3].toDouble(), 115.35, 1e-9);
    EXPECT_FALSE(d.rows[3].cells[3].isValid()); // a line carries no balance
    EXPECT_NEAR(d.rows[4].cells[3].toDouble(), 111.35, 1e-9);
    EXPECT_NEAR(d.rows[5].cells[3].toDouble(), 111.35, 1e-9); // the total shows the closing balance
}

TEST_F(TabularReportTest, NamedParametersAreBoundAndAnEmptyResultIsAnEmptyModel)
{
    // The quoted ':From' and the bracketed name `[a:b]` hold colons but are not parameters; the
    // lower-case `:to` still matches the To bind.
    const auto bound = TabularReport::BindNamed("SELECT ':From', [a:b] FROM T WHERE x = :From AND y < :to", july(),
                                                {{"From", TabularReport::Bind::Date}, {"To", TabularReport::Bind::DayAfter}});
    EXPECT_EQ(bound.first, "SELECT ':From', [a:b] FROM T WHERE x = ? AND y < ?");
    // Dates typed as dd/MM/yyyy are bound in ISO form, and the DayAfter bind moves 31/07/2024 on
    // to 2024-08-01.
    EXPECT_EQ(bound.second, (QVariantList{"2024-07-01", "2024-08-01"}));

    ReportParameters none = july();
    none.set("From", "01/01/2020");
    none.set("To", "31/01/2020");
    // January 2020 holds no sales, so Build returns a model that reports itself empty rather than
    // one with only a total row.
    EXPECT_TRUE(TabularReport(spec()).Build(none, db).isEmpty());
    // A value typed into a parameter stays a value.
    none.set("From", "'; DROP TABLE Sales; --");
    EXPECT_TRUE(TabularReport(spec()).Build(none, db).isEmpty());
    // The Sales table still exists, which shows the typed text was bound as a value and never run
    // as SQL.
    EXPECT_TRUE(Db::tableExists(db, "Sales"));
}

// ---- the renderer ---------------------------------------------------------------------------

ReportRenderer::Options options(bool colour = true)
{
    ReportRenderer::Options o;
    o.colour = colour;
    // Tokens holding & and < let tests check that header values are escaped. Colour defaults to
    // on.
    o.tokens = {{"BusinessName", "Smith & <Sons>"}, {"StartDate", "01/07/2024"}, {"EndDate", "30/09/2024"}};
    return o;
}

TEST(ReportRendererTest, ListTemplateGetsEscapedRowsStylesAndTheHeader)
{
    ReportModel m;
    Report::Section& d = m.addSection("Detail", {{"Date", K::Date}, {"Account"}, {"Details"}, {"Payments", K::Money},
                                                  {"Receipts", K::Money}, {"Balance", K::Money}});
    // Rows are built as cells, then style, then level. A row left at default style and level
    // renders as Detail_0, and level 1 renders as Detail_1.
    d.rows.append({{QDate(2024, 7, 2), "1001", "<script>x</script>", 412.5, QVariant(), -412.5}});
    d.rows.append({{QVariant(), "4007", "Power usage", 200, QVariant(), QVariant()}, Report::Style::Detail, 1});
    d.rows.append({{QVariant(), QVariant(), "Total", 412.5, 0, -412.5}, Report::Style::GrandTotal});
    const RenderedReport page = ReportRenderer::Render("Cashbook", m, options());
    const QString body = TemplateFiller::InnerHtml(page.html, "Detail");

    EXPECT_TRUE(page.html.contains("Smith &amp; &lt;Sons&gt;"));
    EXPECT_TRUE(page.html.contains("<span id=\"HeaderStartDate\">01/07/2024</span>"));
    EXPECT_EQ(page.title, "Cashbook Report");
    EXPECT_FALSE(page.landscape);
    EXPECT_TRUE(body.contains("&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_FALSE(page.html.contains("<script>"));
    EXPECT_TRUE(body.contains("<tr class=\"Detail_0\"><td style=\"white-space: nowrap; \">02/07/2024</td>"));
    EXPECT_TRUE(body.contains("<tr class=\"Detail_1\">"));
    EXPECT_TRUE(body.contains("<span class=\"NegativeHighlight\">-$412.50</span>"));
    EXPECT_TRUE(body.contains("<tr class=\"GrandTotal\">"));
    EXPECT_TRUE(body.contains("border-bottom: 3px double"));
    // The rows stand in the table's body, under its heading row.
    EXPECT_LT(body.indexOf("Balance</td>"), body.indexOf("02/07/2024"));
    EXPECT_TRUE(body.contains("-$412.50</span></td></tr></tbody>"));
}

TEST(ReportRendererTest, SectionsAndTotalsFillTheirElementsAndKeepTheirLabels)
{
    ReportModel m;
    m.addSection("IncomeDetail", {{"Account"}, {"Amount", K::Money}}).rows.append({{"Sales", 19760}});
    m.section("IncomeDetail")->rows.append({{"Interest", 340}});
    m.setField("IncomeTotals", 20100, K::Money);
    m.setField("NetTotals", -150, K::Money);
    const RenderedReport page = ReportRenderer::Render("ProfitLoss", m, options());
    // The IncomeTotals field fills a row the template already labels "Total Income", with the
    // amount right-aligned.
    EXPECT_TRUE(page.html.contains("<td>Total Income</td><td align=\"right\">$20,100.00</td>"));
    EXPECT_TRUE(page.html.contains("Net Profit Before Tax</td><td align=\"right\"><span class=\"NegativeHighlight\">-$150.00"));
    const QString income = TemplateFiller::InnerHtml(page.html, "IncomeDetail");
    EXPECT_TRUE(income.startsWith("<tr class=\"Detail_0\"><td>Sales</td>"));
    EXPECT_TRUE(income.contains("$340.00"));
}

TEST(ReportRendererTest, ALabelRunsOverEmptyCellsAndTheReportShowsOrLeavesOutElements)
{
    ReportModel m;
    Report::Section& d = m.addSection("Detail", {{"Description"}, {"Date", K::Date}, {"Details"}, {"Amount", K::Money}});
    d.rows.append({{"1001.1 - Sales", QDate(2025, 1, 2), QVariant(), 10}});
    d.rows.append({{"Total for a label longer than its column", QVariant(), QVariant(), 10}, Report::Style::Subtotal});
    d.rows.append({{"Caption", QVariant(), "Kept apart", QVariant()}, Report::Style::Caption});
    const QString body = TemplateFiller::InnerHtml(ReportRenderer::Render("BASCalculations", m, options()).html, "Detail");
    // A detail row keeps one cell per column; a summing row's label spans the empty text cells.
    EXPECT_TRUE(body.contains("<tr class=\"Detail_0\"><td>1001.1 - Sales</td><td style"));
    // A summing row's label spans the Description, Date and Details cells because all three are
    // empty. The caption spans only two because Details holds text.
    EXPECT_TRUE(body.contains("<tr class=\"Subtotal\"><td colspan=\"3\">Total for a label longer than its column</td><td"));
    EXPECT_TRUE(body.contains("<tr class=\"SubHeading\"><td colspan=\"2\">Caption</td><td>Kept apart</td>"));

    // The report's own tokens come before the defaults; elements shown, left out, and a piece of page.
    ReportModel s;
    s.tokens.insert("ClientName", "Acme & Co");
    s.addSection("Detail", {{"Date", K::Date}}).rows.append({{QDate(2025, 1, 2)}});
    ReportRenderer::Options o = options();
    o.tokens.insert("ClientName", QString());
    // The model's own ClientName is used even though the options supply an empty one for the same
    // token.
    EXPECT_TRUE(ReportRenderer::Render("Statement", s, o).html.contains("<span id=\"HeaderClient\">Acme &amp; Co</span>"));
    ReportModel inv;
    inv.setField("InvoiceNumber", "7");
    inv.shown << "Page2";
    inv.removed << "Conditions";
    const QString page = ReportRenderer::Render("Invoice", inv, options()).html;
    // Naming an element in `shown` clears the display rule that would hide it, and naming one in
    // `removed` takes it out of the page entirely.
    EXPECT_FALSE(TemplateFiller::Attribute(page, "Page2", "style").contains("display"));
    EXPECT_FALSE(TemplateFiller::ElementIds(page).contains("Conditions"));
    ReportModel list;
    // Markup kind is inserted as given, unescaped, so a builder can supply a piece of ready HTML.
    list.setField("ReportBody", "<div id=\"Piece\"><b>made</b></div>", K::Markup);
    EXPECT_TRUE(ReportRenderer::Render("MedicalInvoiceList", list, options()).html.contains("<div id=\"Piece\"><b>made</b></div>"));
}

TEST(ReportRendererTest, TaxFormFillsEveryElementOfAnIdAndItsDates)
{
    ReportModel m;
    // Number kind formats with grouping and two decimals but no currency sign.
    m.setField("G1_data", 12345.6, K::Number); // the form prints its own "$"
    m.setField("G1_desc", "Total sales");
    const RenderedReport page = ReportRenderer::Render("BAS", m, options(false));
    EXPECT_EQ(page.html.count("12,345.60"), 2); // options 1 and 2 both hold G1
    EXPECT_EQ(page.html.count("Total sales"), 2);
    EXPECT_FALSE(page.html.contains("00/00/0000"));
    EXPECT_EQ(TemplateFiller::InnerHtml(page.html, "HeaderStartDate"), "01/07/2024");
    // Colour off picks the black-and-white sheets for both the tax and the common style sheet, and
    // colour on picks the colour tax sheet.
    EXPECT_EQ(page.styleSheets.value("Tax.css"), ResourceUtil::LoadByName("_TAX-BW.CSS"));
    EXPECT_EQ(page.styleSheets.value("Reports.css"), ResourceUtil::LoadByName("_COMMON-BW.CSS"));
    EXPECT_EQ(ReportRenderer::Render("BAS", m, options(true)).styleSheets.value("Tax.css"),
              ResourceUtil::LoadByName("_TAX-C.CSS"));
}

TEST(ReportRendererTest, EmptyModelGivesTheNoDataPageAndWideTemplatesAskForLandscape)
{
    // A model with no sections and no fields renders the no-data page and carries its information
    // image with it.
    const RenderedReport none = ReportRenderer::Render("Cashbook", ReportModel(), options());
    EXPECT_TRUE(none.noData);
    EXPECT_TRUE(none.html.contains("Report Contains No Data"));
    EXPECT_TRUE(none.html.contains("src=\"_INFORMATION.GIF\""));
    EXPECT_EQ(none.images.value("_INFORMATION.GIF"), ResourceUtil::LoadByName("_INFORMATION.GIF"));

    ReportModel m;
    m.addSection("Detail", {{"Number"}, {"Name"}}).rows.append({{"1", "Cafe Rialto"}});
    // Wide report templates ask for landscape pages, while Audit stays portrait.
    EXPECT_TRUE(ReportRenderer::Render("AgedSummary", m, options()).landscape);
    EXPECT_TRUE(ReportRenderer::Render("Budget", m, options()).landscape);
    EXPECT_TRUE(ReportRenderer::Render("Daybook", m, options()).landscape);
    EXPECT_FALSE(ReportRenderer::Render("Audit", m, options()).landscape);
    EXPECT_TRUE(ReportRenderer::Render("MedicalSchedule", m, options()).html.contains("<tbody class=\"Detail\"><tr class=\"Detail_0\"><td>1</td><td>Cafe Rialto</td>"));
    // A report without a template of its own gets a page with a table per section, the columns
    // as its heading row.
    const RenderedReport back = ReportRenderer::Render("BAS_Back", m, options());
    EXPECT_EQ(back.title, "BAS_Back");
    EXPECT_TRUE(back.html.contains("<tr class=\"SubHeading\"><td>Number</td><td>Name</td></tr>"));
    EXPECT_TRUE(back.html.contains("Cafe Rialto"));
}

class ReportOptionsTest : public DataFileFixture {};

TEST_F(ReportOptionsTest, PrintColourPicksTheSheetAndTheLogoGoesWhereTheTemplateKeepsIt)
{
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    struct Case {
        const char* setting;
        bool colour;
    };
    // Only the setting "1" turns colour on. "0", an empty setting and "2" all leave it off.
    for (const Case c : {Case{"0", false}, Case{"1", true}, Case{"", false}, Case{"2", false}}) {
        env().SaveLocalSetting("PrintColour", c.setting);
        EXPECT_EQ(ReportRenderer::OptionsFor(db(), p, QDate(2024, 9, 1)).colour, c.colour) << c.setting;
    }
    env().SaveSetting("BusinessName", "Harbour Street Bakery");
    const QString logo = path("logo.gif");
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The logo file is written from a real image resource, so the renderer has valid bytes to load
    // and embed.
    file.write(ResourceUtil::LoadByName("_INFORMATION.GIF"));
    file.close();
    env().SaveSetting("LogoImage", logo);
    const ReportRenderer::Options o = ReportRenderer::OptionsFor(db(), p, QDate(2024, 9, 1));
    EXPECT_EQ(o.tokens.value("BusinessName"), "Harbour Street Bakery");
    EXPECT_EQ(o.tokens.value("StartDate"), "01/07/2024");
    // The date passed to `OptionsFor` becomes the ReportDate token, in dd/MM/yyyy form.
    EXPECT_EQ(o.tokens.value("ReportDate"), "01/09/2024");

    ReportModel m;
    m.setField("InvoiceNumber", "000123");
    const RenderedReport invoice = ReportRenderer::Render("Invoice", m, o);
    // The logo is placed as an image named "logo" at height 60, and its bytes travel in the images
    // map under that name.
    EXPECT_EQ(TemplateFiller::InnerHtml(invoice.html, "Logo"), "<img src=\"logo\" height=\"60\">");
    EXPECT_FALSE(invoice.images.value("logo").isEmpty());
    EXPECT_EQ(TemplateFiller::InnerHtml(invoice.html, "InvoiceNumber"), "000123");
    // The cashbook keeps its logo place inside a comment: nothing is placed.
    ReportModel list;
    list.addSection("Detail", {{"Date"}}).rows.append({{"x"}});
    EXPECT_FALSE(ReportRenderer::Render("Cashbook", list, o).images.contains("logo"));
}

} // namespace
