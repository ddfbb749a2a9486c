#include "controls/widgets/HeldButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>

void HeldButton::hold(QAbstractButton* button)
{
    if (m_held) m_held->removeEventFilter(this);
    m_held = button;
    m_pressed = false;
    if (button) button->installEventFilter(this);
}

bool HeldButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_held || watched != m_held) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // The focus coming to the button again, or its key pressed again, is the user's next try; not
    // the focus given back to it as its window is active again (the message closed).
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) hold(nullptr);
        break;
    case QEvent::Shortcut:
        hold(nullptr);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (m_pressed) hold(nullptr);
        return true;
    case QEvent::Timer: {
        // The click a key set going as it took the focus here (the button's own timer, which shows
        // it pressed until then) ends the key's press and does nothing: no signal, a toggle keeps
        // its state.
        QPointer<QAbstractButton> button = m_held;
        hold(nullptr);
        const bool checked = button->isChecked();
        const bool quiet = button->blockSignals(true);
        QCoreApplication::sendEvent(button, event);
        if (button) {
            button->setChecked(checked);
            button->blockSignals(quiet);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
