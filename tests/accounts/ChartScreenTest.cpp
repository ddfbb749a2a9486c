/*
 * Drives the chart of accounts screen through its drill-down grids as a user would. It checks the
 * warning on first open, how levels open and close, what a new account is given, how renumbering
 * and deleting are confirmed or refused, the pickers of the role columns, and the posting rules
 * kept in step on close. Each test opens the screen with the fixture's open(), gives the fixture's
 * prompt its answers, and then reads both the grids and the tables through field, Db::scalar and
 * DumpTables. SetUp turns the warning off, and only the first test turns it back on.
 */
#include "ScreenHelpers.h"
#include "TableDump.h"
#include "TestPaths.h"

#include "accounts/PostingRules.h"
#include "accounts/screens/RegisterAccounts.h"
#include "accounts/screens/frmAccounts.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "platform/Recordset.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <memory>

class ChartScreenTest : public TreeScreenFixture<frmAccounts> {
protected:
    void SetUp() override
    {
        TreeScreenFixture::SetUp();
        // The warning is turned off here so that no opening message joins prompt.messages in the
        // tests that count them.
        env().SaveLocalSetting("DisableChartWarning", "1");
    }
    // Opens the level of the account shown in the deepest grid.
    void openAccount(const QString& description)
    {
        // The deepest grid is searched, so after Less Detail closes a level, the next call finds
        // its row in the level left open.
        DataFlexGrid* g = form->dgAccounts->Deepest();
        const int row = rowShowing(g, 0, description);
        // An ASSERT in a void helper ends only the helper, not the test. The streamed description
        // names the account that was not found.
        ASSERT_GE(row, 0) << description.toStdString();
        g->setRow(row);
        QTest::mouseClick(form->cmdMoreDetail, Qt::LeftButton);
    }
    // Types text into a cell of the deepest grid.
    void type(int row, int col, const QString& text)
    {
        DataFlexGrid* g = form->dgAccounts->Deepest();
        // The row is set only when it differs, so successive calls on one row edit that same row
        // until the test commits it.
        if (g->Row() != row) g->setRow(row);
        g->setCol(col);
        g->setColumnValue(col, text);
        // CommitCell takes the typed text into the row and leaves the row modified. The row
        // reaches the table only through the grid's Commit.
        g->core().CommitCell();
    }

};

TEST_F(ChartScreenTest, TheFirstOpenWarnsUntilCancelIsChosen)
{
    // The warning is turned back on for this test alone, and the source directory serves as the
    // application path for the help page the test then finds.
    env().SaveLocalSetting("DisableChartWarning", "0");
    env().setAppPath(sourceDir());
    // Yes is answered, and the screen still opens with the help window showing the chart page.
    prompt.answers = {MsgBox::Yes};
    open();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Chart of Accounts");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNoCancel) | int(MsgBox::Information));
    EXPECT_TRUE(prompt.messages[0].text.endsWith("Click 'Cancel' to avoid seeing this warning again."));
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->browser()->source().toString().contains("chart-of-accounts.html"));
    EXPECT_TRUE(HelpWindow::current()->browser()->toPlainText().contains("Setting up the chart of accounts"));
    HelpWindow::current()->close();
    EXPECT_TRUE(level(0)->isVisible()) << "the screen still opens";
    // Destroying the form lets the next open() build a new screen, which reads the setting again.
    form.reset();

    prompt.messages.clear();
    // Cancel is the answer that stores "1", so the third open shows no message at all.
    prompt.answers = {MsgBox::Cancel};
    open();
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(env().GetLocalSetting("DisableChartWarning", true), "1");
    form.reset();

    prompt.messages.clear();
    open();
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(ChartScreenTest, LevelsOpenUnderTheChosenRowAndCloseFromAbove)
{
    RegisterAccounts();
    ASSERT_TRUE(WindowRegistry::instance().hasScreen("frmAccounts"));
    QWidget* registered = WindowRegistry::instance().create("frmAccounts");
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->windowTitle(), "Chart of Accounts");
    // The window made by name is only checked for its title. The rest of the test uses the
    // fixture's screen.
    delete registered;

    open();
    EXPECT_EQ(form->dgAccounts->Count(), 1);
    EXPECT_FALSE(form->cmdAddNew->isEnabled());
    EXPECT_FALSE(form->cmdDelete->isEnabled());
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());
    EXPECT_EQ(level(0)->HeadLines(), 2);
    const int income = rowShowing(level(0), 0, "Income");
    ASSERT_GE(income, 0);
    // The core counts rows one further than rowShowing, so income + 1 is the margin of the Income
    // row, here and below.
    EXPECT_EQ(level(0)->core().marginCellText(income + 1), "+");

    clickMargin(level(0), income);
    ASSERT_EQ(form->dgAccounts->Count(), 2);
    // Once its level below is open, the row's margin shows an en dash instead of "+". Level 0 is
    // disabled and shrunk under 120 pixels.
    EXPECT_EQ(level(0)->core().marginCellText(income + 1), QString(QChar(0x2013)));
    EXPECT_FALSE(level(0)->isEnabled());
    EXPECT_LT(level(0)->height(), 120);
    EXPECT_EQ(level(1)->CornerText(), "1.");
    EXPECT_EQ(level(1)->HeadLines(), 0.25);
    EXPECT_TRUE(form->cmdAddNew->isEnabled());
    EXPECT_TRUE(form->cmdLessDetail->isEnabled());
    EXPECT_EQ(level(1)->Columns(0).Caption, "Sub-accounts");
    // Built-in sub-accounts are marked.
    const int free = rowShowing(level(1), 0, "GST-free sales");
    // A value of 0 means the cell has no colour of its own, while a built-in sub-account such as
    // Medical fees has one.
    EXPECT_EQ(level(1)->core().cellBackColour(free + 1, 1), 0u) << "an ordinary cell has no colour of its own";
    const int medical = rowShowing(level(1), 0, "Medical fees");
    EXPECT_NE(level(1)->core().cellBackColour(medical + 1, 1), 0u);

    clickMargin(level(1), rowShowing(level(1), 0, "Sales"));
    ASSERT_EQ(form->dgAccounts->Count(), 3);
    EXPECT_EQ(level(2)->CornerText(), "2.");
    EXPECT_EQ(rowShowing(level(2), 0, "Sales - goods"), 0);
    // Pending events are handled so the layout settles before the screenshot is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmAccounts.png"));

    // A press into level 0 closes both levels below it.
    QTableView* top = level(0)->innerGrid();
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, top->visualRect(top->model()->index(1, 1)).center());
    EXPECT_EQ(form->dgAccounts->Count(), 1);
    EXPECT_TRUE(level(0)->isEnabled());
    EXPECT_EQ(level(0)->core().marginCellText(income + 1), "+");
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());
    EXPECT_FALSE(form->cmdAddNew->isEnabled());
}

TEST_F(ChartScreenTest, AddProposesTheNextNumberWithTheParentsValues)
{
    // The range 1000 - 1999 has children 1001 and 1002, so the next free code under it is 1003.
    chart({{"1000 - 1999", "0", 1000, 1999, "TopLevelIncome", true, "GST", "Income"},
           {"1001", "1000 - 1999", 1001, 1001},
           {"1002", "1000 - 1999", 1002, 1002},
           {"4000", "0", 4000, 4000, "", false, "INP", "Interest"}});
    // The parent is given roles A and E and CashItem 0, so the new row can be seen taking them.
    Db::exec(db(), "UPDATE BAccounts SET DataEntryRole = 'A', ReportRole = 'E', CashItem = 0 WHERE Account = '1000 - 1999'");
    // The G lists are emptied so that afterwards G1 holds exactly the new account.
    setList("G1", "");
    setList("G2", "");
    setList("G3", "");
    open();
    openAccount("Income");
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    DataFlexGrid* g = level(1);
    EXPECT_EQ(g->ColumnValue(0).toString(), "New account");
    // The start and the end are both one past the highest child: 1002 + 1 = 1003.
    EXPECT_EQ(g->ColumnValue(1).toDouble(), 1003);
    EXPECT_EQ(g->ColumnValue(2).toDouble(), 1003);
    EXPECT_EQ(g->ColumnValue(3).toString(), "A");
    EXPECT_EQ(g->ColumnValue(4).toString(), "E");
    EXPECT_EQ(g->ColumnValue(5).toString(), "GST");
    EXPECT_FALSE(g->ColumnValue(6).toBool());
    ASSERT_TRUE(g->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(field("1003", "ParentAccount").toString(), "1000 - 1999");
    EXPECT_EQ(field("1003", "Level").toInt(), 1);
    EXPECT_EQ(field("1003", "Visible").toInt(), 1);
    EXPECT_EQ(field("1003", "DataEntryRole").toString(), "A");
    EXPECT_EQ(field("1003", "CashItem").toInt(), 0);
    EXPECT_EQ(list("G1"), R"("1003")");

    // Under a single-number account the step is a tenth.
    QTest::mouseClick(form->cmdLessDetail, Qt::LeftButton);
    openAccount("Interest");
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    // The account 4000 has equal start and end and no children, so the first sub-account is 4000 +
    // 0.1 = 4000.1.
    EXPECT_EQ(level(1)->ColumnValue(1).toDouble(), 4000.1);
    ASSERT_TRUE(level(1)->Commit());
    EXPECT_EQ(field("4000.1", "ParentAccount").toString(), "4000");
    EXPECT_EQ(field("4000", "HasChildren").toInt(), 1);
    EXPECT_EQ(field("4000.1", "CashItem").toInt(), 1);
    // The tax code INP comes from this parent, not from the range used before.
    EXPECT_EQ(field("4000.1", "TaxCode").toString(), "INP");
}

TEST_F(ChartScreenTest, ARenumberedRowKeepsItsEditsAndARefusedOneStaysInEditing)
{
    chart({{"1000", "0", 1000, 1000, "TopLevelIncome", true, "GST", "Income"},
           {"1001", "1000", 1001, 1001, "", false, "GST", "Sales"},
           {"1001.1", "1001", 1001.1, 1001.1, "", false, "GST", "Goods"},
           {"1002", "1000", 1002, 1002, "", false, "GST", "Fees"}});
    // A transaction on 1001 shows that renumbering carries the account's transactions along.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], Account) VALUES (1, '1001')");
    setList("G2", "");
    setList("G3", "");
    open();
    openAccount("Income");
    const int sales = rowShowing(level(1), 0, "Sales");
    type(sales, 0, "Sales of goods");
    // An end of 1009 turns the single code 1001 into the range "1001 - 1009". Yes answers the one
    // confirmation.
    type(sales, 2, "1009");
    prompt.answers = {MsgBox::Yes};
    ASSERT_TRUE(level(1)->Commit());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(field("1001 - 1009", "Description").toString(), "Sales of goods");
    EXPECT_EQ(Db::scalar(db(), "SELECT Account FROM BTransactions").toString(), "1001 - 1009");
    EXPECT_EQ(field("1001.1", "ParentAccount").toString(), "1001 - 1009");

    // Into an existing code: the collected message, Retry keeps the row in editing.
    const QStringList before = DumpTables(db(), {"BAccounts", "BTransactions"});
    const int fees = rowShowing(level(1), 0, "Fees");
    type(fees, 2, "1000");
    // A start and an end of 1000 collide with the existing account "1000".
    type(fees, 1, "1000");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(level(1)->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("An account with the code 1000 already exists."));
    // With Retry, the row stays in editing with column 1 current.
    EXPECT_EQ(level(1)->Col(), 1);
    EXPECT_EQ(DumpTables(db(), {"BAccounts", "BTransactions"}), before);

    // A renumbering that fails part-way is reported and leaves the row in editing.
    type(fees, 1, "1002");
    type(fees, 2, "1003");
    // The trigger aborts every update of BTransactions, and the transaction inserted next gives
    // the renumbering one to update. Both the account and the transaction keep 1002.
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE UPDATE ON main.BTransactions BEGIN SELECT RAISE(ABORT, 'forced'); END");
    Db::exec(db(), "INSERT INTO BTransactions ([Number], Account) VALUES (2, '1002')");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    EXPECT_FALSE(level(1)->Commit());
    Db::exec(db(), "DROP TRIGGER temp.fail");
    // The first message is the confirmation answered Yes, and the second is the Critical report of
    // the failure.
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].flags, MsgBox::Critical);
    EXPECT_TRUE(level(1)->core().isModified());
    EXPECT_EQ(field("1002", "EndRange").toDouble(), 1002);
    EXPECT_EQ(Db::scalar(db(), "SELECT Account FROM BTransactions WHERE [Number] = 2").toString(), "1002");

    // The window does not close while the row is refused.
    type(fees, 2, "1002");
    // The description is emptied, so closing meets a refused row. Retry keeps the window open, and
    // Cancel lets Commit succeed.
    type(fees, 0, "");
    prompt.answers = {MsgBox::Retry};
    form->close();
    EXPECT_TRUE(form->isVisible());
    prompt.answers = {MsgBox::Cancel};
    EXPECT_TRUE(level(1)->Commit());
}

TEST_F(ChartScreenTest, DeleteAsksAndRefusesAsTheAccountRequires)
{
    chart({{"1000 - 1999", "0", 1000, 1999, "TopLevelIncome", true, "GST", "Income"},
           {"1001", "1000 - 1999", 1001, 1001, "", false, "GST", "Sales"},
           {"1001.1", "1001", 1001.1, 1001.1, "", false, "GST", "Goods"},
           {"1004", "1000 - 1999", 1004, 1004, "", false, "GST", "Fees and commissions"},
           {"1100 - 1199", "1000 - 1999", 1100, 1199, "TopLevelMedicalIncome", true, "FRE", "Medical fees"}});
    open();
    openAccount("Income");
    DataFlexGrid* g = level(1);
    g->setRow(rowShowing(g, 0, "Medical fees"));
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    // A fixed account is refused before anything is asked.
    EXPECT_EQ(prompt.messages[0].text, "This is a fixed account and cannot be deleted.");

    g->setRow(rowShowing(g, 0, "Sales"));
    prompt.messages.clear();
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    // An account with sub-accounts is refused by its code.
    EXPECT_EQ(prompt.messages[0].text, "The account 1001 cannot be deleted: it has sub-accounts.");

    g->setRow(rowShowing(g, 0, "Fees and commissions"));
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Are you sure you want to delete the account 1004 Fees and commissions ?..");
    // An invalid value shows that the row is gone from the table, and the grid no longer shows it
    // either.
    EXPECT_FALSE(field("1004", "Account").isValid());
    EXPECT_EQ(rowShowing(g, 0, "Fees and commissions"), -1);
}

TEST_F(ChartScreenTest, TheRolePickersWriteOnlyAChangedValue)
{
    open();
    openAccount("Income");
    DataFlexGrid* g = level(1);
    frmPicker* picker = GetPicker();
    g->setRow(rowShowing(g, 0, "Sales"));
    // Columns 0, 1, 2 and 6 have no picker action.
    for (int col : {0, 1, 2, 6}) {
        g->setCol(col);
        g->core().dropDownButtonPressed();
        EXPECT_EQ(picker->Action(), 0) << col;
    }
    const struct {
        int col, action;
    } columns[] = {{3, 5}, {4, 6}, {5, 7}};
    for (const auto& c : columns) {
        g->setCol(c.col);
        g->core().dropDownButtonPressed();
        EXPECT_EQ(picker->Action(), c.action);
        // Setting the value already in the cell leaves the row unmodified.
        picker->setValue(g->ColumnValue(c.col));
        EXPECT_FALSE(g->core().isModified()) << c.col;
        picker->Dismiss();
    }
    g->setCol(5);
    g->core().dropDownButtonPressed();
    // A different value goes into the cell at once, and the row becomes modified only once the
    // cell is committed.
    picker->setValue("FRE");
    EXPECT_EQ(g->ColumnValue(5).toString(), "FRE");
    g->core().CommitCell();
    EXPECT_TRUE(g->core().isModified());
    picker->Dismiss();
}

TEST_F(ChartScreenTest, ClosingBringsThePostingRulesInStep)
{
    PostingRules::Requery(db());
    // The rule row of 1002 is removed, so the close must write exactly one back.
    Db::exec(db(), "DELETE FROM BAccountRules WHERE Account = '1002'");
    open();
    openAccount("Income");
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccountRules WHERE Account = '1002'").toInt(), 1);
}
