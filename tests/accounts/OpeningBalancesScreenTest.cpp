#include "GridClicks.h"
#include "ScreenHelpers.h"
#include "TableDump.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "accounts/screens/frmOpeningBalances.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/RecordNavigator.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/widgets/Accessibility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

class OpeningBalancesScreenTest : public TreeScreenFixture<frmOpeningBalances> {
protected:
    void SetUp() override
    {
        TreeScreenFixture::SetUp();
        services.clock = [] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); };
        Db::exec(db(), "DELETE FROM UPeriods");
        Db::exec(db(), "DELETE FROM BOpeningBalances");
    }
    void periods()
    {
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
                       "(1, '2023-07-01', '2024-06-30', 0), (2, '2024-07-01', '2025-06-30', 1), "
                       "(3, '2025-07-01', '2026-06-30', 0)");
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 4 WHERE Counter = 'Period'"); // the next period's number
    }
    // The three periods afresh: no openings, no messages.
    void freshPeriods()
    {
        Db::exec(db(), "DELETE FROM UPeriods");
        Db::exec(db(), "DELETE FROM BOpeningBalances");
        prompt.messages.clear();
        periods();
    }
    int rows(int period, const QString& where = "1")
    {
        return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND %1").arg(where), {period})
            .toInt();
    }
    int accounts() { return Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt(); }
    // The period's PeriodStart or PeriodEnd as stored ("yyyy-mm-dd").
    QString stored(int period, const char* field)
    {
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM UPeriods WHERE [Number] = ?").arg(field), {period}).toString();
    }
    // Another user's statement on period 2, through their own connection; a start moved by their
    // screen moves the period's openings with it.
    void anotherUserChangesPeriod2(const char* statement)
    {
        OwnConnection other(db().databaseName(), false);
        Transaction t(other.db());
        Db::exec(other.db(), QString::fromLatin1(statement));
        Db::exec(other.db(), "UPDATE BOpeningBalances SET OpeningDate = (SELECT PeriodStart FROM UPeriods WHERE [Number] = 2) "
                             "WHERE Period = 2");
        t.commit();
    }
    // A date typed over what a box holds, as the user selects it all and types.
    static void typeInto(QLineEdit* box, const QString& text)
    {
        EXPECT_TRUE(UserInput::click(box));
        EXPECT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        EXPECT_TRUE(UserInput::type(text));
    }
    // The window system's request to close the window, as the title bar's close box and Alt+F4
    // send it: the focus stays where it was.
    void closeRequest()
    {
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        QApplication::processEvents();
    }
    // A button pressed by its access key (Alt and the letter the window gave it).
    testing::AssertionResult pressByKey(QPushButton* button)
    {
        Accessibility::Complete(form.get()); // as every window is completed when first shown
        const QChar key = Accessibility::KeyOf(button->text());
        if (key.isNull()) return testing::AssertionFailure() << "no access key on " << button->text().toStdString();
        return UserInput::accessKey(button, Qt::Key(key.toUpper().unicode()));
    }
};

TEST_F(OpeningBalancesScreenTest, WithoutPeriodsTheFirstIsStartedToday)
{
    open();
    EXPECT_EQ(form->adoSource->Caption(), " no period defined");
    EXPECT_FALSE(level(0)->isVisible());
    EXPECT_EQ(form->adoSource->toolTip(), "Use the arrows to navigate through the existing records");

    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    QSqlQuery q = Db::exec(db(), "SELECT [Number], PeriodStart, PeriodEnd, Active FROM UPeriods");
    ASSERT_TRUE(q.next());
    const int number = q.value(0).toInt();
    EXPECT_EQ(q.value(1).toString(), "2026-03-15");
    EXPECT_EQ(q.value(2).toString(), "2027-03-14");
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(rows(number), accounts());
    EXPECT_EQ(form->adoSource->Caption(), " period 1 of 1");
    EXPECT_TRUE(level(0)->isVisible());
    EXPECT_EQ(form->CurrentLabel->text(), "This is the current accounting period ");
    EXPECT_EQ(form->txtStart->text(), "15/03/2026");
    EXPECT_GE(rowShowing(level(0), 0, "Income"), 0);
}

TEST_F(OpeningBalancesScreenTest, TheActivePeriodIsShownWithARowForEveryAccount)
{
    periods();
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                   "SELECT Account, 2, '2024-07-01', 0 FROM BAccounts");
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) VALUES ('9999', 1, '2023-07-01', 5)");
    Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], StartRange, EndRange, Visible) "
                   "VALUES ('1006', '1000 - 1999', 'Added later', 1, 1006, 1006, 1)");
    open();
    EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
    EXPECT_EQ(form->CurrentLabel->text(), "This is the current accounting period ");
    // The first period is shown first, then the active one: both get every account.
    EXPECT_EQ(rows(1), accounts());
    EXPECT_EQ(rows(2), accounts());
    EXPECT_EQ(rows(2, "Account = '1006' AND OpeningAmount = 0"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Account = '9999'").toInt(), 0);

    // A sub-level stays open on another period and shows that period's rows.
    clickMargin(level(0), rowShowing(level(0), 0, "Income"));
    ASSERT_EQ(form->dgAccounts->Count(), 2);
    EXPECT_EQ(level(1)->CornerText(), "1.");
    clickMargin(level(1), rowShowing(level(1), 0, "Sales"));
    ASSERT_EQ(form->dgAccounts->Count(), 3);
    level(2)->setRow(0);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances.png"));

    form->adoSource->cmdNext->click();
    EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
    EXPECT_TRUE(form->CurrentLabel->text().isEmpty());
    ASSERT_EQ(form->dgAccounts->Count(), 3);
    EXPECT_EQ(form->Level(2)->Value("Period").toInt(), 3);
    EXPECT_EQ(rowShowing(level(2), 1, "1001.2"), 1);
}

TEST_F(OpeningBalancesScreenTest, MakingAPeriodCurrentAndMovingItsOpeningDate)
{
    periods();
    Db::exec(db(), "UPDATE UPeriods SET Active = 0");
    open();
    EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3") << "without an active period, the last";
    form->adoSource->cmdFirst->click();
    EXPECT_TRUE(form->CurrentLabel->text().isEmpty());
    QTest::mouseClick(form->cmdCurrent, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods WHERE Active <> 0").toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Number] FROM UPeriods WHERE Active <> 0").toInt(), 1);
    EXPECT_EQ(form->adoSource->Caption(), " period 1 of 3");
    EXPECT_EQ(form->CurrentLabel->text(), "This is the current accounting period ");

    // Leaving the start box with a date saves the period's start and moves every opening date
    // of the period with it; other text changes nothing.
    form->txtStart->setFocus();
    form->txtStart->setText("01/08/2023");
    QTest::keyClick(form->txtStart, Qt::Key_Return);
    EXPECT_FALSE(form->txtStart->hasFocus());
    EXPECT_EQ(Db::scalar(db(), "SELECT PeriodStart FROM UPeriods WHERE [Number] = 1").toString(), "2023-08-01");
    EXPECT_EQ(rows(1, "OpeningDate = '2023-08-01'"), accounts());
    EXPECT_EQ(rows(2, "OpeningDate = '2023-08-01'"), 0);
    EXPECT_EQ(level(0)->ColumnValue(2).toDate(), QDate(2023, 8, 1));

    const QStringList before = DumpTable(db(), "BOpeningBalances");
    form->txtStart->setFocus();
    form->txtStart->setText("not a date");
    form->txtEnd->setFocus();
    EXPECT_EQ(DumpTable(db(), "BOpeningBalances"), before);

    // An account's own opening date stays when the box is passed through without a change.
    form->txtStart->setFocus();
    form->txtStart->setText("01/08/2023");
    form->txtEnd->setFocus();
    Db::exec(db(), "UPDATE BOpeningBalances SET OpeningDate = '2023-09-15' WHERE Period = 1 AND rowid = "
                   "(SELECT MIN(rowid) FROM BOpeningBalances WHERE Period = 1)");
    const QStringList kept = DumpTable(db(), "BOpeningBalances");
    form->txtStart->setFocus();
    QTest::keyClick(form->txtStart, Qt::Key_Tab);
    form->txtEnd->setFocus();
    EXPECT_EQ(DumpTable(db(), "BOpeningBalances"), kept);
    EXPECT_EQ(rows(1, "OpeningDate = '2023-09-15'"), 1);
}

TEST_F(OpeningBalancesScreenTest, AFailedNewPeriodChangesNothing)
{
    periods();
    open();
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    const QStringList before = DumpTables(db(), tables);
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE INSERT ON main.UPeriods BEGIN SELECT RAISE(ABORT, 'forced'); END");
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    Db::exec(db(), "DROP TRIGGER temp.fail");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Critical);
    EXPECT_EQ(DumpTables(db(), tables), before);
    EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
}

TEST_F(OpeningBalancesScreenTest, F2OpensTheCellWithTheCaretAtItsStart)
{
    periods();
    open();
    DataFlexGrid* g = level(0);
    QTableView* t = g->innerGrid();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 3)).center());
    ASSERT_EQ(g->Col(), 3);
    g->core().EndCellEdit();
    t->setFocus();
    QTest::keyClick(t, Qt::Key_F2);
    EXPECT_TRUE(g->core().isEditing());
    EXPECT_EQ(g->SelStart(), 0);
    EXPECT_EQ(g->SelLength(), 0);

    // The date cell's button opens the picker's calendar; a chosen date goes into the cell.
    frmPicker* picker = GetPicker();
    const auto pick = [&](const QDate& day) {
        ASSERT_TRUE(GridClicks::dropDownCell(g, 0, 2));
        EXPECT_EQ(picker->Action(), 1);
        picker->setValue(day);
        picker->Dismiss();
        EXPECT_EQ(g->ColumnValue(2).toDate(), day);
        g->core().CommitCell();
    };
    pick(QDate(2024, 7, 2));

    // Typing an amount and leaving the row saves it, once the date is the period's start:
    // another day is refused with a message naming it (Retry keeps the row as typed).
    ASSERT_TRUE(UserInput::clickCell(t, 0, 3));
    ASSERT_TRUE(UserInput::type("125.50"));
    const QString account = g->ColumnValue(1).toString();
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Every opening balance of this period counts from its first day, "
                                                    "01/07/2024: an opening cannot be dated another day."))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account}).toDouble(),
              0);
    pick(QDate(2024, 7, 1));
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account}).toDouble(),
              125.5);
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningDate FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account}).toString(),
              "2024-07-01");
}

// A date typed in the grid other than the period's start is refused when the row is left, with
// a message naming the start; Cancel gives the row back what is stored, and the user moves on
// and closes. An opening a file holds under another date is saved with a new amount as it is.
TEST_F(OpeningBalancesScreenTest, AnOpeningDatedAnotherDayThanThePeriodsStartIsRefused)
{
    periods();
    open();
    DataFlexGrid* g = level(0);
    QTableView* t = g->innerGrid();
    ASSERT_TRUE(UserInput::clickCell(t, 0, 2));
    const QString account = g->ColumnValue(1).toString();
    const QStringList before = DumpTable(db(), "BOpeningBalances");
    ASSERT_TRUE(UserInput::type("15/08/2024"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    ASSERT_TRUE(UserInput::type("500"));
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("counts from its first day, 01/07/2024"));
    EXPECT_EQ(DumpTable(db(), "BOpeningBalances"), before);
    EXPECT_EQ(g->core().cellText(1, 3), "01/07/2024");
    const int row = g->Row();
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    EXPECT_EQ(g->Row(), row + 1);
    EXPECT_EQ(prompt.messages.size(), 1);

    // A row an earlier version stored under another day keeps its date when its amount is saved.
    Db::exec(db(), "UPDATE BOpeningBalances SET OpeningDate = '2024-08-15' WHERE Period = 2 AND Account = ?", {account});
    form->close();
    open();
    g = level(0);
    t = g->innerGrid();
    ASSERT_TRUE(UserInput::clickCell(t, 0, 3));
    ASSERT_TRUE(UserInput::type("500"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account}).toDouble(),
              500);
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// A start typed in the box is saved with the period's openings moved to it, on leaving the box,
// on moving to another period and on closing; Esc in the box gives it back the period's start and
// nothing is written; a failed save writes neither.
TEST_F(OpeningBalancesScreenTest, ThePeriodsStartAndItsOpeningsMoveTogetherOrNeither)
{
    periods();
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    const auto typeStart = [&](const QString& text) {
        EXPECT_TRUE(UserInput::click(form->txtStart));
        EXPECT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        EXPECT_TRUE(UserInput::type(text));
    };
    const auto start = [&](int period) {
        return Db::scalar(db(), "SELECT PeriodStart FROM UPeriods WHERE [Number] = ?", {period}).toString();
    };
    open();
    const QStringList shown = DumpTables(db(), tables);

    // Moved and cancelled: the box shows the start again, then the window closes.
    typeStart("01/09/2024");
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txtStart->text(), "01/07/2024");
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(DumpTables(db(), tables), shown);

    // Moved, then the navigator's arrow: the start and the openings are saved before it moves.
    open();
    typeStart("01/09/2024");
    ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
    EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
    EXPECT_EQ(start(2), "2024-09-01");
    EXPECT_EQ(rows(2, "OpeningDate = '2024-09-01'"), accounts());
    ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
    EXPECT_EQ(form->txtStart->text(), "01/09/2024");
    EXPECT_EQ(level(0)->ColumnValue(2).toDate(), QDate(2024, 9, 1));

    // A save that fails writes neither and keeps the window, and Esc lets the user out.
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE UPDATE OF OpeningDate ON main.BOpeningBalances "
                   "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    const QStringList moved = DumpTables(db(), tables);
    typeStart("01/10/2024");
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Critical);
    EXPECT_EQ(DumpTables(db(), tables), moved);
    Db::exec(db(), "DROP TRIGGER temp.fail");

    // Moved and the window closed: saved with the openings.
    typeStart("15/09/2024");
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(start(2), "2024-09-15");
    EXPECT_EQ(rows(2, "OpeningDate = '2024-09-15'"), accounts());
    EXPECT_EQ(start(3), "2025-07-01");
    EXPECT_EQ(rows(3, "OpeningDate = '2025-07-01'"), accounts());
}

// Esc while typing in a cell gives the cell back its text and keeps the window; the next Esc
// closes it, as in every grid: on the top level and on a level of sub-accounts, in the balance
// and in the date.
TEST_F(OpeningBalancesScreenTest, EscWhileTypingGivesTheCellBackItsText)
{
    const struct {
        int level;
        int column;
        const char* typed;
    } cases[] = {{0, 3, "125"}, {0, 2, "2/07/2024"}, {1, 3, "-220"}, {1, 2, "3/07/2024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.typed);
        freshPeriods();
        open();
        if (c.level == 1) clickMargin(level(0), rowShowing(level(0), 0, "Income"));
        ASSERT_EQ(form->dgAccounts->Count(), c.level + 1);
        DataFlexGrid* g = level(c.level);
        QTableView* t = g->innerGrid();
        ASSERT_TRUE(UserInput::clickCell(t, 0, c.column));
        const QString account = g->ColumnValue(1).toString();
        ASSERT_TRUE(UserInput::type(QString::fromLatin1(c.typed)));
        ASSERT_TRUE(g->core().isCellTyped());
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(g->core().isCellTyped());
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account})
                      .toDouble(),
                  0);
        EXPECT_EQ(Db::scalar(db(), "SELECT OpeningDate FROM BOpeningBalances WHERE Period = 2 AND Account = ?", {account})
                      .toString(),
                  "2024-07-01");
    }
}

// Another user deletes the opening row the screen shows (the newest) and adds an account, whose
// opening row the file gives the freed rowid. The balance typed for the row shown is refused
// with a message, not written to the other account.
TEST_F(OpeningBalancesScreenTest, ABalanceTypedForARowAnotherUserReplacedIsRefused)
{
    periods();
    const QString first =
        Db::scalar(db(), "SELECT Account FROM BAccounts WHERE [Level] = 0 ORDER BY StartRange, EndRange DESC LIMIT 1").toString();
    for (int period : {1, 2})
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                       "SELECT Account, ?, '2024-07-01', 0 FROM BAccounts WHERE ? = 1 OR Account <> ?",
                 {period, period, first});
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) VALUES (?, 2, '2024-07-01', 0)",
             {first});
    const QVariant rowid = Db::scalar(db(), "SELECT rowid FROM BOpeningBalances WHERE Account = ? AND Period = 2", {first});
    open();
    DataFlexGrid* g = level(0);
    ASSERT_TRUE(UserInput::clickCell(g->innerGrid(), 0, 3));
    ASSERT_EQ(g->ColumnValue(1).toString(), first);
    {
        OwnConnection other(db().databaseName(), false);
        Db::exec(other.db(), "DELETE FROM BOpeningBalances WHERE Account = ? AND Period = 2", {first});
        Db::exec(other.db(), "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], StartRange, EndRange, "
                             "Visible) VALUES ('9902', '9000 - 9999', 'Added by another user', 1, 9902, 9902, 1)");
        Db::exec(other.db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                             "VALUES ('9902', 2, '2024-07-01', 0)");
    }
    ASSERT_EQ(Db::scalar(db(), "SELECT rowid FROM BOpeningBalances WHERE Account = '9902'"), rowid);

    ASSERT_TRUE(UserInput::type("5000"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The row cannot be saved: it has been deleted since it was read.");
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '9902'").toDouble(), 0);

    // The row read is gone and leaves the grid; nothing waits to be saved, so Esc closes.
    EXPECT_LT(rowShowing(g, 1, first), 0);
    EXPECT_FALSE(g->core().isModified());
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompt.messages.size(), 1);
}

// Another user deletes the opening row being typed and writes it again: the same account and
// period, under another rowid, with their own balance. The balance typed is refused and never
// written over theirs; the row then shows their balance, the user moves on and Esc closes the
// window. Close refuses the balance the same way and closes.
TEST_F(OpeningBalancesScreenTest, ARowAnotherUserWroteAgainWhileItWasTypedShowsTheirsAndTheWindowCloses)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Close" : "Return, then Esc");
        freshPeriods();
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                       "SELECT Account, 2, '2024-07-01', 0 FROM BAccounts ORDER BY StartRange");
        open();
        DataFlexGrid* g = level(0);
        ASSERT_TRUE(UserInput::clickCell(g->innerGrid(), 0, 3));
        const QString account = g->ColumnValue(1).toString();
        auto stored = [&] {
            return Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND Period = 2", {account});
        };
        const QString rowid = "SELECT rowid FROM BOpeningBalances WHERE Account = ? AND Period = 2";
        const QVariant read = Db::scalar(db(), rowid, {account});
        ASSERT_TRUE(UserInput::type("-1500"));
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "DELETE FROM BOpeningBalances WHERE Account = ? AND Period = 2", {account});
            Db::exec(other.db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                                 "VALUES (?, 2, '2024-07-01', -2000)",
                     {account});
        }
        ASSERT_NE(Db::scalar(db(), rowid, {account}), read);

        if (byClose) {
            ASSERT_TRUE(UserInput::click(form->cmdClose));
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Return));
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(rowShowing(g, 1, account), 0);
            EXPECT_EQ(g->core().cellText(1, 4), "-$2,000.00");
            EXPECT_EQ(g->Row(), 0);
            EXPECT_EQ(g->Text(), "-$2,000.00");
            EXPECT_FALSE(g->core().isModified());
            EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances-replaced.png"));
            // The user moves on and back: nothing is asked, and Esc closes.
            ASSERT_TRUE(UserInput::key(Qt::Key_Down));
            EXPECT_EQ(g->Row(), 1);
            ASSERT_TRUE(UserInput::key(Qt::Key_Up));
            EXPECT_EQ(g->Row(), 0);
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        }
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "The row cannot be saved: it has been deleted since it was read.");
        EXPECT_DOUBLE_EQ(stored().toDouble(), -2000);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Account = ? AND Period = 2", {account}).toInt(), 1);
    }
}

// Another user changes the shown period's row while the user types in its boxes. A start or an end
// typed over a value the other user stored since is refused with the grids' message, and the boxes
// show what is stored; a box the user left alone is never written, even when the row was read
// again meanwhile (the start's own save reads it). Afterwards the user moves on, comes back, and
// Esc closes the window.
TEST_F(OpeningBalancesScreenTest, APeriodAnotherUserChangedIsNotWrittenOver)
{
    enum class Leave { Tab, Arrow, Close };
    const struct Case {
        const char* name;
        const char* start; // typed into the start box, or nullptr
        const char* end;   // typed into the end box, or nullptr
        bool endFirst;     // the end typed before the other user's change, the start after it
        const char* other; // the other user's statement on period 2
        Leave leave;
        bool refused;
        const char *storedStart, *storedEnd; // period 2 afterwards
    } cases[] = {
        {"the start moved by another user, the box left", "01/09/2024", nullptr, false,
         "UPDATE UPeriods SET PeriodStart = '2024-08-01' WHERE [Number] = 2", Leave::Tab, true, "2024-08-01", "2025-06-30"},
        {"the start moved by another user, the window closed", "01/09/2024", nullptr, false,
         "UPDATE UPeriods SET PeriodStart = '2024-08-01' WHERE [Number] = 2", Leave::Close, true, "2024-08-01", "2025-06-30"},
        {"the end changed by another user, the arrow", nullptr, "31/05/2025", false,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Leave::Arrow, true, "2024-07-01", "2025-06-15"},
        {"the end changed by another user while the start was typed", "01/09/2024", nullptr, false,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Leave::Arrow, false, "2024-09-01", "2025-06-15"},
        // The end is refused as the user leaves it for the start box; the start is saved after.
        {"the end typed, changed by another user, then the start saved", "01/09/2024", "31/05/2025", true,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Leave::Tab, true, "2024-09-01", "2025-06-15"},
        {"the start saved, then the end typed and changed by another user", "01/09/2024", "31/05/2025", false,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Leave::Arrow, true, "2024-09-01", "2025-06-15"},
    };
    const auto shown = [](const char* stored) { return QDate::fromString(QString::fromLatin1(stored), Qt::ISODate).toString("dd/MM/yyyy"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPeriods();
        open();
        ASSERT_EQ(form->adoSource->Caption(), " period 2 of 3");
        const auto otherUser = [&] { anotherUserChangesPeriod2(c.other); };
        if (c.end && c.endFirst) typeInto(form->txtEnd, QString::fromLatin1(c.end)), otherUser();
        if (c.start) typeInto(form->txtStart, QString::fromLatin1(c.start));
        if (c.end && !c.endFirst) typeInto(form->txtEnd, QString::fromLatin1(c.end));
        if (!c.endFirst) otherUser();

        switch (c.leave) {
        case Leave::Tab: ASSERT_TRUE(UserInput::key(Qt::Key_Tab)); break;
        case Leave::Arrow: ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext)); break;
        case Leave::Close: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
        }
        QApplication::processEvents();
        const auto stored = [&](const char* field) {
            return Db::scalar(db(), QStringLiteral("SELECT %1 FROM UPeriods WHERE [Number] = 2").arg(field)).toString();
        };
        EXPECT_EQ(stored("PeriodStart"), c.storedStart);
        EXPECT_EQ(stored("PeriodEnd"), c.storedEnd);
        EXPECT_EQ(rows(2, QStringLiteral("OpeningDate = '%1'").arg(c.storedStart)), accounts());
        if (c.refused) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
            // Close refuses the start the same way, as the grids refuse a row, and closes.
            EXPECT_EQ(form->isVisible(), c.leave != Leave::Close);
            if (c.leave == Leave::Close) continue;
            // The period as stored: its boxes and its openings.
            EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
            EXPECT_EQ(form->txtStart->text(), shown(c.storedStart));
            EXPECT_EQ(form->txtEnd->text(), shown(c.storedEnd));
            EXPECT_EQ(level(0)->ColumnValue(2).toDate(), QDate::fromString(QString::fromLatin1(c.storedStart), Qt::ISODate));
            if (c.leave == Leave::Arrow) {
                EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances-period-changed.png"));
            }
            // Nothing is pending: the user moves on and back without a question.
            ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
            EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
        } else {
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
            EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
        }
        ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
        EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
        EXPECT_EQ(form->txtStart->text(), shown(c.storedStart));
        EXPECT_EQ(form->txtEnd->text(), shown(c.storedEnd));
        EXPECT_EQ(stored("PeriodStart"), c.storedStart);
        EXPECT_EQ(stored("PeriodEnd"), c.storedEnd);
        ASSERT_TRUE(UserInput::click(form->txtStart));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_LE(prompt.messages.size(), 1);
        EXPECT_EQ(stored("PeriodStart"), c.storedStart);
        EXPECT_EQ(stored("PeriodEnd"), c.storedEnd);
    }
}

// An end typed in its box is saved as a start is: on leaving the box, before the navigator moves,
// before a new period or "Make current", and when the window closes by any way. Esc in the box
// gives it back the stored end and writes nothing; the next Esc closes.
TEST_F(OpeningBalancesScreenTest, ATypedEndIsSavedAsTheStartIs)
{
    enum class Way { Tab, Return, CloseButton, TabThenClose, CloseBox, AltF4, TabThenCloseBox, Arrow, NewPeriod, MakeCurrent };
    const struct {
        const char* name;
        Way way;
        bool closes;
    } cases[] = {
        {"Tab", Way::Tab, false},
        {"Return", Way::Return, false},
        {"the Close button", Way::CloseButton, true},
        {"Tab, then the Close button", Way::TabThenClose, true},
        {"the title bar's close box", Way::CloseBox, true},
        {"Alt+F4", Way::AltF4, true},
        {"Tab, then the close box", Way::TabThenCloseBox, true},
        {"the navigator's arrow", Way::Arrow, false},
        {"Start new period", Way::NewPeriod, false},
        {"Make this period current", Way::MakeCurrent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPeriods();
        open();
        ASSERT_EQ(form->adoSource->Caption(), " period 2 of 3");
        typeInto(form->txtEnd, "31/05/2025");
        switch (c.way) {
        case Way::Tab: ASSERT_TRUE(UserInput::key(Qt::Key_Tab)); break;
        case Way::Return: ASSERT_TRUE(UserInput::key(Qt::Key_Return)); break;
        case Way::CloseButton: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
        case Way::TabThenClose:
            ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
            ASSERT_TRUE(UserInput::click(form->cmdClose));
            break;
        case Way::CloseBox:
        case Way::AltF4: closeRequest(); break;
        case Way::TabThenCloseBox:
            ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
            closeRequest();
            break;
        case Way::Arrow: ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext)); break;
        case Way::NewPeriod: ASSERT_TRUE(pressByKey(form->cmdAddNew)); break;
        case Way::MakeCurrent: ASSERT_TRUE(pressByKey(form->cmdCurrent)); break;
        }
        QApplication::processEvents();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(stored(2, "PeriodEnd"), "2025-05-31");
        EXPECT_EQ(stored(2, "PeriodStart"), "2024-07-01");
        EXPECT_EQ(rows(2, "OpeningDate = '2024-07-01'"), accounts());
        if (c.way == Way::NewPeriod) {
            EXPECT_EQ(form->adoSource->Caption(), " period 4 of 4");
        }
        if (c.closes) continue;
        // Back on the period, the box shows the end as stored, and Esc closes: nothing waits.
        if (form->adoSource->Caption() != " period 2 of 3" && form->adoSource->Caption() != " period 2 of 4") {
            ASSERT_TRUE(UserInput::click(form->adoSource->cmdFirst));
            ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
        }
        EXPECT_EQ(form->txtEnd->text(), "31/05/2025");
        ASSERT_TRUE(UserInput::click(form->txtEnd));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(stored(2, "PeriodEnd"), "2025-05-31");
    }

    // Esc in the box gives it back the stored end and writes nothing; the next Esc closes.
    prompt.messages.clear();
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    open();
    const QStringList before = DumpTables(db(), tables);
    typeInto(form->txtEnd, "31/03/2026");
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txtEnd->text(), "31/05/2025");
    EXPECT_EQ(DumpTables(db(), tables), before);
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(DumpTables(db(), tables), before);
}

// A start after the period's end, or an end before its start, is refused with a message naming
// the date that stands and the box to change first; nothing moves, the box shows the stored date
// (what the message says), and the user moves on, comes back and closes. The stored dates count:
// an end another user moved meanwhile refuses a start the screen's own dates would allow.
TEST_F(OpeningBalancesScreenTest, APeriodCannotEndBeforeItStarts)
{
    enum class Leave { Tab, Arrow, CloseBox, CloseButton, NewPeriod };
    const QString startRefused = "The accounting period cannot start after its end, %1, so its start stays %2. To move "
                                 "the whole period later, change its end first, then its start.";
    const QString endRefused = "The accounting period cannot end before its start, %1, so its end stays %2. To move "
                               "the whole period earlier, change its start first, then its end.";
    const struct {
        const char* name;
        bool start; // typed into the start box, else the end box
        const char* typed;
        const char* other; // another user's statement on period 2 before the box is left, or nullptr
        Leave leave;
        QString message;
        const char *shownStart, *shownEnd; // the boxes afterwards, as stored
    } cases[] = {
        {"a start a year late, Tab", true, "01/07/2025", nullptr, Leave::Tab, startRefused.arg("30/06/2025", "01/07/2024"),
         "01/07/2024", "30/06/2025"},
        {"an end before the start, the arrow", false, "30/06/2024", nullptr, Leave::Arrow,
         endRefused.arg("01/07/2024", "30/06/2025"), "01/07/2024", "30/06/2025"},
        {"a start after the end, the close box", true, "15/08/2025", nullptr, Leave::CloseBox,
         startRefused.arg("30/06/2025", "01/07/2024"), "01/07/2024", "30/06/2025"},
        {"an end before the start, Close", false, "31/12/2023", nullptr, Leave::CloseButton,
         endRefused.arg("01/07/2024", "30/06/2025"), "01/07/2024", "30/06/2025"},
        {"an end before the start, Start new period", false, "01/01/2024", nullptr, Leave::NewPeriod,
         endRefused.arg("01/07/2024", "30/06/2025"), "01/07/2024", "30/06/2025"},
        {"a start after an end another user moved meanwhile", true, "01/02/2025",
         "UPDATE UPeriods SET PeriodEnd = '2025-01-31' WHERE [Number] = 2", Leave::Tab,
         startRefused.arg("31/01/2025", "01/07/2024"), "01/07/2024", "31/01/2025"},
        {"an end before a start another user moved meanwhile", false, "31/08/2024",
         "UPDATE UPeriods SET PeriodStart = '2024-09-01' WHERE [Number] = 2", Leave::Arrow,
         endRefused.arg("01/09/2024", "30/06/2025"), "01/09/2024", "30/06/2025"},
    };
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPeriods();
        open();
        ASSERT_EQ(form->adoSource->Caption(), " period 2 of 3");
        QLineEdit* box = c.start ? form->txtStart : form->txtEnd;
        typeInto(box, QString::fromLatin1(c.typed));
        if (c.other) anotherUserChangesPeriod2(c.other);
        const QStringList before = DumpTables(db(), tables);
        const QStringList periodsBefore = DumpTable(db(), "UPeriods");
        const QString openingsOn = QStringLiteral("OpeningDate = '%1'").arg(stored(2, "PeriodStart"));
        switch (c.leave) {
        case Leave::Tab: ASSERT_TRUE(UserInput::key(Qt::Key_Tab)); break;
        case Leave::Arrow: ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext)); break;
        case Leave::CloseBox: closeRequest(); break;
        case Leave::CloseButton: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
        case Leave::NewPeriod: ASSERT_TRUE(pressByKey(form->cmdAddNew)); break;
        }
        QApplication::processEvents();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, c.message);
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
        EXPECT_EQ(DumpTables(db(), tables), before) << "nothing moves";
        // Close refuses the date as it refuses a row, and the click closes: nothing is left to save.
        EXPECT_EQ(form->isVisible(), c.leave != Leave::CloseButton);
        if (c.leave == Leave::CloseButton) continue;
        EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
        EXPECT_EQ(form->txtStart->text(), c.shownStart);
        EXPECT_EQ(form->txtEnd->text(), c.shownEnd);
        EXPECT_EQ(level(0)->ColumnValue(2).toDate(), QDate::fromString(QString::fromLatin1(c.shownStart), "dd/MM/yyyy"));
        if (c.leave == Leave::Arrow && !c.other) {
            EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances-end-refused.png"));
        }
        // Nothing is pending: the user moves on and back, Esc in the box closes the window.
        ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
        EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
        ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
        EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
        EXPECT_EQ(form->txtStart->text(), c.shownStart);
        EXPECT_EQ(form->txtEnd->text(), c.shownEnd);
        ASSERT_TRUE(UserInput::click(box));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(DumpTable(db(), "UPeriods"), periodsBefore);
        EXPECT_EQ(rows(2, openingsOn), accounts());
    }
}

// The way the refusal gives: the end first and then the start moves a whole period a year later;
// the start first and then the end, a year earlier. A start and an end typed one after the other
// are both saved, also when the close box follows; the openings go with the start.
TEST_F(OpeningBalancesScreenTest, AWholePeriodMovesLaterEndFirstAndEarlierStartFirst)
{
    periods();
    open();
    typeInto(form->txtEnd, "30/06/2026");
    typeInto(form->txtStart, "01/07/2025");
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(stored(2, "PeriodStart"), "2025-07-01");
    EXPECT_EQ(stored(2, "PeriodEnd"), "2026-06-30");
    EXPECT_EQ(rows(2, "OpeningDate = '2025-07-01'"), accounts());

    typeInto(form->txtStart, "01/07/2023");
    typeInto(form->txtEnd, "30/06/2024");
    closeRequest();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(stored(2, "PeriodStart"), "2023-07-01");
    EXPECT_EQ(stored(2, "PeriodEnd"), "2024-06-30");
    EXPECT_EQ(rows(2, "OpeningDate = '2023-07-01'"), accounts());
}

// A start or an end box emptied (Ctrl+A, Delete) is refused as any text that is no date, on
// leaving the box and on every way of leaving the period: the stored date and the openings stay,
// the box shows the stored date again and the message says the date typed is invalid. Nothing is
// pending then: the user moves to another period and back, and Esc closes the window. The Close
// button refuses the date as the box loses the focus, then closes.
TEST_F(OpeningBalancesScreenTest, AnEmptiedPeriodDateIsRefusedAndTheStoredDateStays)
{
    enum class Way { Tab, Arrow, NewPeriod, MakeCurrent, CloseButton, CloseBox };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"Tab", Way::Tab},
                {"the navigator's arrow", Way::Arrow},
                {"Start new period", Way::NewPeriod},
                {"Make this period current", Way::MakeCurrent},
                {"the Close button", Way::CloseButton},
                {"the title bar's close box", Way::CloseBox}};
    const struct {
        const char* name;
        bool start;
        const char* shown; // the stored date as the box shows it
    } boxes[] = {{"the start", true, "01/07/2025"}, {"the end", false, "30/06/2026"}};
    const QString invalid = "The date you have entered is invalid. Please check the value and try again.";
    // The periods and each period's openings by date, with their sum.
    const auto books = [&] {
        QStringList dump = DumpTable(db(), "UPeriods");
        QSqlQuery q = Db::exec(db(), "SELECT Period || '|' || IFNULL(OpeningDate, '<null>') || '|' || COUNT(*) || '|' || "
                                     "SUM(OpeningAmount) FROM BOpeningBalances GROUP BY Period, OpeningDate "
                                     "ORDER BY Period, OpeningDate");
        while (q.next()) dump << q.value(0).toString();
        return dump;
    };
    for (const char* typed : {"", "abc"}) {
        for (const auto& b : boxes) {
            for (const auto& w : ways) {
                SCOPED_TRACE(testing::Message() << b.name << " as \"" << typed << "\", then " << w.name);
                freshPeriods();
                open();
                // The last period, not the current one, so "Make current" would show.
                ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
                ASSERT_EQ(form->adoSource->Caption(), " period 3 of 3");
                const QStringList before = books();
                ASSERT_EQ(rows(3, "OpeningDate = '2025-07-01'"), accounts());
                QLineEdit* box = b.start ? form->txtStart : form->txtEnd;
                ASSERT_TRUE(UserInput::click(box));
                ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
                if (*typed) ASSERT_TRUE(UserInput::type(QString::fromLatin1(typed)));
                else ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
                ASSERT_EQ(box->text(), QString::fromLatin1(typed));

                switch (w.way) {
                case Way::Tab: ASSERT_TRUE(UserInput::key(Qt::Key_Tab)); break;
                case Way::Arrow: ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious)); break;
                case Way::NewPeriod: ASSERT_TRUE(pressByKey(form->cmdAddNew)); break;
                case Way::MakeCurrent: ASSERT_TRUE(pressByKey(form->cmdCurrent)); break;
                case Way::CloseButton: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
                case Way::CloseBox: closeRequest(); break;
                }
                QApplication::processEvents();
                EXPECT_EQ(stored(3, "PeriodStart"), "2025-07-01");
                EXPECT_EQ(stored(3, "PeriodEnd"), "2026-06-30");
                EXPECT_EQ(books(), before) << "no period made, none made current, no opening moved";
                EXPECT_EQ(prompt.messages.size(), 1);
                EXPECT_EQ(prompt.messages.value(0).text, invalid);
                EXPECT_EQ(prompt.messages.value(0).flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
                EXPECT_EQ(form->isVisible(), w.way != Way::CloseButton);
                if (!form->isVisible()) continue;
                // The period as stored, what the message says stays.
                EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
                EXPECT_EQ(box->text(), b.shown);
                EXPECT_EQ(form->Level(0)->Value("Period").toInt(), 3);
                EXPECT_EQ(level(0)->ColumnValue(2).toDate().toString(Qt::ISODate), "2025-07-01");
                if (!*typed && b.start && w.way == Way::Arrow) {
                    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances-emptied-start.png"));
                }
                // Nothing waits: to another period and back without a question, and Esc closes.
                ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
                EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
                ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
                EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
                EXPECT_EQ(box->text(), b.shown);
                ASSERT_TRUE(UserInput::click(box));
                ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
                QApplication::processEvents();
                EXPECT_FALSE(form->isVisible());
                EXPECT_EQ(prompt.messages.size(), 1);
                EXPECT_EQ(books(), before);
            }
        }
    }
}

// A data file whose period holds no start or no end (an earlier version stored an emptied box
// so) opens on the screen without a message, the grid showing that period's openings; the period
// is left and shown again as it is, and a date typed over the empty box is saved: a start with
// the period's openings.
TEST_F(OpeningBalancesScreenTest, APeriodStoredWithoutAStartOrAnEndTakesATypedDate)
{
    const struct {
        const char* field;
        const char* typed;
        const char* start; // stored after
        const char* end;
    } cases[] = {{"PeriodStart", "01/08/2024", "2024-08-01", "2025-06-30"},
                 {"PeriodEnd", "31/07/2025", "2024-07-01", "2025-07-31"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        freshPeriods();
        // The screen makes the periods' openings, then the date is lost as the fault lost it.
        open();
        ASSERT_EQ(rows(2, "OpeningDate = '2024-07-01'"), accounts());
        form->close();
        Db::exec(db(), QStringLiteral("UPDATE UPeriods SET %1 = NULL WHERE [Number] = 2").arg(c.field));

        open();
        const bool start = QByteArray(c.field) == "PeriodStart";
        QLineEdit* box = start ? form->txtStart : form->txtEnd;
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        ASSERT_EQ(form->adoSource->Caption(), " period 2 of 3");
        EXPECT_EQ(form->CurrentLabel->text(), "This is the current accounting period ");
        EXPECT_EQ(box->text(), "");
        EXPECT_EQ(form->Level(0)->Value("Period").toInt(), 2) << "the period's own openings, not another's";
        EXPECT_EQ((start ? form->txtEnd : form->txtStart)->text(), start ? "30/06/2025" : "01/07/2024");
        // Left untouched, the period is left and shown again without a question.
        ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
        EXPECT_EQ(form->adoSource->Caption(), " period 3 of 3");
        ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
        EXPECT_EQ(form->adoSource->Caption(), " period 2 of 3");
        EXPECT_EQ(box->text(), "");
        EXPECT_EQ(form->Level(0)->Value("Period").toInt(), 2);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();

        typeInto(box, QString::fromLatin1(c.typed));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
        QApplication::processEvents();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(stored(2, "PeriodStart"), c.start);
        EXPECT_EQ(stored(2, "PeriodEnd"), c.end);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(rows(2, QStringLiteral("OpeningDate = '%1'").arg(c.start)), accounts());
        EXPECT_EQ(form->Level(0)->Value("Period").toInt(), 2) << "the grid shows the period's own openings";
        EXPECT_EQ(level(0)->ColumnValue(2).toDate().toString(Qt::ISODate), c.start);
        if (start) {
            EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmOpeningBalances-start-typed-over-none.png"));
        }
        ASSERT_TRUE(UserInput::click(box));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(prompt.messages.isEmpty());
        EXPECT_EQ(stored(2, "PeriodStart"), c.start);
        EXPECT_EQ(stored(2, "PeriodEnd"), c.end);
    }
}
