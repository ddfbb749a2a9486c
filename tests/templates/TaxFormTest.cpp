/*
 * Checks the two tax-form templates against the field codes that TemplateContract.h lists for
 * them. A parameterised test runs once per form and compares the ids ending in _desc, _code and
 * _data with the form's code list, in page order and with repeats. It then checks each cell's
 * class and alignment. Separate tests check the BAS form's doubled G1 row, which FillById must
 * fill in both places, and the order of each form's rendered captions. Each test loads its page
 * with templateHtml and reads it only through TemplateFiller and the text helpers, so no state
 * passes between tests.
 */
#include "TemplateContract.h"
#include "TemplateFiller.h"
#include "TemplateText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One test parameter: the template name, which also names the test instance, the title that the
// page title and the Heading element must both equal, the field codes in page order (repeats
// allowed), and the codes whose row has no data cell.
struct TaxForm {
    const char* name;
    const char* title;
    QStringList codes;
    QStringList withoutData;
};

// Returns each id ending in suffix with the suffix cut off, keeping page order and repeats; for
// example the ids G1_desc, G1_code, G1_desc give G1, G1 for _desc. Comparing the result with a
// code list therefore checks order and count at once.
QStringList idsEndingIn(const QStringList& ids, const QString& suffix)
{
    QStringList codes;
    for (const QString& id : ids)
        if (id.endsWith(suffix))
            codes.append(id.left(id.size() - suffix.size()));
    return codes;
}

// Lets googletest print a parameter by its name alone in failure messages, instead of dumping the
// struct's bytes.
void PrintTo(const TaxForm& form, std::ostream* os) { *os << form.name; }

class TaxFormTest : public ::testing::TestWithParam<TaxForm> {};

TEST_P(TaxFormTest, FieldsStandInPageOrderWithTheirCells)
{
    const TaxForm& form = GetParam();
    const QString html = templateHtml(QLatin1String(form.name));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_EQ(pageTitle(html), QLatin1String(form.title));
    // Tax forms link a second stylesheet besides the shared one and declare the Latin-1 charset.
    EXPECT_TRUE(html.contains(QLatin1String(R"(href="Reports.css")")));
    EXPECT_TRUE(html.contains(QLatin1String(R"(href="Tax.css")")));
    EXPECT_TRUE(html.contains(QLatin1String("charset=iso-8859-1")));

    const QStringList ids = TemplateFiller::ElementIds(html);
    EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("Heading")), QLatin1String(form.title));
    // Both date slots must start out as the 00/00/0000 placeholder.
    EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("HeaderStartDate")), "00/00/0000");
    EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("HeaderEndDate")), "00/00/0000");

    EXPECT_EQ(idsEndingIn(ids, QStringLiteral("_desc")), form.codes);
    EXPECT_EQ(idsEndingIn(ids, QStringLiteral("_code")), form.codes);
    // Data cells exist for every code except those in withoutData. removeAll drops every
    // occurrence, so BAS keeps 20 of its 21 codes (only G21 goes) and IAS keeps 24 of its 28.
    QStringList withData = form.codes;
    for (const QString& code : form.withoutData)
        withData.removeAll(code);
    EXPECT_EQ(idsEndingIn(ids, QStringLiteral("_data")), withData);

    // Each data cell is a right-aligned field; each code cell shows its code in bold.
    for (const QString& code : withData) {
        EXPECT_EQ(TemplateFiller::Attribute(html, code + "_data", QStringLiteral("class")), "field") << code.toStdString();
        EXPECT_EQ(TemplateFiller::Attribute(html, code + "_data", QStringLiteral("align")), "right") << code.toStdString();
    }
    for (const QString& code : form.codes) {
        EXPECT_EQ(TemplateFiller::Attribute(html, code + "_code", QStringLiteral("class")), "head") << code.toStdString();
        // The Prepaid code cell is exempt from showing its own code as text; only its class is
        // checked.
        if (code != QLatin1String("Prepaid")) {
            EXPECT_EQ(TemplateFiller::InnerHtml(html, code + "_code"), code);
        }
    }
    EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("W1_code")), "W1");
    // Matches the exact markup once, so a change of element type, attribute order or class on the
    // code cells fails here even where InnerHtml alone would still pass.
    EXPECT_TRUE(html.contains(QLatin1String(R"(<span id="W1_code" class="head">W1</span>)")));
    // The payment and refund ids are not field codes, but both forms must have them.
    EXPECT_TRUE(ids.contains(QStringLiteral("payment")));
    EXPECT_TRUE(ids.contains(QStringLiteral("refund")));
}

// The name generator appends each form's name to the test name, so the runs are named
// Forms/TaxFormTest.FieldsStandInPageOrderWithTheirCells/BAS and /IAS. Names must stay unique and
// usable as test identifiers.
INSTANTIATE_TEST_SUITE_P(Forms, TaxFormTest,
                         ::testing::Values(TaxForm{"BAS", "Business Activity Statement", basFieldCodes(),
                                                   basCodesWithoutData()},
                                           TaxForm{"IAS", "Instalment Activity Statement", iasFieldCodes(),
                                                   iasCodesWithoutData()}),
                         [](const ::testing::TestParamInfo<TaxForm>& info) { return std::string(info.param.name); });

TEST(BasForm, G1CellsStandTwiceAndFillingByIdFillsBoth)
{
    QString html = templateHtml(QStringLiteral("BAS"));
    const QStringList ids = TemplateFiller::ElementIds(html);
    // G1 appears twice in basFieldCodes, so each of its three cells must also occur exactly twice
    // in the page.
    for (const char* id : {"G1_desc", "G1_code", "G1_data"})
        EXPECT_EQ(ids.count(QLatin1String(id)), 2) << id;
    EXPECT_EQ(TemplateFiller::InnerHtml(html, QStringLiteral("G1_desc")), "G1 description");

    // FillById returns how many elements it filled; 2 shows that a duplicated id is filled
    // everywhere, not only at its first match.
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("G1_desc"), QStringLiteral("Total sales")), 2);
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("G1_data"), QStringLiteral("12,345")), 2);
    const QStringList lines = renderedLines(html);
    EXPECT_EQ(lines.count(QStringLiteral("Total sales")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("12,345")), 2);
    // After filling, the placeholder text must be gone from both copies of the row.
    EXPECT_EQ(lines.count(QStringLiteral("G1 description")), 0);
}

TEST(BasForm, ShowsTheQuestionsInstructionsAndPlaceholdersOfThePaperForm)
{
    const QStringList lines = renderedLines(templateHtml(QStringLiteral("BAS")));
    // Printed on failure to name the caption that was not found in order.
    QString missing;
    // The G1 question must be found twice, once under each of the first two options.
    EXPECT_TRUE(containsInOrder(lines,
                                {"Option 1: Calculate GST and report quarterly",
                                 "Does the amount shown in G1 include GST ? Yes / No",
                                 "Option 2: Calculate GST and report annually",
                                 "Does the amount shown in G1 include GST ? Yes / No",
                                 "Option 3: Pay GST instalment amount", "G21", "XXX",
                                 "Write this amount at 1A in summary over the page",
                                 "OR if varying this amount, complete G22, G23, G24", "PAYG tax withheld",
                                 "Write W5 at 4 in summary below", "Summary", "Amounts you owe to the ATO",
                                 "Amounts the ATO owes you", "Prepaid GST", "Payment or refund ?.",
                                 "Is 8A more than 1B ?", "Yes, the amount at 9 is payable to the ATO", "9",
                                 "No, the amount at 9 is refundable to you"},
                                &missing))
        << missing.toStdString();
}

TEST(IasForm, ShowsItsOptionsAndTheRatePlaceholder)
{
    const QString html = templateHtml(QStringLiteral("IAS"));
    const QStringList lines = renderedLines(html);
    QString missing;
    EXPECT_TRUE(containsInOrder(lines,
                                {"Option 1: Pay a PAYG instalment amount", "PAYG tax withheld",
                                 "Option 2: Calculate PAYG instalment using income x rate", "T2", "X.XX", "%", "T3",
                                 "%", "Fringe benefits tax instalment", "Summary", "Is 8A more than 8B ?",
                                 "Yes, the amount at 9 is payable to the ATO",
                                 "No, the amount at 9 is refundable to you"},
                                &missing))
        << missing.toStdString();
    // T4 is listed twice in iasFieldCodes, so its data cell must also occur twice.
    EXPECT_EQ(TemplateFiller::ElementIds(html).count(QStringLiteral("T4_data")), 2);
}

} // namespace
