#include "controls/widgets/HeldButton.h"

#include "cktButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>

void HeldButton::hold(QWidget* button)
{
    if (m_held) m_held->removeEventFilter(this);
    m_held = qobject_cast<QAbstractButton*>(button) || qobject_cast<cktButton*>(button) ? button : nullptr;
    m_pressed = false;
    if (m_held) m_held->installEventFilter(this);
}

bool HeldButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_held || watched != m_held) return QObject::eventFilter(watched, event);
    if (event->type() == cktButton::AccessKeyClick()) {
        // The owner-drawn button's key clicks once the focus came to it: that click does nothing.
        hold(nullptr);
        return true;
    }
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
        auto* toggle = qobject_cast<QAbstractButton*>(m_held.data());
        if (!toggle) break;
        // The click a key set going as it took the focus here (the button's own timer, which shows
        // it pressed until then) ends the key's press and does nothing: no signal, and no button
        // changes its state. A toggle clicked unchecked is not checkable meanwhile, so it checks
        // nothing: a radio clicked would uncheck its partner, and could not be unchecked again
        // itself (the checked radio of a set stays checked).
        QPointer<QAbstractButton> button = toggle;
        hold(nullptr);
        const bool checkable = button->isCheckable();
        const bool checked = button->isChecked();
        const bool quiet = button->blockSignals(true);
        if (!checked) button->setCheckable(false);
        QCoreApplication::sendEvent(button, event);
        if (button) {
            button->setCheckable(checkable);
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
