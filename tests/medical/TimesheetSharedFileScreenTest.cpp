#include "TimesheetScreenFixture.h"

#include "AnotherUserSaving.h"
#include "WindowActivation.h"

#include "platform/OwnConnection.h"
#include "platform/Vb.h"

#include <functional>

namespace {
// What the other computer's book writes when its user goes to a new day and books a patient at
// 9:00 with the first practitioner: the day's sheet and the name in its slot.
qint64 makeSheetWithABooking(QSqlDatabase other, const QDate& day)
{
    const qint64 sheet = Timesheets::CreateTimesheet(other, day);
    Db::exec(other, "UPDATE MTimesheetLines SET Client_0 = 'Jane Citizen' WHERE SheetNumber = ? AND [Time] = '09:00'", {sheet});
    return sheet;
}
} // namespace

// Two computers on one data file, each with the appointment book open: the other one goes to a day
// first and so makes its sheet. Here the user goes to that day as a user does, and the book reads
// the other's sheet in and shows it: the date box, the calendar and the grid all show that day,
// with no message and no second sheet of the day.
TEST_F(TimesheetScreenTest, ADaySheetAnotherComputerMadeIsShownHoweverTheDayIsReached)
{
    practitioner("Dr Adams");
    client("CITIZE", "Jane Citizen");
    const QString file = db().databaseName();
    struct Case {
        const char* way;
        int day; // of March 2026; the book opens on the 20th
        std::function<void()> go;
        bool whileTheOtherMakesIt = false;
    };
    const QList<Case> cases{
        {"a click on the day in the calendar", 24, [this] { clickDay(24); }},
        {"the calendar's keys, then Go", 27,
         [this] {
             clickDay(20); // the day shown: the calendar takes the focus
             ASSERT_TRUE(UserInput::key(Qt::Key_Down));
             ASSERT_EQ(form->calDate->selectedDate(), QDate(2026, 3, 27));
             ASSERT_TRUE(UserInput::click(form->cmdGoToDate));
         }},
        {"a hit of the appointment search", 31,
         [this] {
             ASSERT_TRUE(UserInput::click(form->txtSearch));
             ASSERT_TRUE(keysGoInto(form->txtSearch));
             ASSERT_TRUE(UserInput::type("Citizen"));
             ASSERT_EQ(form->listSearch->count(), 1);
             ASSERT_TRUE(UserInput::clickCell(form->listSearch, 0, 0));
         }},
        {"a click on a day the other computer is making at that moment", 26, [this] { clickDay(26); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const QDate day(2026, 3, c.day);
        open();
        form->activateWindow();
        ASSERT_TRUE(takesKeys(form.get()));
        ASSERT_EQ(form->CurrentDate(), QDate(2026, 3, 20));
        prompt.messages.clear();

        if (c.whileTheOtherMakesIt) {
            // The other computer's sheet is written but not yet committed when the user clicks.
            AnotherUserSaving other(file, [day](QSqlDatabase o) { makeSheetWithABooking(o, day); });
            ASSERT_NO_FATAL_FAILURE(c.go());
            EXPECT_TRUE(other.join());
        } else {
            OwnConnection other(file, false);
            makeSheetWithABooking(other.db(), day);
            ASSERT_NO_FATAL_FAILURE(c.go());
        }

        EXPECT_EQ(prompt.messages.size(), 0) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Date] = ?", {vb::SqlDate(day)}), 1);
        EXPECT_EQ(form->CurrentSheet(), value("SELECT [Number] FROM MTimesheets WHERE [Date] = ?", {vb::SqlDate(day)}).toLongLong());
        EXPECT_EQ(form->txtDate->text(), QStringLiteral("%1 March 2026").arg(c.day));
        EXPECT_EQ(form->calDate->selectedDate(), day);
        EXPECT_EQ(form->adoSource->Caption(), " timesheet 2 of 2");
        ASSERT_EQ(grid()->core().rowCount() - 1, 44);
        EXPECT_EQ(grid()->core().cellText(9, 1), "09:00");
        EXPECT_EQ(grid()->core().cellText(9, 2), "Jane Citizen") << "the other computer's booking";
        EXPECT_TRUE(form->grab().save(testOutputDir() + QStringLiteral("/frmTimesheet_%1.png").arg(c.day)));

        // The day's sheet goes again for the next way, which starts from the book on today.
        form.reset();
        ASSERT_EQ(Timesheets::DeleteTimesheet(db(), Timesheets::SheetOn(db(), day)), Timesheets::DeleteOutcome::Deleted);
    }
}

// A day the book cannot go to while the grid holds an edit it refuses to store: the book stays on
// the sheet shown and the calendar goes back to its day, so the two never disagree; no sheet is
// made for the day clicked. Once the edit is dropped the same click goes there.
TEST_F(TimesheetScreenTest, WhileTheSheetCannotBeLeftTheCalendarStaysOnItsDay)
{
    practitioner("Dr Adams");
    open();
    form->activateWindow();
    ASSERT_TRUE(takesKeys(form.get()));
    Timesheets::CreateTimesheet(db(), QDate(2026, 3, 24)); // a day with a sheet, and days without
    for (const int clicked : {24, 25}) {
        SCOPED_TRACE(clicked);
        // A name that is no client's, and No to adding it: the slot keeps it in edit.
        prompt.answers = {MsgBox::No, MsgBox::No, MsgBox::No};
        type(8, 1, "Nobody New");
        ASSERT_NO_FATAL_FAILURE(clickDay(clicked));
        EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 20));
        EXPECT_EQ(form->txtDate->text(), "20 March 2026");
        EXPECT_EQ(form->calDate->selectedDate(), QDate(2026, 3, 20));
        EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 2);
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_EQ(prompt.messages.last().text, "The name you have entered does not appear in the database. Do you wish to add it ?..");
        // Esc drops the edit; the user can move again.
        go(8, 1);
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        prompt.messages.clear();
    }
    ASSERT_NO_FATAL_FAILURE(clickDay(25));
    EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 25));
    EXPECT_EQ(form->calDate->selectedDate(), QDate(2026, 3, 25));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 3);
}
