/*
 * Runs every report template of the resource library through the renderer as a parameterised test,
 * and checks the arithmetic of the statement samples. Each case fills a template with sample data
 * through sampleFilledTemplate. It then checks that no {Token} survives in the laid-out flow text,
 * prints a PDF into the test output directory and saves the first page as a PNG beside it. The
 * case list holds every page resource in colour, plus four templates again in black and white;
 * their outputs get a "-bw" suffix so both versions are kept. A second test rebuilds the
 * profit-and-loss and balance-sheet models and checks each total against the sum of its section
 * rows.
 */
#include "ResourceUtil.h"
#include "TemplateRenderer.h"
#include "TemplateSamples.h"
#include "TemplateText.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Creates the templates subfolder on every call so the PDF and PNG writes below have a place to
// go; mkpath also returns true when the folder already exists.
QString templatesOutputDir()
{
    const QString dir = QDir(testOutputDir()).filePath(QStringLiteral("templates"));
    QDir().mkpath(dir);
    return dir;
}

// Pages whose content is not one of the reports' own (the GIF and the style sheets).
QStringList pageNames()
{
    // Filters by suffix only, and endsWith is case-sensitive here, so every resource not ending in
    // exactly ".CSS" or ".GIF" becomes a test case.
    QStringList pages;
    for (const QString& name : ResourceUtil::ResourceNames())
        if (!name.endsWith(QLatin1String(".CSS")) && !name.endsWith(QLatin1String(".GIF")))
            pages.append(name);
    return pages;
}

bool hasInk(const QImage& image)
{
    // Samples every second pixel in each direction, a quarter of the image. Any sampled pixel that
    // is not pure white counts as ink.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

struct RenderCase {
    QString name;
    bool colour;
};

// Lets gtest print a failing case by its template name instead of the struct's raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name.toStdString(); }

class TemplateRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(TemplateRenderTest, PrintsToPdfAndKeepsTheFirstPage)
{
    const RenderCase& c = GetParam();
    const QString html = sampleFilledTemplate(c.name, templateHtml(c.name));
    ASSERT_FALSE(html.isEmpty());
    const TemplateRenderer renderer(c.colour);

    // Every header token is filled.
    static const QRegularExpression token(QStringLiteral(R"(\{[A-Za-z]+\})"));
    // Checks the laid-out flow text rather than the raw HTML. The pattern matches a brace-enclosed
    // run of letters, such as {BusinessName}.
    EXPECT_FALSE(renderer.FlowText(html).contains(token)) << c.name.toStdString();

    // Example: INVOICE in black and white gives the base <dir>/INVOICE-bw and so INVOICE-bw.pdf
    // and INVOICE-bw.png, while the colour case keeps plain INVOICE.
    const QString base = QDir(templatesOutputDir()).filePath(c.name + (c.colour ? QString() : QStringLiteral("-bw")));
    // The old file is removed first so the header and size checks below read this run's output,
    // not one left from an earlier run.
    QFile::remove(base + ".pdf");
    const int pages = renderer.PrintToPdf(html, base + ".pdf");
    EXPECT_GE(pages, 1);
    QFile pdf(base + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF signature, and the file must be larger than 1000 bytes.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);

    const QImage first = renderer.FirstPage(html);
    EXPECT_TRUE(first.save(base + ".png"));
    if (c.name != QLatin1String("MEDICALINVOICELIST")) {   // the component writes that page entirely
        EXPECT_TRUE(hasInk(first)) << c.name.toStdString();
    }

    // Single-page documents stay on one page with a few lines filled in.
    static const QStringList onePage = {"INVOICE", "QUOTE", "MEDICALINVOICE", "CHEQUE", "_NODATA", "BANKSUMMARY"};
    if (onePage.contains(c.name)) {
        EXPECT_EQ(pages, 1) << c.name.toStdString();
    }
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (const QString& name : pageNames())
        cases.push_back({name, true});
    // These four names are already in the colour list, so each of them runs twice, once per colour
    // mode.
    for (const char* name : {"BAS", "IAS", "CASHBOOK", "INVOICE"})
        cases.push_back({QLatin1String(name), false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllPages, TemplateRenderTest, ::testing::ValuesIn(renderCases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                             // Underscores and dots are stripped so that names such as "_NODATA"
                             // give usable test names. Black-and-white cases get a suffix so they
                             // differ from their colour twins.
                             QString name = info.param.name;
                             name.replace(QLatin1Char('_'), QString()).replace(QLatin1Char('.'), QString());
                             return (info.param.colour ? name : name + "BlackAndWhite").toStdString();
                         });

} // namespace

namespace {

// Adds the second cell of every row of the named section. The section pointer is used directly, so
// target must name a section the model holds.
double sectionSum(const ReportModel& m, const char* target)
{
    double sum = 0;
    for (const Report::Row& r : m.section(QLatin1String(target))->rows)
        sum += r.cells[1].toDouble();
    return sum;
}

double fieldValue(const ReportModel& m, const char* id) { return m.field(QLatin1String(id))->value.toDouble(); }

// The statement samples behind the reference pictures hold figures that add up.
TEST(TemplateSampleTest, StatementSamplesAddUp)
{
    // Each check is one step of the running total. Example: income 28,550 minus cost 8,540 gives
    // gross 20,010; minus expenses 14,325.75 gives 5,684.25; minus interest 496.50 gives the net
    // 5,187.75.
    const ReportModel pl = sampleModel("PROFITLOSS");
    EXPECT_DOUBLE_EQ(fieldValue(pl, "IncomeTotals"), sectionSum(pl, "IncomeDetail"));
    EXPECT_DOUBLE_EQ(fieldValue(pl, "GrossTotals"), fieldValue(pl, "IncomeTotals") - sectionSum(pl, "CostDetail"));
    EXPECT_DOUBLE_EQ(fieldValue(pl, "BeforeInterestTotals"), fieldValue(pl, "GrossTotals") - sectionSum(pl, "ExpenseDetail"));
    EXPECT_DOUBLE_EQ(fieldValue(pl, "NetTotals"), fieldValue(pl, "BeforeInterestTotals") - sectionSum(pl, "InterestDetail"));
    const QString html = sampleFilledTemplate("PROFITLOSS", templateHtml("PROFITLOSS"));
    // The rendered HTML must show the same figures in money format, so the strings below also test
    // how the renderer formats the model's values.
    EXPECT_TRUE(html.contains("<td>Total Income</td><td align=\"right\">$28,550.00</td>"));
    EXPECT_TRUE(html.contains("Net Profit Before Tax</td><td align=\"right\">$5,187.75</td>"));

    const ReportModel bs = sampleModel("BALANCESHEET");
    EXPECT_DOUBLE_EQ(fieldValue(bs, "ProprietorTotal"), sectionSum(bs, "ProprietorDetail"));
    EXPECT_DOUBLE_EQ(fieldValue(bs, "NetAssets"), sectionSum(bs, "AssetDetail") - sectionSum(bs, "LiabilityDetail"));
    // Proprietor funds 42,000 must equal assets 58,750 minus liabilities 16,750.
    EXPECT_DOUBLE_EQ(fieldValue(bs, "NetAssets"), fieldValue(bs, "ProprietorTotal"));
}

} // namespace
