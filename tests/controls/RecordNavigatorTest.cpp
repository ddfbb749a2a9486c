#include "DataFileFixture.h"
#include "TestPaths.h"
#include "controls/widgets/RecordNavigator.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QLineEdit>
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
    start.setText("01/07/2024");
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
