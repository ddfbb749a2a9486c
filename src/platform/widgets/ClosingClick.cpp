#include "platform/widgets/ClosingClick.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <QWindow>

namespace ClosingClick {

namespace {

// The button a pop-up was opened by (pressed or clicked just before it showed), by pop-up.
QHash<const QWidget*, QPointer<QWidget>>& openers()
{
    static QHash<const QWidget*, QPointer<QWidget>> byPopup;
    return byPopup;
}

} // namespace

void PassOn(const QMouseEvent* press, const QWidget* closed)
{
    const QPoint global = press->globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target || target->window() == closed || !target->isEnabled()) return;
    // A click on the button or the box that opened the pop-up was meant to close it, not to open it
    // again (the text of an editable box still takes the click).
    if (const QWidget* opener = openers().value(closed);
        opener && (target == opener || (!qobject_cast<const QComboBox*>(opener) && opener->isAncestorOf(target))))
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != target->window()) return;
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    // Through the target's window, as a press of the window system goes: the release that follows
    // (sent to the closed pop-up's window, which had the press) then reaches the target too.
    QWindow* handle = target->window()->windowHandle();
    if (!handle) return;
    QMouseEvent passed(QEvent::MouseButtonPress, handle->mapFromGlobal(press->globalPosition()), press->globalPosition(),
                       press->button(), press->buttons(), press->modifiers());
    QApplication::sendEvent(handle, &passed);
}

namespace {

// The pop-up lists: a drop-down list's box of entries and a completer's list.
bool isList(const QWidget* popup)
{
    return popup->inherits("QComboBoxPrivateContainer") || qobject_cast<const QAbstractItemView*>(popup);
}

class Passer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (closesOverArrow(widget, event)) return true;
        // The last button or drop-down box pressed with the mouse, forgotten at the next key: a
        // pop-up shown after it and before any key was opened by it (a box that shows a list of its
        // own choosing in place of its own).
        if (event->type() == QEvent::KeyPress) m_pressed = nullptr;
        if (event->type() == QEvent::MouseButtonPress && widget->window()->windowType() != Qt::Popup) {
            m_pressed = qobject_cast<QAbstractButton*>(widget);
            if (!m_pressed) m_pressed = qobject_cast<QComboBox*>(widget);
        }
        if (event->type() == QEvent::Show && widget->isWindow() && widget->windowType() == Qt::Popup) {
            if (!openers().contains(widget))
                QObject::connect(widget, &QObject::destroyed, [widget] { openers().remove(widget); });
            openers().insert(widget, QPointer<QWidget>(m_pressed.data()));
        }
        if (m_closing || event->type() != QEvent::MouseButtonPress) return false;
        auto* popup = widget;
        if (!popup->isWindow() || popup->windowType() != Qt::Popup || !isList(popup)) return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (popup->rect().contains(press->position().toPoint())) return false;
        // The list closes as it would; the press is then passed on here on every platform (the
        // platform's own replay of it, where there is one, is turned off so that it comes once).
        popup->setAttribute(Qt::WA_NoMouseReplay);
        m_closing = true;
        QApplication::sendEvent(popup, event);
        m_closing = false;
        if (popup->isVisible() || QApplication::activePopupWidget()) return true;
        // A click on the list's own box only closes the list.
        const QWidget* owner = popup->parentWidget();
        QWidget* target = QApplication::widgetAt(press->globalPosition().toPoint());
        if (owner && target && (target == owner || owner->isAncestorOf(target)) && popup->inherits("QComboBoxPrivateContainer"))
            return true;
        PassOn(press, popup);
        return true;
    }

private:
    // A drop-down list that opens over its own box (as some styles open it, the entry chosen, or the
    // first where none is, over the box) covers the box's arrow: a press there is the user's click on
    // the arrow, to close the list, and it chooses nothing. The release and the double click of
    // that press go nowhere.
    bool closesOverArrow(QWidget* widget, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (m_arrowPressed && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
            if (type == QEvent::MouseButtonRelease) m_arrowPressed = false;
            return true;
        }
        if (type != QEvent::MouseButtonPress) return false;
        m_arrowPressed = false;
        QWidget* popup = widget->window();
        if (popup->windowType() != Qt::Popup || !popup->inherits("QComboBoxPrivateContainer")) return false;
        auto* box = qobject_cast<QComboBox*>(popup->parentWidget());
        if (!box) return false;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        if (!arrow.contains(box->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))) return false;
        box->hidePopup();
        m_arrowPressed = true;
        return true;
    }

    bool m_closing = false;
    bool m_arrowPressed = false;
    QPointer<QWidget> m_pressed;
};

} // namespace

void InstallForApplication(QApplication* app) { app->installEventFilter(new Passer(app)); }

} // namespace ClosingClick
