/*
 * Tests the consolidate dialog that the cashbook's receipts side opens, which groups ticked
 * receipts under one new bank row. The fixture seeds five May 2026 receipts, opens the cashbook
 * with the clock at 14/05/2026 10:15, switches to receipts and clicks Consolidate, keeping the
 * dialog in a guarded pointer. Tests tick lines and read the running Amount, search with the
 * filter and sort by the hidden amount column. Other tests confirm or cancel the dialog and then
 * check BTransactions for the bank row numbered 900 and the ParentNumber of the receipts it
 * grouped.
 */
#include "Patience.h"
#include "CashbookScreenFixture.h"
#include "TestPaths.h"
#include "WindowActivation.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/screens/frmConsolidate.h"
#include "cashbook/screens/frmTransactions.h"
#include "controls/DataFlexGridCore.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

namespace {
const QDateTime kConsolidateScreenNow(QDate(2026, 5, 14), QTime(10, 15));
}

class ConsolidateScreenTest : public CashbookScreenFixture {
protected:
    // 900 is the number the tests then expect the new bank row to have.
    ConsolidateScreenTest() : CashbookScreenFixture(kConsolidateScreenNow, 900) {}
    void SetUp() override
    {
        CashbookScreenFixture::SetUp();
        int n = 1;
        // Numbered 1 to 5 and dated 2 to 6 May; the "Bank" row and the negative refund are not
        // offered, leaving Jones, Smith cheque and smithers.
        for (const auto& r : QList<QPair<QString, double>>{
                 {"Jones", 100}, {"Smith cheque", 250.5}, {"smithers", 49.5}, {"Bank", 70}, {"Refund", -5}}) {
            CashbookRecord::Insert(db(), {{"Number", n}, {"Date", QDate(2026, 5, n + 1)}, {"Payment", false},
                                          {"Details", r.first}, {"Account", "3001"}, {"Amount", r.second},
                                          {"AmountMultiplier", 1}});
            ++n;
        }
        open();
        // An ASSERT inside open() only leaves open(), so SetUp checks for a fatal failure itself
        // before using the form.
        ASSERT_FALSE(HasFatalFailure());
        form->optReceipts->setChecked(true);
        ASSERT_TRUE(form->cmdConsolidate->isVisible());
        form->cmdConsolidate->click();
        // The dialog is a child of the cashbook form, so it is found there rather than as a
        // top-level window.
        dialog = form->findChild<frmConsolidate*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kPatienceMs));
    }
    void TearDown() override
    {
        delete other;
        CashbookScreenFixture::TearDown();
    }
    // Items come in the list's current order, which a header click changes.
    QTreeWidgetItem* line(int i) { return dialog->Lines->topLevelItem(i); }
    QString money(double v) { return vb::FormatNumber(v, "Currency"); }

    QPointer<frmConsolidate> dialog;
    QWidget* other = nullptr;
};

TEST_F(ConsolidateScreenTest, TickingAddsUpAndTheSearchSelectsOrSaysNoMatch)
{
    ASSERT_EQ(dialog->Lines->topLevelItemCount(), 3); // no bank row, no refund
    EXPECT_EQ(dialog->PaymentDate->text(), "14/05/2026");
    EXPECT_EQ(dialog->Amount->text(), money(0));
    for (int i = 0; i < 3; ++i) line(i)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog->Amount->text(), money(400));
    line(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dialog->Amount->text(), money(149.5));

    dialog->optFilter->setChecked(true);
    dialog->txtFilterPayee->setText("SMI");
    dialog->cmdFilterClose->click();
    EXPECT_EQ(dialog->Lines->currentItem(), line(1));
    EXPECT_FALSE(dialog->Filter->isVisible());

    dialog->optFilter->setChecked(true);
    // No line's invoice matches "abc", so the result label reports it.
    dialog->txtFilterInvoice->setText("abc");
    dialog->cmdFilterClose->click();
    EXPECT_TRUE(dialog->LabelResult->text().endsWith("<br><b>No match found</b>"));
    dialog->layout()->activate();
    EXPECT_TRUE(dialog->grab().save(testOutputDir() + "/frmConsolidate.png"));

    // The hidden amount column sorts "Still Due".
    dialog->Lines->header()->sectionClicked(2);
    EXPECT_EQ(line(0)->text(1), "smithers");
    dialog->Lines->header()->sectionClicked(2);
    EXPECT_EQ(line(0)->text(1), "Smith cheque");
}

TEST_F(ConsolidateScreenTest, ConfirmChecksTheDateThenWritesTheBankRowAtTheMonthLevel)
{
    line(0)->setCheckState(0, Qt::Checked);
    line(2)->setCheckState(0, Qt::Checked);
    // Day 35 is no date: one message, the dialog stays with its total, and the only "Bank" row is
    // still the seeded one.
    dialog->PaymentDate->setText("35/05/2026");
    dialog->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Amount->text(), money(149.5));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Details = 'Bank'").toInt(), 1);

    dialog->PaymentDate->setText("20/05/2026");
    const QString account = dialog->Account;
    dialog->cmdConfirm->click();
    EXPECT_FALSE(dialog->isVisible());
    // Confirming hides the dialog and clears its fields.
    EXPECT_TRUE(dialog->PaymentDate->text().isEmpty());
    QSqlQuery q = Db::exec(db(), "SELECT ParentNumber, HasChildren, Amount, SortDate, Account FROM BTransactions WHERE Number = 900");
    ASSERT_TRUE(q.next());
    // At the month level the bank row is top-level (ParentNumber 0) and marked as having children.
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 149.5);
    EXPECT_EQ(vb::DateFromSql(q.value(3)), QDate(2026, 5, 20));
    EXPECT_EQ(q.value(4).toString(), account);
    // The ticked lines were Jones (1) and smithers (3): 100 + 49.5 = 149.5.
    EXPECT_EQ(Db::scalar(db(), "SELECT GROUP_CONCAT(Number) FROM BTransactions WHERE ParentNumber = 900").toString(), "1,3");
    // The month's receipts show the bank row, and no longer the grouped receipts.
    QList<int> shown;
    // A clone is walked so the grid's own cursor does not move.
    auto rs = form->DeepestGrid()->core().RecordsetClone();
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) shown << rs->Value("Number").toInt();
    EXPECT_TRUE(shown.contains(900));
    EXPECT_FALSE(shown.contains(1));
}

TEST_F(ConsolidateScreenTest, ClickingIntoTheCashbookClosesTheDialogWithoutWriting)
{
    showActive(dialog.data());
    line(0)->setCheckState(0, Qt::Checked);
    // Activation moving elsewhere closes the dialog without writing; the object itself survives
    // with its amount cleared.
    activateOther(other);
    EXPECT_TRUE(closes(dialog.data()));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->Amount->text().isEmpty());
    // Still the five seeded rows.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 5);

    // The next click makes a new dialog; the old one goes.
    form->cmdConsolidate->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kPatienceMs));
    ASSERT_EQ(form->findChildren<frmConsolidate*>().size(), 1);
    EXPECT_EQ(form->findChild<frmConsolidate*>()->Lines->topLevelItemCount(), 3);
}

TEST_F(ConsolidateScreenTest, AtASubDetailLevelTheBankRowStandsUnderThatLevelsParent)
{
    // The dialog SetUp opened is cancelled first, so only the one opened at the sub-level takes
    // part.
    dialog->cmdCancel->click();
    // A deposit of 70 whose two lines, Cash 30 and Cheque Smith 40, give the sub-level its
    // receipts.
    CashbookRecord::Insert(db(), {{"Number", 10}, {"Date", QDate(2026, 5, 20)}, {"Payment", false}, {"Details", "Deposit"},
                                  {"Account", "3001"}, {"Amount", 70.0}, {"AmountMultiplier", 1}, {"HasChildren", true}});
    for (int n : {11, 12})
        CashbookRecord::Insert(db(), {{"Number", n}, {"ParentNumber", 10}, {"Date", QDate(2026, 5, 20)}, {"Payment", false},
                                      {"Details", n == 11 ? "Cash" : "Cheque Smith"}, {"Account", "3001"},
                                      {"Amount", n == 11 ? 30.0 : 40.0}, {"AmountMultiplier", 1}});
    form->LoadMonth();
    DataFlexGrid* month = form->DeepestGrid();
    int row = 0;
    auto rs = month->core().RecordsetClone();
    // Counts rows until the deposit, so its grid row can be selected.
    for (rs->MoveFirst(); !rs->isEOF() && rs->Value("Number").toInt() != 10; rs->MoveNext()) ++row;
    month->setRow(row);
    form->cmdMoreDetail->click();
    ASSERT_EQ(form->ActiveGrid->size(), 2);

    form->cmdConsolidate->click();
    frmConsolidate* lines = nullptr;
    // Waits for the visible dialog, since a hidden one from SetUp may still be among the form's
    // children.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (frmConsolidate* d : form->findChildren<frmConsolidate*>())
                if (d->isVisible()) lines = d;
            return lines != nullptr;
        },
        kPatienceMs));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Lines->topLevelItemCount(), 2);
    lines->Lines->topLevelItem(0)->setCheckState(0, Qt::Checked);
    lines->Lines->topLevelItem(1)->setCheckState(0, Qt::Checked);
    lines->cmdConfirm->click();
    // At the sub-level the bank row goes under the deposit (10), and both lines move under it.
    EXPECT_EQ(Db::scalar(db(), "SELECT ParentNumber FROM BTransactions WHERE Number = 900").toInt(), 10);
    EXPECT_EQ(Db::scalar(db(), "SELECT GROUP_CONCAT(Number) FROM BTransactions WHERE ParentNumber = 900").toString(), "11,12");
    auto shown = form->DeepestGrid()->core().RecordsetClone();
    // The deposit's lines now show only the bank row.
    ASSERT_EQ(shown->RecordCount(), 1);
    shown->MoveFirst();
    EXPECT_EQ(shown->Value("Number").toInt(), 900);
}
