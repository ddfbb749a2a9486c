#include "DataFileFixture.h"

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
// message when the box is left, and the focus comes back to it with the text selected.
class NumberBoxesScreenTest : public DataFileFixture {
protected:
    struct Box {
        const char* name;
        NumberBox::Kind kind;
        const char* message;
    };
    void check(QWidget* window, const QList<Box>& boxes, const char* away)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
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
            QTest::keyClicks(QApplication::focusWidget(), "12");
            QTest::mouseClick(elsewhere, Qt::LeftButton);
            EXPECT_TRUE(prompt.messages.isEmpty()) << b.name;
            EXPECT_TRUE(elsewhere->hasFocus()) << b.name;
        }
    }
};

TEST_F(NumberBoxesScreenTest, TheScheduledPaymentWizard)
{
    RegisterInvoices();
    auto w = std::make_unique<wizSchedule>();
    check(w.get(),
          {{"txtNumber", NumberBox::Kind::Count, "The number of payments must be a whole number from 1 to 9999"},
           {"txtAmount", NumberBox::Kind::Money, "You must enter the amount of each repayment"},
           {"txtFreq", NumberBox::Kind::Count, "You must specify the frequency of repayments"}},
          "txtName");
}

TEST_F(NumberBoxesScreenTest, TheNewBudget)
{
    frmNewBudget w;
    check(&w, {{"txtBalance", NumberBox::Kind::Money,
                "The opening cash at bank is not an amount. Please enter a figure such as 1,500.00."}},
          "txtName");
}

TEST_F(NumberBoxesScreenTest, TheSettings)
{
    frmOptions w;
    check(&w,
          {{"txtSimilarDateRange", NumberBox::Kind::Count, "The date range must be a whole number of days."},
           {"txtSimilarAmountRange", NumberBox::Kind::Money, "The amount range must be a numeric value."}},
          "txtLogo");
}

// What each kind takes.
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
}
