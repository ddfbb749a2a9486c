/*
 * Tests the tax code and tax bracket screens through GridScreenTest: the tests type into the grids
 * as a user does, commit, and then read UTaxCodes, UTaxRates, BAccounts, BTaxFormRules and the
 * settings to check what was stored. Messages the screens raise are collected in prompt.messages,
 * and answers set beforehand in prompt.answers decide whether a refused row is retried or dropped.
 * Rates are typed and shown as percentages and stored as fractions, so 10 is stored as 0.1.
 */
#include "GridScreenTest.h"

#include "controls/widgets/DataFlexGrid.h"
#include "ledger/screens/frmTaxCodes.h"
#include "ledger/screens/frmTaxRates.h"
#include "ledger/TaxFormRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

TEST_F(GridScreenTest, ANewTaxCodeStartsFromTheSalesTaxRateAndIsSavedAsBas)
{
    // A new code's rate starts from this setting; 0.1 appears in the new row as "10.00%".
    env().SaveSetting("SalesTaxRate", "0.1");
    auto form = open<frmTaxCodes>();
    EXPECT_EQ(form->windowTitle(), "Tax Codes");
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    // A new row is appended, so it is the last model row.
    const int row = rows(form->dgLines) - 1;
    // core() counts rows and columns from 1, one more than the model: model cell (row, 2), the
    // rate, is core cell (row + 1, 3).
    EXPECT_EQ(form->dgLines->core().cellText(row + 1, 3), "10.00%");
    type(form->dgLines, row, 0, "ZR");
    type(form->dgLines, row, 1, "Zero rated");
    ASSERT_TRUE(form->dgLines->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_DOUBLE_EQ(taxCode("ZR", "Rate").toDouble(), 0.1);
    // The code was saved with Type BAS even though no type was typed.
    EXPECT_EQ(taxCode("ZR", "Type").toString(), "BAS");

    // "10" and "10%" both mean ten percent and are stored as 0.1. Each pass first sets FRE to rate
    // 0 and type 'X', so the save itself has to write both values back.
    for (const char* typed : {"10", "10%"}) {
        Db::exec(db(), "UPDATE UTaxCodes SET Rate = 0, Type = 'X' WHERE Code = 'FRE'");
        // Assigning the new screen destroys the previous one.
        form = open<frmTaxCodes>();
        type(form->dgLines, rowOf(form->dgLines, "Code", "FRE"), 2, typed);
        ASSERT_TRUE(form->dgLines->Commit());
        EXPECT_DOUBLE_EQ(taxCode("FRE", "Rate").toDouble(), 0.1) << typed;
        EXPECT_EQ(taxCode("FRE", "Type").toString(), "BAS");
    }
    screenshot(form.get(), "frmTaxCodes");
}

TEST_F(GridScreenTest, AnIncompleteOrDuplicateTaxCodeIsRefused)
{
    auto form = open<frmTaxCodes>();
    const int before = Db::scalar(db(), "SELECT COUNT(*) FROM UTaxCodes").toInt();
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    // Retry leaves the refused row in place and puts the cursor in the code column, column 0.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(form->dgLines->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    // An empty new row is refused with one message that lists both missing values.
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Tax code cannot be empty.\r\nDescription cannot be empty.\r\n"));
    EXPECT_EQ(form->dgLines->Col(), 0);

    const int row = rows(form->dgLines) - 1;
    type(form->dgLines, row, 0, "gst");
    type(form->dgLines, row, 1, "Again");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Cancel};
    // Lower-case 'gst' is refused as a code already in use; with Cancel the row is dropped and the
    // table keeps its count.
    form->dgLines->Commit();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("The tax code 'gst' is already in use."));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UTaxCodes").toInt(), before);
}

// A code renamed while accounts use it: the accounts and the BAS rules' code lists follow it, so
// the BAS lists the same accounts before and after.
TEST_F(GridScreenTest, RenamingATaxCodeInUseRenamesItOnItsAccountsAndInTheBasRules)
{
    auto count = [this](const char* sql) { return Db::scalar(db(), sql).toInt(); };
    // The lists are derived again before each read, so the before and after snapshots compare the
    // derived account lists, as "FieldCode=AccountList" in rowid order.
    auto lists = [this] {
        TaxFormRules::UpdateTaxformAccountLists(db());
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT FieldCode, COALESCE(AccountList, '') FROM BTaxFormRules ORDER BY rowid");
        while (q.next()) out << q.value(0).toString() + '=' + q.value(1).toString();
        return out;
    };
    const int accounts = count("SELECT COUNT(*) FROM BAccounts WHERE TaxCode = 'GST'");
    // SelectTaxCode holds quoted codes, so matching '"GST"' with its quotes counts the whole code
    // and not longer codes that begin with GST.
    const int rules = count("SELECT COUNT(*) FROM BTaxFormRules WHERE SelectTaxCode LIKE '%\"GST\"%'");
    ASSERT_GT(accounts, 0);
    ASSERT_GT(rules, 0);
    const QStringList before = lists();

    auto form = open<frmTaxCodes>();
    // Column 0 holds the code, so this renames GST to GSX in place.
    type(form->dgLines, rowOf(form->dgLines, "Code", "GST"), 0, "GSX");
    ASSERT_TRUE(form->dgLines->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts WHERE TaxCode = 'GSX'"), accounts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts WHERE TaxCode = 'GST'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTaxFormRules WHERE SelectTaxCode LIKE '%\"GSX\"%'"), rules);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTaxFormRules WHERE SelectTaxCode LIKE '%\"GST\"%'"), 0);
    EXPECT_EQ(lists(), before);
}

TEST_F(GridScreenTest, ATaxCodeInUseIsNotDeleted)
{
    // An account using GST makes sure it is in use, and removing every account using EXP leaves
    // EXP unused.
    Db::exec(db(), "INSERT INTO BAccounts (Account, TaxCode) VALUES ('9990', 'GST')");
    Db::exec(db(), "DELETE FROM BAccounts WHERE TaxCode = 'EXP'");
    auto form = open<frmTaxCodes>();
    clickCell(form->dgLines, rowOf(form->dgLines, "Code", "GST"), 1);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("The tax code 'GST' cannot be deleted:"));
    // A refused delete leaves the row in place, so the code still has a row.
    EXPECT_TRUE(taxCode("GST", "Code").isValid());

    prompt.messages.clear();
    clickCell(form->dgLines, rowOf(form->dgLines, "Code", "EXP"), 1);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The unused code goes without any message.
    EXPECT_FALSE(taxCode("EXP", "Code").isValid());
}

// A new row dropped with Esc leaves the current cell without an editor; a key pressed with Alt
// held that no button takes is typed nowhere, and leaving the row stores nothing. A button's own
// access key still clicks it.
TEST_F(GridScreenTest, AnAltKeyNoButtonTakesChangesNoTaxCode)
{
    const int codes = Db::scalar(db(), "SELECT COUNT(*) FROM UTaxCodes").toInt();
    auto form = open<frmTaxCodes>();
    DataFlexGrid* grid = form->dgLines;
    ASSERT_TRUE(UserInput::click(form->cmdAddNew));
    ASSERT_EQ(rows(grid), codes + 1);
    // Esc on the added row drops it, bringing the count back to its value before the add.
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape, Qt::NoModifier, grid));
    ASSERT_EQ(rows(grid), codes) << "Esc drops the new row";
    ASSERT_EQ(grid->editorWidget(), nullptr);
    const int row = grid->Row();
    ASSERT_GE(row, 0);
    // Core column 1 is model column 0, the code of the current row.
    const QString code = grid->core().cellText(row + 1, 1);
    const auto accountsOf = [this](const QString& code) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts WHERE TaxCode = ?", {code}).toInt();
    };
    const int accounts = accountsOf(code);
    ASSERT_GT(accounts, 0) << code.toStdString() << " is named by accounts";

    ASSERT_TRUE(UserInput::key(Qt::Key_N, Qt::AltModifier, grid));
    EXPECT_EQ(grid->editorWidget(), nullptr) << "Alt+N starts no edit";
    EXPECT_EQ(grid->core().cellText(row + 1, 1), code);
    // A key a button takes is still the button's.
    ASSERT_TRUE(UserInput::accessKey(form->cmdAddNew, Qt::Key_A, Qt::AltModifier, grid));
    EXPECT_EQ(rows(grid), codes + 1);
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape, Qt::NoModifier, grid));
    ASSERT_EQ(rows(grid), codes);
    // Clicking another row, row 1 when the current is row 0 and row 0 otherwise, leaves the
    // current row; that is when an edit would be stored.
    ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), row == 0 ? 1 : 0, 1));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_TRUE(taxCode(code, "Code").isValid()) << code.toStdString();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UTaxCodes").toInt(), codes);
    // The N typed with Alt held did not become a code "n".
    EXPECT_FALSE(taxCode("n", "Code").isValid());
    EXPECT_EQ(accountsOf(code), accounts);
}

TEST_F(GridScreenTest, TheCompanyRateIsStoredAtEveryKeystroke)
{
    // An empty setting makes the box start empty.
    env().SaveSetting("CompanyTaxRate", "");
    auto form = open<frmTaxRates>();
    EXPECT_EQ(form->txtCompany->text(), "");
    form->txtCompany->setFocus();
    // Each keystroke stores the box as a percentage: "3" stores 0.03, and "30" stores 0.3.
    QTest::keyClicks(form->txtCompany, "3");
    EXPECT_EQ(env().GetSetting("CompanyTaxRate"), "0.03");
    QTest::keyClicks(form->txtCompany, "0");
    EXPECT_EQ(env().GetSetting("CompanyTaxRate"), "0.3");

    form->txtCompany->clear();
    // Text that is not a number stores nothing, so the last good value 0.3 stays.
    QTest::keyClicks(form->txtCompany, "abc");
    EXPECT_EQ(env().GetSetting("CompanyTaxRate"), "0.3");
    clickCell(form->dgLines, 0, 0); // leaving the box
    // Leaving the box shows the stored value formatted as a percentage with two decimals.
    EXPECT_EQ(form->txtCompany->text(), "30.00%");

    form->txtCompany->setFocus();
    form->txtCompany->setText("27.5%");
    // Return stores "27.5%" as 0.275, reformats the box and selects the whole text.
    QTest::keyClick(form->txtCompany, Qt::Key_Return);
    EXPECT_EQ(env().GetSetting("CompanyTaxRate"), "0.275");
    EXPECT_EQ(form->txtCompany->text(), "27.50%");
    EXPECT_EQ(form->txtCompany->selectedText(), "27.50%");
}

TEST_F(GridScreenTest, BracketsAreListedByTheirLowerBoundAndTakeAPercentage)
{
    // The first bracket starts at 5 and the second has no rate (NULL).
    Db::exec(db(), "INSERT INTO UTaxRates ([From], [To], Rate) VALUES (5, 10, 0.01)");
    Db::exec(db(), "INSERT INTO UTaxRates ([From], [To], Rate) VALUES (7, 8, NULL)");
    auto form = open<frmTaxRates>();
    QList<double> from;
    std::unique_ptr<Recordset> rs = form->dgLines->RecordsetClone();
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) from << rs->Value("From").toDouble();
    EXPECT_GT(from.size(), 2);
    EXPECT_TRUE(std::is_sorted(from.begin(), from.end()));
    // Sorted by lower bound, the bracket from 5 is the second row.
    EXPECT_EQ(from.value(1), 5);

    // A bracket whose rate was never entered: the grid hands an empty rate cell over as 0, so
    // the rule (tested in core) is met by typing the rate.
    const int blank = rowOf(form->dgLines, "From", "7");
    ASSERT_GE(blank, 0);
    type(form->dgLines, blank, 2, "12");
    ASSERT_TRUE(form->dgLines->Commit());
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Rate FROM UTaxRates WHERE [From] = 7").toDouble(), 0.12);
    screenshot(form.get(), "frmTaxRates");
}
