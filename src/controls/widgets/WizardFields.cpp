/*
 * Lays out the one-page wizards' window, makes Enter move the focus on as Tab does, and fills
 * payment type lists from the data file. Lay puts the sidebar label at the left and, at the right,
 * the page above a button strip holding Cancel and Done. EnterMovesOn puts one EnterFilter on
 * every given control and on an editable combo's text box. PaymentTypeList makes a DropDownCombo
 * that calls FillPaymentTypes on each drop-down. FillPaymentTypes runs its query through
 * Guarded::Run, passing the window's title.
 */
#include "controls/widgets/WizardFields.h"

#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace WizardFields {

namespace {

// Moves the focus on when Enter is pressed in a watched control.
class EnterFilter : public QObject {
public:
    // The window is the filter's parent, so the one filter lives as long as the window. m_window
    // keeps the focus from moving into any other window.
    EnterFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // A key typed into an editable combo's text box is treated as typed into the combo itself.
        // The walk then starts at the combo, and the combo's own text box is passed over.
        if (auto* combo = qobject_cast<QComboBox*>(w ? w->parentWidget() : nullptr); combo && combo->lineEdit() == w) w = combo;
        if (!w) return false;
        QWidget* next = w->nextInFocusChain();
        // This skips controls that are disabled, hidden or not reached by Tab, that have a focus
        // proxy, that belong to another window, or that contain the start control. The loop ends
        // when the chain comes back round to the start.
        while (next && next != w && (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)
                                     || next->focusProxy() || next->window() != m_window || next->isAncestorOf(w)))
            next = next->nextInFocusChain();
        if (next && next != w) next->setFocus(Qt::TabFocusReason);
        // Enter is consumed even when no other control takes the focus, so the watched control
        // never receives it.
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

Frame Lay(QWidget* window, QWidget* page)
{
    Frame f;
    f.sidebar = new QLabel(window);
    f.sidebar->setObjectName(QStringLiteral("imgSidebar"));
    f.sidebar->setFixedWidth(96);
    f.sidebar->setStyleSheet(QStringLiteral(
        "QLabel#imgSidebar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d3f73, stop:1 #5f8fcf); }"));
    f.buttons = new QWidget(window);
    f.buttons->setObjectName(QStringLiteral("Buttons"));
    f.cancel = Kit::button(f.buttons, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    f.done = Kit::button(f.buttons, QStringLiteral("cmdClose"), QStringLiteral("&Done"));
    Kit::escapePresses(window, f.cancel);
    auto* strip = new QHBoxLayout(f.buttons);
    strip->setContentsMargins(16, 0, 16, 12);
    strip->addStretch();
    strip->addWidget(f.cancel);
    strip->addWidget(f.done);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(page, 1);
    right->addWidget(f.buttons);
    auto* outer = new QHBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(f.sidebar);
    outer->addLayout(right, 1);
    return f;
}

void EnterMovesOn(QWidget* window, const QList<QWidget*>& controls)
{
    auto* filter = new EnterFilter(window);
    for (QWidget* c : controls) {
        c->installEventFilter(filter);
        // Keys go to the combo's text box rather than to the combo, so the text box needs the
        // filter too.
        if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
    }
}

void FillPaymentTypes(QComboBox* list)
{
    Guarded::Run(list->window()->windowTitle(), [list] {
        // The current text is remembered before the list is cleared and is found again afterwards.
        // For example, a chosen "Cheque" that is still listed is chosen again. A choice that is
        // empty or no longer listed leaves nothing chosen, because findText returns -1.
        const QString chosen = list->currentText();
        // The list is cleared and refilled while its signals are blocked, so it sends no change
        // signals.
        const QSignalBlocker quiet(list);
        list->clear();
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT DISTINCT PaymentType FROM BPaymentTypes ORDER BY PaymentType"));
        while (q.next()) list->addItem(q.value(0).toString());
        list->setCurrentIndex(chosen.isEmpty() ? -1 : list->findText(chosen));
    });
}

DropDownCombo* PaymentTypeList(QWidget* parent, const QString& name)
{
    auto* list = new DropDownCombo(parent);
    list->setObjectName(name);
    // The list is filled again on every drop-down, so payment types stored since the last
    // drop-down appear.
    list->setDropDown([list] { FillPaymentTypes(list); });
    return list;
}

} // namespace WizardFields
