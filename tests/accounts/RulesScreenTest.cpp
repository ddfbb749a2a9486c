/*
 * Screen tests for frmAccountRules, the level-by-level grid of posting rules over the test chart.
 * They cover opening levels from a row's margin, the picker on the target columns, and deleting a
 * rule. SetUp requeries BAccountRules before each test so accounts have derived rule rows to show,
 * and rule() reads one field back from the table. Tests drive the form through margin clicks, the
 * detail buttons and the picker, then check both the grids and the table.
 */
#include "ScreenHelpers.h"
#include "TestPaths.h"

#include "accounts/PostingRules.h"
#include "accounts/screens/frmAccountRules.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DrillDownGrids.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

class RulesScreenTest : public TreeScreenFixture<frmAccountRules> {
protected:
    void SetUp() override
    {
        TreeScreenFixture::SetUp();
        // Rules are derived before any screen opens, so the grid has rows to show.
        PostingRules::Requery(db());
    }
    QString rule(const QString& account, const QString& field)
    {
        // The field name is spliced into the SQL, so only column names should be passed.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BAccountRules WHERE Account = ?").arg(field), {account}).toString();
    }

};

TEST_F(RulesScreenTest, TheRulesOfTheChartLevelByLevel)
{
    open();
    // Add-new and less-detail are off at the top level. Less-detail turns on once a second level
    // opens and off again when one level remains.
    EXPECT_FALSE(form->cmdAddNew->isEnabled());
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());
    DataFlexGrid* top = level(0);
    ASSERT_EQ(top->Cols(), 4);
    QStringList captions;
    for (int c = 0; c < 4; ++c) captions << top->Columns(c).Caption;
    EXPECT_EQ(captions, QStringList({"Description", "Account", "Debit", "Credit"}));
    EXPECT_TRUE(top->Columns(0).Locked);
    EXPECT_TRUE(top->Columns(1).SkipFocus);
    EXPECT_EQ(top->Columns(2).Style, ColumnStyle::DropDown);

    const int income = rowShowing(top, 0, "Income");
    // marginCellText counts grid rows from 1, hence + 1. "+" marks a row that has sub-accounts.
    EXPECT_EQ(top->core().marginCellText(income + 1), "+");
    clickMargin(top, income);
    ASSERT_EQ(form->dgAccounts->Count(), 2);
    EXPECT_EQ(level(1)->CornerText(), "1.");
    EXPECT_TRUE(form->cmdLessDetail->isEnabled());
    clickMargin(level(1), rowShowing(level(1), 0, "Sales"));
    ASSERT_EQ(form->dgAccounts->Count(), 3);
    EXPECT_EQ(rowShowing(level(2), 1, "1001.2"), 1);
    // Pending paints run before grab so the saved screenshot shows the opened levels.
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmAccountRules.png"));

    // A row without sub-accounts opens nothing on a click; » opens an empty level for it.
    QTest::mouseClick(form->cmdLessDetail, Qt::LeftButton);
    // After one less-detail press two levels remain. A margin click on an account without
    // sub-accounts keeps it at two, while more-detail still adds an empty third level.
    const int free = rowShowing(level(1), 0, "GST-free sales");
    clickMargin(level(1), free);
    EXPECT_EQ(form->dgAccounts->Count(), 2);
    QTest::mouseClick(form->cmdMoreDetail, Qt::LeftButton);
    ASSERT_EQ(form->dgAccounts->Count(), 3);
    EXPECT_EQ(form->Level(2)->RecordCount(), 0);
    QTest::mouseClick(form->cmdLessDetail, Qt::LeftButton);
    QTest::mouseClick(form->cmdLessDetail, Qt::LeftButton);
    EXPECT_EQ(form->dgAccounts->Count(), 1);
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());
}

TEST_F(RulesScreenTest, TheTargetPickerWritesOnlyAChangedAccount)
{
    open();
    clickMargin(level(0), rowShowing(level(0), 0, "Income"));
    DataFlexGrid* g = level(1);
    g->setRow(rowShowing(g, 1, "1002"));
    frmPicker* picker = GetPicker();
    // The Description and Account columns open no picker: Action stays 0.
    for (int col : {0, 1}) {
        g->setCol(col);
        g->core().dropDownButtonPressed();
        EXPECT_EQ(picker->Action(), 0) << col;
    }
    g->setCol(2);
    g->core().dropDownButtonPressed();
    // The Debit column opens the picker with Action 2, and its Tag is the column index as text.
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->Tag(), "2");
    // Putting back the value already there leaves the row unmodified, so nothing is written.
    picker->setValue(g->ColumnValue(2));
    g->core().CommitCell();
    EXPECT_FALSE(g->core().isModified());
    picker->Dismiss();

    g->setCol(3);
    g->core().dropDownButtonPressed();
    EXPECT_EQ(picker->Tag(), "3");
    // A different credit account is committed, and only CreditAccount changes; DebitAccount keeps
    // its derived value, the account's own code.
    picker->setValue("4008");
    picker->Dismiss();
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(rule("1002", "CreditAccount"), "4008");
    EXPECT_EQ(rule("1002", "DebitAccount"), "1002");
}

TEST_F(RulesScreenTest, ADeletedRuleIsDerivedAgainByTheNextRequery)
{
    // 1001's rule gets its own debit target, and 1001.1's rule is deleted before the requery
    // re-derives it.
    Db::exec(db(), "UPDATE BAccountRules SET DebitAccount = '1001', TaxAction = 'C' WHERE Account = '1001'");
    Db::exec(db(), "DELETE FROM BAccountRules WHERE Account = '1001.1'");
    PostingRules::Requery(db());
    open();
    clickMargin(level(0), rowShowing(level(0), 0, "Income"));
    clickMargin(level(1), rowShowing(level(1), 0, "Sales"));
    DataFlexGrid* g = level(2);
    g->setRow(rowShowing(g, 1, "1001.2"));
    // The table changes under the open grid, and PopulateRow (1-based) reloads the row so the grid
    // shows 4008.
    Db::exec(db(), "UPDATE BAccountRules SET DebitAccount = '4008' WHERE Account = '1001.2'");
    g->core().PopulateRow(g->Row() + 1);

    // Without the right to delete nothing goes.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    // Refused with one "Access denied" message, and the rule keeps its value.
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_EQ(rule("1001.2", "DebitAccount"), "4008");

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccountRules WHERE Account = '1001.2'").toInt(), 0);
    // The requery re-derives the deleted rule: Debit is the account's own code and Credit is
    // copied from its parent 1001.
    PostingRules::Requery(db());
    EXPECT_EQ(rule("1001.2", "DebitAccount"), "1001.2");
    EXPECT_EQ(rule("1001.2", "CreditAccount"), rule("1001", "CreditAccount")) << "the parent's redirection";
}
