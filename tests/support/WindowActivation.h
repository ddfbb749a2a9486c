#pragma once

#include "Patience.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// Screen tests of windows that take the keys, and of popups that close when the user goes to
// another window of the program.

// Whether w's window takes the keys now: it is in front (the active window, or the open popup,
// which takes the keys without becoming active) and the system gives it the keys (on a busy
// machine this follows the activation later).
inline bool hasKeys(const QWidget* w)
{
    const QWidget* window = w->window();
    const bool inFront = window->isActiveWindow() || QApplication::activePopupWidget() == window;
    return inFront && QGuiApplication::focusWindow() == window->windowHandle();
}

// Whether the keys go into w: focus, the widget with the focus, is w or lies in it, or is the
// widget w hands its focus to.
inline bool focusLiesIn(const QWidget* w, const QWidget* focus)
{
    if (!w || !focus) return false;
    if (focus == w || w->isAncestorOf(focus)) return true;
    const QWidget* proxy = w;
    while (proxy->focusProxy()) proxy = proxy->focusProxy();
    return focus == proxy;
}

// The user types into w's window once it is in front and takes the keys: waits until the system
// gives the keys to that window.
inline testing::AssertionResult takesKeys(QWidget* w)
{
    QWidget* window = w->window();
    if (QTest::qWaitFor([window] { return hasKeys(window); }, kPatienceMs)) return testing::AssertionSuccess();
    QWindow* focus = QGuiApplication::focusWindow();
    return testing::AssertionFailure() << "the keys go to " << (focus ? focus->objectName().toStdString() : "no window");
}

// The keys go into w (a window, or a part of one): waits until its window takes the keys and the
// widget with the focus is w or lies in it.
inline testing::AssertionResult keysGoInto(QWidget* w)
{
    if (testing::AssertionResult window = takesKeys(w); !window) return window;
    if (QTest::qWaitFor([w] { return focusLiesIn(w, QApplication::focusWidget()); }, kPatienceMs)) return testing::AssertionSuccess();
    QWidget* focus = QApplication::focusWidget();
    return testing::AssertionFailure() << "the focus is in " << (focus ? focus->objectName().toStdString() : "nothing");
}

// Waits until the window is gone from the screen (hidden or deleted), as the user sees it go.
inline bool closes(const QPointer<QWidget>& w)
{
    return QTest::qWaitFor([&w] { return !w || !w->isVisible(); }, kPatienceMs);
}

// Shows w and waits until it takes the keys (after what an earlier hide set going has settled).
inline void showActive(QWidget* w)
{
    QTest::qWait(20);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    // The offscreen platform does not activate a window shown again after it was hidden while
    // active: it still counts as active there, so no activation comes.
    if (!w->isActiveWindow()) QApplication::setActiveWindow(w);
    ASSERT_TRUE(takesKeys(w));
}

// Another window of the program takes the activation; *other is made on first use and belongs to
// the caller. What the change sets going (a popup closing) the caller waits for.
inline void activateOther(QWidget*& other)
{
    if (!other) other = new QWidget;
    other->show();
    other->activateWindow();
    ASSERT_TRUE(takesKeys(other));
}
