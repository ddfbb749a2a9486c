#include "controls/widgets/DeactivationWatch.h"

#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>

DeactivationWatch::DeactivationWatch(QWidget* window, std::function<void()> lost, std::function<bool()> suspended)
    : QObject(window), m_window(window), m_lost(std::move(lost)), m_suspended(std::move(suspended))
{
    window->installEventFilter(this);
}

bool DeactivationWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::ActivationChange && !m_window->isActiveWindow()
        && !(m_suspended && m_suspended())) {
        QPointer<DeactivationWatch> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->check();
        });
    }
    return QObject::eventFilter(watched, event);
}

void DeactivationWatch::check()
{
    if ((m_suspended && m_suspended()) || !m_window->isVisible() || m_window->isActiveWindow()) return;
    QWidget* active = QApplication::activeWindow();
    // Another program becoming active does not count: only another window of this one.
    if (!active || active == m_window || active->parentWidget() == m_window || QApplication::activePopupWidget()
        || QApplication::activeModalWidget())
        return;
    // The help the user asked for from the window stands beside it: the window is left only when
    // the user goes on from the help to another window.
    if (qobject_cast<HelpWindow*>(active)) {
        followHelp();
        return;
    }
    m_lost();
}

void DeactivationWatch::followHelp()
{
    if (m_afterHelp) return;
    m_afterHelp = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (!now) return; // another program: the user has not gone anywhere in this one yet
        disconnect(m_afterHelp);
        m_afterHelp = {};
        QTimer::singleShot(0, this, [this] { check(); });
    });
}
