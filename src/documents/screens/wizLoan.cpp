/*
 * The loan wizard's single page. The constructor builds the form, wires up lender lookup, number
 * checks and focus checks, then fills in defaults. Page reads the boxes into a
 * LoanWriter::Request. cmdClose_Click resolves a typed lender, runs LoanWriter::Check and writes
 * the loan with LoanWriter::Create, then emits Confirmed and closes. focusChanged watches focus
 * moves inside this window to reformat the rate and hold the user on an unselected payment type;
 * m_checking keeps it from re-entering while its warning is open.
 */
#include "documents/screens/wizLoan.h"

#include "cashbook/screens/ClientBox.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WizardFields.h"
#include "documents/LoanSchedule.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kLoanWizardTitle = QStringLiteral(" Loan payments wizard");
}

// Qt::Window makes the wizard a top-level window even though it has a parent.
wizLoan::wizLoan(QWidget* parent) : QWidget(parent, Qt::Window)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("loans.html"), QStringLiteral("new"));
    setObjectName(QStringLiteral("wizLoan"));
    setWindowTitle(kLoanWizardTitle);

    auto* page = new QWidget(this);
    auto* heading = new QLabel(QStringLiteral("Please fill in the following information:"), page);
    txtName = Kit::box(page, QStringLiteral("txtName"));
    cboClient = DropDownCombo::typedNameBox(page, QStringLiteral("cboClient"), {});
    txtClient = Kit::box(page, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    // The hidden box holds the lender's resolved code, which ClientBox fills from cboClient; Page
    // takes the lender from here, not from the combo's text.
    txtClient->hide();
    cboType = Kit::list(page, QStringLiteral("cboType"),
                        {QStringLiteral("Commercial Hire Purchase"), QStringLiteral("Commercial Lease"),
                         QStringLiteral("Commercial Mortgage"), QString::fromLatin1(LoanSchedule::InterestOnly)});
    // Starting with no loan type selected means Page reports an empty loan type until the user
    // picks one.
    cboType->setCurrentIndex(-1);
    cboPayment = WizardFields::PaymentTypeList(page, QStringLiteral("cboPayment"));
    txtPrincipal = Kit::box(page, QStringLiteral("txtPrincipal"));
    txtResidual = Kit::box(page, QStringLiteral("txtResidual"));
    txtRate = Kit::box(page, QStringLiteral("txtRate"));
    txtStartDate = Kit::box(page, QStringLiteral("txtStartDate"));
    txtNumber = Kit::box(page, QStringLiteral("txtNumber"));
    txtFreq = Kit::box(page, QStringLiteral("txtFreq"));
    txtFreq->setMaximumWidth(60);
    cboFreqUnits = Kit::list(page, QStringLiteral("cboFreqUnits"));
    cboFreqUnits->setAccessibleName(QStringLiteral("Payment frequency unit"));
    // The units are added in ScheduledPayments::Units order, so a combo index equals the unit's
    // index in that list, which is what Page hands on as the unit.
    for (int i = 0; i < ScheduledPayments::Units().size(); ++i) cboFreqUnits->addItem(ScheduledPayments::Units()[i].text, i);
    cboPaymentTime = Kit::list(page, QStringLiteral("cboPaymentTime"),
                               {QString::fromLatin1(LoanSchedule::Arrears), QString::fromLatin1(LoanSchedule::InAdvance)});
    Kit::form(page,
              {{Kit::span(Kit::Cell(heading), 2)},
               {"Loan name", txtName},
               {"Lender", cboClient},
               {"Loan type", cboType},
               {"Payment type", cboPayment},
               {"Principal amount of loan", txtPrincipal},
               {"Residual amount", txtResidual},
               {"Annual interest rate (%)", txtRate},
               {"Date of first payment", txtStartDate},
               {"Number of payments", txtNumber},
               {"Payment frequency", Kit::row({txtFreq, cboFreqUnits}, true)},
               {"Payment due", cboPaymentTime}},
              {1}, QMargins(16, 14, 16, 6));

    const WizardFields::Frame frame = WizardFields::Lay(this, page);
    imgSidebar = frame.sidebar;
    Buttons = frame.buttons;
    cmdCancel = frame.cancel;
    cmdClose = frame.done;
    connect(cmdCancel, &QPushButton::clicked, this, &wizLoan::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &wizLoan::cmdClose_Click);
    resize(500, sizeHint().height());

    WizardFields::EnterMovesOn(this, {txtName, cboClient, cboPayment, txtStartDate, txtNumber, txtFreq, cboFreqUnits});
    Lender = ClientBox::SelfChecking(this, cboClient, txtClient,
                                     {.listed = ClientStore::Listed::Lenders,
                                      .invalid = QStringLiteral("You have not selected a valid lender.")},
                                     true, {cmdCancel, cmdClose});
    // The signal is application-wide; focusChanged itself drops moves that do not land in this
    // window.
    connect(qApp, &QApplication::focusChanged, this, &wizLoan::focusChanged);
    using NumberBox::Kind;
    // Cancel is the only entry in skip, so moving focus to it goes past the number checks and lets
    // the user leave a half-filled page.
    const QList<QWidget*> skip{cmdCancel};
    NumberBox::Attach(txtPrincipal, Kind::Money, QStringLiteral("You must enter the principal amount of the loan"), skip);
    NumberBox::Attach(txtResidual, Kind::Money, QStringLiteral("You must enter a valid residual amount"), skip);
    NumberBox::Attach(txtRate, Kind::Rate, QStringLiteral("You must enter a valid interest rate"), skip);
    NumberBox::Attach(txtNumber, Kind::Count, QStringLiteral("You must enter the number of payments"), skip);
    NumberBox::Attach(txtFreq, Kind::Count, QStringLiteral("You must specify the frequency of repayments"), skip);
    // What the wizard fills in is replaced by what the user types after clicking into it.
    for (QLineEdit* box : {txtName, txtStartDate}) NumberBox::SelectAllOnClick(box);

    // Form_Load
    ApplyFontSettings(this);
    Picker = GetPicker();
    Picker->setTag(QStringLiteral("init"));
    WizardFields::FillPaymentTypes(cboPayment);
    // FillPaymentTypes is followed by clearing the selection, so the user must choose a payment
    // type; focusChanged warns when the combo is left empty.
    cboPayment->setCurrentIndex(-1);
    cboPaymentTime->setCurrentIndex(0);
    // The default frequency unit is found by its code "m" rather than by a fixed index into the
    // unit list.
    cboFreqUnits->setCurrentIndex(ScheduledPayments::UnitIndex(QStringLiteral("m")));
    txtName->setText(QStringLiteral("New loan"));
    txtPrincipal->setText(QStringLiteral("$0.00"));
    txtResidual->setText(QStringLiteral("$0.00"));
    txtRate->setText(QStringLiteral("0"));
    txtNumber->setText(QStringLiteral("1"));
    txtFreq->setText(QStringLiteral("1"));
    // The first payment defaults to today, written in dd/mm/yyyy form.
    txtStartDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
}

LoanWriter::Request wizLoan::Page() const
{
    LoanWriter::Request r;
    r.name = txtName->text();
    r.lender = txtClient->text();
    // An index of -1 means nothing is selected; the text is forced empty then, so only a chosen
    // entry counts as the loan type.
    r.loanType = cboType->currentIndex() >= 0 ? cboType->currentText() : QString();
    r.paymentType = cboPayment->currentIndex() >= 0 ? cboPayment->currentText() : QString();
    r.principal = txtPrincipal->text();
    r.residual = txtResidual->text();
    r.rate = txtRate->text();
    r.startDate = txtStartDate->text();
    r.number = txtNumber->text();
    r.frequency = txtFreq->text();
    // The unit is handed on as its index into ScheduledPayments::Units, not as its text.
    r.unit = cboFreqUnits->currentIndex();
    r.paymentTime = cboPaymentTime->currentText();
    return r;
}

void wizLoan::focusChanged(QWidget* old, QWidget* now)
{
    // Moves to Cancel or Done are ignored so the buttons can be clicked without a warning; Done
    // runs its own full check. A null target means focus left the application.
    if (m_checking || !isVisible() || !now || now->window() != this || now == cmdCancel || now == cmdClose) return;
    // On leaving the rate box its text is rewritten in LoanWriter::RateText's form.
    if (old == txtRate && now != txtRate) txtRate->setText(LoanWriter::RateText(txtRate->text()));
    if (old == cboPayment && now != cboPayment && cboPayment->currentIndex() < 0) {
        // The message box and setFocus below move focus themselves; without the flag each move
        // would re-enter here and stack another warning.
        m_checking = true;
        prompt().msgBox(this, QStringLiteral("You have not selected a valid payment type."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        // Focus goes back to the payment combo, so the user cannot move on to another field
        // without choosing a type.
        cboPayment->setFocus();
        m_checking = false;
    }
}

void wizLoan::cmdClose_Click()
{
    // Lender text that was typed but never resolved, for example when Done is clicked straight
    // from the combo, is validated here so txtClient has a code before Page reads it.
    if (!cboClient->currentText().isEmpty() && txtClient->text().isEmpty()) Lender->Validate();
    const LoanWriter::Request r = Page();
    const QStringList problems = LoanWriter::Check(r);
    if (!problems.isEmpty()) {
        // All problems are reported together, and the wizard stays open for correction.
        prompt().msgBox(this, ScheduledPayments::IncompleteText(problems), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(LoanWriter::Title));
        return;
    }
    // cn is used only when the owner has set a valid connection; otherwise the environment's
    // connection is used.
    QSqlDatabase db = cn.isValid() ? cn : env().Connection();
    const QString title = QString::fromLatin1(LoanWriter::Title);
    // Guarded::Run returns false when the write failed; the wizard then stays open and emits
    // nothing.
    if (!Guarded::Run(title, [&] { LoanWriter::Create(db, r, env().UserName(), services().now()); })) {
        // A lender whose code no client has any more is looked up again by its name.
        Guarded::Run(title, [this] { Lender->LookUpGone(QString()); });
        return;
    }
    // Confirmed is emitted only after a successful write.
    emit Confirmed();
    close();
}

void wizLoan::cmdCancel_Click()
{
    // Abandoned tells the owner that nothing was written.
    emit Abandoned();
    close();
}
