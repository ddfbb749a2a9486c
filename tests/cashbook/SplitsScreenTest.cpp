/*
 * Drives the cashbook window over a test database to check split transactions: rows with lines of
 * their own open as deeper grid levels, and closing a level compares the lines' sum with the row.
 * Other tests cover date and payee completion, the column drop-downs that open the picker,
 * reconciliation, depreciation and sale dialogs, and the client form reached from the payee. Rows
 * are inserted straight into BTransactions before open() shows the window, and the window's state
 * is read back from the database with field() and Db::scalar. Dialogs and prompts are answered
 * through the fixture's prompt answers and screen registry, with doubles standing in for the
 * client form and reconciliation popup.
 */
#include "Patience.h"
#include "CashbookScreenFixture.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/screens/frmTransactions.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/WindowProtocol.h"
#include "invoices/screens/frmClients.h"
#include "ledger/screens/frmDepreciate.h"
#include "ledger/screens/frmDepreciateSell.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QHeaderView>
#include <QTest>

// The client form as the cashbook sees it: moved to a client, dismissed with its code.
class ClientFormDouble : public QWidget, public IClientForm {
    Q_OBJECT
public:
    // The client code the form was last moved to; both CurrentNumber and ClientNumber answer it.
    QString code;
    // Every client MoveToClient was asked for, in order, so a test can count the moves.
    QStringList movedTo;
    void ReadClients() override {}
    bool MoveToClient(const QString& client) override
    {
        movedTo << client;
        code = client;
        return true;
    }
    bool FindClientByName(const QString&) override { return false; }
    bool AddClient(const QString&, const QString&, bool) override { return false; }
    QString CurrentNumber() const override { return code; }
    QString ClientNumber() const override { return code; }
    // The cashbook's callback runs on the receiver's side whenever Dismissed is emitted, which a
    // test does by hand.
    QMetaObject::Connection OnDismissed(QObject* receiver, std::function<void()> heard) override
    {
        return connect(this, &ClientFormDouble::Dismissed, receiver, std::move(heard));
    }
signals:
    void Dismissed();
};

// The reconciliation popup as the cashbook fills it.
class ReconcileDouble : public QWidget, public IReconcilePopup {
public:
    // Holds whatever the cashbook writes into the popup so a test can read it back.
    bool reconciled = false;
    QVariant date;
    void setReconciled(bool value) override { reconciled = value; }
    bool Reconciled() const override { return reconciled; }
    void setReconciledDate(const QVariant& value) override { date = value; }
    QVariant ReconciledDate() const override { return date; }
};

// The cashbook window over a test file with a payment split into lines, the clock in December 2026.
class SplitsScreenTest : public CashbookScreenFixture {
protected:
    // The clock stands at 14 December 2026, so the window opens on December unless the rows say
    // otherwise.
    SplitsScreenTest() : CashbookScreenFixture(QDateTime(QDate(2026, 12, 14), QTime(10, 0))) {}
    void SetUp() override
    {
        CashbookScreenFixture::SetUp();
        // These names are what the window asks the registry for; reconciliation gets the double,
        // depreciation the program's real dialogs.
        windows.registerScreen("frmReconcile", [] { return new ReconcileDouble; });
        windows.registerScreen("frmDepreciate", [] { return new frmDepreciate; });
        windows.registerScreen("frmDepreciateSell", [] { return new frmDepreciateSell; });
    }
    // Each row defaults to 2 December 2026; a payment gets the type EFT and multiplier -1, a
    // receipt none and 1.
    void add(qint64 number, bool payment, const QString& details, const QString& account, double amount, const QVariantMap& more = {})
    {
        QVariantMap f = {{"Number", number}, {"Date", QDate(2026, 12, 2)}, {"Payment", payment},
                         {"PaymentType", payment ? "EFT" : ""}, {"Details", details}, {"Account", account},
                         {"Amount", amount}, {"AmountMultiplier", payment ? -1 : 1}};
        // Entries in more replace the defaults, so a row can be given its own date, parent or
        // flags.
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    void open() { CashbookScreenFixture::open(QSize(1000, 560)); }
    // The number of grid levels open: 1 for the month grid alone, one more for each level of
    // lines.
    int levels() { return int(form->ActiveGrid->size()); }
    // A laptop bought for $1,100.00 (row 1, the first of the month) opened in the depreciation
    // dialog, ticked to depreciate from 2 December 2026.
    frmDepreciate* depreciateLaptop()
    {
        // The next depreciation number is set to 5, so the asset written from this row is numbered
        // 5.
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 5 WHERE Counter = 'Depreciation'");
        add(1, true, "Laptop", "4001", 1100);
        add(2, false, "Laptop sold", "1001", 300);
        open();
        grid()->setRow(0);
        // Column 12 of the payments grid opens the depreciation dialog for the current row.
        dropDown(grid(), 12);
        // Null when the window made no depreciation dialog of that class.
        auto* dep = qobject_cast<frmDepreciate*>(form->Depreciate.data());
        if (!dep) return nullptr;
        dep->setDepreciate(true);
        dep->StartDate->setText("02/12/2026");
        return dep;
    }
    QVariant field(const char* name, qint64 number)
    {
        // Reads one column of one stored row, by its number, straight from the database.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BTransactions WHERE [Number] = ?").arg(name), {number});
    }
    void clickCell(DataFlexGrid* g, int row, int col)
    {
        QTableView* t = g->innerGrid();
        // Clicks the centre of the cell's rectangle, as a user would, so the grid's own mouse
        // handling runs.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
    }
    void dropDown(DataFlexGrid* g, int col)
    {
        g->setCol(col);
        // Presses the cell's drop-down button through the grid core, as if clicked, after moving
        // to that column.
        g->core().dropDownButtonPressed();
    }
};

TEST_F(SplitsScreenTest, LevelsOpenUnderTheRowAndLeavingChecksTheLinesAgainstIt)
{
    // Row 1 of 1,000 splits into 2 (600) and 3 (400), and row 2 splits again into 4 (600): three
    // levels in all.
    add(1, true, "Bank", "4001", 1000, {{"HasChildren", true}});
    add(2, true, "Rent", "4002", 600, {{"ParentNumber", 1}, {"HasChildren", true}});
    add(3, true, "Stationery", "4002", 400, {{"ParentNumber", 1}});
    add(4, true, "Rent part", "4002", 600, {{"ParentNumber", 2}});
    open();
    DataFlexGrid* month = grid();
    // The margin of a row with lines shows "+".
    EXPECT_EQ(month->core().marginCellText(1), "+");
    // Continuous entry is set on the month grid here so that the lines grid can be seen to take it
    // over.
    month->setContinuousEntry(true);
    month->setRow(0);
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());

    form->cmdMoreDetail->click();
    ASSERT_EQ(levels(), 2);
    DataFlexGrid* lines = grid();
    EXPECT_EQ(lines->objectName(), "dgPayments_1");
    EXPECT_EQ(lines->CornerText(), ".1");
    EXPECT_DOUBLE_EQ(lines->HeadLines(), 1); // whole, with its caption
    EXPECT_GE(lines->innerGrid()->horizontalHeader()->height(), lines->RowHeight());
    EXPECT_EQ(lines->innerGrid()->model()->headerData(0, Qt::Horizontal).toString(), "Sub-details");
    EXPECT_EQ(lines->core().Columns(0).Caption, "Sub-details");
    EXPECT_TRUE(lines->ContinuousEntry());
    EXPECT_TRUE(form->mnuContinuous->isChecked());
    EXPECT_TRUE(form->cmdLessDetail->isEnabled());
    EXPECT_FALSE(month->isEnabled());
    // Two lines, 2 and 3, plus the row for typing a new one.
    EXPECT_EQ(lines->core().rowCount(), 3); // two lines and the new-row line

    // A click in the margin of a line with lines of its own opens them.
    lines->setRow(0);
    // The lines grid's row click opens the current line's own lines as a third level.
    lines->events().RowClick(*lines->core().Recordset());
    ASSERT_EQ(levels(), 3);
    EXPECT_EQ(grid()->CornerText(), ".2");
    // The row whose lines are open shows the open mark in place of "+".
    EXPECT_EQ(lines->core().marginCellText(1), DrillDownGrids::OpenMark());
    QTest::qWait(20);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_subdetails.png"));

    // 600 under 600: no question. Then a line changed to 420 makes 1,020 under 1,000.
    form->cmdLessDetail->click();
    ASSERT_EQ(levels(), 2);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(lines->core().marginCellText(1), "+");
    ASSERT_TRUE(lines->Find("Number = 3"));
    lines->setColumnValue(5, 420.0);
    // Cancel keeps the level open; the changed line is already stored, and the row keeps 1,000.
    prompt.answers = {MsgBox::Cancel};
    form->cmdLessDetail->click();
    EXPECT_EQ(levels(), 2);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Discrepancy");
    EXPECT_TRUE(prompt.messages[0].text.contains("($1,020.00)"));
    EXPECT_TRUE(form->cmdLessDetail->isEnabled());
    EXPECT_DOUBLE_EQ(field("Amount", 3).toDouble(), 420);
    EXPECT_EQ(field("HasChildren", 1).toInt(), 1);
    EXPECT_DOUBLE_EQ(field("Amount", 1).toDouble(), 1000);

    // Lines' continuous entry is turned off so the menu check seen after closing can only come
    // from the month grid.
    lines->setContinuousEntry(false);
    // OK accepts the discrepancy: the row takes the lines' 1,020 and the level closes.
    prompt.answers = {MsgBox::OK};
    form->cmdLessDetail->click();
    ASSERT_EQ(levels(), 1);
    EXPECT_DOUBLE_EQ(field("Amount", 1).toDouble(), 1020);
    EXPECT_EQ(month->core().marginCellText(1), "+");
    EXPECT_TRUE(month->isEnabled());
    EXPECT_FALSE(form->cmdLessDetail->isEnabled());
    EXPECT_TRUE(form->mnuContinuous->isChecked()); // the month grid's own setting again
    EXPECT_EQ(month->ColumnValue(5).toDouble(), 1020);
}

TEST_F(SplitsScreenTest, ALineAddedAtASubDetailLevelIsStoredUnderItsRow)
{
    // A receipt with no lines yet, so the level opened under it starts empty.
    add(7, false, "Bank", "1001", 300);
    open();
    form->optReceipts->click();
    grid()->setRow(0);
    form->cmdMoreDetail->click();
    ASSERT_EQ(levels(), 2);
    EXPECT_EQ(grid()->objectName(), "dgReceipts_1");
    EXPECT_EQ(grid()->Cols(), 12);
    form->cmdNew->click();
    grid()->setColumnValue(1, "Cash sale");
    grid()->setColumnValue(2, "1001");
    grid()->setColumnValue(3, 300.0);
    // Storing the line makes it a child of row 7 and marks row 7 as having lines.
    ASSERT_TRUE(grid()->Commit());
    const qint64 line = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE Details = 'Cash sale'").toLongLong();
    EXPECT_EQ(field("ParentNumber", line).toInt(), 7);
    EXPECT_EQ(field("HasChildren", 7).toInt(), 1);
    // The one line of 300 matches its row's 300, so closing asks nothing.
    form->cmdLessDetail->click();
    EXPECT_EQ(levels(), 1);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(grid()->core().marginCellText(1), "+");
}

TEST_F(SplitsScreenTest, AlternateArrowsAndAnUpperLevelsFocusMoveBetweenLevelsAndTheSwitchClosesThem)
{
    add(1, true, "Bank", "4001", 100, {{"HasChildren", true}});
    add(2, true, "Rent", "4002", 100, {{"ParentNumber", 1}});
    open();
    DataFlexGrid* month = grid();
    month->setRow(0);
    // KeyDown takes the key and shift state by reference; on the month grid this pair opens the
    // lines and the handler clears the key.
    int key = 39, alt = 4;
    month->events().KeyDown(key, alt);
    ASSERT_EQ(levels(), 2);
    EXPECT_EQ(key, 0);
    // The same shift with this key on the lines grid closes that level.
    key = 37;
    grid()->events().KeyDown(key, alt);
    EXPECT_EQ(levels(), 1);

    form->cmdMoreDetail->click();
    ASSERT_EQ(levels(), 2);
    QTableView* t = month->innerGrid();
    // A click in the month grid, the level above, closes the lines under it.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).center());
    EXPECT_EQ(levels(), 1);

    // Alt+Right typed in the month grid opens the lines.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    month->SetFocus();
    // Typed through the focused widget, so the key reaches the grid by the normal event path.
    UserInput::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(levels(), 2);

    // A month change whose question is cancelled keeps the lines and their month.
    Db::exec(db(), "UPDATE BTransactions SET Amount = 90 WHERE [Number] = 2");
    // The grid's recordset is requeried so it sees the line's new 90, which no longer matches the
    // row's 100.
    grid()->core().Recordset()->Requery();
    prompt.answers = {MsgBox::Cancel};
    // Picking another month first checks the open lines; Cancel on the Discrepancy question keeps
    // both the level and December.
    form->cboMonth->setCurrentIndex(10);
    EXPECT_EQ(levels(), 2);
    EXPECT_EQ(form->cboMonth->currentText(), "December");
    EXPECT_EQ(prompt.messages.last().title, "Discrepancy");
    // The line is set back to 100 so the next step closes with no question.
    Db::exec(db(), "UPDATE BTransactions SET Amount = 100 WHERE [Number] = 2");
    grid()->core().Recordset()->Requery();

    // Switching to receipts closes the payments levels, leaving only the month grid.
    form->optReceipts->click();
    EXPECT_EQ(form->dgPayments.size(), 1);
    EXPECT_TRUE(form->optReceipts->isChecked());
}

TEST_F(SplitsScreenTest, ADateIsCompletedFromTheClockAndNotAgainRightAfterBackspace)
{
    add(1, true, "Ace", "4001", 10);
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    clickCell(grid(), 0, 0);
    ASSERT_TRUE(grid()->core().isEditing());
    // "15/" is completed from the clock's month and year, and the completed part stays selected so
    // typing goes on over it.
    QTest::keyClicks(QApplication::focusWidget(), "15/");
    EXPECT_EQ(grid()->Text(), "15/12/2026");
    EXPECT_EQ(grid()->SelStart(), 3);
    EXPECT_EQ(grid()->SelLength(), 7);
    // Backspace removes only the selected completion, leaving "15/" with no new completion.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(grid()->Text(), "15/");
    // Typing the month then completes just the year.
    QTest::keyClicks(QApplication::focusWidget(), "11/");
    EXPECT_EQ(grid()->Text(), "15/11/2026");
    UserInput::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // With everything selected, "3" replaces the whole text, and a day with no slash is not
    // completed.
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(grid()->Text(), "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // A payee from the earlier payments.
    clickCell(grid(), 0, 3);
    ASSERT_EQ(grid()->Col(), 3);
    // "a" is completed to the payee of an earlier payment.
    QTest::keyClicks(QApplication::focusWidget(), "a");
    EXPECT_EQ(grid()->Text(), "Ace");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(SplitsScreenTest, TheDropDownsOpenThePickerOrTheRowsDialog)
{
    // The payments grid holds rows 1, 3 and 4: row 4 reverses row 1, and row 3 is a payment on a
    // receipts account; the receipt, row 2, is not in it.
    add(1, true, "Ace", "4001", 110);
    add(2, false, "Sale", "1001", 50);
    add(3, true, "Wrong side", "1001", 5);
    add(4, true, "Ace", "4001", -110, {{"ReferenceCode", "REV"}, {"ReferenceNumber", 1}});
    open();
    frmPicker* picker = GetPicker();
    DataFlexGrid* g = grid();
    // The rows' colours: a reversal, a payment on a receipts account.
    EXPECT_EQ(g->core().cellBackColour(1, 1), 0u);
    EXPECT_EQ(g->core().cellBackColour(2, 1), CashbookLookups::ReversalColour);
    EXPECT_EQ(g->core().cellBackColour(3, 1), CashbookLookups::OtherSideColour);
    QTest::qWait(20);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_rowmarks.png"));
    // The header's tool tip; no client form, so a double click on the payee adds nothing.
    int button = 0, shift = 0;
    float x = 5, y = 1;
    // The handler takes its arguments by reference; y = 1 is over the header row, which gets the
    // sort tip, and y = 300 over no header, which clears it.
    g->events().MouseMove(button, shift, x, y);
    EXPECT_EQ(g->toolTip(), " Click on a column heading to sort the view by that field ");
    y = 300;
    g->events().MouseMove(button, shift, x, y);
    EXPECT_EQ(g->toolTip(), "");
    g->setRow(0);
    g->setCol(3);
    // The double click on the payee looks for a client form, and with none registered no client is
    // added.
    g->events().DblClick();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
    g->setRow(0);
    // Column 4 opens the shared picker in action 2 with "P", tagged as coming from the grid.
    dropDown(g, 4);
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "P");
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_TRUE(picker->isVisible());
    {
        // Right edges aligned, just below the cell.
        QTableView* t = g->innerGrid();
        const QRect cell = t->visualRect(t->currentIndex());
        const QPoint below = t->viewport()->mapToGlobal(cell.bottomRight());
        // QRect::bottomRight is the cell's last pixel, so + 1 puts the picker's right edge and top
        // just outside the cell.
        EXPECT_EQ(picker->geometry().right(), below.x() + 1);
        EXPECT_EQ(picker->y(), below.y() + 1);
    }
    picker->Dismiss();
    // A drop-down on the amount column leaves the dismissed picker idle and hidden.
    dropDown(g, 5); // the amount opens nothing
    EXPECT_EQ(picker->Action(), 0);
    EXPECT_FALSE(picker->isVisible());

    dropDown(g, 6);
    // The reconciliation popup is given the row's date, 2 December 2026.
    EXPECT_EQ(vb::DateFromSql(As<IReconcilePopup>(form->Recon)->ReconciledDate()), QDate(2026, 12, 2));
    EXPECT_TRUE(form->Recon->isVisible());
    form->Recon->hide();

    // The dialog shows 100.00 for this row of 110, and the row's date as its start.
    dropDown(g, 12);
    auto* dep = qobject_cast<frmDepreciate*>(form->Depreciate.data());
    ASSERT_NE(dep, nullptr);
    EXPECT_TRUE(dep->isVisible());
    EXPECT_EQ(dep->Amount->text(), "100.00");
    EXPECT_EQ(dep->StartDate->text(), "02/12/2026");
    dep->hide();

    form->optReceipts->click();
    grid()->setRow(0);
    // In the receipts grid the picker is opened from column 2, with "R".
    dropDown(grid(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "R");
    picker->Dismiss();
}

TEST_F(SplitsScreenTest, APurchaseIsDepreciatedAndItsAssetSoldFromTheDialogs)
{
    frmDepreciate* dep = depreciateLaptop();
    ASSERT_NE(dep, nullptr);
    // A rate that is not a number is refused with the message, the dialog stays open and nothing
    // is written.
    dep->Rate->setEditText("abc");
    dep->cmdConfirm_Click();
    EXPECT_EQ(prompt.messages.last().text, "Please enter a valid start date, rate and amount.");
    EXPECT_TRUE(dep->isVisible()); // refused: the dialog stays
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation").toInt(), 0);
    dep->Rate->setEditText("20");
    dep->cmdConfirm_Click();
    EXPECT_FALSE(dep->isVisible());
    // The confirmed asset is held and written only when its row is committed.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation").toInt(), 0); // held until the row is stored
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(field("Depreciation", 1).toInt(), 1);
    // The asset takes the number 5 set by depreciateLaptop; its starting amount is 1,000 for the
    // row's 1,100.
    EXPECT_EQ(field("DepreciationNumber", 1).toInt(), 5);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT StartingAmount FROM BDepreciation WHERE [Number] = 5").toDouble(), 1000);

    form->optReceipts->click();
    grid()->setRow(0);
    // Row 0 of the receipts grid is the sale, row 2; column 10 opens the sale dialog.
    dropDown(grid(), 10);
    auto* sell = qobject_cast<frmDepreciateSell*>(form->DepSell.data());
    ASSERT_NE(sell, nullptr);
    sell->Number = 5;
    sell->setDepreciateSell(true);
    sell->SellDate->setText("30/06/2025");
    bool cancel = false;
    // Takes cancel by reference; it stays false, so the sale is accepted and held until the row is
    // committed.
    form->DepSell_Confirmed(cancel);
    EXPECT_FALSE(cancel);
    sell->hide();
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT SellDate FROM BDepreciation WHERE [Number] = 5").toString().left(10), "2025-06-30");
    // The committed sale row records the asset number 5 it sold.
    EXPECT_EQ(field("DepreciationNumber", 2).toInt(), 5);
}

// The asset is written with its purchase or not at all: a row whose edits are undone leaves no
// asset, and an asset deleted in the dialog stays while its purchase is not stored.
TEST_F(SplitsScreenTest, TheAssetIsWrittenWithItsRowAndDiscardedWithIt)
{
    frmDepreciate* dep = depreciateLaptop();
    ASSERT_NE(dep, nullptr);
    dep->Rate->setEditText("20");
    dep->cmdConfirm_Click();
    // The row cannot be stored without a payee; Cancel undoes its edits.
    grid()->setColumnValue(3, "");
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation").toInt(), 0);
    EXPECT_EQ(field("Depreciation", 1).toInt(), 0);
    // A later edit of the row stores no asset either.
    grid()->setColumnValue(3, "Laptop bag");
    // The row stores, but the asset confirmed before the undo is not written.
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation").toInt(), 0);
    EXPECT_EQ(field("Depreciation", 1).toInt(), 0);
    EXPECT_EQ(field("Details", 1).toString(), "Laptop bag");
}

TEST_F(SplitsScreenTest, APayeeIsLookedUpAmongTheClientsAndTheFormsClientComesBack)
{
    auto* client = new ClientFormDouble;
    windows.registerScreen("frmClients", [client] { return client; });
    add(1, true, "O'Brien", "4001", 10);
    open();
    DataFlexGrid* g = grid();
    g->setRow(0);
    g->setCol(4);
    // Only the payee column looks up a client; a double click on column 4 adds none.
    g->events().DblClick(); // another column: nothing
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
    g->setCol(3);
    // No client has this name, so one is added with the payee's name and the form is moved to its
    // number and shown.
    g->events().DblClick();
    EXPECT_EQ(Db::scalar(db(), "SELECT [Name] FROM BClients").toString(), "O'Brien");
    ASSERT_EQ(client->movedTo.size(), 1);
    EXPECT_EQ(client->movedTo[0], Db::scalar(db(), "SELECT [Number] FROM BClients").toString());
    EXPECT_TRUE(client->isVisible());

    // The SQL doubles the apostrophe to store the name Pat O'Brien.
    Db::exec(db(), "UPDATE BClients SET [Name] = 'Pat O''Brien'");
    // When the form is dismissed the payee cell takes the client's current name from the database.
    emit client->Dismissed();
    EXPECT_EQ(g->ColumnValue(3).toString(), "Pat O'Brien");
    client->hide();
}

TEST_F(SplitsScreenTest, TheProgramsClientFormOpensOnANewClientAndHandsItsNameBack)
{
    windows.registerScreen("frmClients", [] { return new frmClients; });
    // A client of another name is already stored, so the payee still finds no match.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme')");
    add(1, true, "O'Brien", "4001", 10);
    open();
    auto* client = qobject_cast<frmClients*>(form->Client.data());
    ASSERT_NE(client, nullptr);
    DataFlexGrid* g = grid();
    g->setRow(0);
    g->setCol(3);
    g->events().DblClick();
    const QString code = Db::scalar(db(), "SELECT [Number] FROM BClients WHERE [Name] = 'O''Brien'").toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(client->isVisible());
    EXPECT_EQ(client->CurrentNumber(), code);
    Db::exec(db(), "UPDATE BClients SET [Name] = 'Pat O''Brien' WHERE [Number] = ?", {code});
    // The form is put on its client table and moved to the new client before closing, so it has a
    // client to hand back.
    client->setTable("C");
    client->MoveToClient(code);
    // Closing the real form hands the changed name back to the payee cell.
    EXPECT_TRUE(client->CloseClientForm());
    EXPECT_EQ(g->ColumnValue(3).toString(), "Pat O'Brien");
}

#include "SplitsScreenTest.moc"

// « after an unfinished line whose validation question is answered Cancel: the line is gone and the
// level closes on that one click. The press does not take the focus from the line being typed, so
// the question comes from the click itself and never swallows it.
TEST_F(SplitsScreenTest, OneClickOnLessDetailClosesTheLevelOnceTheCancelledLineIsGone)
{
    add(7, false, "Bank", "1001", 300, {{"HasChildren", true}});
    add(8, false, "Cash sale", "1001", 300, {{"ParentNumber", 7}});
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    form->optReceipts->click();
    clickCell(grid(), 0, 1); // the parent row
    // Clicked on the parent, row 7, so the level opened holds its one line, row 8.
    QTest::mouseClick(form->cmdMoreDetail, Qt::LeftButton);
    ASSERT_EQ(levels(), 2);
    QTest::mouseClick(form->cmdNew, Qt::LeftButton);
    ASSERT_TRUE(grid()->core().isNewRow());
    clickCell(grid(), 1, 1);
    QTest::keyClicks(QApplication::focusWidget(), "Half typed");
    QWidget* typing = QApplication::focusWidget();

    prompt.answers = {MsgBox::Cancel};
    // Press and release are sent apart so the focus can be checked between them.
    QTest::mousePress(form->cmdLessDetail, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), typing) << "the press leaves the focus in the line";
    QTest::mouseRelease(form->cmdLessDetail, Qt::LeftButton);
    EXPECT_EQ(levels(), 1);
    EXPECT_FALSE(prompt.messages.isEmpty());
    // The cancelled line was never stored.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Details = 'Half typed'").toInt(), 0);
}

// A wages payment typed before the only row of its month, its amount left with Tab and » pressed
// at once: the lines opened are the new row's (it has none yet, never the other row's), Add there
// writes the wages lines under it from its own figures, « lists each row of the month once, and
// the new row's audit row records its whole amount as added.
TEST_F(SplitsScreenTest, MoreDetailRightAfterARowIsAddedOpensThatRowsLines)
{
    const QDate lastDay(2026, 11, 30);
    // The only row of November splits into 1,000 + 500 + 68.05 = 1,568.05, so the window opens on
    // November.
    add(1, true, "Supplies", "4001", 1568.05, {{"Date", lastDay}, {"PaymentNumber", "BP-1"}, {"HasChildren", true}});
    add(2, true, "Paper", "4002", 1000, {{"Date", lastDay}, {"ParentNumber", 1}});
    add(3, true, "Ink", "4002", 500, {{"Date", lastDay}, {"ParentNumber", 1}});
    add(4, true, "Toner", "4002", 68.05, {{"Date", lastDay}, {"ParentNumber", 1}});
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    ASSERT_EQ(form->cboMonth->currentText(), "November");
    DataFlexGrid* month = grid();
    // Each cell is filled by selecting all, typing and leaving with Tab, so every value goes
    // through the grid's editor.
    auto typeCell = [](const QString& text) {
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(text));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    };
    // Grid rows are read from core row 1 and column + 1, as the core numbers its cells one past
    // the grid.
    auto shown = [](DataFlexGrid* g, int column) {
        QStringList texts;
        for (int row = 1; row < g->core().rowCount(); ++row) texts << g->core().cellText(row, column + 1);
        return texts;
    };
    // A row's lines as "Details Amount", in number order.
    auto linesOf = [this](qint64 parent) {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT Details, Amount FROM BTransactions WHERE ParentNumber = ? ORDER BY [Number]", {parent});
        while (q.next()) out << QStringLiteral("%1 %2").arg(q.value(0).toString()).arg(q.value(1).toDouble());
        return out;
    };
    const int reference = CashbookRowRules::PayCol::PaymentNumber;

    ASSERT_TRUE(UserInput::click(form->cmdNew));
    ASSERT_TRUE(month->core().isNewRow());
    // Date, type, reference, payee, account and amount, in column order; Tab after the amount
    // stores the new row.
    for (const QString& text : QStringList{"28/11/2026", "Transfer", "W1", "J Smith", "4020", "1600"}) typeCell(text);
    const qint64 added = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE PaymentNumber = 'W1'").toLongLong();
    ASSERT_NE(added, 0) << "the row is stored when Tab leaves its amount";
    // Its audit row: all of its amount added, nothing taken off for the row the cursor stood on.
    QSqlQuery audit = Db::exec(db(), "SELECT AuditAction, AuditAmount FROM UAudit WHERE AuditRecord = ?", {added});
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(0).toString(), "added");
    EXPECT_DOUBLE_EQ(audit.value(1).toDouble(), 1600);
    // Releases the audit query before the window goes on using the database.
    audit.finish();
    ASSERT_TRUE(UserInput::click(form->cmdMoreDetail));
    ASSERT_EQ(levels(), 2);
    // The month grid's current row is the new one, W1, under which the lines open.
    EXPECT_EQ(shown(month, reference).value(month->Row()), "W1") << "the heading";
    DataFlexGrid* lines = grid();
    EXPECT_EQ(lines->core().Recordset()->RecordCount(), 0) << shown(lines, 3).join(", ").toStdString();

    // Add writes the wage, withholding and superannuation lines under the new row, from its
    // figures; the other row keeps its three lines.
    ASSERT_TRUE(UserInput::click(form->cmdNew));
    const QStringList group = linesOf(added);
    EXPECT_EQ(group.size(), 3);
    EXPECT_EQ(group.value(0), "J Smith 1600");
    EXPECT_EQ(linesOf(1), QStringList({"Paper 1000", "Ink 500", "Toner 68.05"}));

    ASSERT_TRUE(UserInput::click(form->cmdLessDetail));
    ASSERT_EQ(levels(), 1);
    // The three lines sum to the row, so closing asks nothing; a failure prints the first message.
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    QStringList listed = shown(month, reference);
    // Sorted because only each row's appearing once is checked, not their order.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"BP-1", "W1"})) << "each row of the month once";
    EXPECT_DOUBLE_EQ(field("Amount", 1).toDouble(), 1568.05);
}
