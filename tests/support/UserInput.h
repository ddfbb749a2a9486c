#pragma once

#include "Patience.h"
#include "WindowActivation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTableView>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The mouse and the keyboard as a user drives them: a click lands on whatever the window draws at
// that place (so a page or a panel lying over a control takes it, as it would take the user's),
// and a key goes to the widget that has the focus.
namespace UserInput {

// A caption's, button's or check box's text as the user reads it: without the "&" that marks its
// access key (the program's accessibility filter gives every button and check box one), "&&" read
// as "&".
inline QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text.at(i);
    }
    return shown;
}

inline QString describe(const QWidget* w)
{
    if (!w) return QStringLiteral("nothing");
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

// Clicks target at pos (its own coordinates; its centre when not given).
inline testing::AssertionResult click(QWidget* target, QPoint pos = {-1, -1}, Qt::MouseButton button = Qt::LeftButton,
                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!target || !target->isVisible()) return testing::AssertionFailure() << "not shown: " << describe(target).toStdString();
    if (pos == QPoint(-1, -1)) pos = target->rect().center();
    QWidget* window = target->window();
    const QPoint at = target->mapTo(window, pos);
    QWidget* hit = window->childAt(at);
    if (!hit) hit = window;
    if (hit != target && !target->isAncestorOf(hit))
        return testing::AssertionFailure() << describe(hit).toStdString() << " lies over " << describe(target).toStdString();
    QTest::mouseClick(hit, button, modifiers, hit->mapFrom(window, at));
    return testing::AssertionSuccess();
}

// Clicks the cell (row, column) of a grid or list view where it is drawn, scrolled into view first.
inline testing::AssertionResult clickCell(QAbstractItemView* view, int row, int column, Qt::MouseButton button = Qt::LeftButton)
{
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid()) return testing::AssertionFailure() << "no cell " << row << ", " << column;
    view->scrollTo(index);
    return click(view->viewport(), view->visualRect(index).center(), button);
}

// A click at pos of target (its own coordinates) while a pop-up is open: the press goes to the
// pop-up, as the window system gives it every press while it is open, the release to the window
// under the pointer.
inline void clickPast(QWidget* popup, QWidget* target, QPoint pos)
{
    const QPoint global = target->mapToGlobal(pos);
    QTest::mousePress(popup->windowHandle(), Qt::LeftButton, {}, popup->windowHandle()->mapFromGlobal(global));
    QWindow* under = target->window()->windowHandle();
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

// A click at a place of the screen (global coordinates) as the window system delivers it: the
// press to the open pop-up while there is one (it takes every press, wherever it lands), else to
// the window under the pointer; the release likewise, to the pop-up the press left open or else to
// the window under the pointer. Nothing happens where no window is.
inline void clickScreen(QPoint global)
{
    const auto windowAt = [global]() -> QWindow* {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::topLevelAt(global);
        return w ? w->windowHandle() : nullptr;
    };
    if (QWindow* w = windowAt()) QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    if (QWindow* w = windowAt()) QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

// The widget with the focus, which the keys go to; when the keys are meant for `into` (a dialog's
// box), a failure naming where the focus is instead while it is not in `into`: the keys would go
// there and not where the test means them.
inline testing::AssertionResult focusFor(QWidget*& focus, const QWidget* into)
{
    focus = QApplication::focusWidget();
    if (!focus) return testing::AssertionFailure() << "no widget has the focus";
    if (into && !focusLiesIn(into, focus))
        return testing::AssertionFailure() << "the keys meant for " << describe(into).toStdString() << " in "
                                           << describe(into->window()).toStdString() << " would go to "
                                           << describe(focus).toStdString() << " in " << describe(focus->window()).toStdString();
    return testing::AssertionSuccess();
}

// The keyboard with every key up, as the application learns it. The test library releases a
// modifier key with the modifier still in the event (the state before the release, as the window
// system reports a key), and the application goes on counting the modifier held: a pointer moved
// later, or a key sent later, comes with it. A real keyboard's next event says every key is up;
// this one says so to the application alone, on a widget never shown, so no window takes it as a
// key of its own.
inline void allKeysUp()
{
    QWidget nowhere;
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&up);
    QApplication::instance()->notify(&nowhere, &up);
}

// A key pressed and released on `widget` with the modifiers held around it, every key up after it.
inline void keyClick(QWidget* widget, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, k, modifiers);
    allKeysUp();
}

// A key pressed and released on the widget that has the focus (which must be in `into`, when given).
inline testing::AssertionResult key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QWidget* into = nullptr)
{
    QWidget* focus = nullptr;
    if (testing::AssertionResult there = focusFor(focus, into); !there) return there;
    keyClick(focus, k, modifiers);
    return testing::AssertionSuccess();
}

// A button's access key pressed on the widget that has the focus (which must be in `into`, when
// given): the button shows a short press and clicks a moment later, as it does for the user;
// returns once it has clicked (and what the click does has run).
inline testing::AssertionResult accessKey(QAbstractButton* button, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::AltModifier,
                                          const QWidget* into = nullptr)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    if (testing::AssertionResult pressed = key(k, modifiers, into); !pressed) return pressed;
    if (!QTest::qWaitFor([&clicked] { return !clicked.isEmpty(); }, kPatienceMs))
        return testing::AssertionFailure() << "the key did not click " << describe(button).toStdString();
    return testing::AssertionSuccess();
}

// Text typed into the widget that has the focus (which must be in `into`, when given).
inline testing::AssertionResult type(const QString& text, const QWidget* into = nullptr)
{
    QWidget* focus = nullptr;
    if (testing::AssertionResult there = focusFor(focus, into); !there) return there;
    QTest::keyClicks(focus, text);
    return testing::AssertionSuccess();
}

} // namespace UserInput
