/*
 * Exercises TemplateFiller on one small hand-written page in which each element covers a case: an
 * id inside an HTML comment, nested divs, an id used twice, a single-quoted id, void elements, a
 * hidden div with a child, and a box positioned in four length units. Every test that writes works
 * on its own copy of page, so the tests do not depend on the order they run in.
 */
#include "TemplateFiller.h"

#include <gtest/gtest.h>

namespace {

// The newline after each element lets tests match neighbouring markup, such as the line break
// before <table>.
const QString page = QStringLiteral(
    "<html><body>\n"
    "<!-- <span id=\"Logo\">old</span> -->\n"
    "<div id=\"Outer\"><div>inner <div>deeper</div></div><span id=\"Same\">a</span></div>\n"
    "<table><tbody id='Rows' class=\"Detail\"><tr><td>x</td></tr></tbody></table>\n"
    "<p>A<span id=\"Same\">b</span><br><img id=\"Pic\" src=\"\"></p>\n"
    "<div id=\"Hidden\" style=\"display: none; page-break-before: always\"><div id=\"Inside\">h</div></div>\n"
    "<div id=\"Box\" class=\"ChequeField\" data-left=\"58pt\" data-top=\"2.54cm\" data-width=\"1in\" "
    "data-height=\"96px\">Pay</div>\n"
    "</body></html>");

TEST(TemplateFiller, ListsIdsInOrderAndIgnoresComments)
{
    // Ids come in document order with repeats; Logo is left out because it stands inside a
    // comment.
    EXPECT_EQ(TemplateFiller::ElementIds(page),
              (QStringList{"Outer", "Same", "Rows", "Same", "Pic", "Hidden", "Inside", "Box"}));
}

TEST(TemplateFiller, FillReplacesTheWholeContentOfNestedElements)
{
    QString html = page;
    // Filling Outer replaces everything up to its own closing tag, including the nested divs and
    // the first Same span, so the nested closing tags are not taken as Outer's end.
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Outer"), QStringLiteral("new")), 1);
    EXPECT_TRUE(html.contains(QLatin1String("<div id=\"Outer\">new</div>\n<table>")));
    EXPECT_FALSE(html.contains(QLatin1String("deeper")));
}

TEST(TemplateFiller, FillFillsEveryElementWithTheId)
{
    QString html = page;
    // Both Same spans are filled, and the value goes in as raw markup, not escaped.
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Same"), QStringLiteral("<b>z</b>")), 2);
    EXPECT_EQ(html.count(QLatin1String("<span id=\"Same\"><b>z</b></span>")), 2);
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Rows"), QStringLiteral("<tr><td>1</td></tr>")), 1);
    // The single-quoted id is found, and its quotes and class attribute are kept as they were.
    EXPECT_TRUE(html.contains(QLatin1String("<tbody id='Rows' class=\"Detail\"><tr><td>1</td></tr></tbody>")));
}

TEST(TemplateFiller, LeavesCommentsEmptyElementsAndUnknownIdsAlone)
{
    QString html = page;
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Logo"), QStringLiteral("x")), 0);
    // Pic is an img and has no content to fill, so FillById reports 0.
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Pic"), QStringLiteral("x")), 0);
    EXPECT_EQ(TemplateFiller::FillById(html, QStringLiteral("Nowhere"), QStringLiteral("x")), 0);
    // None of the three calls may change the page at all.
    EXPECT_EQ(html, page);
}

TEST(TemplateFiller, ReadsContentAndAttributes)
{
    EXPECT_EQ(TemplateFiller::InnerHtml(page, QStringLiteral("Same")), "a");
    EXPECT_EQ(TemplateFiller::Attribute(page, QStringLiteral("Rows"), QStringLiteral("class")), "Detail");
    // An attribute present with an empty value reads as an empty string; InnerHtml of an unknown
    // id gives a null QString.
    EXPECT_EQ(TemplateFiller::Attribute(page, QStringLiteral("Pic"), QStringLiteral("src")), "");
    EXPECT_EQ(TemplateFiller::InnerHtml(page, QStringLiteral("Nowhere")), QString());
}

TEST(TemplateFiller, HiddenElementsCanBeShownOrRemoved)
{
    QString shown = page;
    EXPECT_EQ(TemplateFiller::ShowById(shown, QStringLiteral("Hidden")), 1);
    // ShowById removes only the display: none declaration and keeps the rest of the style.
    EXPECT_EQ(TemplateFiller::Attribute(shown, QStringLiteral("Hidden"), QStringLiteral("style")),
              "page-break-before: always");
    // Once shown, the div is no longer hidden, so nothing is removed.
    EXPECT_EQ(TemplateFiller::RemoveHidden(shown), 0);

    QString removed = page;
    // RemoveHidden removes the hidden div together with its child Inside and leaves the following
    // Box in place.
    EXPECT_EQ(TemplateFiller::RemoveHidden(removed), 1);
    EXPECT_FALSE(removed.contains(QLatin1String("Hidden")));
    EXPECT_FALSE(removed.contains(QLatin1String("Inside")));
    EXPECT_TRUE(removed.contains(QLatin1String("id=\"Box\"")));

    QString box = page;
    // RemoveById removes every element with the id, here both spans.
    EXPECT_EQ(TemplateFiller::RemoveById(box, QStringLiteral("Same")), 2);
    EXPECT_FALSE(box.contains(QLatin1String("Same")));
}

TEST(TemplateFiller, TokensAreReplacedAsText)
{
    const QString html = QStringLiteral("<span>{BusinessName}</span> {BusinessName} {Other}");
    // Values are HTML-escaped and every occurrence of the token is replaced; a token with no
    // value, like {Other}, stays as written.
    EXPECT_EQ(TemplateFiller::ReplaceTokens(html, {{QStringLiteral("BusinessName"), QStringLiteral("Smith & <Sons>")}}),
              "<span>Smith &amp; &lt;Sons&gt;</span> Smith &amp; &lt;Sons&gt; {Other}");
    EXPECT_EQ(TemplateFiller::ReplaceTokens(QStringLiteral("{BusinessInfo}"),
                                            {{QStringLiteral("BusinessInfo"), QStringLiteral("ABN 1\nPhone 2")}}),
              "ABN 1<br>Phone 2");
}

TEST(TemplateFiller, PositionedBoxesAreReadInPoints)
{
    const QList<TemplateFiller::PositionedBox> boxes = TemplateFiller::PositionedBoxes(page);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].id, "Box");
    EXPECT_EQ(boxes[0].className, "ChequeField");
    EXPECT_EQ(boxes[0].innerHtml, "Pay");
    // The Box lengths are 58pt, 2.54cm, 1in and 96px. At 72 points per inch, 2.54 cm per inch and
    // 96 CSS pixels per inch, the last three each come to 72 points.
    EXPECT_DOUBLE_EQ(boxes[0].rect.left(), 58);
    EXPECT_DOUBLE_EQ(boxes[0].rect.top(), 72);
    EXPECT_DOUBLE_EQ(boxes[0].rect.width(), 72);
    EXPECT_DOUBLE_EQ(boxes[0].rect.height(), 72);
    EXPECT_DOUBLE_EQ(TemplateFiller::LengthInPoints(QStringLiteral("19mm")), 19 * 72 / 25.4);
    // A bare number is taken as points, and text that is not a length gives 0.
    EXPECT_DOUBLE_EQ(TemplateFiller::LengthInPoints(QStringLiteral("12")), 12);
    EXPECT_DOUBLE_EQ(TemplateFiller::LengthInPoints(QStringLiteral("wide")), 0);
}

} // namespace
