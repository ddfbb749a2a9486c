/*
 * Checks every report template against its entry in templateContracts. A parameterised test runs
 * once per entry and confirms the title, the shared page frame, the required ids, the heading, the
 * header block, where the logo stands and the captions in order. Plain tests then check that the
 * contract list plus the two tax forms cover exactly the resources not starting with an
 * underscore, and how each date line reads. They also check which templates make Detail a div and
 * which a tbody, the fixed layout figures of the invoice, memorandum and cheque pages, and the
 * no-data page. Pages are loaded with templateHtml and read only through TemplateFiller and the
 * rendered-text helpers.
 */
#include "ResourceUtil.h"
#include "TemplateContract.h"
#include "TemplateFiller.h"
#include "TemplateText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class TemplateContractTest : public ::testing::TestWithParam<TemplateContract> {};

TEST_P(TemplateContractTest, HoldsTitleHeadingIdsAndCaptions)
{
    const TemplateContract& c = GetParam();
    const QString html = templateHtml(c.name);
    // Stops this instance if the resource is missing or empty, since every later check would fail
    // for that one reason.
    ASSERT_FALSE(html.isEmpty()) << c.name.toStdString();

    EXPECT_EQ(pageTitle(html), c.title);

    // The frame every template shares: the stylesheet link, the author and the two bodies.
    EXPECT_TRUE(html.contains(QLatin1String(R"(<link rel="stylesheet" type="text/css" href="Reports.css">)")));
    // Every template must carry the same author meta tag, matched character for character.
    EXPECT_TRUE(html.contains(QLatin1String(R"(<meta name="author" content="Quorvel Business Software">)")));
    const QStringList ids = TemplateFiller::ElementIds(html);
    EXPECT_TRUE(ids.contains(QStringLiteral("MessageBody")));
    EXPECT_TRUE(ids.contains(QStringLiteral("ReportBody")));
    // MessageBody must exist but be empty in an unfilled template.
    EXPECT_TRUE(TemplateFiller::InnerHtml(html, QStringLiteral("MessageBody")).isEmpty());

    for (const QString& id : c.ids)
        EXPECT_TRUE(ids.contains(id)) << c.name.toStdString() << " lacks the element " << id.toStdString();

    // An empty heading in the contract means the Heading element must be absent, as for CHEQUE and
    // MEDICALINVOICELIST.
    if (c.heading.isEmpty()) {
        EXPECT_FALSE(ids.contains(QStringLiteral("Heading")));
    } else {
        // Heading is read through renderedLines, so tags inside it are ignored, but it must render
        // as exactly one line equal to the contract's heading.
        const QStringList heading = renderedLines(TemplateFiller::InnerHtml(html, QStringLiteral("Heading")));
        EXPECT_EQ(heading, QStringList{c.heading});
    }

    if (c.headerBlock) {
        for (const char* id : {"Header", "Heading", "DateRange", "HeaderBusinessMini"})
            EXPECT_TRUE(ids.contains(QLatin1String(id))) << c.name.toStdString() << " " << id;
        EXPECT_EQ(TemplateFiller::Attribute(html, QStringLiteral("Header"), QStringLiteral("class")), "Default");
        EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("HeaderBusinessMini")), "{BusinessName}");
        EXPECT_EQ(TemplateFiller::Attribute(html, QStringLiteral("HeaderBusinessMini"), QStringLiteral("class")),
                  "BusinessInfo");
    }
    // The logo is live on the invoice and the quotation; elsewhere it stands commented out in
    // the header, for the component to bring back.
    if (c.name == QLatin1String("INVOICE") || c.name == QLatin1String("QUOTE")) {
        EXPECT_TRUE(ids.contains(QStringLiteral("Logo")));
    } else if (c.name != QLatin1String("CHEQUE") && c.name != QLatin1String("MEDICALINVOICELIST")) {
        EXPECT_FALSE(ids.contains(QStringLiteral("Logo"))) << c.name.toStdString();
        // Matching the end of the span with its --> shows the logo is present only inside a
        // comment, which ElementIds does not report.
        EXPECT_TRUE(html.contains(QLatin1String(R"(<span id="Logo"></span> -->)"))) << c.name.toStdString();
    }
    // Any template with a DetailTable must give it class Detail, whether or not its contract lists
    // that id.
    if (ids.contains(QStringLiteral("DetailTable"))) {
        EXPECT_EQ(TemplateFiller::Attribute(html, QStringLiteral("DetailTable"), QStringLiteral("class")), "Detail");
    }

    QString missing;
    // The whole page's rendered lines must hold the captions in the listed order; missing receives
    // the caption that failed.
    EXPECT_TRUE(containsInOrder(renderedLines(html), c.captions, &missing))
        << c.name.toStdString() << ": caption \"" << missing.toStdString() << "\" missing or out of order";
}

// One instance per contract, named after the contract, for example
// AllReports/TemplateContractTest.HoldsTitleHeadingIdsAndCaptions/CASHBOOK.
INSTANTIATE_TEST_SUITE_P(AllReports, TemplateContractTest, ::testing::ValuesIn(templateContracts()),
                         [](const ::testing::TestParamInfo<TemplateContract>& info) {
                             return info.param.name.toStdString();
                         });

TEST(TemplateContract, EveryReportTemplateIsListed)
{
    QStringList names;
    for (const TemplateContract& c : templateContracts())
        names.append(c.name);
    // The tax forms have their own tests and no contract, so they are added by hand before
    // sorting.
    names << "BAS" << "IAS";
    names.sort();
    QStringList templates;
    // Names starting with an underscore, such as _NODATA, are not counted as report templates. The
    // rest are compared exactly as returned, so they must come in the same sorted order.
    for (const QString& name : ResourceUtil::ResourceNames())
        if (!name.startsWith(QLatin1Char('_')))
            templates.append(name);
    EXPECT_EQ(templates, names);
    // 30 contracts plus BAS and IAS make 32. A template added to both the resources and the
    // contract list still fails here until this number is changed.
    EXPECT_EQ(templates.size(), 32);
}

TEST(TemplateContract, DateLinesReadAsTheReportsShowThem)
{
    struct Case {
        const char* name;
        const char* dateLine;
    };
    // Expected text of DateRange; an empty string means the element renders no text, as in
    // ACCOUNTLIST and LOAN.
    const Case cases[] = {
        {"CASHBOOK", "for the period from {StartDate} to {EndDate}"},
        {"STATEMENT", "for the period from {StartDate} to {EndDate} for {ClientName}"},
        {"CHEQUEBATCH", "created {CreateDate}, printed {PrintDate}"},
        {"DAYBOOK", "for {StartDate}"},
        {"AGEDSUMMARY", "{ReportDate}"},
        {"OVERDUESUMMARY", "{ReportDate}"},
        {"ACCOUNTLIST", ""},
        {"LOAN", ""},
    };
    for (const Case& c : cases) {
        const QString html = templateHtml(QLatin1String(c.name));
        // The rendered lines are joined with single spaces, so a date line split over several
        // lines is compared as one string.
        const QString line = renderedLines(TemplateFiller::InnerHtml(html, QStringLiteral("DateRange"))).join(' ');
        EXPECT_EQ(line, QLatin1String(c.dateLine)) << c.name;
    }
}

TEST(TemplateContract, TheTwoDepreciationReportsShareOnePage)
{
    // Both names must load identical pages, character for character.
    EXPECT_EQ(templateHtml(QStringLiteral("DEPRECIATION")), templateHtml(QStringLiteral("DEPRECIATIONSHEET")));
}

// In the first group Detail must be a div; in the second it must be an empty tbody with class
// Detail. The exact markup is matched, so attribute order and spacing matter.
TEST(TemplateContract, DetailIsABlockInSomeReportsAndATableBodyInOthers)
{
    for (const char* name : {"AUDIT", "BANKSTATEMENT", "BASCALCULATIONS", "CASHBOOK", "DAYBOOK", "GENERALLEDGER",
                             "MEDICALBILLING", "MEDICALSCHEDULE", "OVERDUESUMMARY", "TRIALBALANCE", "WAGES"}) {
        const QString html = templateHtml(QLatin1String(name));
        EXPECT_TRUE(html.contains(QLatin1String(R"(<div id="Detail">)"))) << name;
    }
    for (const char* name : {"ACCOUNTLIST", "AGEDSUMMARY", "BUDGET", "CHEQUEBATCH", "DEPRECIATION", "PAYMENTSUMMARY",
                             "STATEMENT", "TRIALBALANCESUMMARY", "LOAN", "BANKSUMMARY", "INVOICE", "QUOTE",
                             "MEDICALINVOICE"}) {
        const QString html = templateHtml(QLatin1String(name));
        EXPECT_TRUE(html.contains(QLatin1String(R"(<tbody id="Detail" class="Detail"></tbody>)"))) << name;
    }
}

TEST(TemplateContract, InvoicePagesKeepTheirLayoutFigures)
{
    const QString invoice = templateHtml(QStringLiteral("INVOICE"));
    // Each declaration is searched for as a substring of the style text, so declaration order does
    // not matter but spelling and spacing do.
    const QString frontStyle = TemplateFiller::Attribute(invoice, QStringLiteral("FrontPage"), QStringLiteral("style"));
    for (const char* property : {"width: 17cm", "height: 25cm", "padding: 0.5cm", "border: 1px solid #000000",
                                 "overflow: hidden"})
        EXPECT_TRUE(frontStyle.contains(QLatin1String(property))) << property;
    // The second page stays hidden until the report component needs it.
    EXPECT_TRUE(TemplateFiller::Attribute(invoice, QStringLiteral("Page2"), QStringLiteral("style"))
                    .contains(QLatin1String("display: none")));
    // The page number starts as the placeholder "page 0".
    EXPECT_EQ(TemplateFiller::InnerHtml(invoice, QStringLiteral("PageNumber")), "page 0");
    EXPECT_EQ(TemplateFiller::Attribute(invoice, QStringLiteral("PageNumber"), QStringLiteral("class")),
              "ReportComment");
    // "Sales" is a word the component changes (for purchases), in both rows.
    QString filled = invoice;
    // The fill runs on a copy so that invoice stays unfilled for the checks below; 2 means both
    // ActionWord elements were filled.
    EXPECT_EQ(TemplateFiller::FillById(filled, QStringLiteral("ActionWord"), QStringLiteral("Purchases")), 2);
    // "Invoice" in the date and terms labels is marked by a name attribute, not an id, so
    // ElementIds does not report it.
    EXPECT_TRUE(invoice.contains(QLatin1String(R"(<span name="subtitle">Invoice</span> date)")));
    EXPECT_TRUE(invoice.contains(QLatin1String(R"(<span name="subtitle">Invoice</span> terms)")));

    const QString memo = templateHtml(QStringLiteral("MEDICALINVOICE"));
    // The envelope window must be the memorandum's only positioned box; PositionedBoxes reports
    // its rectangle and padding in points.
    const QList<TemplateFiller::PositionedBox> boxes = TemplateFiller::PositionedBoxes(memo);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].id, "EnvelopeWindow");
    // Expected values are centimetres converted to points at 72 points and 2.54 cm per inch: 5 cm
    // is about 141.73, 3 cm about 85.04 and 2 cm about 56.69, each within 0.01.
    EXPECT_NEAR(boxes[0].rect.top(), 5 * 72 / 2.54, 0.01);
    EXPECT_NEAR(boxes[0].rect.height(), 3 * 72 / 2.54, 0.01);
    EXPECT_NEAR(boxes[0].paddingLeft, 2 * 72 / 2.54, 0.01);
    EXPECT_NEAR(boxes[0].paddingRight, 2 * 72 / 2.54, 0.01);
    // The client information block must sit inside the window.
    EXPECT_TRUE(boxes[0].innerHtml.contains(QLatin1String(R"(id="ClientInformation")")));
}

TEST(TemplateContract, ChequeBoxesStandWhereTheFormNeedsThem)
{
    struct Box {
        const char* id;
        const char* cls;
        QRectF rect;
    };
    // Rectangles are in points as x, y, width, height. Boxes are compared by index, so this order
    // must match the order of the boxes in the page.
    const Box expected[] = {
        {"Details", "ChequeText", QRectF(30, 123, 470, 376)},
        {"AmountWords", "ChequeField", QRectF(58, 641, 454, 24)},
        {"Amount", "ChequeAmount", QRectF(434, 673, 80, 24)},
        {"Payee", "ChequeField", QRectF(58, 701, 204, 42)},
    };
    const QList<TemplateFiller::PositionedBox> boxes =
        TemplateFiller::PositionedBoxes(templateHtml(QStringLiteral("CHEQUE")));
    ASSERT_EQ(boxes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i].id, QLatin1String(expected[i].id));
        EXPECT_EQ(boxes[i].className, QLatin1String(expected[i].cls));
        // The whole rectangle is compared, so position and size must all match.
        EXPECT_EQ(boxes[i].rect, expected[i].rect) << expected[i].id;
    }
}

TEST(TemplateContract, TemplatesLoadedWithoutTheComponentShowTokensAndPlaceholders)
{
    // Unfilled pages still show raw tokens and zero placeholders, each as a whole line of their
    // own.
    const QStringList invoice = renderedLines(templateHtml(QStringLiteral("INVOICE")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("{BusinessName}")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("$0.00")));
    EXPECT_TRUE(invoice.contains(QStringLiteral("No. 000000")));
    const QStringList cashbook = renderedLines(templateHtml(QStringLiteral("CASHBOOK")));
    EXPECT_TRUE(cashbook.contains(QStringLiteral("{BusinessName}")));
}

TEST(TemplateContract, NoDataPageTellsWhatToTry)
{
    const QString html = templateHtml(QStringLiteral("_NODATA"));
    EXPECT_EQ(pageTitle(html), "Report unavailable");
    // The information element must keep its name attribute and an empty src.
    EXPECT_EQ(TemplateFiller::Attribute(html, QStringLiteral("information"), QStringLiteral("name")), "information");
    EXPECT_EQ(TemplateFiller::Attribute(html, QStringLiteral("information"), QStringLiteral("src")), "");
    QString missing;
    // The no-data page's text, one rendered line per entry in this order, ending with the author
    // line.
    EXPECT_TRUE(containsInOrder(
        renderedLines(html),
        {"Report Contains No Data",
         "This report cannot be displayed because it contains no data. The corresponding data tables might be empty.",
         "Please try the following:",
         "Make your criteria more general to include a bigger set of records (for example increase the date range).",
         "If you are working in a multiuser environment, check that the records have not been deleted by another user "
         "and that the database is not exclusively locked on another machine.",
         "Quorvel Business Software"},
        &missing))
        << missing.toStdString();
}

} // namespace
