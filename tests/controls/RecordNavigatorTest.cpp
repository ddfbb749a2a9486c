#include "DataFileFixture.h"
#include "StatementsSent.h"
#include "TestPaths.h"
#include "controls/widgets/RecordNavigator.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"

#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

// The record navigator over the accounting periods: arrivals, refusals, bound boxes.
class RecordNavigatorTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "DELETE FROM UPeriods");
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
                       "(1, '2023-07-01', '2024-06-30', 0), (2, '2024-07-01', '2025-06-30', 1), "
                       "(3, '2025-07-01', '2026-06-30', 0)");
        nav.events().MoveComplete = [this] {
            arrivals << nav.Position();
            nav.setCaption(nav.Position() == 0 ? QString(" no period defined")
                                               : QString(" period %1 of %2").arg(nav.Position()).arg(nav.RecordCount()));
        };
        nav.events().Error = [this](const QString& text) { errors << text; };
    }
    void open() { ASSERT_TRUE(nav.setRecordSource(db(), "SELECT * FROM UPeriods ORDER BY [Number]")); }
    QString stored(int number, const char* field)
    {
        return Db::scalar(db(), QString("SELECT %1 FROM UPeriods WHERE [Number] = ?").arg(field), {number}).toString();
    }

    RecordNavigator nav;
    QList<int> arrivals;
    QStringList errors;
};

TEST_F(RecordNavigatorTest, ArrowsStepThroughTheRowsAndTheCaptionFollows)
{
    open();
    EXPECT_EQ(nav.objectName(), "adoSource");
    EXPECT_EQ(nav.toolTip(), "Use the arrows to navigate through the existing records");
    EXPECT_EQ(nav.Caption(), " period 1 of 3");
    EXPECT_FALSE(nav.cmdPrevious->isEnabled());
    nav.resize(260, nav.sizeHint().height());
    nav.grab().save(testOutputDir() + "/RecordNavigator.png");
    nav.cmdNext->click();
    EXPECT_EQ(nav.Caption(), " period 2 of 3");
    nav.cmdLast->click();
    EXPECT_EQ(nav.Caption(), " period 3 of 3");
    EXPECT_FALSE(nav.cmdNext->isEnabled());
    EXPECT_FALSE(nav.MoveNext()); // nothing past the last row
    nav.cmdFirst->click();
    EXPECT_EQ(arrivals, (QList<int>{1, 2, 3, 1}));
    EXPECT_TRUE(nav.FindFirst("Active = True"));
    EXPECT_EQ(nav.Position(), 2);
    EXPECT_FALSE(nav.FindFirst("[Number] = 9"));
    EXPECT_EQ(nav.Position(), 2);
}

TEST_F(RecordNavigatorTest, AMoveTheScreenRefusesDoesNotHappen)
{
    open();
    bool refuse = true;
    nav.events().WillMove = [&](bool& Cancel) { Cancel = refuse; };
    EXPECT_FALSE(nav.MoveNext());
    EXPECT_FALSE(nav.Refresh());
    EXPECT_EQ(nav.Position(), 1);
    refuse = false;
    EXPECT_TRUE(nav.MoveNext());
    EXPECT_EQ(nav.Position(), 2);
}

TEST_F(RecordNavigatorTest, BoundBoxesShowTheRowAndAreWrittenWhenItIsLeft)
{
    QLineEdit start;
    open();
    nav.bind(&start, "PeriodStart", true);
    EXPECT_EQ(start.text(), "01/07/2023");
    start.setText("15/07/2023");
    ASSERT_TRUE(nav.MoveNext());
    EXPECT_EQ(start.text(), "01/07/2024");
    EXPECT_EQ(stored(1, "PeriodStart"), "2023-07-15");

    // A text that is not a date is refused: the move does not happen, nothing is written.
    start.setText("31/02/2024");
    EXPECT_FALSE(nav.MoveNext());
    EXPECT_EQ(nav.Position(), 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "The date you have entered is invalid. Please check the value and try again.");
    EXPECT_EQ(stored(2, "PeriodStart"), "2024-07-01");
    // A screen that hears refusals of what was typed apart hears it there, not among the failures.
    QStringList refusals;
    nav.events().Refused = [&](const QString& text) { refusals << text; };
    start.setText("abc");
    EXPECT_FALSE(nav.MoveNext());
    EXPECT_EQ(refusals, QStringList{RecordNavigator::InvalidDateText});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(start.text(), "01/07/2024");
    EXPECT_TRUE(nav.MoveNext());
}

TEST_F(RecordNavigatorTest, NoRowsStillCompleteTheArrival)
{
    Db::exec(db(), "DELETE FROM UPeriods");
    open();
    EXPECT_EQ(arrivals, QList<int>{0});
    EXPECT_EQ(nav.Caption(), " no period defined");
    for (QToolButton* b : {nav.cmdFirst, nav.cmdPrevious, nav.cmdNext, nav.cmdLast}) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(nav.MoveLast());
}

// A row another user added after the rows were read is found, and the navigator's rows are read
// again with it, with or without rows read before; a row nobody has is still not found.
TEST_F(RecordNavigatorTest, FindingARowAnotherUserAddedReadsItIn)
{
    for (const bool emptyBefore : {false, true}) {
        SCOPED_TRACE(emptyBefore ? "no rows read before" : "three rows read before");
        if (emptyBefore) Db::exec(db(), "DELETE FROM UPeriods");
        open();
        arrivals.clear();
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
                                 "(4, '2026-07-01', '2027-06-30', 0)");
        }
        EXPECT_TRUE(nav.FindFirst("[Number] = 4"));
        EXPECT_EQ(nav.recordset()->Value("Number").toInt(), 4);
        const int rows = emptyBefore ? 1 : 4;
        EXPECT_EQ(nav.Caption(), QString(" period %1 of %1").arg(rows));
        EXPECT_EQ(arrivals, QList<int>{rows}) << "one arrival";
        EXPECT_FALSE(nav.FindFirst("[Number] = 9"));
        EXPECT_EQ(nav.Position(), rows);
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).toStdString();
    }
}

// Going to a row by a condition asks the data file for the matching rows once and stands on the
// first of them in the list's order (the periods' latest start first, against the numbers' order):
// rows all read are not read again, not even after a write read them again (Refresh), and a row
// another user added is read in with one reading. A row no one has, or one the filter leaves out,
// leaves the navigator where it stands.
TEST_F(RecordNavigatorTest, FindingARowAsksForItsMatchesOnceAndTakesTheFirstInTheListsOrder)
{
    constexpr int kRows = 300; // more than the first page of rows read
    const QDate first(2000, 1, 1);
    auto start = [first](int number) { return first.addDays((number * 7) % kRows).toString("yyyy-MM-dd"); };
    const struct Case {
        const char* name;
        const char* filter;   // set on the recordset first, or nullptr
        const char* rowsShown; // the filter's condition in the data file
        bool addedByAnother;  // another user adds period 301, starting after every other one
        bool readAgainFirst;  // the rows read again (Refresh) before the search, as after a write
        const char* criteria;
        int expected;         // the period stood on; 0: not found
        int listReadings;     // statements reading the list's rows during the search
    } cases[] = {
        {"in the middle", nullptr, "1", false, false, "[Number] = 123", 123, 0},
        {"the first in the list's order", nullptr, "1", false, false, "[Number] = 257", 257, 0},
        {"the last in the list's order", nullptr, "1", false, false, "[Number] = 300", 300, 0},
        {"several match: the first in the list's order", nullptr, "1", false, false, "Active = True", 250, 0},
        {"none matches", nullptr, "1", false, false, "[Number] = 999", 0, 0},
        {"left out by the filter", "Active = False", "Active = 0", false, false, "[Number] = 250", 0, 0},
        {"several match within the filter", "Active = True", "Active <> 0", false, false, "[Number] <= 200", 200, 0},
        {"added by another user", nullptr, "1", true, false, "[Number] = 301", 301, 1},
        {"after the rows were read again", nullptr, "1", false, true, "[Number] = 123", 123, 1},
        {"added by another user, after the rows were read again", nullptr, "1", true, true, "[Number] = 301", 301, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "DELETE FROM UPeriods");
        {
            Transaction tx(db());
            for (int n = 1; n <= kRows; ++n)
                Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, ?)",
                         {n, start(n), start(n), n % 50 == 0 ? 1 : 0});
            tx.commit();
        }
        ASSERT_TRUE(nav.setRecordSource(db(), "SELECT * FROM UPeriods ORDER BY PeriodStart DESC"));
        if (c.filter) nav.recordset()->setFilter(c.filter);
        ASSERT_TRUE(nav.MoveLast()); // the caption has read every row
        const int standing = nav.recordset()->Value("Number").toInt();
        if (c.addedByAnother) {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (301, '2010-01-01', "
                                 "'2010-12-31', 0)");
        }
        arrivals.clear();
        bool found = false;
        const QStringList sent = StatementsSent(db(), [&] {
            if (c.readAgainFirst) {
                ASSERT_TRUE(nav.Refresh());
            }
            found = nav.FindFirst(c.criteria);
        });
        EXPECT_EQ(sent.filter("OFFSET").size(), c.listReadings) << sent.join("\n").toStdString();
        EXPECT_EQ(found, c.expected != 0);
        QStringList order;
        QSqlQuery q = Db::exec(db(), QString("SELECT [Number] FROM UPeriods WHERE %1 ORDER BY PeriodStart DESC").arg(c.rowsShown));
        while (q.next()) order << q.value(0).toString();
        const int at = c.expected ? c.expected : standing;
        EXPECT_EQ(nav.recordset()->Value("Number").toInt(), at);
        EXPECT_EQ(nav.Position(), order.indexOf(QString::number(at)) + 1);
        EXPECT_EQ(arrivals.size(), (c.expected ? 1 : 0) + (c.readAgainFirst ? 1 : 0));
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).toStdString();
    }
}

// Another user changes or deletes the row shown while the boxes are typed in. A box typed over a
// value stored since (read by the save, or already read again by a write of the screen's own) is
// refused with the grids' message and the row then shows what is stored; a box left alone is
// never written, nor one holding what the screen itself wrote. The navigator moves on afterwards.
TEST_F(RecordNavigatorTest, ARowAnotherUserChangedIsNotWrittenOver)
{
    enum class Screen { Nothing, ReadsAgain, WritesStart };
    const struct Case {
        const char* name;
        const char* start; // typed into the start box, or nullptr
        const char* end;   // typed into the end box, or nullptr
        const char* other; // the other user's statement on period 2
        Screen screen;     // what the screen does before the save
        const char* error; // nullptr: saved
        int position;      // where the navigator stands after the save
        const char *boxStart, *boxEnd, *storedStart, *storedEnd;
    } cases[] = {
        {"the end typed, changed since", nullptr, "31/05/2025", "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2",
         Screen::Nothing, Recordset::RowChangedText, 2, "01/07/2024", "15/06/2025", "2024-07-01", "2025-06-15"},
        {"the end typed, changed since and read again", nullptr, "31/05/2025",
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Screen::ReadsAgain, Recordset::RowChangedText, 2,
         "01/07/2024", "15/06/2025", "2024-07-01", "2025-06-15"},
        {"the start typed, the end changed since and read again", "15/07/2024", nullptr,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Screen::ReadsAgain, nullptr, 2, "15/07/2024",
         "30/06/2025", "2024-07-15", "2025-06-15"},
        {"the start written by the screen, the end changed since", nullptr, nullptr,
         "UPDATE UPeriods SET PeriodEnd = '2025-06-15' WHERE [Number] = 2", Screen::WritesStart, nullptr, 2, "15/07/2024",
         "30/06/2025", "2024-07-15", "2025-06-15"},
        {"the end typed, the row deleted since", nullptr, "31/05/2025", "DELETE FROM UPeriods WHERE [Number] = 2", Screen::Nothing,
         Recordset::RowGoneText, 2, "01/07/2025", "30/06/2026", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "DELETE FROM UPeriods");
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
                       "(1, '2023-07-01', '2024-06-30', 0), (2, '2024-07-01', '2025-06-30', 1), "
                       "(3, '2025-07-01', '2026-06-30', 0)");
        RecordNavigator nav;
        QStringList errors;
        nav.events().Error = [&](const QString& text) { errors << text; };
        QLineEdit start, end;
        ASSERT_TRUE(nav.setRecordSource(db(), "SELECT * FROM UPeriods ORDER BY [Number]"));
        nav.bind(&start, "PeriodStart", true);
        nav.bind(&end, "PeriodEnd", true);
        ASSERT_TRUE(nav.MoveNext());
        if (c.start) start.setText(c.start);
        if (c.end) end.setText(c.end);
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), c.other);
        }
        if (c.screen == Screen::ReadsAgain) nav.recordset()->Resync();
        if (c.screen == Screen::WritesStart) {
            // A write of the screen's own, the box then showing what it wrote.
            nav.recordset()->setValue("PeriodStart", QDate(2024, 7, 15));
            nav.UpdateRow();
            start.setText("15/07/2024");
        }

        EXPECT_EQ(nav.SaveBoundFields(), c.error == nullptr);
        EXPECT_EQ(errors, c.error ? QStringList{c.error} : QStringList());
        EXPECT_EQ(nav.Position(), c.position);
        EXPECT_EQ(start.text(), c.boxStart);
        EXPECT_EQ(end.text(), c.boxEnd);
        EXPECT_EQ(stored(2, "PeriodStart"), c.storedStart);
        EXPECT_EQ(stored(2, "PeriodEnd"), c.storedEnd);
        // Nothing is pending: the navigator moves on, writing nothing more.
        EXPECT_TRUE(nav.MoveFirst());
        EXPECT_EQ(errors.size(), c.error ? 1 : 0);
        EXPECT_EQ(stored(2, "PeriodStart"), c.storedStart);
        EXPECT_EQ(stored(2, "PeriodEnd"), c.storedEnd);
        EXPECT_EQ(stored(1, "PeriodEnd"), "2024-06-30");
    }
}

// A write of the screen's own fields that another user's change refuses: the edit is dropped, the
// row shows what is stored, and the error goes on to the screen.
TEST_F(RecordNavigatorTest, AScreensOwnWriteRefusedShowsTheRowAsStored)
{
    QLineEdit end;
    open();
    nav.bind(&end, "PeriodEnd", true);
    arrivals.clear();
    {
        OwnConnection other(db().databaseName(), false);
        Db::exec(other.db(), "UPDATE UPeriods SET Active = 1, PeriodEnd = '2024-05-31' WHERE [Number] = 1");
    }
    nav.recordset()->setValue("Active", false);
    try {
        nav.UpdateRow();
        ADD_FAILURE() << "written";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), Recordset::RowChangedError);
    }
    EXPECT_EQ(nav.recordset()->Mode(), EditMode::None);
    EXPECT_EQ(arrivals, QList<int>{1});
    EXPECT_EQ(end.text(), "31/05/2024");
    EXPECT_EQ(stored(1, "Active"), "1");
}
