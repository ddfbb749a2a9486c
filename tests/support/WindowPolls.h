#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Acts on a window the code under test shows and waits on (a modal dialog) once it is up. Every
// poll belongs to the WindowPolls that armed it and ends with it: a fixture holds one and stops it
// first thing in its TearDown, so no poll outlives its test to act on a later test's window, or on
// what the test's own lambdas captured. A poll looks until its window shows or it is stopped,
// however slowly a busy machine shows it.
class WindowPolls {
public:
    WindowPolls() = default;
    WindowPolls(const WindowPolls&) = delete;
    WindowPolls& operator=(const WindowPolls&) = delete;

    // Runs act once on the window find gives, looked for every 20 ms until find gives one.
    void whenFound(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
    {
        auto* timer = new QTimer(m_owner.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, find = std::move(find), act = std::move(act)] {
            QWidget* w = find();
            if (!w) return;
            // Stopped before act, which may wait in a loop of its own; the timer goes with the rest.
            timer->stop();
            ++m_acted;
            act(w);
        });
        timer->start(20);
        ++m_armed;
    }
    // Runs act on the first visible top-level window of that object name once it shows.
    void whenShown(const QString& name, std::function<void(QWidget*)> act)
    {
        whenFound(
            [name]() -> QWidget* {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == name && w->isVisible()) return w;
                return nullptr;
            },
            std::move(act));
    }
    // Runs act on the active modal window once it is a T.
    template <class T> void whenModal(std::function<void(T*)> act)
    {
        whenFound([] { return qobject_cast<T*>(QApplication::activeModalWidget()); },
                  [act = std::move(act)](QWidget* w) { act(static_cast<T*>(w)); });
    }
    // How many polls armed since the last stop have not found their window yet.
    int waiting() const { return m_armed - m_acted; }
    // Ends every poll armed: none acts from now on.
    void stop()
    {
        m_owner = std::make_unique<QObject>();
        m_armed = m_acted = 0;
    }
    // Ends the polls as the test ends (a fixture's TearDown). One still looking was armed for a
    // window that never showed: it waited on nothing, or would have acted on a later step's window
    // had the test gone on; the test fails.
    void endWithTest()
    {
        EXPECT_EQ(waiting(), 0) << "a window a poll was armed for never showed";
        stop();
    }

private:
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
    int m_armed = 0;
    int m_acted = 0;
};
