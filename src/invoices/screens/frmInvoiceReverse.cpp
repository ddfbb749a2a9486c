/*
 * Builds the credit dialog for one invoice line and runs its confirm-or-reset cycle. Editing the
 * quantity emits Change to the owner. Confirm checks the two entries against MaxAmount, then emits
 * Confirmed with a Cancel flag the owner may set. Reset zeroes the boxes, clears Info, emits
 * Cleared and hides the dialog. m_messageOpen is raised while a message box or the owner's
 * Confirmed handlers run, and the DeactivationWatch is handed that flag.
 */
#include "invoices/screens/frmInvoiceReverse.h"

#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "invoices/InvoiceLineCredit.h"
#include "invoices/PaymentRules.h"
#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmInvoiceReverse::frmInvoiceReverse(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("invoices.html"), QStringLiteral("pay"));
    setObjectName(QStringLiteral("frmInvoiceReverse"));
    setWindowTitle(QStringLiteral("Credit"));

    auto* heading = new QLabel(QStringLiteral("Credit all or part of this line item."), this);
    Quantity = Kit::box(this, QStringLiteral("Quantity"));
    Amount = Kit::box(this, QStringLiteral("Amount"));
    CreditAmount = Kit::box(this, QStringLiteral("CreditAmount"));
    QLabel* creditLabel = Kit::label(this, QStringLiteral("Credit amount"));
    CreditAmount->setAccessibleName(creditLabel->text());
    // The credit amount box and its label stay hidden, but ResetCreditDialog still sets the box to
    // "0" on every reset.
    CreditAmount->hide();
    creditLabel->hide();
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setWordWrap(true);
    Info->setMinimumHeight(48);
    Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* fields = new QWidget(this);
    Kit::form(fields, {{"Quantity to reverse", Quantity}, {"Amount of credit", Amount}}, {1}, QMargins(0, 6, 0, 6), false);

    cmdConfirm = Kit::button(this, QStringLiteral("cmdConfirm"), QStringLiteral("Con&firm"));
    cmdCancel = Kit::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(cmdConfirm);
    strip->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(heading);
    layout->addWidget(fields);
    layout->addWidget(Info);
    layout->addLayout(strip);
    setMinimumWidth(360);

    // Only quantity edits tell the owner; edits to the amount box emit nothing.
    connect(Quantity, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(cmdConfirm, &QPushButton::clicked, this, &frmInvoiceReverse::ConfirmCredit);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInvoiceReverse::ResetCreditDialog);
    Quantity->installEventFilter(this);
    Amount->installEventFilter(this);
    NumberBox::Attach(Amount, NumberBox::Kind::Money, QStringLiteral("The amount must be a numeric value."), {cmdCancel});

    ApplyFontSettings(this);
    // The watch resets and hides the dialog through ResetCreditDialog, and is given m_messageOpen
    // to read, so the dialog's own message boxes and the owner's questions can be told apart from
    // another window.
    new DeactivationWatch(this, [this] { ResetCreditDialog(); }, [this] { return m_messageOpen; });
}

frmInvoiceReverse::~frmInvoiceReverse() = default;

void frmInvoiceReverse::ConfirmCredit()
{
    // CheckEntry reads both box texts and MaxAmount; on a refusal its focusAmount picks the box
    // that takes the focus again.
    const InvoiceLineCredit::Check check = InvoiceLineCredit::CheckEntry(Amount->text(), Quantity->text(), MaxAmount);
    if (!check.ok) {
        // The flag is raised only for the time the notice is on screen.
        m_messageOpen = true;
        prompt().msgBox(this, check.text, int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(InvoiceLineCredit::NoticeTitle));
        m_messageOpen = false;
        (check.focusAmount ? Amount : Quantity)->setFocus();
        return;
    }
    bool Cancel = false;
    m_messageOpen = true; // the owner's questions and messages while it posts
    // Cancel goes by reference: a handler that sets it true keeps the dialog open with its
    // entries; otherwise the dialog resets and hides.
    emit Confirmed(Cancel);
    m_messageOpen = false;
    if (!Cancel) ResetCreditDialog();
}

void frmInvoiceReverse::ResetCreditDialog()
{
    CreditAmount->setText(QStringLiteral("0"));
    {
        // The owner hears of the quantity only while the user works with the dialog.
        const QSignalBlocker block(Quantity);
        Quantity->setText(QStringLiteral("0"));
    }
    Amount->setText(QStringLiteral("0"));
    Info->clear();
    emit Cleared();
    hide();
}

bool frmInvoiceReverse::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The select-all runs from a zero-delay timer, once the focus-in has been handled, so the
    // whole entry is selected on arrival.
    if (box && event->type() == QEvent::FocusIn) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    // Leaving the amount box rewrites its text through PaymentRules::LeaveAmount.
    if (watched == Amount && event->type() == QEvent::FocusOut)
        Amount->setText(PaymentRules::LeaveAmount(Amount->text()));
    return RecordDialog::eventFilter(watched, event);
}
