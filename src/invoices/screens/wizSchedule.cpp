/*
 * Builds and runs the one-page scheduled payments wizard. WizardFields supplies the sidebar and
 * the Cancel/Done frame; a self-checking ClientBox and NumberBoxes check their fields as the focus
 * leaves them. The account combo opens the shared picker in place of a list, and m_pickerOurs ties
 * the picker's Change and Dismissed signals to this window only while this window opened it. Done
 * reads the page into a Schedule and either lists its problems or creates it on cn, falling back
 * on the environment's connection. Create must succeed before Confirmed is emitted and the wizard
 * closes.
 */
#include "invoices/screens/wizSchedule.h"

#include "cashbook/screens/ClientBox.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/WizardFields.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kScheduleWizardTitle = QStringLiteral(" Scheduled payments wizard");
}

wizSchedule::wizSchedule(QWidget* parent) : QWidget(parent, Qt::Window)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("scheduled-payments.html"), QStringLiteral("wizard"));
    setObjectName(QStringLiteral("wizSchedule"));
    setWindowTitle(kScheduleWizardTitle);

    auto* page = new QWidget(this);
    auto* heading =
        new QLabel(QStringLiteral("Please fill in the following information required to create a scheduled payment template:"), page);
    heading->setWordWrap(true);
    txtName = Kit::box(page, QStringLiteral("txtName"));
    QFont bold = txtName->font();
    bold.setBold(true);
    txtName->setFont(bold);
    cboClient = DropDownCombo::typedNameBox(page, QStringLiteral("cboClient"), {});
    txtClient = Kit::box(page, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    txtClient->hide();
    // The list is replaced by the picker that cboAccount_DropDown places over the combo.
    cboAccount = new DropDownCombo(page, [this] { cboAccount_DropDown(); }, DropDownCombo::List::Replaced);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setEditable(true);
    cboAccount->setInsertPolicy(QComboBox::NoInsert);
    // Typed text is neither completed nor added to the list; Page reads it as currentText.
    cboAccount->setCompleter(nullptr);
    cboPayment = WizardFields::PaymentTypeList(page, QStringLiteral("cboPayment"));
    txtStartDate = Kit::box(page, QStringLiteral("txtStartDate"));
    txtNumber = Kit::box(page, QStringLiteral("txtNumber"));
    txtAmount = Kit::box(page, QStringLiteral("txtAmount"));
    txtFreq = Kit::box(page, QStringLiteral("txtFreq"));
    txtFreq->setMaximumWidth(60);
    cboFreqUnits = Kit::list(page, QStringLiteral("cboFreqUnits"));
    cboFreqUnits->setAccessibleName(QStringLiteral("Payment frequency unit"));
    // Each unit's item data is its index in Units(); Page reads the current index instead.
    for (int i = 0; i < ScheduledPayments::Units().size(); ++i) cboFreqUnits->addItem(ScheduledPayments::Units()[i].text, i);
    // Starts with no unit chosen, which Page passes on as -1.
    cboFreqUnits->setCurrentIndex(-1);
    chkPrepay = Kit::check(page, QStringLiteral("chkPrepay"), QStringLiteral("Prepay all GST with the first payment ?.."));
    Kit::form(page,
              {{Kit::span(Kit::Cell(heading), 2)},
               {"Schedule name", txtName},
               {"Supplier", cboClient},
               {"Account", cboAccount},
               {"Payment type", cboPayment},
               {"Starting date", txtStartDate},
               {"Number of payments", txtNumber},
               {"Amount of each payment", txtAmount},
               {"Frequency -- occurs every", Kit::row({txtFreq, cboFreqUnits}, true)},
               {"", chkPrepay}},
              {1}, QMargins(16, 14, 16, 6));

    const WizardFields::Frame frame = WizardFields::Lay(this, page);
    imgSidebar = frame.sidebar;
    Buttons = frame.buttons;
    cmdCancel = frame.cancel;
    cmdClose = frame.done;
    connect(cmdCancel, &QPushButton::clicked, this, &wizSchedule::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &wizSchedule::cmdClose_Click);
    resize(520, sizeHint().height());

    WizardFields::EnterMovesOn(this, {txtName, cboClient, cboAccount, cboPayment, txtStartDate, txtNumber, txtAmount,
                                      txtFreq, cboFreqUnits});
    // Moving the focus onto Cancel or Done does not start the supplier check, so Cancel works with
    // a bad name, and Done runs its own check in cmdClose_Click.
    Supplier = ClientBox::SelfChecking(this, cboClient, txtClient,
                                       {.invalid = QStringLiteral("You have not selected a valid supplier.")}, false,
                                       {cmdCancel, cmdClose});
    using NumberBox::Kind;
    // Only Cancel is exempt here, so moving from a bad number to Done still raises the message.
    NumberBox::Attach(txtNumber, Kind::Count,
                      QStringLiteral("The number of payments must be a whole number from 1 to 9999"), {cmdCancel});
    NumberBox::Attach(txtAmount, Kind::Money, QStringLiteral("You must enter the amount of each repayment"), {cmdCancel});
    NumberBox::Attach(txtFreq, Kind::Count, QStringLiteral("You must specify the frequency of repayments"), {cmdCancel});
    // What the wizard fills in is replaced by what the user types after clicking into it.
    for (QLineEdit* box : {txtName, txtStartDate}) NumberBox::SelectAllOnClick(box);

    // Form_Load
    ApplyFontSettings(this);
    // Connected once here; its tag stays "init" until the account drop-down sets "combo", which
    // Picker_Change requires.
    Picker = GetPicker();
    Picker->setTag(QStringLiteral("init"));
    connect(Picker, &frmPicker::Change, this, &wizSchedule::Picker_Change);
    connect(Picker, &frmPicker::Dismissed, this, &wizSchedule::Picker_Dismissed);
    // Defaults: one payment of $0.00, every 1 unit, starting today.
    txtName->setText(QStringLiteral("New scheduled payment"));
    txtNumber->setText(QStringLiteral("1"));
    txtAmount->setText(QStringLiteral("$0.00"));
    txtFreq->setText(QStringLiteral("1"));
    txtStartDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
}

ScheduledPayments::Schedule wizSchedule::Page() const
{
    ScheduledPayments::Schedule s;
    s.name = txtName->text();
    s.supplier = txtClient->text();
    s.account = cboAccount->currentText();
    // With no payment type chosen, the type is empty rather than whatever text the combo's edit
    // shows.
    s.paymentType = cboPayment->currentIndex() >= 0 ? cboPayment->currentText() : QString();
    s.startDate = txtStartDate->text();
    s.number = txtNumber->text();
    s.amount = txtAmount->text();
    s.frequency = txtFreq->text();
    s.unit = cboFreqUnits->currentIndex();
    s.prepay = chkPrepay->isChecked();
    return s;
}

void wizSchedule::cboAccount_DropDown()
{
    // Fetched again each time the list opens, then set up with the tag "combo" and the extra data
    // "P".
    Picker = GetPicker();
    Picker->setTag(QStringLiteral("combo"));
    Picker->setExtraData(QStringLiteral("P"));
    // When setting the action fails, the picker is not placed and stays unclaimed.
    if (!Guarded::Run(kScheduleWizardTitle, [this] { Picker->setAction(2); })) return;
    Picker->setValue(cboAccount->currentText());
    // If Action is 0 once the value is set, the picker is not placed and m_pickerOurs stays false.
    if (Picker->Action() == 0) return;
    m_pickerOurs = true;
    // Placed over the combo, with the combo's corner mapped to screen coordinates.
    Picker->PlaceAt(QRect(cboAccount->mapToGlobal(QPoint(0, 0)), cboAccount->size()));
}

void wizSchedule::Picker_Change()
{
    // Ignores changes while the picker is not ours, or when it carries another tag or action.
    if (!m_pickerOurs || Picker->Tag() != QLatin1String("combo") || Picker->Action() != 2) return;
    cboAccount->setEditText(Picker->Value().toString());
}

void wizSchedule::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    // Cleared first, so that later picker signals meant for other windows are ignored.
    m_pickerOurs = false;
    // Brings the wizard back to the front after the picker's own window goes away, unless the
    // wizard is already hidden.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void wizSchedule::cmdClose_Click()
{
    // A name typed but not yet checked is checked first (and may be added).
    if (!cboClient->currentText().isEmpty() && txtClient->text().isEmpty()) Supplier->Validate();
    // Read after the supplier check, so that a code the check filled in is included.
    const ScheduledPayments::Schedule s = Page();
    const QStringList problems = ScheduledPayments::Check(s);
    if (!problems.isEmpty()) {
        // The wizard stays open so the user can fix the fields listed.
        prompt().msgBox(this, ScheduledPayments::IncompleteText(problems), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(ScheduledPayments::ScheduleTitle));
        return;
    }
    // A default-constructed cn is invalid, so the environment's connection is used.
    QSqlDatabase db = cn.isValid() ? cn : env().Connection();
    const QString title = QString::fromLatin1(ScheduledPayments::ScheduleTitle);
    // If Create fails, the wizard stays open and nothing is emitted.
    if (!Guarded::Run(title, [&] { ScheduledPayments::Create(db, s, services().today()); })) {
        // A supplier whose code no client has any more is looked up again by its name.
        Guarded::Run(title, [this] { Supplier->LookUpGone(QString()); });
        return;
    }
    emit Confirmed();
    close();
}

void wizSchedule::cmdCancel_Click()
{
    emit Abandoned();
    close();
}
