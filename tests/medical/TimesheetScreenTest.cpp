/*
 * Tests that drive the appointment book screen as a user would. The fixture's helpers set things
 * up: practitioner, client and bill write rows, and open builds a fresh form. The tests then use
 * the form's widgets, the grid and UserInput, and check both what the screen shows and the rows in
 * MTimesheets, MTimesheetLines, MBills and MOperators. The prompt helper records every message box
 * and answers it from a scripted list. Grid Row() and Col() count from zero, with row 0 the first
 * slot and column 0 the Time column, while core() cell coordinates are one higher in both, so grid
 * row 8 is core row 9. Each test relies on the book opening on the same fixed day.
 */
#include "Patience.h"
#include "TimesheetScreenFixture.h"

#include "GridClicks.h"
#include "WindowActivation.h"

#include "startup/modMain.h"

// Runs three openings of the screen: with no practitioners, then with two active practitioners and
// one inactive, then on the same day again. Each opening after the first starts from a destroyed
// form, so it shows what open reads back from the database.
TEST_F(TimesheetScreenTest, OpeningMakesTodaysSheetOnlyOnceThereArePractitioners)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Appointments");
    EXPECT_EQ(form->adoSource->Caption(), " no timesheets");
    EXPECT_FALSE(form->TheLot->isVisible());
    EXPECT_TRUE(form->lblNoPractitioners->isVisible());
    EXPECT_FALSE(form->mnuActionRemove->isEnabled());
    // With no practitioners, opening makes no sheet at all, and the grid area stays hidden behind
    // the no-practitioners label.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 0);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_empty.png"));
    form.reset();

    practitioner("Dr Adams");
    const qint64 inactive = practitioner("Dr Baker");
    practitioner("Dr Chen");
    // Baker is made inactive so that the columns are seen to skip him, while each column's field
    // keeps its place among all practitioners.
    Practitioners::SetActive(db(), inactive, false);
    client("CITIZE", "Jane Citizen");
    open();
    // ASSERT rather than EXPECT, because every later check in this test assumes exactly one sheet
    // exists.
    ASSERT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 1);
    EXPECT_EQ(value("SELECT [Date] FROM MTimesheets").toString(), "2026-03-20");
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 1 of 1");
    EXPECT_EQ(form->txtDate->text(), "20 March 2026");
    EXPECT_EQ(form->calDate->selectedDate(), QDate(2026, 3, 20));
    EXPECT_TRUE(form->TheLot->isVisible());
    // There are three columns: Time plus the two active practitioners. The inactive one has no
    // column.
    ASSERT_EQ(grid()->Cols(), 3);
    EXPECT_EQ(caption(0), "Time");
    EXPECT_EQ(caption(1), "Dr Adams");
    EXPECT_EQ(caption(2), "Dr Chen");
    // Chen's column is bound to Client_2, not Client_1, because Baker still holds the index 1 slot
    // although he has no column.
    EXPECT_EQ(grid()->Columns(2).Field, "Client_2");
    // The core counts a header row, so 44 slots of a quarter hour run from 07:00 to 17:45. That is
    // 10h45m, which is 43 steps, plus one.
    EXPECT_EQ(grid()->core().rowCount() - 1, 44);
    // Core row 1 and column 1 are grid row 0 and column 0, the first Time cell.
    EXPECT_EQ(grid()->core().cellText(1, 1), "07:00");
    EXPECT_EQ(grid()->core().cellText(44, 1), "17:45");
    // Whole hours are cream; a cell with a procedure is salmon.
    EXPECT_EQ(grid()->core().cellBackColour(1, 2), 14020863u);
    // Core row 2 is 07:15, which is not a whole hour, so it gets a different colour in the same
    // column.
    EXPECT_NE(grid()->core().cellBackColour(2, 2), 14020863u);
    // Grid row 8 is 07:00 plus 8 quarter hours, which is 09:00. Column 2 is Chen, so the name
    // lands in Client_2.
    type(8, 2, "Jane Citizen");
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(value("SELECT Client_2 FROM MTimesheetLines WHERE LineNumber = ?", {slot("09:00")}).toString(), "Jane Citizen");
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet.png"));
    form.reset();

    // Read before the form opens, because the procedure row below needs Chen's operator number.
    const qint64 chen = value("SELECT [Number] FROM MOperators WHERE [Name] = 'Dr Chen'").toLongLong();
    open();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 1); // the same day again adds nothing
    // A procedure is written straight to the table for Chen at 09:30, on the sheet the reopened
    // form shows.
    Db::exec(db(), "INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator, [Procedure]) VALUES (1, ?, ?, ?, 'Suture')",
             {form->CurrentSheet(), slot("09:30"), chen});
    // After the commit the grid's colours are checked, so they must reflect the procedure row
    // inserted directly.
    ASSERT_TRUE(form->CommitChanges(false));
    // Core row 11 is grid row 10, which is 09:30. Core column 3 is grid column 2, which is Chen.
    // Adams's cell in the same slot keeps another colour.
    EXPECT_EQ(grid()->core().cellBackColour(11, 3), 12702463u);
    EXPECT_NE(grid()->core().cellBackColour(11, 2), 12702463u);
}

// Covers moving between days, adding a second sheet on one day, and deleting a sheet under
// confirmation, bills and user rights.
TEST_F(TimesheetScreenTest, DaysSheetsAreFoundCreatedAndDeleted)
{
    practitioner("Dr Adams");
    open();
    // Remembered so that later steps can check the book comes back to the sheet it opened on.
    const qint64 today = form->CurrentSheet();
    // A click on another day makes its sheet; the shown day again does nothing.
    form->ShowDateSheet(QDate(2026, 3, 18));
    EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 18));
    // Sheets are counted in date order, so the earlier day is 1 of 2 and the opening day becomes 2
    // of 2.
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 1 of 2");
    form->ShowDateSheet(QDate(2026, 3, 18));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 2);
    form->calDate->setSelectedDate(QDate(2026, 3, 20));
    form->cmdGoToDate->click();
    EXPECT_EQ(form->CurrentSheet(), today);
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 2 of 2");

    // "Add new" makes another sheet for today.
    form->cmdAddNew->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Date] = '2026-03-20'"), 2);
    // Adding another sheet for the same day puts it last, after both existing sheets.
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 3 of 3");

    // Delete asks first (No by default) and keeps a sheet holding a bill.
    const qint64 added = form->CurrentSheet();
    // The first answer is No, so the sheet must survive. The next trigger answers Yes.
    prompt.answers = {MsgBox::No};
    form->mnuActionRemove->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Are you sure you want to permanently delete this timesheet ?..");
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    // The flags show that No is the default button, matching the existing comment's claim.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 3);
    prompt.answers = {MsgBox::Yes};
    form->mnuActionRemove->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Number] = ?", {added}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = ?", {added}), 0);
    // Deleting the shown sheet moves the book to the last sheet remaining, and also removes the
    // deleted sheet's lines.
    EXPECT_EQ(form->CurrentSheet(), today); // the latest left
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 2 of 2");

    // A bill on today's sheet, at 09:00 and bound column 0, makes the next delete refuse with the
    // holds-bills message and no question first.
    bill(1, slot("09:00"), 0);
    prompt.messages.clear();
    form->mnuActionRemove->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, Timesheets::HoldsBillsMessage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Number] = ?", {today}), 1);

    // Without the right to delete nothing is asked or deleted.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    form->ShowDateSheet(QDate(2026, 3, 18));
    prompt.messages.clear();
    form->mnuActionRemove->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 2);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    // Rights are back on. The Yes deletes the sheet shown, the earlier day, and the book falls
    // back to today's sheet.
    prompt.answers = {MsgBox::Yes};
    form->mnuActionRemove->trigger();
    // Today's sheet can go only once its bill is gone, so every bill is removed before the last
    // Yes.
    Db::exec(db(), "DELETE FROM MBills");
    prompt.answers = {MsgBox::Yes};
    form->mnuActionRemove->trigger();
    // With every sheet deleted the navigator says so and Remove is disabled, yet practitioners
    // exist, so the grid stays in view.
    EXPECT_EQ(form->adoSource->Caption(), " no timesheets");
    EXPECT_TRUE(form->TheLot->isVisible()) << "with practitioners the book stays, without a sheet";
    EXPECT_FALSE(form->lblNoPractitioners->isVisible());
    EXPECT_FALSE(form->mnuActionRemove->isEnabled());
}

// Two practitioners: a booking for the first by mouse, one by keys, and back up to the first.
TEST_F(TimesheetScreenTest, TheBookIsDrivenByMouseAndKeysInEveryColumn)
{
    practitioner("Dr Adams");
    practitioner("Dr Baker");
    client("CITIZE", "Jane Citizen");
    client("SMITHJ", "John Smith");
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    ASSERT_EQ(caption(1), "Dr Adams");
    ASSERT_EQ(grid()->Cols(), 3);
    // The helper reads the booking at a slot for a grid column, using that column's bound field
    // (for example Client_0) as the SQL column name.
    auto booked = [this](const QString& time, int col) {
        return value(QStringLiteral("SELECT %1 FROM MTimesheetLines WHERE LineNumber = ?").arg(grid()->Columns(col).Field),
                     {slot(time)})
            .toString();
    };
    // The helper is true only when both the current row and the current column match.
    auto at = [this](int row, int col) { return std::pair{grid()->Row(), grid()->Col()} == std::pair{row, col}; };

    // A click on a day of the calendar shows that day's sheet.
    ASSERT_NO_FATAL_FAILURE(clickDay(18));
    EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 18));
    EXPECT_EQ(form->txtDate->text(), "18 March 2026");

    // By mouse: the first practitioner's cell at 9:00 takes the click and the name; Enter books it.
    ASSERT_TRUE(UserInput::clickCell(grid()->innerGrid(), 8, 1));
    EXPECT_TRUE(at(8, 1));
    ASSERT_TRUE(UserInput::type("Jane Citizen"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Return));
    EXPECT_TRUE(at(9, 1)) << "Enter goes one slot down in the same column";
    EXPECT_EQ(booked("09:00", 1), "Jane Citizen");

    // By keys: from the Time cell Right reaches the first practitioner, Tab the second and back.
    ASSERT_TRUE(UserInput::key(Qt::Key_Home, Qt::ControlModifier));
    EXPECT_TRUE(at(0, 0));
    ASSERT_TRUE(UserInput::key(Qt::Key_Right));
    EXPECT_TRUE(at(0, 1));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    EXPECT_TRUE(at(0, 2)) << "Tab goes on along the slot";
    ASSERT_TRUE(UserInput::key(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_TRUE(at(0, 1)) << "Shift+Tab comes back to the first practitioner";
    ASSERT_TRUE(UserInput::key(Qt::Key_Left));
    EXPECT_TRUE(at(0, 0)) << "Left reaches the time, which Tab passes over";
    ASSERT_TRUE(UserInput::key(Qt::Key_Right));
    // Ten Downs from row 0 reach row 10, which is 09:30, in the first practitioner's column.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    EXPECT_TRUE(at(10, 1));
    ASSERT_TRUE(UserInput::type("John Smith"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    EXPECT_TRUE(at(10, 2));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    // Tab leaves slot 09:30, and that move is what stores John Smith, as the next check shows.
    EXPECT_TRUE(at(11, 1)) << "Tab from the last practitioner goes on to the first of the next slot";
    EXPECT_EQ(booked("09:30", 1), "John Smith") << "saved on leaving the slot";
    ASSERT_TRUE(UserInput::key(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_TRUE(at(10, 2)) << "Shift+Tab from the first practitioner goes back to the last of the slot before";

    // Back up to the first booking: every key that moves up.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, col;
    } upward[] = {
        {Qt::Key_Left, Qt::NoModifier, 10, 1},    {Qt::Key_Up, Qt::NoModifier, 9, 1},
        {Qt::Key_Return, Qt::ShiftModifier, 8, 1}, {Qt::Key_PageDown, Qt::NoModifier, -1, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 8, 1},    {Qt::Key_Up, Qt::ControlModifier, 0, 1},
        {Qt::Key_Down, Qt::ControlModifier, 43, 1}, {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const auto& u : upward) {
        ASSERT_TRUE(UserInput::key(u.key, u.modifiers));
        // Skips the position check for the PageDown entry, whose landing row is not asserted.
        if (u.row >= 0) {
            EXPECT_TRUE(at(u.row, u.col)) << QKeySequence(u.key | u.modifiers).toString().toStdString() << " gives "
                                          << grid()->Row() << "," << grid()->Col();
        }
        // Row 8 is reached twice, by Shift+Return and by PageUp, and each time the cell must show
        // the first booking.
        if (u.row == 8) {
            EXPECT_EQ(grid()->Text(), "Jane Citizen");
        }
    }
    EXPECT_EQ(booked("09:00", 1), "Jane Citizen");
    EXPECT_EQ(booked("09:30", 1), "John Smith");
    // Dr Baker's column at 09:30 stays empty, because the name typed there moved on without being
    // entered.
    EXPECT_TRUE(booked("09:30", 2).isEmpty());

    // The search box and the bill panel's buttons take clicks too.
    ASSERT_TRUE(UserInput::click(form->txtSearch));
    EXPECT_EQ(QApplication::focusWidget(), form->txtSearch);
}

TEST_F(TimesheetScreenTest, EnterMovesOneSlotDownInTheSameColumn)
{
    practitioner("Dr Adams");
    practitioner("Dr Baker");
    practitioner("Dr Chen");
    open();
    struct Case {
        int row, col, row2, col2;
    };
    // 9:00 is row 8, 17:45 the last row 43.
    for (const Case& c : {Case{8, 2, 9, 2}, Case{8, 1, 9, 1}, Case{8, 3, 9, 3}, Case{43, 2, 43, 2}}) {
        go(c.row, c.col);
        grid()->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(grid()->Row(), c.row2) << c.row << "," << c.col;
        EXPECT_EQ(grid()->Col(), c.col2) << c.row << "," << c.col;
    }
}

// An unknown name asks before adding. No leaves the cell in edit with nothing added, and Yes adds
// the client and then opens the clients form modally.
TEST_F(TimesheetScreenTest, ANameNoClientHasIsAddedOnlyWhenTheUserSaysSo)
{
    practitioner("Dr Adams");
    client("SMITHJ", "John Smith");
    open();
    // Any case of a client's name is a client's.
    type(8, 1, "JOHN SMITH");
    ASSERT_TRUE(grid()->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty());

    prompt.answers = {MsgBox::No};
    // The embedded double quotes check that the name reaches the question and the database intact.
    type(9, 1, "Nobody \"New\"");
    grid()->Commit();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(prompt.messages[0].title, "Question");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BClients"), 1);
    EXPECT_EQ(grid()->Text(), "Nobody \"New\""); // still in edit

    // Yes adds the client before its form shows, modally.
    prompt.answers = {MsgBox::Yes};
    bool modal = false;
    // The callback runs when a modal dialog opens. It checks, on the program's own connection,
    // that the client row already exists at that moment, then closes the dialog with reject so the
    // commit can finish.
    polls.whenModal<QDialog>([&](QDialog* d) {
        modal = d->objectName() == "frmClients" && Db::scalar(env().Connection(), "SELECT COUNT(*) FROM BClients").toInt() == 2;
        d->reject();
    });
    EXPECT_TRUE(grid()->Commit());
    EXPECT_TRUE(modal);
    // The new client has the only Number other than SMITHJ, so this reads the added one.
    EXPECT_EQ(value("SELECT [Name] FROM BClients WHERE [Number] <> 'SMITHJ'").toString(), "Nobody \"New\"");
    EXPECT_EQ(value("SELECT Client_0 FROM MTimesheetLines WHERE LineNumber = ?", {slot("09:15")}).toString(), "Nobody \"New\"");
}

TEST_F(TimesheetScreenTest, EmptyingABilledAppointmentAsksAndDeletesThatPractitionersBillOnly)
{
    const qint64 adams = practitioner("Dr Adams");
    practitioner("Dr Baker");
    practitioner("Dr Chen");
    client("C1", "Ann Lee");
    // Adams is made inactive after all three exist, so Baker's first grid column stays bound to
    // index 1 and Chen's second to index 2.
    Practitioners::SetActive(db(), adams, false); // Baker is now the first column, BoundColumn 1
    open();
    ASSERT_EQ(caption(1), "Dr Baker");
    // All three client fields at 10:00 (row 12) are filled, including Adams's, which has no
    // column. A bill is then made for each bound column 0, 1 and 2.
    Db::exec(db(), "UPDATE MTimesheetLines SET Client_0 = 'Ann Lee', Client_1 = 'Ann Lee', Client_2 = 'Ann Lee' WHERE LineNumber = ?",
             {slot("10:00")});
    form->CommitChanges(false);
    bill(1, slot("10:00"), 0);
    bill(2, slot("10:00"), 1);
    bill(3, slot("10:00"), 2);

    prompt.answers = {MsgBox::No};
    // Emptying Baker's cell, grid column 1 and BoundColumn 1, must touch only bill 2.
    type(12, 1, QString());
    grid()->Commit();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Confirm delete");
    EXPECT_TRUE(prompt.messages[0].text.startsWith("This patient has already been billed.\r\n\r\n"));
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(grid()->Text(), "Ann Lee");
    // No puts the name back and selects all of it: 7 is the length of "Ann Lee".
    EXPECT_EQ(grid()->SelLength(), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills"), 3);

    prompt.answers = {MsgBox::Yes};
    type(12, 1, QString());
    EXPECT_TRUE(grid()->Commit());
    // Yes removes bill 2 and its lines. Bills 1 and 3 and their lines remain, which shows each
    // bill here has one line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills WHERE BoundColumn = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines WHERE BillNumber = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines"), 2);

    // The invoice screen's show-bill finds Chen's column although Adams's is gone from the grid.
    EXPECT_TRUE(form->ShowBill(form->CurrentSheet(), slot("10:00"), 2));
    EXPECT_EQ(grid()->Col(), 2);
    EXPECT_EQ(grid()->Row(), 12);
    // Bound column 0 belongs to the inactive Adams, so there is no column to show and the call
    // returns false.
    EXPECT_FALSE(form->ShowBill(form->CurrentSheet(), slot("10:00"), 0)); // Adams has no column
    EXPECT_TRUE(form->ShowSearchHit({.type = SearchQuery::Appointment, .number = form->CurrentSheet(), .lineNumber = slot("11:00")}));
    EXPECT_EQ(grid()->Row(), 16);
    // Sheet number 999 matches no sheet, so the hit is not shown.
    EXPECT_FALSE(form->ShowSearchHit({.type = SearchQuery::Appointment, .number = 999, .lineNumber = slot("11:00")}));
}

TEST_F(TimesheetScreenTest, TheGridTakesOnlyItsOwnPickerRequests)
{
    practitioner("Dr Adams");
    client("C1", "Ann Lee");
    client("C2", "Bob Ray");
    open();
    go(4, 1);
    frmPicker* picker = GetPicker();
    // Another screen's request with the same tag changes nothing here.
    picker->setTag("grid");
    picker->setExtraData("select [Name] from BClients");
    // 11 is the action the grid's own drop-down later sets, so only the origin of the request
    // differs between the two cases.
    picker->setAction(11);
    picker->setValue("Bob Ray");
    EXPECT_TRUE(grid()->Value().toString().isEmpty());
    picker->Dismiss();

    Recordset* row = grid()->Recordset();
    int col = 1;
    // The drop-down event takes the recordset and the column by reference, so an lvalue column is
    // needed.
    grid()->events().DropDown(*row, col);
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 11);
    EXPECT_TRUE(picker->isVisible());
    picker->setValue("Ann Lee");
    EXPECT_EQ(grid()->Value().toString(), "Ann Lee");
    picker->Dismiss();
    // Column 0 is the Time column, which opens no picker.
    col = 0;
    grid()->events().DropDown(*row, col);
    EXPECT_FALSE(picker->isVisible());
}

// A slot's list of patients opened and closed without a choice books nobody, however it is closed:
// its drop button again, a click on another slot, Esc. Each is the first list the program shows.
TEST_F(TimesheetScreenTest, AListClosedWithoutAChoiceBooksNobody)
{
    practitioner("Dr Adams");
    client("C1", "Ann Lee");
    client("C2", "Bob Ray");
    // Each way of closing runs on a fresh form and a dropped picker, so each closes the first list
    // that is shown.
    for (const char* close : {"drop button", "another slot", "Esc"}) {
        SCOPED_TRACE(close);
        form.reset();
        DropPicker();
        open();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        ASSERT_TRUE(GridClicks::dropDownCell(grid(), 10, 1));
        frmPicker* picker = GetPicker();
        ASSERT_TRUE(picker->isVisible());
        ASSERT_TRUE(keysGoInto(picker));
        // The first way clicks the grid's own drop button past the open list.
        if (QLatin1String(close) == "drop button") {
            QWidget* button = GridClicks::dropDownButton(grid());
            ASSERT_NE(button, nullptr);
            UserInput::clickPast(picker, button, button->rect().center());
        } else if (QLatin1String(close) == "another slot") {
            UserInput::clickPast(picker, grid()->innerGrid()->viewport(), GridClicks::cellRect(grid(), 6, 1).center());
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        }
        EXPECT_FALSE(picker->isVisible());
        // Model row 10 and column 1 are the slot whose list was opened. It must stay empty in the
        // grid.
        EXPECT_EQ(grid()->innerGrid()->model()->index(10, 1).data().toString(), "");
        ASSERT_TRUE(form->CommitChanges(false));
        // After a commit no Client_1 in any line holds a name. IFNULL counts nulls and empty
        // strings alike.
        EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE IFNULL(Client_1, '') <> ''"), 0);
    }
}

// Esc in a slot's open editor closes the editor first, with nothing typed in it as with a name
// typed (which it takes back); the book closes at the next Esc.
TEST_F(TimesheetScreenTest, EscClosesAnOpenSlotBeforeTheBook)
{
    practitioner("Dr Adams");
    client("C1", "Ann Lee");
    // The first pass opens the editor with nothing typed. The second types a partial name, which
    // needs one extra Esc to take back.
    for (const char* typed : {"", "Ann"}) {
        SCOPED_TRACE(typed);
        open();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        type(10, 1, QString::fromLatin1(typed));
        ASSERT_TRUE(grid()->core().isEditing());
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        EXPECT_TRUE(form->isVisible()) << "Esc closed the book over an open slot";
        EXPECT_TRUE(grid()->isAncestorOf(QApplication::focusWidget())) << "the grid keeps the focus";
        // Only when something was typed does a second Esc undo the text before the book can close.
        if (*typed) {
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); // the name typed is taken back first
            EXPECT_TRUE(form->isVisible());
        }
        EXPECT_EQ(grid()->innerGrid()->model()->index(10, 1).data().toString(), "");
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        EXPECT_FALSE(form->isVisible()) << "the next Esc closes the book";
    }
}

TEST_F(TimesheetScreenTest, ThePractitionersPanelAddsRenamesTicksAndDeletes)
{
    // Starts without practitioners, so the panel's first add creates the only operator.
    open();
    form->cmdOperators->click();
    EXPECT_TRUE(form->Operators->isVisible());
    form->cmdOperAdd->click();
    ASSERT_EQ(form->OperList->topLevelItemCount(), 1);
    QTreeWidgetItem* item = form->OperList->topLevelItem(0);
    EXPECT_EQ(item->text(0), "New");
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(form->OperList->currentItem(), item);
    // The item's data holds two numbers separated by a colon. The first is the operator number,
    // and the second is 0 for the first practitioner. Later it is used as a bill's bound column.
    const qint64 number = item->data(0, Qt::UserRole).toString().section(':', 0, 0).toLongLong();
    EXPECT_EQ(item->data(0, Qt::UserRole).toString(), QStringLiteral("%1:0").arg(number));
    // Renaming the item writes the name straight to MOperators and to the account description tied
    // to the practitioner's role. The apostrophe checks the quoting.
    item->setText(0, "Dr O'Neil");
    EXPECT_EQ(value("SELECT [Name] FROM MOperators").toString(), "Dr O'Neil");
    EXPECT_EQ(value("SELECT Description FROM BAccounts WHERE SpecialRole = ?", {Practitioners::Role(number)}).toString(), "Dr O'Neil");
    // An empty name is refused, and the item shows the stored name again.
    item->setText(0, "");
    EXPECT_EQ(item->text(0), "Dr O'Neil");
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_practitioners.png"));

    // OK shows today's sheet with the practitioner's column.
    form->cmdOperOK->click();
    EXPECT_FALSE(form->Operators->isVisible());
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 1 of 1");
    EXPECT_EQ(caption(1), "Dr O'Neil");

    // Unticking keeps the row; closing the panel rebuilds the columns on today's sheet.
    form->mnuActionOperators->trigger();
    form->OperList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(value("SELECT Active FROM MOperators").toInt(), 0);
    form->cmdOperAdd->click();
    form->OperList->topLevelItem(1)->setText(0, "Dr Baker");
    form->cmdOperOK->click();
    // Two columns: Time and Baker. O'Neil is inactive and gets none.
    ASSERT_EQ(grid()->Cols(), 2);
    EXPECT_EQ(caption(1), "Dr Baker");

    // Eight at most, the inactive counted.
    form->mnuActionOperators->trigger();
    // Six more adds bring the list to eight, counting the unticked O'Neil. The ninth add is
    // refused with a message.
    for (int i = 2; i < 8; ++i) form->cmdOperAdd->click();
    EXPECT_EQ(form->OperList->topLevelItemCount(), 8);
    prompt.messages.clear();
    form->cmdOperAdd->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Maximum limit on the number of practitioners is 8.");
    EXPECT_EQ(prompt.messages[0].title, "Practitioners");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 8);

    // Delete asks (No by default); one with a bill in its column is kept.
    form->OperList->setCurrentItem(form->OperList->topLevelItem(7));
    const QString name = form->OperList->currentItem()->text(0);
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    form->cmdOperDelete->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Are you sure you want to delete the practitioner %1 ?..").arg(name));
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 7);
    EXPECT_EQ(form->OperList->topLevelItemCount(), 7);

    const QString key = form->OperList->topLevelItem(0)->data(0, Qt::UserRole).toString();
    // A bill is put in O'Neil's bound column, taken from the second part of the item's data, so
    // that his delete is refused before any question is asked.
    bill(1, slot("09:00"), key.section(':', 1).toInt());
    form->OperList->setCurrentItem(form->OperList->topLevelItem(0));
    prompt.messages.clear();
    form->cmdOperDelete->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, Practitioners::HasRecordsMessage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 7);
}

TEST_F(TimesheetScreenTest, TypingCompletesTheNameAndListsMatchingPatients)
{
    practitioner("Dr Adams");
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Supplier) VALUES ('SMITHE', 'Smithers Supplies', 1)");
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], ContactFirst, Address, Suburb) VALUES "
                   "('SMITHJ', 'Smith John', 'John', '1 High St', 'Ryde'), ('JONESA', 'Jones Ann', 'Ann', '2 Low St', 'Epping')");
    open();
    // Completion skips suppliers and selects the completed rest; Backspace does not complete again.
    type(8, 1, "smi");
    EXPECT_EQ(grid()->Text(), "Smith John");
    // The typed three characters stay unselected, and the completed seven, of "Smith John", are
    // selected.
    EXPECT_EQ(grid()->SelStart(), 3);
    EXPECT_EQ(grid()->SelLength(), 7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(grid()->Text(), "Smi"); // the completed name's own case

    // Two words list every client with a name or contact beginning with each, suppliers too.
    // Down goes to the next slot (a click there would meet the list).
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_EQ(grid()->Row(), 9);
    // Each word must begin the name or the contact. "jo" matches John and "sm" matches Smith.
    // Jones Ann lacks an "sm" and Smithers Supplies lacks a "jo", so only one entry is listed.
    typeHere("jo sm");
    ASSERT_TRUE(form->listCustSearch->isVisible());
    // The entry shows the name followed by the address and suburb in brackets.
    ASSERT_EQ(form->listCustSearch->count(), 1);
    EXPECT_EQ(form->listCustSearch->item(0)->text(), "Smith John (1 High St, Ryde)");
    // The list is placed below the top of the current cell, in the coordinates of the book's area.
    EXPECT_GT(form->listCustSearch->y(), grid()->mapTo(form->TheLot, QPoint(0, grid()->CellTop())).y());
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_matching.png"));
    // A click on the entry books it into row 9 (09:15) for Adams and closes the list, with no
    // unknown-name question.
    QTest::mouseClick(form->listCustSearch->viewport(), Qt::LeftButton, {},
                      form->listCustSearch->visualItemRect(form->listCustSearch->item(0)).center());
    EXPECT_FALSE(form->listCustSearch->isVisible());
    EXPECT_EQ(value("SELECT Client_0 FROM MTimesheetLines WHERE LineNumber = ?", {slot("09:15")}).toString(), "Smith John");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// With the book just opened the keyboard is in the calendar. A date typed there as dd/mm/yyyy (in
// the program's Australian dates), followed by Enter or left as it is, leaves the book and the
// calendar on the day they showed: Go > then stays on that day and month, whose days a click still
// reaches.
TEST_F(TimesheetScreenTest, ADateTypedIntoTheCalendarLeavesTheBookAndTheCalendarWhereTheyWere)
{
    // The default locale is saved before the program sets its own. The guard's destructor restores
    // it even when an ASSERT returns early from the test.
    const QLocale before;
    modMain::SetProgramLocale();
    struct LocaleBack {
        QLocale locale;
        ~LocaleBack() { QLocale::setDefault(locale); }
    } back{before};
    const auto iso = [](const QDate& day) { return day.toString(Qt::ISODate).toStdString(); };
    // Whatever the calendar shows over its days while a date is typed.
    const auto typing = [this] {
        for (const QLabel* label : form->calDate->findChildren<QLabel*>())
            if (label->isVisible()) return true;
        return false;
    };
    practitioner("Dr Adams");
    // The date is typed both followed by Enter and left as it is. Each pass starts from a new
    // form.
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "typed, then Enter" : "typed and left");
        open();
        ASSERT_EQ(iso(form->CurrentDate()), "2026-03-20");
        ASSERT_TRUE(form->calDate->isAncestorOf(QApplication::focusWidget()));
        ASSERT_TRUE(UserInput::type("10/03/2026"));
        if (enter) {
            ASSERT_TRUE(UserInput::key(Qt::Key_Return));
        }
        // Waits until the calendar stops showing the typed date, before checking where it left the
        // book.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !typing(); }, kPatienceMs));
        EXPECT_EQ(iso(form->CurrentDate()), "2026-03-20");
        EXPECT_EQ(iso(form->calDate->selectedDate()), "2026-03-20");
        ASSERT_TRUE(UserInput::click(form->cmdGoToDate));
        EXPECT_EQ(iso(form->CurrentDate()), "2026-03-20");
        EXPECT_EQ(form->txtDate->text(), "20 March 2026");
        EXPECT_EQ(QPair(form->calDate->monthShown(), form->calDate->yearShown()), QPair(3, 2026));
        // No sheet was made on any day but the opening day and the clicked day, such as one read
        // with day and month swapped. The clicked day's sheet from the first pass is allowed to
        // exist on the second.
        EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Date] NOT IN ('2026-03-20', '2026-03-10')"), 0);
        if (enter) {
            EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_typed_date.png"));
        }
        // A day of the month shown is still reached by a click.
        clickDay(10);
        EXPECT_EQ(iso(form->CurrentDate()), "2026-03-10");
        EXPECT_EQ(iso(form->calDate->selectedDate()), "2026-03-10");
        form.reset();
    }
}
