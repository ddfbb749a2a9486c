/*
 * Tests frmProgress through the IProgress interface and through ProgressLink. Writing progress
 * through the interface updates the bar and its percent label but leaves the window hidden, while
 * setProgressAndShow shows it for any value above zero. Closing the window deletes it later, on
 * the event loop, and a ProgressLink then loads a fresh, hidden window the next time it is written
 * to.
 */
#include "TestPaths.h"
#include "startup/screens/ProgressLink.h"
#include "startup/screens/frmProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {
// Deletes posted by deleteLater run only when their events are delivered; sending them here makes
// a closed window's QPointer clear at once.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

TEST(ProgressWindowTest, WritesThroughTheInterfaceUpdateButNeverShow)
{
    QPointer<frmProgress> w = new frmProgress;
    EXPECT_EQ(w->windowTitle(), "Progress");
    EXPECT_EQ(w->InfoLabel()->text(), "Progress");
    EXPECT_EQ(w->ProgressLabel()->text(), "100%");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    IProgress& p = *w;
    // 0.42 puts 42 on the bar and 42% in the label.
    p.setProgress(0.42);
    EXPECT_EQ(w->ProgressObj()->value(), 42);
    EXPECT_EQ(w->ProgressLabel()->text(), "42%");
    EXPECT_NEAR(p.Progress(), 0.42, 1e-6);
    EXPECT_NE(p.Progress(), 0.42); // single precision, as the bar keeps it
    p.setProgress(0.425);
    EXPECT_EQ(w->ProgressLabel()->text(), "42%"); // 42.5 rounds half to even
    EXPECT_NEAR(p.Progress(), 0.425, 1e-6);
    p.setProgress(1.7);
    EXPECT_EQ(w->ProgressLabel()->text(), "100%"); // kept within the bar
    p.setLabel("Upgrading data file ... please wait");
    EXPECT_EQ(p.Label(), "Upgrading data file ... please wait");
    EXPECT_FALSE(w->isVisible());

    // The owner's own Progress: 0 keeps it hidden, anything above shows it.
    w->setProgressAndShow(0);
    EXPECT_FALSE(w->isVisible());
    w->setProgressAndShow(0.01);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ProgressLabel()->text(), "1%");

    w->setLabel("Importing patient records ... 3 of 10");
    w->setProgressAndShow(0.3);
    // Saves a screenshot of the shown window to the test output folder.
    w->grab().save(testOutputDir() + "/frmProgress.png");

    w->close(); // unloading deletes it
    flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(ProgressWindowTest, ALinkLoadsTheWindowAgainHiddenAfterItWasUnloaded)
{
    ProgressLink link;
    EXPECT_FALSE(link.isLoaded());
    EXPECT_EQ(link.Label(), "Progress");
    // Writing the label is what loads the window.
    link.setLabel("first");
    ASSERT_TRUE(link.isLoaded());
    QPointer<frmProgress> first = link.window();
    first->setProgressAndShow(0.5);

    first->close(); // closing the data file unloads it
    // Writing after the window was closed loads a new one, hidden even though the first had been
    // shown, and it keeps the values written since.
    link.setProgress(0.75);
    link.setLabel("after");
    ASSERT_TRUE(link.isLoaded());
    EXPECT_NE(link.window(), first.data());
    EXPECT_FALSE(link.window()->isVisible());
    EXPECT_EQ(link.Label(), "after");
    EXPECT_NEAR(link.Progress(), 0.75, 1e-6);

    // The first window, closed earlier, is deleted only once the posted deletes are flushed.
    link.unload();
    EXPECT_FALSE(link.isLoaded());
    flushDeletes();
    EXPECT_TRUE(first.isNull());
}
