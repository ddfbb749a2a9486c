#include "Patience.h"
#include "DataFileFixture.h"
#include "UserInput.h"

#include "controls/widgets/NumberBox.h"
#include "invoices/screens/RegisterInvoices.h"
#include "invoices/screens/wizSchedule.h"
#include "ledger/screens/frmNewBudget.h"
#include "menu/screens/frmOptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

// Every box of an amount, a count or a rate follows one rule: a click selects its whole text, so
// what is typed replaces the figure shown; a text that is no number is refused with the box's own
// message when the box is left, and the focus comes back to it with the text selected; a figure
// taken is shown in the box's format once it is left.
class NumberBoxesScreenTest : public DataFileFixture {
protected:
    struct Box {
        const char* name;
        NumberBox::Kind kind;
        const char* message;
        const char* shown; // "1234" typed, once left
    };
    void check(QWidget* window, const QList<Box>& boxes, const char* away)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatienceMs));
        auto* elsewhere = window->findChild<QLineEdit*>(QLatin1String(away));
        ASSERT_NE(elsewhere, nullptr);
        for (const Box& b : boxes) {
            auto* box = window->findChild<QLineEdit*>(QLatin1String(b.name));
            ASSERT_NE(box, nullptr) << b.name;
            QStringList bad = {"abc", "12a", "1..5", "$", "200$0.00"};
            if (b.kind == NumberBox::Kind::Count) bad << "1.5" << "-2";
            if (b.kind == NumberBox::Kind::Rate) bad << "5%%";
            // The first text typed after a click; each later one over the refused text, left selected.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            for (const QString& text : bad) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(b.name), text)));
                prompt.messages.clear();
                QTest::keyClicks(QApplication::focusWidget(), text);
                EXPECT_EQ(box->text(), text) << "what is typed replaces the text";
                QTest::mouseClick(elsewhere, Qt::LeftButton);
                ASSERT_EQ(prompt.messages.size(), 1);
                EXPECT_EQ(prompt.messages[0].text, QLatin1String(b.message));
                EXPECT_TRUE(box->hasFocus());
                EXPECT_EQ(box->selectedText(), text);
            }
            prompt.messages.clear();
            QTest::keyClicks(QApplication::focusWidget(), "1234");
            QTest::mouseClick(elsewhere, Qt::LeftButton);
            EXPECT_TRUE(prompt.messages.isEmpty()) << b.name;
            EXPECT_TRUE(elsewhere->hasFocus()) << b.name;
            EXPECT_EQ(box->text(), QLatin1String(b.shown)) << b.name;
        }
    }
};

TEST_F(NumberBoxesScreenTest, TheScheduledPaymentWizard)
{
    RegisterInvoices();
    auto w = std::make_unique<wizSchedule>();
    check(w.get(),
          {{"txtNumber", NumberBox::Kind::Count, "The number of payments must be a whole number from 1 to 9999", "1234"},
           {"txtAmount", NumberBox::Kind::Money, "You must enter the amount of each repayment", "$1,234.00"},
           {"txtFreq", NumberBox::Kind::Count, "You must specify the frequency of repayments", "1234"}},
          "txtName");
}

TEST_F(NumberBoxesScreenTest, TheNewBudget)
{
    frmNewBudget w;
    check(&w, {{"txtBalance", NumberBox::Kind::Money,
                "The opening cash at bank is not an amount. Please enter a figure such as 1,500.00.", "$1,234.00"}},
          "txtName");
}

TEST_F(NumberBoxesScreenTest, TheSettings)
{
    frmOptions w;
    check(&w,
          {{"txtSimilarDateRange", NumberBox::Kind::Count, "The date range must be a whole number of days.", "1234"},
           {"txtSimilarAmountRange", NumberBox::Kind::Figure, "The amount range must be a numeric value.", "1234"}},
          "txtLogo");
}

// A click into a text the wizard filled in selects all of it: what is typed replaces it.
TEST_F(NumberBoxesScreenTest, AClickIntoAWizardsFilledInTextSelectsItAll)
{
    RegisterInvoices();
    auto w = std::make_unique<wizSchedule>();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), kPatienceMs));
    const struct {
        const char* box;
        const char* typed;
    } cases[] = {{"txtName", "Office rent"}, {"txtStartDate", "01/08/2026"}};
    for (const auto& c : cases) {
        auto* box = w->findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        ASSERT_FALSE(box->text().isEmpty()) << c.box;
        ASSERT_TRUE(UserInput::click(box));
        ASSERT_TRUE(UserInput::type(QLatin1String(c.typed)));
        EXPECT_EQ(box->text(), QLatin1String(c.typed)) << c.box;
        // A second click places the caret.
        ASSERT_TRUE(UserInput::click(box, QPoint(2, box->height() / 2)));
        EXPECT_FALSE(box->hasSelectedText()) << c.box;
    }
}

// What each kind takes, and how each shows what it took.
TEST(NumberBoxRule, WhatEachKindTakes)
{
    using NumberBox::Kind;
    const struct {
        Kind kind;
        const char* text;
        bool taken;
    } cases[] = {
        {Kind::Money, "", true},         {Kind::Money, "$1,234.50", true}, {Kind::Money, "-5", true},
        {Kind::Money, "(5.00)", true},   {Kind::Money, "10000", true},     {Kind::Money, "200$0.00", false},
        {Kind::Money, "abc", false},     {Kind::Money, "1e999", false},    {Kind::Money, "1,2,3", false},
        {Kind::Count, "12", true},       {Kind::Count, " 3 ", true},       {Kind::Count, "", false},
        {Kind::Count, "1.5", false},     {Kind::Count, "-2", false},       {Kind::Count, "1 2", false},
        {Kind::Rate, "7.5", true},       {Kind::Rate, "12.000%", true},    {Kind::Rate, "", false},
        {Kind::Rate, "$5", false},       {Kind::Rate, "5%%", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberBox::Accepts(c.kind, QLatin1String(c.text)), c.taken) << c.text;
    const struct {
        Kind kind;
        const char* text;
        const char* shown;
    } shown[] = {
        {Kind::Money, "10000", "$10,000.00"}, {Kind::Money, " 25 ", "$25.00"}, {Kind::Money, "", "$0.00"},
        {Kind::Money, "$1,234.5", "$1,234.50"}, {Kind::Count, " 007", "7"},    {Kind::Rate, "25", "25.00%"},
        {Kind::Rate, "7.5%", "7.50%"},         {Kind::Figure, "$25.00", "25"}, {Kind::Figure, "0.5", "0.5"},
        {Kind::Rate, "7.125", "7.125%"},       {Kind::Rate, "7.1256%", "7.1256%"},
    };
    for (const auto& s : shown) EXPECT_EQ(NumberBox::Shown(s.kind, QLatin1String(s.text)), QLatin1String(s.shown)) << s.text;
}
