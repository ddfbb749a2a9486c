/*
 * Implements the cashbook's reconciliation popup: a top-level window with a reconciled check box,
 * a date box and an OK button. setReconciled and setReconciledDate load it, and Reconciled and
 * ReconciledDate read it back. HideAndNotify is the one way out that applies the values. It
 * refuses while the box is ticked and the text is not a date; otherwise it hides the window and
 * emits Change. OK, the keys Esc, Enter, Return and Alt+Up (caught on the child controls and on
 * the window itself) lead there, as does a click on another window, which only hides without
 * Change when the date is missing.
 */
#include "cashbook/screens/frmReconcile.h"

#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The Qt::Dialog flag makes the popup its own window, while the parent still owns it as a QObject
// child.
frmReconcile::frmReconcile(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmReconcile"));
    setWindowTitle(QString());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(6);

    lblReconciled = new QLabel(QStringLiteral("Has this transaction been reconciled with the bank statement ?.."), this);
    lblReconciled->setObjectName(QStringLiteral("lblReconciled"));
    outer->addWidget(lblReconciled);
    chkReconciled = new QCheckBox(QStringLiteral("No"), this);
    chkReconciled->setObjectName(QStringLiteral("chkReconciled"));
    outer->addWidget(chkReconciled);
    lblDate = new QLabel(QStringLiteral("The date that this transaction appears on the bank statement"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    outer->addWidget(lblDate);

    auto* bottom = new QHBoxLayout;
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    // The date box stays disabled until the box is ticked; setReconciled is the only code here
    // that enables or disables it.
    txtDate->setEnabled(false);
    bottom->addWidget(txtDate, 1);
    cmdHide = new QPushButton(QStringLiteral("&OK"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    // Not an auto-default button, so Enter is left to the key filter below, which applies the
    // values the same way OK does.
    cmdHide->setAutoDefault(false);
    bottom->addWidget(cmdHide);
    outer->addLayout(bottom);

    connect(cmdHide, &QPushButton::clicked, this, &frmReconcile::cmdHide_Click);
    // clicked fires only for the user's own clicks, not for setChecked, so loading a value through
    // setReconciled does not re-enter this handler.
    connect(chkReconciled, &QCheckBox::clicked, this, [this](bool on) { setReconciled(on); });
    // The window sees its keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(chkReconciled), static_cast<QWidget*>(txtDate),
             static_cast<QWidget*>(cmdHide)})
        w->installEventFilter(this);
    // Clicking elsewhere applies the values, or drops them while the date is not a date.
    new DeactivationWatch(this, [this] {
        if (dateMissing())
            hide();
        else
            HideAndNotify();
    });
    ApplyFontSettings(this);
}

bool frmReconcile::Reconciled() const { return chkReconciled->isChecked(); }

void frmReconcile::setReconciled(bool value)
{
    chkReconciled->setChecked(value);
    chkReconciled->setText(value ? QStringLiteral("Yes") : QStringLiteral("No"));
    txtDate->setEnabled(value);
    // A hidden popup takes the else branch: setReconciled(true) before showing enables the box but
    // empties its text, which is why the date has to be set after Reconciled, not before.
    if (txtDate->isEnabled() && txtDate->isVisible()) {
        txtDate->selectAll();
        txtDate->setFocus();
    } else {
        txtDate->clear();
    }
}

QVariant frmReconcile::ReconciledDate() const
{
    return vb::IsDate(txtDate->text()) ? QVariant(txtDate->text()) : QVariant();
}

void frmReconcile::setReconciledDate(const QVariant& value)
{
    // A QDate is shown as dd/mm/yyyy; any other value is shown as its text, and a Null one as the
    // empty string.
    if (value.metaType().id() == QMetaType::QDate)
        txtDate->setText(vb::FormatDate(value.toDate(), QStringLiteral("dd/mm/yyyy")));
    else
        txtDate->setText(vb::Nz(value, QString()).toString());
}

void frmReconcile::cmdHide_Click() { HideAndNotify(); }

// Only a ticked box can block closing; with the box clear, any leftover text is ignored.
bool frmReconcile::dateMissing() const { return Reconciled() && !vb::IsDate(txtDate->text()); }

void frmReconcile::HideAndNotify()
{
    if (dateMissing()) {
        prompt().msgBox(this, QStringLiteral("The date you have entered is invalid. Please check the value and try again."),
            MsgBox::Exclamation, QStringLiteral("Date"));
        txtDate->selectAll();
        txtDate->setFocus();
        return;
    }
    // Hidden before Change is emitted, so the receiver of Change finds the popup already closed.
    hide();
    emit Change();
    // Pending events, the hide among them, are handled before control returns to the caller.
    QApplication::processEvents();
}

bool frmReconcile::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool altUp = key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier);
        // Esc applies the values just as Enter does; no key here discards them.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || altUp) {
            HideAndNotify();
            return true; // consumed
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmReconcile::event(QEvent* event)
{
    // Keys that reach the window itself go through the same filter, and each activation puts the
    // focus back on the check box.
    if (event->type() == QEvent::KeyPress && eventFilter(this, event)) return true;
    if (event->type() == QEvent::WindowActivate) chkReconciled->setFocus();
    return QWidget::event(event);
}
