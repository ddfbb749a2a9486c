#pragma once

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Screen tests of popups that close when the user goes to another window of the program.

// Shows w and waits until it is the active window (after what an earlier hide set going has
// settled).
inline void showActive(QWidget* w)
{
    QTest::qWait(20);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Another window of the program takes the activation; *other is made on first use and belongs to
// the caller.
inline void activateOther(QWidget*& other)
{
    if (!other) other = new QWidget;
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    QTest::qWait(20);
}
