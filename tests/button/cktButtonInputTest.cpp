#include "cktButton.h"
#include "Patience.h"
#include "UserInput.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with the button and a second control, shown and active, recording the button's
// events in the order they come.
class cktButtonInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.setGeometry(100, 100, 300, 200);
        button = new cktButton(&form, "cmdPrint");
        button->setGeometry(20, 20, 120, 40);
        other = new QWidget(&form);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(20, 100, 120, 40);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kPatienceMs));
        // Park the pointer outside the button.
        QCursor::setPos(form.mapToGlobal(QPoint(250, 180)));
        QApplication::processEvents();

        connect(&cktButton::Click, [this] { events << "Click"; });
        connect(&cktButton::MouseDown, [this](int b, int s, float, float) {
            events << QString("MouseDown %1 %2").arg(b).arg(s);
        });
        connect(&cktButton::MouseUp, [this](int b, int s, float, float) {
            events << QString("MouseUp %1 %2").arg(b).arg(s);
        });
        connect(&cktButton::MouseIn, [this](int s) { events << QString("MouseIn %1").arg(s); });
        connect(&cktButton::MouseOut, [this](int s) { events << QString("MouseOut %1").arg(s); });
        connect(&cktButton::KeyDown, [this](int k, int s) {
            events << QString("KeyDown %1 %2").arg(k).arg(s);
        });
        connect(&cktButton::KeyUp, [this](int k, int s) {
            events << QString("KeyUp %1 %2").arg(k).arg(s);
        });
        connect(&cktButton::KeyPress, [this](int a) { events << QString("KeyPress %1").arg(a); });
    }

    template <typename Signal, typename Slot> void connect(Signal signal, Slot slot)
    {
        QObject::connect(button, signal, &form, slot);
    }

    int count(const QString& prefix) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString& e) { return e.startsWith(prefix); }));
    }

    // Moves the real pointer into the button (the hover check reads it) and waits until the hover
    // timer has seen it there.
    void movePointer(QPoint inButton)
    {
        QCursor::setPos(button->mapToGlobal(inButton));
        QTest::mouseMove(button, inButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return button->isOver(); }, kPatienceMs));
    }

    QWidget form;
    cktButton* button = nullptr;
    QWidget* other = nullptr;
    QStringList events;
};

TEST_F(cktButtonInput, LeftClickGivesMouseDownClickMouseUp)
{
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0", "Click", "MouseUp 1 0"}));
}

TEST_F(cktButtonInput, RightClickNeverPressesOrClicks)
{
    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(button->isDown());
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(events, (QStringList{"MouseDown 2 0", "MouseUp 2 0"}));
}

TEST_F(cktButtonInput, ReleaseOutsideGivesNoClick)
{
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(130, 10));
    EXPECT_EQ(count("Click"), 0);
    EXPECT_FALSE(button->isDown());
}

TEST_F(cktButtonInput, DragOutShowsRaisedFaceAndRaisesOneMouseOut)
{
    movePointer(QPoint(10, 10));
    ASSERT_TRUE(button->isOver());
    QTest::mousePress(button, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    // The press takes the focus: the black frame stands outside the bevel.
    ASSERT_TRUE(button->hasFocus());
    const QColor pressedCorner = button->grab().toImage().pixelColor(1, 1);

    // Drag outside; the moves come with the button held, without Shift.
    QCursor::setPos(button->mapToGlobal(QPoint(200, 10)));
    QTest::mouseMove(button, QPoint(200, 10));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !button->isOver(); }, kPatienceMs));
    QTest::qWait(30); // a moment for a second MouseOut, as there must be none

    EXPECT_TRUE(button->isDown()) << "still held";
    const QColor corner = button->grab().toImage().pixelColor(1, 1);
    EXPECT_EQ(corner, ColourValue::ToQColor(button->shadeColors().HighlightColor)) << "raised";
    EXPECT_EQ(pressedCorner, ColourValue::ToQColor(button->shadeColors().DarkShadowColor));

    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(count("Click"), 0);
    EXPECT_EQ(count("MouseOut"), 1);
    EXPECT_TRUE(events.contains("MouseOut 1")) << "with the Shift of the press: " << events.join(", ").toStdString();
}

TEST_F(cktButtonInput, HoverRaisesMouseInOnceAndMouseOutOnLeaving)
{
    movePointer(QPoint(10, 10));
    movePointer(QPoint(20, 15));
    EXPECT_TRUE(button->isOver());
    QCursor::setPos(other->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !button->isOver(); }, kPatienceMs));
    QTest::qWait(30); // a moment for a second MouseOut, as there must be none
    EXPECT_EQ(events, (QStringList{"MouseIn 0", "MouseOut 0"}));
}

TEST_F(cktButtonInput, DoubleClickGivesTwoClicks)
{
    // As the test library sends it (the double click stands for the second press) and as the
    // window system sends it (a second press, then the double click).
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(count("Click"), 2);
    EXPECT_EQ(count("MouseDown"), 2);

    events.clear();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0", "Click", "MouseUp 1 0", "MouseDown 1 0", "Click",
                                   "MouseUp 1 0"}));
}

TEST_F(cktButtonInput, EnterOnFocusedButtonClicksOncePerPress)
{
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(events, (QStringList{"Click", "KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"}));

    // Held: the repeats raise KeyDown but no further Click.
    events.clear();
    QTest::keyPress(button, Qt::Key_Return);
    QTest::keyPress(button, Qt::Key_Return);
    QTest::keyPress(button, Qt::Key_Return);
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(count("Click"), 1);
    EXPECT_EQ(count("KeyDown"), 3);
}

TEST_F(cktButtonInput, SpaceShowsPressedUntilReleased)
{
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(count("Click"), 1);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(count("Click"), 1);
}

TEST_F(cktButtonInput, LosingFocusReleasesThePressedFace)
{
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    other->setFocus();
    EXPECT_FALSE(button->isDown());
    QTest::keyRelease(other, Qt::Key_Space);
}

TEST_F(cktButtonInput, DefaultAndCancelKeysClickUnlessDisabled)
{
    other->setFocus();
    button->setCancel(true);
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(events, QStringList{"Click"});

    events.clear();
    button->setCancel(false);
    button->setDefault(true);
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(events, QStringList{"Click"});

    // Enter on the focused default button is its own key: one Click, not two.
    events.clear();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(count("Click"), 1);

    events.clear();
    other->setFocus();
    button->setEnabled(false);
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace

// The caption's access key answers as a push button's does: Alt and the letter, from any control
// of the window, move the focus to the button and click it once; a changed caption moves the key;
// a key two controls share only moves the focus between them.
TEST_F(cktButtonInput, AccessKeyOfTheCaptionFocusesAndClicks)
{
    button->setCaption("&Print");
    other->setFocus();
    UserInput::keyClick(other, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(count("Click"), 1);
    EXPECT_TRUE(button->hasFocus());

    button->setCaption("Pre&view");
    events.clear();
    other->setFocus();
    UserInput::keyClick(other, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(count("Click"), 0) << "P is no longer the button's";
    UserInput::keyClick(other, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(count("Click"), 1);

    auto* twin = new cktButton(&form, "cmdTwin");
    twin->setCaption("&View");
    twin->setGeometry(160, 20, 100, 40);
    twin->show();
    events.clear();
    other->setFocus();
    UserInput::keyClick(other, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(count("Click"), 0) << "a shared key only moves the focus";
    EXPECT_TRUE(button->hasFocus() || twin->hasFocus());
}
