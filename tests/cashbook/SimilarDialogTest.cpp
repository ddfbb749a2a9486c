/*
 * Exercises the possible-duplicate dialog frmSimilar, first through its own members and then
 * through SimilarRows::Ask, which fills it from a Request, runs it modally and returns a Result.
 * Ask returns only when the dialog closes, so WindowPolls callbacks registered before each Ask
 * read the open window and close it.
 */
#include "WindowPolls.h"

#include "cashbook/SimilarRows.h"
#include "cashbook/screens/frmSimilar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(frmSimilarTest, KeysSortingAndTheCancelButton)
{
    frmSimilar s;
    // The key is taken from the leading digits of the first argument: "1234:" gives 1234, as
    // SelectedItem shows once that row is current.
    s.AddEntry("1234:", "02/03/2025", "Ten", 10.0, "1001", "0", 1);
    s.AddEntry("77:", "01/03/2025", "Nine fifty", 9.5, "1001", "0", 2);
    // No row is current yet, so the selected key is 0.
    EXPECT_EQ(s.SelectedItem(), 0);
    // With this rule on and no row current, Confirm is disabled; making a row current enables it.
    s.setConfirmNeedsSelection(true);
    EXPECT_FALSE(s.cmdConfirm->isEnabled());
    s.Lines->setCurrentItem(s.Lines->topLevelItem(0));
    EXPECT_EQ(s.SelectedItem(), 1234);
    EXPECT_TRUE(s.cmdConfirm->isEnabled());
    // A click on the amount column sorts ascending and a second click descending, so $9.50 and
    // then $10.00 comes first.
    s.Lines_ColumnClick(2);
    EXPECT_EQ(s.Lines->topLevelItem(0)->text(2), "$9.50");
    s.Lines_ColumnClick(2);
    EXPECT_EQ(s.Lines->topLevelItem(0)->text(2), "$10.00");
    s.Amount->setText("5");
    s.show();
    // Escape cancels: it sets Cancelled, empties Amount and hides the dialog.
    QTest::keyClick(&s, Qt::Key_Escape);
    EXPECT_TRUE(s.Cancelled);
    EXPECT_TRUE(s.Amount->text().isEmpty());
    EXPECT_FALSE(s.isVisible());
}

// The dialog asked by name: it shows the request (a row of no amount is not listed), answers the
// row chosen, and asked again on the same window shows only the new rows.
TEST(frmSimilarTest, AnswersARequest)
{
    frmSimilar s;
    SimilarRows::Request r;
    r.caption = "Payment transaction";
    r.explanation = "Choose one";
    r.confirmText = "&Assign";
    r.cancelText = "&New payment";
    r.confirmNeedsSelection = true;
    r.account = "1001";
    r.details = "Acme, EFT B77)";
    r.date = QDate(2025, 3, 4);
    r.amount = 120;
    // The row of amount 0 is not listed, so two rows show; the one at index 1 is the row of key 1,
    // whose invoice column holds 7.
    r.rows = {{5, QDate(2025, 3, 5), "bank", 120, "1001", 0, 1},
              {8, QDate(2025, 3, 6), "nothing", 0, "1001", 0, 2},
              {1, QDate(2025, 3, 2), "bank", 120, "1001", 7, 2}};
    bool confirmEnabled = true;
    int listed = 0;
    QString date, amount, invoice;
    // Answered in the dialog's modal run; the polls end with the test.
    WindowPolls polls;
    polls.whenModal<frmSimilar>([&](frmSimilar*) {
        confirmEnabled = s.cmdConfirm->isEnabled();
        listed = s.Lines->topLevelItemCount();
        date = s.PaymentDate->text();
        amount = s.Amount->text();
        invoice = s.Lines->topLevelItem(1)->text(5);
        s.Lines->setCurrentItem(s.Lines->topLevelItem(1));
        s.cmdConfirm->click();
    });
    // Ask waits in the modal run, where the callback reads the window and confirms the row of key
    // 1.
    SimilarRows::Result answer = SimilarRows::Ask(&s, r);
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.selected, 1);
    EXPECT_FALSE(confirmEnabled);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(date, "04/03/2025");
    EXPECT_EQ(amount, "$120.00");
    EXPECT_EQ(invoice, "7");
    EXPECT_EQ(s.cmdConfirm->text(), "&Assign");
    EXPECT_EQ(s.LabelInfoCaption->text(), "Payment transaction");

    // Asked again on the same window with one row, only that row is listed and none of the earlier
    // three.
    r.rows = {{9, QDate(2025, 3, 4), "again", 120, "1001", 0, 0}};
    polls.whenModal<frmSimilar>([&](frmSimilar*) {
        listed = s.Lines->topLevelItemCount();
        s.cmdCancel->click();
    });
    answer = SimilarRows::Ask(&s, r);
    EXPECT_FALSE(answer.confirmed);
    EXPECT_EQ(answer.selected, 0);
    EXPECT_EQ(listed, 1);

    // Not a possible-duplicate dialog: nothing confirmed.
    QLabel other;
    // Ask given a widget that is not an frmSimilar, or null, answers unconfirmed.
    EXPECT_FALSE(SimilarRows::Ask(&other, r).confirmed);
    EXPECT_FALSE(SimilarRows::Ask(nullptr, r).confirmed);
    polls.endWithTest();
}
