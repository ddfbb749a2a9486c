/*
 * Tests the BAS rules editor frmTaxformRules over a chart and rule set that SetUp rebuilds.
 * Account-list rules appear in dgAccounts[0] and formula rules in dgFormula[0]. A cell button
 * opens the SelectAccounts panel, which moves accounts between AccountList (counted in the box)
 * and ExceptList (left out); OK writes the exceptions to UserExceptions. The helpers click cells
 * and type as a user does, and column() reads the stored rule back. The last two tests go through
 * the menu and the command service to derive AccountList, work out the totals and write the
 * workbook.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "controls/widgets/DataFlexGrid.h"
#include "ledger/screens/RegisterLedger.h"
#include "ledger/screens/frmTaxformRules.h"
#include "menu/screens/frmMenu.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

// The rules editor over a small chart: heading 100 (NT, role "TopIncome") with the GST accounts
// 101, 102 and 103 under it; the rules G1 (those accounts), G10 (none selected) and the formula
// box 1A.
class TaxformRulesScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Both tables are emptied first, so only the accounts and rules inserted here exist.
        Db::exec(db(), "DELETE FROM BAccounts");
        Db::exec(db(), "DELETE FROM BTaxFormRules");
        // Each tuple is an account, its parent, its tax code and its role; the empty QVariant
        // stores a NULL role, and the accounts' descriptions become "Sales 101" and so on.
        for (const auto& [code, parent, tax, role] :
             QList<std::tuple<QString, QString, QString, QVariant>>{{"100", "0", "NT", "TopIncome"},
                                                                    {"101", "100", "GST", {}},
                                                                    {"102", "100", "GST", {}},
                                                                    {"103", "100", "GST", {}}})
            Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, Description, TaxCode, SpecialRole) "
                           "VALUES (?, ?, ?, ?, ?)",
                     {code, parent, "Sales " + code, tax, role});
        // G10 has no selection, and its exceptions name 102 and GONE, an account that is not in
        // the chart.
        rule("G10", "Capital purchases", "{Account List}", QVariant(), "\"102\",\"GONE\"");
        // G1 selects by the role "TopIncome", which heading 100 carries.
        rule("G1", "Total sales", "{Account List}", "\"TopIncome\"", QVariant());
        rule("1A", "GST on sales", "G1 / \"11\"", QVariant(), QVariant());
        // G7 has no formula, yet it is still listed with the formula rules.
        rule("G7", "Adjustments", QVariant(), QVariant(), QVariant());
    }
    void TearDown() override
    {
        // The form is destroyed first; then every window the registry still lists is deleted and
        // deferred deletes are flushed, so no window outlives the data file.
        form.reset();
        WindowRegistry::instance().registerScreen("frmTaxformRules", {});
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    void rule(const QString& field, const QString& description, const QVariant& formula, const QVariant& select,
              const QVariant& userExceptions)
    {
        Db::exec(db(),
                 "INSERT INTO BTaxFormRules (FormCode, FieldCode, Description, Formula, SelectAccounts, SelectTaxCode, "
                 "UserExceptions) VALUES ('BAS', ?, ?, ?, ?, '\"GST\"', ?)",
                 {field, description, formula, select, userExceptions});
    }
    QVariant column(const QString& field, const QString& name)
    {
        // The column name is spliced in and the field code is bound; a missing rule gives an
        // invalid QVariant.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BTaxFormRules WHERE FieldCode = ?").arg(name), {field});
    }
    void open()
    {
        form = std::make_unique<frmTaxformRules>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void clickCell(DataFlexGrid* grid, int row, int col)
    {
        QTableView* t = grid->innerGrid();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
    }
    // Unlike GridScreenTest's type(), no Return is pressed, so the caller chooses Return or Tab to
    // leave the cell.
    void type(const QString& text)
    {
        UserInput::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus(), Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(focus(), text);
    }
    QStringList fields(DataFlexGrid* grid)
    {
        QStringList codes;
        // Core row 0 is not a rule row, so counting starts at 1; core column 1 is the field code.
        for (int r = 1; r < grid->core().rowCount(); ++r) codes << grid->core().cellText(r, 1);
        return codes;
    }
    // Opens the account selection panel of the account-list row.
    void openPanel(int row)
    {
        // Column 2 of the account grid is the selection cell; its editor holds the tool button
        // that opens the panel.
        clickCell(form->dgAccounts[0], row, 2);
        auto* button = form->dgAccounts[0]->editorWidget()->findChild<QToolButton*>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(form->SelectAccounts->isVisible());
    }
    static QStringList entries(QTreeWidget* list)
    {
        QStringList codes;
        for (int i = 0; i < list->topLevelItemCount(); ++i) codes << list->topLevelItem(i)->text(0);
        return codes;
    }
    static void select(QTreeWidget* list, const QString& code)
    {
        // Focus moves to the list first, then the item whose first column equals code becomes
        // current.
        list->setFocus();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == code) list->setCurrentItem(list->topLevelItem(i));
    }

    std::unique_ptr<frmTaxformRules> form;
};

TEST_F(TaxformRulesScreenTest, GridsShowTheRulesOfTheFormInTheirOrder)
{
    open();
    EXPECT_EQ(form->windowTitle(), "BAS and IAS account selection");
    // G1 is listed before G10 even though G10 was inserted first.
    EXPECT_EQ(fields(form->dgAccounts[0]), QStringList({"G1", "G10"}));
    // For account-list rules the selection cell shows "(click to adjust)" in place of a formula.
    EXPECT_EQ(form->dgAccounts[0]->core().cellText(1, 3), "(click to adjust)");
    EXPECT_EQ(fields(form->dgFormula[0]), QStringList({"1A", "G7"}));
    EXPECT_EQ(form->dgFormula[0]->core().cellText(1, 3), "G1 / \"11\"");
}

TEST_F(TaxformRulesScreenTest, AFormulaIsStoredInTheFormTheCalculationReads)
{
    open();
    clickCell(form->dgFormula[0], 0, 2);
    // Typed in lower case with irregular spaces, it is stored as "G1 + G2 - 1A": upper case with
    // one space around each operator.
    type("g1+g2- 1a");
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(form->dgFormula[0]->Commit());
    EXPECT_EQ(column("1A", "Formula").toString(), "G1 + G2 - 1A");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(TaxformRulesScreenTest, ANewAccountListRowAndTheValidationOfBothGrids)
{
    open();
    // Without a field code: the message, and the cursor in the field column.
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    // The added row is model row 2, after G1 and G10; column 1 is its description.
    clickCell(form->dgAccounts[0], 2, 1);
    type("Other sales");
    QTest::keyClick(focus(), Qt::Key_Return);
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(form->dgAccounts[0]->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Field code cannot be empty.\r\n")) << prompt.messages[0].text.toStdString();
    // Retry puts the cursor back in the field code column.
    EXPECT_EQ(form->dgAccounts[0]->Col(), 0);

    // With one: saved as an account-list box of the BAS.
    clickCell(form->dgAccounts[0], 2, 0);
    type("G99");
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(form->dgAccounts[0]->Commit());
    // A saved row of this grid gets the account-list formula and the BAS form code without either
    // being typed.
    EXPECT_EQ(column("G99", "Formula").toString(), "{Account List}");
    EXPECT_EQ(column("G99", "FormCode").toString(), "BAS");
    EXPECT_EQ(column("G99", "Description").toString(), "Other sales");

    // A formula row left without a formula.
    prompt.messages.clear();
    form->dgFormula[0]->AddNew();
    clickCell(form->dgFormula[0], 2, 0);
    type("G98");
    // Tab moves from the field code to the description.
    QTest::keyClick(focus(), Qt::Key_Tab);
    type("Computed");
    QTest::keyClick(focus(), Qt::Key_Return);
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(form->dgFormula[0]->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Formula cannot be empty.\r\n")) << prompt.messages[0].text.toStdString();
    // The missing formula sends the cursor to the formula column, column 2.
    EXPECT_EQ(form->dgFormula[0]->Col(), 2);
    EXPECT_FALSE(column("G98", "FieldCode").isValid()) << "a refused row is not written";

    // Closing is refused while that row cannot be saved.
    prompt.answers = {MsgBox::Retry};
    // Closing tries to save the row; with Retry the close is refused and the form stays open.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(TaxformRulesScreenTest, ThePanelMovesAccountsOutOfTheBoxAndBack)
{
    open();
    openPanel(0);
    EXPECT_EQ(form->Label[1]->text(), "Adjust account selection for field G1:");
    // Heading 100 is not listed, only the GST accounts under it; each item keeps its quoted code
    // as user data.
    EXPECT_EQ(entries(form->AccountList), QStringList({"101", "102", "103"}));
    EXPECT_TRUE(entries(form->ExceptList).isEmpty());
    EXPECT_EQ(form->AccountList->topLevelItem(0)->text(1), "Sales 101");
    EXPECT_EQ(form->AccountList->topLevelItem(0)->data(0, Qt::UserRole).toString(), "\"101\"");

    select(form->AccountList, "102");
    EXPECT_TRUE(form->SelectOne->isEnabled());
    // Only the button for the list that has a current item is enabled.
    EXPECT_FALSE(form->DeselectOne->isEnabled());
    QTest::mouseClick(form->SelectOne, Qt::LeftButton);
    EXPECT_EQ(entries(form->ExceptList), QStringList({"102"}));
    form->grab().save(testOutputDir() + "/frmTaxformRules.png");
    QTest::mouseClick(form->SelectOK, Qt::LeftButton);
    EXPECT_FALSE(form->SelectAccounts->isVisible());
    // OK stores the left-out accounts as quoted codes.
    EXPECT_EQ(column("G1", "UserExceptions").toString(), "\"102\"");

    // Opened again: on the right, not on the left.
    openPanel(0);
    EXPECT_EQ(entries(form->AccountList), QStringList({"101", "103"}));
    EXPECT_EQ(entries(form->ExceptList), QStringList({"102"}));
    select(form->ExceptList, "102");
    EXPECT_TRUE(form->DeselectOne->isEnabled());
    QTest::mouseClick(form->DeselectOne, Qt::LeftButton);
    // The returned account comes back at the top of the left list, not in code order.
    EXPECT_EQ(entries(form->AccountList), QStringList({"102", "101", "103"}));
    QTest::mouseClick(form->SelectOK, Qt::LeftButton);
    // With nothing left out, UserExceptions is stored as an empty string.
    EXPECT_EQ(column("G1", "UserExceptions").toString(), "");
}

TEST_F(TaxformRulesScreenTest, AnExceptionOfADeletedAccountIsDroppedAtTheNextSave)
{
    open();
    openPanel(1);
    EXPECT_EQ(form->Label[1]->text(), "Adjust account selection for field G10:");
    EXPECT_TRUE(entries(form->AccountList).isEmpty()) << "nothing is selected";
    // GONE is not in the chart, so only 102 is shown as left out.
    EXPECT_EQ(entries(form->ExceptList), QStringList({"102"}));
    // Past the end of the empty left list the account goes last.
    select(form->ExceptList, "102");
    QTest::mouseClick(form->DeselectOne, Qt::LeftButton);
    EXPECT_EQ(entries(form->AccountList), QStringList({"102"}));
    select(form->AccountList, "102");
    QTest::mouseClick(form->SelectOne, Qt::LeftButton);
    QTest::mouseClick(form->SelectOK, Qt::LeftButton);
    // The save writes only what the panel shows, so GONE is dropped.
    EXPECT_EQ(column("G10", "UserExceptions").toString(), "\"102\"");
}

TEST_F(TaxformRulesScreenTest, TheButtonOfANewRuleSavesItBeforeThePanelOpens)
{
    open();
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    clickCell(form->dgAccounts[0], 2, 0);
    type("G98");
    QTest::keyClick(focus(), Qt::Key_Tab);
    type("Other sales");
    QTest::keyClick(focus(), Qt::Key_Return);
    // The button on the unsaved row saves it first: the formula is already stored while the panel
    // is open.
    openPanel(2);
    EXPECT_EQ(form->Label[1]->text(), "Adjust account selection for field G98:");
    EXPECT_EQ(column("G98", "Formula").toString(), "{Account List}");
    EXPECT_TRUE(entries(form->AccountList).isEmpty());
    QTest::mouseClick(form->SelectOK, Qt::LeftButton);
    EXPECT_EQ(column("G98", "UserExceptions").toString(), "");
    EXPECT_EQ(column("G1", "UserExceptions").toString(), "") << "no other rule is touched";
}

TEST_F(TaxformRulesScreenTest, DeletingNeedsTheRight)
{
    Db::exec(db(), "DELETE FROM UUsers");
    // The user may not delete, so the delete is refused with an "Access denied" message and G1
    // stays.
    Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 0)");
    open();
    clickCell(form->dgAccounts[0], 0, 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_TRUE(column("G1", "FieldCode").isValid());

    prompt.messages.clear();
    // The right is read again at each delete, so this works without reopening the screen.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    clickCell(form->dgAccounts[0], 0, 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(column("G1", "FieldCode").isValid());
}

// The menu with the ledger's screens and commands.
TEST_F(TaxformRulesScreenTest, TheMenuOpensTheEditorAndWritesTheWorkbook)
{
    RegisterLedger();
    env().setDataPath(dir.path());
    env().setDataFile("Test");
    Db::exec(db(), "INSERT INTO BAccountRules (Account) VALUES ('101')");
    // One sale of 110 on account 101 inside the quarter asked for below.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier, Reconciled, "
                   "ReconciledDate, Details) VALUES (1, '2004-02-10', '2004-02-10', '101', 110, 1, 1, '2004-02-10', 'Sale')");
    // single() returns the menu that is already registered, or makes one with the lambda.
    frmMenu* menu = WindowRegistry::instance().single<frmMenu>("frmMenu", [] { return new frmMenu; });
    menu->show();

    // The rules screen, after its warning.
    prompt.answers = {MsgBox::Yes};
    menu->entry("mnuTTaxFormRules")->trigger();
    auto* editor = WindowRegistry::instance().find<frmTaxformRules>("frmTaxformRules");
    ASSERT_NE(editor, nullptr);
    editor->close();
    // Closing posts a deferred delete, which is flushed here before the workbook runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The workbook: the lists are derived first, then the quarter asked for, then the file.
    QAction* entry = menu->entry("mnuXBasCalcXL");
    ASSERT_TRUE(entry->isEnabled());
    // The report dialog's answer is 1, and choose fills in the quarter from January to March 2004.
    services.reports.answers = {1};
    services.reports.choose = [](ReportOptions& o) {
        o.StartDate = "01/01/2004";
        o.EndDate = "31/03/2004";
    };
    const QString path = dir.filePath("bas.xlsx");
    // The text prompt supplies the workbook's path; openUrl is captured, so the file is recorded
    // and not opened.
    prompt.texts = {path};
    QList<QUrl> opened;
    services.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    prompt.messages.clear();
    entry->trigger();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    // G1 takes the three GST accounts under the TopIncome heading.
    EXPECT_EQ(column("G1", "AccountList").toString(), "\"101\",\"102\",\"103\"");
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Amount FROM ZTaxFormTotals WHERE FieldCode = 'G1'").toDouble(), 110);
    // 1A is G1 / 11, so a total of 110 gives 10.
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Amount FROM ZTaxFormTotals WHERE FieldCode = '1A'").toDouble(), 10);
}

TEST_F(TaxformRulesScreenTest, AFailedRefreshOfTheListsIsReportedAndChangesNothing)
{
    RegisterLedger();
    Db::exec(db(), "UPDATE BTaxFormRules SET AccountList = 'before'");
    // The trigger aborts any update of G1, so the refresh fails partway.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE ON BTaxFormRules WHEN new.FieldCode = 'G1' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(services.commands.run(CommandKeys::UpdateTaxformAccountLists));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags & 0xF0, int(MsgBox::Critical));
    // The failure is reported as a critical message that carries the database's error text.
    EXPECT_TRUE(prompt.messages[0].text.contains("refused")) << prompt.messages[0].text.toStdString();
    // G10's update would have gone through, yet it still holds "before", so the whole refresh was
    // undone.
    EXPECT_EQ(column("G10", "AccountList").toString(), "before");

    Db::exec(db(), "DROP TRIGGER refuse");
    prompt.messages.clear();
    ASSERT_TRUE(services.commands.run(CommandKeys::UpdateTaxformAccountLists));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(column("G1", "AccountList").toString(), "\"101\",\"102\",\"103\"");
    // G10 selects nothing, so its derived list is empty.
    EXPECT_EQ(column("G10", "AccountList").toString(), "");
}
