/*
 * Tests the guide window, which lists a screen's guides as choices and then steps through the
 * chosen guide's steps. Back returns from the first step to the choice page, and Finish hides the
 * window. The fixture replaces the data file's guides with its own and creates an empty video file
 * in the media folder under the app path, so the Demo button is enabled only on a step whose video
 * file exists. GuideSteps is also checked on its own, with no window.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "menu/GuideSteps.h"
#include "menu/screens/wizMini.h"
#include "platform/Db.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The guide window on a screen's guides: "Enter a payment" of three steps (the second with a
// video that is there, the third with one that is not), a guide without steps and one whose
// second step is missing.
class wizMiniTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The app path points at the test directory, so media/payment2.avi resolves to the empty
        // file written below, while missing.avi is never written.
        env().setAppPath(dir.path());
        QDir(dir.path()).mkpath("media");
        QFile video(dir.filePath("media/payment2.avi"));
        // Opening the file for writing creates it; it stays empty, because its presence alone is
        // enough to enable Demo on step 2.
        ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        QSqlDatabase d = db();
        // The test's own guides in place of those a new file brings.
        Db::exec(d, "DELETE FROM UWizardSteps");
        Db::exec(d, "DELETE FROM UWizards");
        Db::exec(d, "INSERT INTO UWizards (FormName, Name, Description) VALUES "
                    "('frmTransactions', 'Payment', 'Enter a payment'), "
                    "('frmTransactions', 'Empty', 'A guide still to be written'), "
                    "('frmTransactions', 'Gappy', 'A guide with a gap'), "
                    "('frmInvoices', 'Invoice', 'Write an invoice')");
        // The steps go in out of order, yet step 1 still comes first in the window. Gappy has only
        // steps 1 and 3, and the frmInvoices guide must not appear among the frmTransactions
        // choices.
        Db::exec(d, "INSERT INTO UWizardSteps (Name, step, Body, Video) VALUES "
                    "('Payment', 3, 'Press Save to record the payment.', 'missing.avi'), "
                    "('Payment', 1, 'Choose the bank account the money left from.', NULL), "
                    "('Payment', 2, 'Type the amount and the account it was spent on.', 'payment2.avi'), "
                    "('Gappy', 1, 'First.', ''), ('Gappy', 3, 'Third.', '')");
        w = new wizMini;
        w->setFormName("frmTransactions");
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kPatienceMs));
    }
    void TearDown() override
    {
        delete w;
        DataFileFixture::TearDown();
    }

    // Children are found by object name, and a name that is not there gives nullptr, which the
    // tests use to count the choices.
    template <class T> T* child(const QString& name) { return w->findChild<T*>(name); }
    QString heading() { return child<QLabel>("lblHeading")->text(); }
    QPushButton* next() { return child<QPushButton>("cmdNext"); }
    QPushButton* back() { return child<QPushButton>("cmdPrev"); }
    QPushButton* demo() { return child<QPushButton>("cmdDemo"); }
    QRadioButton* choice(int i) { return child<QRadioButton>(QString("WizardChoice_%1").arg(i)); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // On the option's round button: a radio button takes clicks on its button and caption only.
    void click(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    wizMini* w = nullptr;
};

} // namespace

TEST_F(wizMiniTest, ChoicePageListsTheScreensGuides)
{
    EXPECT_EQ(w->windowTitle(), "Wizard");
    EXPECT_EQ(heading(), "What would you like to do ?.");
    // The three frmTransactions guides give choices 0 to 2; the frmInvoices guide adds none.
    ASSERT_NE(choice(2), nullptr);
    EXPECT_EQ(choice(3), nullptr);
    EXPECT_EQ(UserInput::shownText(choice(0)->text()), "Enter a payment");
    EXPECT_EQ(choice(0)->property("Tag").toString(), "Payment");
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_FALSE(back()->isEnabled());
    EXPECT_FALSE(demo()->isEnabled());
    EXPECT_EQ(UserInput::shownText(child<QPushButton>("cmdClose")->text()), "Hide");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Next is enabled only once a guide is chosen.
    click(choice(0));
    EXPECT_TRUE(next()->isEnabled());
    w->grab().save(testOutputDir() + "/wizMini_choice.png");

    // A screen without guides: no choice, Next stays disabled.
    w->setFormName("frmNothing");
    // Setting another form name rebuilds the choices and removes the old ones.
    EXPECT_EQ(choice(0), nullptr);
    EXPECT_FALSE(next()->isEnabled());
}

TEST_F(wizMiniTest, ThreeStepsForwardAndBack)
{
    click(choice(0));
    click(next());
    EXPECT_EQ(heading(), "Step 1 / 3");
    EXPECT_EQ(next()->text(), "Next >");
    EXPECT_EQ(child<QLabel>("lblBody")->text(), "Choose the bank account the money left from.");
    EXPECT_TRUE(back()->isEnabled());
    EXPECT_FALSE(demo()->isEnabled()); // no video
    // The choice picture is hidden while a step is shown and comes back on the choice page.
    EXPECT_FALSE(child<QWidget>("picChoice")->isVisible());

    click(next());
    EXPECT_EQ(heading(), "Step 2 / 3");
    EXPECT_EQ(next()->text(), "Next >");
    EXPECT_TRUE(demo()->isEnabled());

    click(next());
    EXPECT_EQ(heading(), "Step 3 / 3");
    // On the last step Next turns into Finish, tagged FINISH, and its next click hides the window.
    EXPECT_EQ(next()->text(), "Finish");
    EXPECT_EQ(next()->property("Tag").toString(), "FINISH");
    EXPECT_FALSE(demo()->isEnabled()); // its video file is not there
    w->grab().save(testOutputDir() + "/wizMini_step.png");

    click(back());
    EXPECT_EQ(heading(), "Step 2 / 3");
    EXPECT_EQ(next()->text(), "Next >");
    EXPECT_TRUE(next()->isEnabled());
    click(back());
    EXPECT_EQ(heading(), "Step 1 / 3");
    click(back());
    // Back from step 1 returns to the choice page with nothing chosen, so Next is disabled again.
    EXPECT_EQ(heading(), "What would you like to do ?.");
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_FALSE(choice(0)->isChecked());
    EXPECT_TRUE(child<QWidget>("picChoice")->isVisible());

    click(choice(0));
    click(next());
    click(next());
    click(next());
    EXPECT_TRUE(w->isVisible());
    click(next()); // Finish
    EXPECT_FALSE(w->isVisible());
}

TEST_F(wizMiniTest, GuidesWithoutStepsOrWithAGapEndEarly)
{
    // Empty has no steps, so Next on it hides the window at once.
    click(choice(1));
    click(next());
    EXPECT_FALSE(w->isVisible());

    // The hidden window is opened again on the same screen to try the next guide.
    w->setFormName("frmTransactions");
    w->show();
    click(choice(2));
    click(next());
    // Gappy counts its two rows as two steps, and since step 2 is not found, the second Next ends
    // the guide.
    EXPECT_EQ(heading(), "Step 1 / 2");
    click(next()); // step 2 is missing
    EXPECT_FALSE(w->isVisible());
}

TEST(GuideStepsTest, MovesThroughAGuideWithoutAWindow)
{
    // A new GuideSteps with no guide loaded: Back asks for the choice page, and there is no
    // current step.
    GuideSteps steps;
    EXPECT_EQ(steps.back(), GuideSteps::Move::ShowChoice);
    EXPECT_EQ(steps.stepNumber(), 0);
    EXPECT_EQ(steps.current(), nullptr);
}
