/*
 * Builds the payment dialog and keeps its fields in step with one another; it posts nothing
 * itself. A click on either option radio goes through m_rules. When the choice changes, the dialog
 * clears Lines, shows or hides it, re-fits the window's height and emits ChangeOption so that the
 * owner can refill Lines and Amount. Ticking lines re-totals Amount, and the payment type decides
 * whether the cheque fields are enabled and what the reference number is. Confirm checks the
 * fields, hides the dialog and emits Confirmed; the dialog is shown again if the handler sets
 * Cancel, otherwise it is reset, which clears every field, emits Cleared and hides it.
 */
#include "invoices/screens/frmPayment.h"

#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WizardFields.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Serves as the window title and as the caption of the messages Guarded::Run shows for errors
// raised here.
const QString kPaymentTitle = QStringLiteral("Payment");
// Holds the tick state each line had when last handled, so Lines_ItemCheck can tell a real tick
// change from the other changes itemChanged reports.
constexpr int CheckedRole = Qt::UserRole + 1;

// Is passed to PaymentNumberFor as a callable rather than as a number, so a cheque number is drawn
// only if that call invokes it.
qint64 nextCheque() { return env().NextChequeNumber(); }

} // namespace

frmPayment::frmPayment(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("payments.html"), QStringLiteral("dialog"));
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(kPaymentTitle);

    auto* heading = new QLabel(QStringLiteral("Create a payment transaction for"), this);
    optionPayment[0] = new QRadioButton(QStringLiteral("... selected line(s) only"), this);
    optionPayment[1] = new QRadioButton(QStringLiteral("... whole invoice"), this);
    for (int i = 0; i < 2; ++i) {
        optionPayment[i]->setObjectName(QStringLiteral("optionPayment_%1").arg(i));
        // Qt's automatic exclusivity is off, so both radios can be unchecked together after
        // ResetPaymentDialog, and their checked state is set only from m_rules in chooseOption.
        optionPayment[i]->setAutoExclusive(false);
        connect(optionPayment[i], &QRadioButton::clicked, this, [this, i] { chooseOption(i); });
    }

    Lines = new QTreeWidget(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Still Due")});
    Lines->setRootIsDecorated(false);
    Lines->setMinimumHeight(120);
    // Stays hidden until "... selected line(s) only" is chosen.
    Lines->hide();
    // itemChanged fires for any change to an item, not only its check box; Lines_ItemCheck ignores
    // the ones that change no tick.
    connect(Lines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { Lines_ItemCheck(item); });

    Details = new QFrame(this);
    Details->setObjectName(QStringLiteral("Details"));
    PaymentDate = Kit::box(Details, QStringLiteral("PaymentDate"));
    PaymentType = new DropDownCombo(Details, [this] { PaymentType_DropDown(); });
    PaymentType->setObjectName(QStringLiteral("PaymentType"));
    PaymentNumber = Kit::box(Details, QStringLiteral("PaymentNumber"));
    ChequeName = Kit::box(Details, QStringLiteral("ChequeName"));
    ChequeBank = Kit::list(Details, QStringLiteral("ChequeBank"), {"ANZ", "CBA", "NAB", "St.George"});
    ChequeBank->setEditable(true);
    // A bank typed in stays as edit text and is never added to the list; index -1 starts the box
    // empty.
    ChequeBank->setInsertPolicy(QComboBox::NoInsert);
    ChequeBank->setCurrentIndex(-1);
    ChequeBSB = Kit::box(Details, QStringLiteral("ChequeBSB"));
    ChequeBSB->setMaximumWidth(90);
    ChequeAccount = Kit::box(Details, QStringLiteral("ChequeAccount"));
    // The account box sits in the BSB's row and has no caption of its own, so screen readers get
    // this name instead.
    ChequeAccount->setAccessibleName(QStringLiteral("Cheque account no.")); // beside the BSB
    Amount = Kit::box(Details, QStringLiteral("Amount"));
    chkCheque = Kit::check(Details, QStringLiteral("chkCheque"), QStringLiteral("Print cheque ?"));
    Label6 = Kit::label(Details, QStringLiteral("Payment reference number"));
    Label6->setObjectName(QStringLiteral("Label_6"));
    Kit::form(Details,
              {
                  {"Date payment was made", PaymentDate},
                  {"Payment type", PaymentType},
                  {Label6, PaymentNumber},
                  {"Cheque name", ChequeName},
                  {"Cheque bank, branch", ChequeBank},
                  {"Cheque BSB / account no.", Kit::row({ChequeBSB, ChequeAccount})},
                  {"Amount of this payment", Amount},
                  {"", chkCheque},
              },
              {1}, QMargins(0, 6, 0, 6), false);

    Label5 = new QLabel(QStringLiteral("Note"), this);
    Label5->setObjectName(QStringLiteral("Label_5"));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label5->hide();
    Label3 = new QLabel(
        QStringLiteral("The value below has been calculated as the amount required to fully pay off the selected invoice "
                       "lines. You can adjust this value to match the size of your payment. If the payment is "
                       "insufficient then some of the lines will remain partially or completely unpaid. If there is an "
                       "excess, it will be credited towards this clients account."),
        this);
    Label3->setObjectName(QStringLiteral("Label_3"));
    Label3->setWordWrap(true);
    Label3->hide();

    Buttons = new QFrame(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    cmdExplain = Kit::toggle(Buttons, QStringLiteral("cmdExplain"), QStringLiteral("E&xplain"));
    cmdConfirm = Kit::button(Buttons, QStringLiteral("cmdConfirm"), QStringLiteral("Con&firm"));
    cmdCancel = Kit::button(Buttons, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    auto* strip = new QHBoxLayout(Buttons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(cmdExplain);
    strip->addStretch();
    strip->addWidget(cmdConfirm);
    strip->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(heading);
    layout->addWidget(optionPayment[0]);
    layout->addWidget(optionPayment[1]);
    layout->addWidget(Lines);
    layout->addWidget(Details);
    layout->addWidget(Label5);
    layout->addWidget(Label3);
    layout->addWidget(Buttons);
    setMinimumWidth(420);

    // Fires on every index change, including the reset to -1; PaymentType_Click ignores that one
    // and any change made while the dialog is hidden.
    connect(PaymentType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PaymentType_Click(); });
    connect(ChequeName, &QLineEdit::textEdited, this, [this] { ChequeName_Change(); });
    // The filters give ChequeName its Enter, delete-key and focus-out handling, and Amount its
    // focus-out tidying.
    ChequeName->installEventFilter(this);
    Amount->installEventFilter(this);
    NumberBox::Attach(Amount, NumberBox::Kind::Money, QStringLiteral("The amount must be a numeric value."), {cmdCancel});
    connect(cmdExplain, &QPushButton::toggled, this, &frmPayment::cmdExplain_Click);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmPayment::ConfirmPayment);
    // Cancel, like reject (Escape), clears the dialog and hides it instead of closing it.
    connect(cmdCancel, &QPushButton::clicked, this, &frmPayment::ResetPaymentDialog);

    ApplyFontSettings(this);
    setChequeFields(false);
    // The cheque box stays disabled until a creditors ledger is set through setLedger.
    chkCheque->setEnabled(false);
    resize(460, sizeHint().height());
}

frmPayment::~frmPayment() = default;

void frmPayment::setTable(const QString& letter)
{
    // A text of no ledger is refused with a message; the dialog keeps the ledger it had.
    Guarded::Run(kPaymentTitle, [&] { setLedger(InvoiceLedger::Parse(letter)); });
}

void frmPayment::setLedger(InvoiceLedger::Ledger ledger)
{
    m_ledger = ledger;
    // Only the creditors ledger can print a cheque; Table stays empty until a ledger is set, since
    // m_ledger starts empty.
    chkCheque->setEnabled(ledger == InvoiceLedger::Ledger::Creditors);
}

void frmPayment::chooseOption(int index)
{
    // choose reports whether the choice changed. The radios are re-synced even when it did not, so
    // a click on the already chosen radio, which would otherwise leave it unchecked, checks it
    // again.
    const bool changed = m_rules.choose(index);
    optionPayment[0]->setChecked(m_rules.chosen() == 0);
    optionPayment[1]->setChecked(m_rules.chosen() == 1);
    if (!changed) return;
    const bool lines = index == 0;
    // The geometry is taken before anything is shown or hidden, so layOut can keep the bottom edge
    // where it was.
    const QRect was = geometry();
    {
        // Signals are blocked so that clearing the old lines does not run Lines_ItemCheck and
        // change Amount.
        const QSignalBlocker block(Lines);
        Lines->clear();
    }
    // While Explain is down, Lines stays hidden even for the selected-lines option.
    Lines->setVisible(lines && !cmdExplain->isChecked());
    if (lines) {
        // The viewport has no width until it has been shown, so the widget's width is used
        // instead; for a width of 400 the columns get 160, 100 and 116 (140 - 24).
        const int width = Lines->viewport()->width() > 0 ? Lines->viewport()->width() : Lines->width();
        Lines->setColumnWidth(0, width * 40 / 100);
        Lines->setColumnWidth(1, width * 25 / 100);
        Lines->setColumnWidth(2, width * 35 / 100 - 24);
    }
    layOut(was);
    // Emitted after the layout, so the owner fills Lines and Amount for a dialog that already has
    // its new shape.
    emit ChangeOption(index);
    if (Lines->isVisible()) Lines->setFocus();
}

void frmPayment::layOut(const QRect& was)
{
    // The window takes the height its content needs; its bottom edge stays where it was.
    layout()->activate();
    // For example, if the old bottom edge was at 500 and the content needs 300, the window moves
    // to y 201 and keeps its bottom at 500.
    const int h = qMax(minimumSizeHint().height(), sizeHint().height());
    if (isVisible()) setGeometry(was.x(), was.bottom() - h + 1, was.width(), h);
    else resize(width(), h);
}

void frmPayment::Lines_ItemCheck(QTreeWidgetItem* item)
{
    const bool ticked = item->checkState(0) == Qt::Checked;
    const bool was = item->data(0, CheckedRole).toBool();
    // Edits to a line's text, or a repeated signal for the same tick, change nothing.
    if (ticked == was) return;
    {
        // setData raises itemChanged again; the blocker stops this handler from running a second
        // time.
        const QSignalBlocker block(Lines);
        item->setData(0, CheckedRole, ticked);
    }
    // The new amount starts from whatever Amount holds, including a figure the user typed, and is
    // adjusted by the line's "Still Due" text according to whether it was ticked or unticked.
    Amount->setText(PaymentRules::Tick(Amount->text(), item->text(2), ticked));
}

void frmPayment::PaymentType_DropDown() { WizardFields::FillPaymentTypes(PaymentType); }

void frmPayment::setChequeFields(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(ChequeName), static_cast<QWidget*>(ChequeBank),
                       static_cast<QWidget*>(ChequeBSB), static_cast<QWidget*>(ChequeAccount)}) {
        w->setEnabled(enabled);
        QPalette p = w->palette();
        // Disabled fields take the button colour as their background, so they stand out from the
        // editable ones.
        p.setColor(QPalette::Base, palette().color(enabled ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    }
}

void frmPayment::PaymentType_Click()
{
    // Index -1 comes from a reset; a hidden dialog is being filled by its owner, and no number
    // should be drawn for it then.
    if (PaymentType->currentIndex() < 0 || !isVisible()) return;
    const QString type = PaymentType->currentText();
    setChequeFields(PaymentRules::IsChequeType(type));
    Label6->setText(Accessibility::KeepKey(Label6->text(), PaymentRules::NumberLabel(type)));
    // The number depends on the ledger and the type; m_ledger may still be empty here, and any
    // error is shown under the Payment title.
    Guarded::Run(kPaymentTitle, [&] { PaymentNumber->setText(PaymentRules::PaymentNumberFor(m_ledger, type, nextCheque)); });
}

void frmPayment::ChequeName_Change()
{
    // The eventFilter sets this tag on Backspace or Delete, so deleting text is not undone by the
    // autocomplete filling it back in.
    if (ChequeName->property("Tag").toString() == QLatin1String("BACKSPACED")) return;
    Guarded::Run(kPaymentTitle, [this] {
        QSqlDatabase none;
        AutoComplete(ChequeName, QStringLiteral("select distinct ChequeName from BTransactions"), QString(), none);
    });
}

void frmPayment::ChequeName_LostFocus()
{
    Guarded::Run(kPaymentTitle, [this] {
        // Fills in the account, bank and BSB from the last cheque under this name; if none is
        // found, whatever was typed is left as it is.
        const PaymentRules::Cheque c = PaymentRules::LastCheque(env().Connection(), ChequeName->text());
        if (!c.found) return;
        ChequeAccount->setText(c.account);
        ChequeBank->setEditText(c.bank);
        ChequeBSB->setText(c.bsb);
    });
}

void frmPayment::cmdExplain_Click(bool down)
{
    Details->setVisible(!down);
    // When Explain is released, Lines returns only if the selected-lines option is the one chosen.
    Lines->setVisible(!down && m_rules.chosen() == 0);
    Label3->setVisible(down);
    Label5->setVisible(down);
    Buttons->setFocus();
    cmdConfirm->setFocus();
}

void frmPayment::ConfirmPayment()
{
    // With no type chosen, an empty text is passed, so Confirm judges a missing type rather than
    // stale combo text.
    const PaymentRules::Check check = PaymentRules::Confirm(PaymentType->currentIndex() < 0 ? QString() : PaymentType->currentText(),
                                                            PaymentDate->text(), Amount->text());
    if (!check.ok) {
        prompt().msgBox(this, check.text, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), check.title);
        return;
    }
    // The dialog is hidden before Confirmed goes out; if a handler sets Cancel it reappears with
    // its fields intact, otherwise it is reset.
    hide();
    bool Cancel = false;
    emit Confirmed(Cancel);
    if (Cancel) show();
    else ResetPaymentDialog();
}

void frmPayment::ResetPaymentDialog()
{
    m_rules.clear();
    optionPayment[0]->setChecked(false);
    optionPayment[1]->setChecked(false);
    Account.clear();
    PaymentDetails.clear();
    for (QLineEdit* box : {Amount, PaymentDate, PaymentNumber, ChequeName, ChequeBSB, ChequeAccount}) box->clear();
    ChequeBank->setCurrentIndex(-1);
    ChequeBank->setEditText(QString());
    {
        // Blocked so that clearing the type does not run PaymentType_Click.
        const QSignalBlocker block(PaymentType);
        PaymentType->setCurrentIndex(-1);
    }
    setChequeFields(false);
    Label6->setText(Accessibility::KeepKey(Label6->text(), QStringLiteral("Payment reference number")));
    // If Explain was down, unchecking it fires toggled and restores Details through
    // cmdExplain_Click.
    cmdExplain->setChecked(false);
    emit Cleared();
    hide();
}

bool frmPayment::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        Buttons->setFocus();
        if (Lines->isVisible()) Lines->setFocus();
        // Fields the owner set while the dialog was hidden (a cheque name, for example) get their
        // bank particulars filled in when it is activated.
        ChequeName_LostFocus();
    }
    return RecordDialog::event(event);
}

bool frmPayment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ChequeName) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Every key press rewrites the tag, so only the most recent key decides whether the
            // next edit runs the autocomplete.
            ChequeName->setProperty("Tag", key == Qt::Key_Backspace || key == Qt::Key_Delete ? QStringLiteral("BACKSPACED")
                                                                                            : QString());
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                // Enter moves to the next field and is consumed here, so it goes no further.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            ChequeName_LostFocus();
        }
    } else if (watched == Amount && event->type() == QEvent::FocusOut) {
        // Leaving Amount rewrites its text through LeaveAmount.
        Amount->setText(PaymentRules::LeaveAmount(Amount->text()));
    }
    return RecordDialog::eventFilter(watched, event);
}
