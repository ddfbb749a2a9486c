#pragma once

#include "WindowActivation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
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
    // What a poll does in its window. A click lands wherever the window shows; a key goes only to
    // the window that takes the keys, which on a busy machine comes a while after the window shows
    // (and is the modal one): a poll that presses keys or types acts only once its window takes them.
    enum class Acts { ByClicks, WithKeys };

    // One poll armed: stop ends it before its time (a poll stopped before it acted is not waited for).
    class Poll {
    public:
        Poll() = default;
        void stop()
        {
            if (m_timer) m_timer->stop();
        }

    private:
        friend class WindowPolls;
        explicit Poll(QTimer* timer) : m_timer(timer) {}
        QPointer<QTimer> m_timer;
    };

    WindowPolls() = default;
    WindowPolls(const WindowPolls&) = delete;
    WindowPolls& operator=(const WindowPolls&) = delete;

    // Runs act once on the window find gives, looked for every 20 ms until find gives one (that
    // takes the keys, for a poll that acts WithKeys).
    Poll whenFound(std::function<QWidget*()> find, std::function<void(QWidget*)> act, Acts acts = Acts::ByClicks)
    {
        return arm(std::move(find), std::move(act), acts, true);
    }
    // Runs act on the first visible top-level window of that object name once it shows.
    Poll whenShown(const QString& name, std::function<void(QWidget*)> act, Acts acts = Acts::ByClicks)
    {
        return whenFound(
            [name]() -> QWidget* {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == name && w->isVisible()) return w;
                return nullptr;
            },
            std::move(act), acts);
    }
    // Runs act on the active modal window once it is a T.
    template <class T> Poll whenModal(std::function<void(T*)> act, Acts acts = Acts::ByClicks)
    {
        return whenFound([] { return qobject_cast<T*>(QApplication::activeModalWidget()); },
                         [act = std::move(act)](QWidget* w) { act(static_cast<T*>(w)); }, acts);
    }
    // A poll that stays for windows a step may or may not show: runs act on the window find gives
    // each time it looks and finds one (never inside its own act), until the poll is stopped or the
    // polls end; act answers the window, or find passes over one answered. Never waited for.
    Poll whenever(std::function<QWidget*()> find, std::function<void(QWidget*)> act, Acts acts = Acts::ByClicks)
    {
        return arm(std::move(find), std::move(act), acts, false);
    }
    // How many polls armed since the last stop have not found their window yet.
    int waiting() const
    {
        int n = 0;
        for (const QTimer* timer : m_owner->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            if (timer->isActive() && timer->property(kOnce).toBool()) ++n;
        return n;
    }
    // Ends every poll armed: none acts from now on.
    void stop() { m_owner = std::make_unique<QObject>(); }
    // Ends the polls as the test ends (a fixture's TearDown). One still looking was armed for a
    // window that never showed: it waited on nothing, or would have acted on a later step's window
    // had the test gone on; the test fails.
    void endWithTest()
    {
        EXPECT_EQ(waiting(), 0) << "a window a poll was armed for never showed";
        stop();
    }

private:
    static constexpr const char* kOnce = "qv_once";

    Poll arm(std::function<QWidget*()> find, std::function<void(QWidget*)> act, Acts acts, bool once)
    {
        auto* timer = new QTimer(m_owner.get());
        timer->setProperty(kOnce, once);
        QObject::connect(timer, &QTimer::timeout, timer,
                         [timer, once, acts, acting = false, found = QElapsedTimer(), find = std::move(find),
                          act = std::move(act)]() mutable {
                             // Act may wait in a loop of its own: a poll that stays does not act
                             // again inside it, and one that acts once is stopped before it.
                             if (acting) return;
                             QWidget* w = find();
                             if (!w) {
                                 found.invalidate();
                                 return;
                             }
                             if (acts == Acts::WithKeys && !hasKeys(w)) {
                                 // A window that never takes the keys fails the test rather than
                                 // hold it: act goes on, and the keys it presses tell where they go.
                                 if (!found.isValid()) found.start();
                                 if (!found.hasExpired(kPatienceMs)) return;
                                 ADD_FAILURE() << "the window " << w->objectName().toStdString() << " never took the keys";
                             }
                             found.invalidate();
                             if (once) timer->stop();
                             acting = true;
                             act(w);
                             acting = false;
                         });
        timer->start(20);
        return Poll(timer);
    }

    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
};
