/*
 * Builds the base of small confirm-or-cancel popups shown as separate dialog windows. The
 * constructor makes the two buttons, connects their clicks and hands the popup and its Cancel
 * button to Kit::escapePresses. A subclass builds its own fields with makeDetails and buttonStrip
 * and supplies Reset and, if needed, MayConfirm. Every way out except a cancelled confirmation
 * goes through ResetAndHide.
 */
#include "controls/widgets/ConfirmPopup.h"

#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/ScreenKit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

ConfirmPopup::ConfirmPopup(QWidget* parent, const QString& name, const QString& title) : QWidget(parent, Qt::Dialog)
{
    setObjectName(name);
    setWindowTitle(title);
    cmdConfirm = new QPushButton(QStringLiteral("Con&firm"), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdConfirm, &QPushButton::clicked, this, &ConfirmPopup::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ConfirmPopup::cmdCancel_Click);
    Kit::escapePresses(this, cmdCancel);
    // A hidden popup is not watched, so its own hide after a confirmation does not count.
    new DeactivationWatch(this, [this] { ResetAndHide(); });
}

QGridLayout* ConfirmPopup::makeDetails()
{
    Details = new QFrame(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Details);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout* ConfirmPopup::buttonStrip()
{
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(cmdConfirm);
    strip->addWidget(cmdCancel);
    return strip;
}

void ConfirmPopup::cmdConfirm_Click()
{
    // A refusal leaves the popup open with its entries as they are, and Confirmed is not raised.
    if (!MayConfirm()) return;
    bool Cancel = false;
    // Cancel is passed by reference, so a handler connected directly can set it and the popup
    // stays open.
    emit Confirmed(Cancel);
    if (!Cancel) ResetAndHide();
}

void ConfirmPopup::cmdCancel_Click() { ResetAndHide(); }

void ConfirmPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_buttonsLast) return;
    // The flag is set before the scan, so later showings never reorder Tab, even when this scan
    // finds no field.
    m_buttonsLast = true;
    QWidget* last = nullptr;
    // The focus chain is walked from the popup back round to itself, and the last descendant
    // taking Tab focus other than the two buttons is kept. For fields A then B, the order becomes
    // B, Confirm, Cancel.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != cmdConfirm && w != cmdCancel && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) last = w;
    if (!last) return;
    setTabOrder(last, cmdConfirm);
    setTabOrder(cmdConfirm, cmdCancel);
}

void ConfirmPopup::ResetAndHide()
{
    // Reset runs before the hide, so each later showing starts from the reset state.
    Reset();
    hide();
}
