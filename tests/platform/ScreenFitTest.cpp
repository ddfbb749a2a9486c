#include "Patience.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A window is kept inside the screen's available area: moved in, and shrunk where it is larger.
TEST(ScreenFitTest, ARectangleIsMovedAndShrunkIntoTheArea)
{
    const QRect area(0, 0, 1280, 1000);
    const struct {
        QRect frame, fitted;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},   // inside: unchanged
        {{100, 420, 800, 595}, {100, 405, 800, 595}},   // its bottom 15 px below the screen
        {{-40, 50, 800, 600}, {0, 50, 800, 600}},       // past the left edge
        {{600, 100, 900, 600}, {380, 100, 900, 600}},   // past the right edge
        {{100, 30, 800, 1060}, {100, 0, 800, 1000}},    // taller than the screen
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenFit::Fit(c.frame, area), c.fitted) << c.frame.y();
}

TEST(ScreenFitTest, AWindowTallerThanTheScreenOpensWhollyOnIt)
{
    QWidget w;
    const QRect area = w.screen()->availableGeometry();
    w.setGeometry(area.left() + 10, area.top() + 40, 300, area.height() + 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kPatienceMs));
    ScreenFit::FitWindow(&w); // as the program's filter does when a window is shown
    EXPECT_TRUE(area.contains(w.frameGeometry())) << w.frameGeometry().height() << " in " << area.height();
}
