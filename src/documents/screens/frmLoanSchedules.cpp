/*
 * Shows the creditor ledger's loan schedules one at a time through a record navigator: the lender
 * box, the loan name chooser, a grid of the loan's repayment lines and a floating panel with the
 * loan's terms and a rate change. Leaving a loan first commits the grid's pending line, then
 * writes the terms typed in the bound boxes (SaveLoan); a refusal from either cancels the move.
 * Each loan arrived at is checked again in the database, its bound boxes are filled from m_bound
 * and its lines are reloaded. New loans come from the loan wizard, whose Confirmed signal shows
 * the newest loan. The client form and the picker are connected once and reused.
 */
#include "documents/screens/frmLoanSchedules.h"

#include "base/AppError.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/WizardFields.h"
#include "controls/widgets/aFormHeader.h"
#include "documents/LoanPayments.h"
#include "documents/LoanSchedule.h"
#include "documents/QuoteStore.h"
#include "cashbook/screens/ClientBox.h"
#include "documents/screens/wizLoan.h"
#include "invoices/InvoiceStore.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using LoanStore::FieldKind;

// The grid's five columns in order; the grid handlers reach them through LoanStore's column
// constants (DateCol, PrincipalCol ...). Total and Balance are locked because
// dgLines_AfterColUpdate works them out from principal and interest. Only Date has a drop-down,
// which opens the picker. The widths add up to 1: 0.16 + 4 × 0.21.
const QList<ColumnDef> kColumns = {
    {.Caption = "Date", .Field = "Date", .Style = ColumnStyle::DropDown, .Width = 0.16, .Format = "dd/mm/yyyy",
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Principal", .Field = "Principal", .Width = 0.21, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .SkipFocus = true,
     .Updateable = true},
    {.Caption = "Interest", .Field = "Interest", .Width = 0.21, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .SkipFocus = true,
     .Updateable = true},
    {.Caption = "Total", .Field = "Total", .Width = 0.21, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true,
     .Updateable = true},
    {.Caption = "Balance", .Field = "Balance", .Width = 0.21, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
};

const QString Title = QStringLiteral("Loan Schedules");
const QString AddClientQuestion =
    QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?..");

// A Null figure counts as 0, so an empty principal, interest or StillDue cell adds nothing and
// never enables Pay.
double scheduleFigure(const QVariant& v) { return vb::Nz(v, 0).toDouble(); }

// Sets a list's text as the screen shows a stored value: the entry of that text, added when the
// list does not hold it (a payment type since removed), none for an empty value.
void showInList(QComboBox* list, const QString& text)
{
    // Signals are blocked so that showing a stored value does not fire the list's change handlers
    // as if the user had picked it.
    const QSignalBlocker quiet(list);
    int at = list->findText(text);
    if (at < 0 && !text.isEmpty()) {
        list->addItem(text);
        at = list->count() - 1;
    }
    // An empty text leaves the index at -1, with no entry selected, which boxText reads back as an
    // empty value.
    list->setCurrentIndex(at);
}

} // namespace

// The order matters: buildBody creates TheLot and the navigator, which buildLoanPanel and
// buildMenus place into or bind against.
frmLoanSchedules::frmLoanSchedules(QWidget* parent) : RecordScreen(QStringLiteral("frmLoanSchedules"), Title, parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("loans.html"), QStringLiteral("overview"));
    buildBody();
    buildLoanPanel();
    buildMenus();
    resize(760, 520);
    // Form_Load
    ApplyFontSettings(this);
    // The picker's Tag starts as "init", which Picker_Change never takes for this screen; only
    // dgLines_DropDown sets "grid".
    GetPicker()->setTag(QStringLiteral("init"));
    connectPicker();
    // Focus changes across the whole application are watched so that focusChanged can catch the
    // lender box being left.
    connect(qApp, &QApplication::focusChanged, this, &frmLoanSchedules::focusChanged);
}

frmLoanSchedules::~frmLoanSchedules()
{
    // The application's signals are cut first, so no focus change reaches a screen that is being
    // destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // The client form is kept across closes (see ClientForm), so it is removed here. A form
    // already gone is skipped.
    if (Client) delete Client.data();
    // A wizard still open lives on by itself; it no longer reports here.
    if (Sched) disconnect(Sched, nullptr, this, nullptr);
}

void frmLoanSchedules::buildBody()
{
    auto* host = new QWidget(this);
    auto* stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);

    // Shown in place of TheLot when no loan is current; adoSource_MoveComplete switches between
    // the two.
    NoLoans = Kit::noRecords(host, QStringLiteral("NoLoans"), QStringLiteral("There are currently no existing loan schedules"),
                             QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new "
                                            "loan schedule."));
    stack->addWidget(NoLoans, 1);

    TheLot = new QWidget(host);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    stack->addWidget(TheLot, 1);

    cboClient = DropDownCombo::typedNameBox(TheLot, QStringLiteral("cboClient"), [this] { cboClient_DropDown(); });
    cboClient->setMinimumWidth(260);
    txtClient = Kit::box(TheLot, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    // The lender's code box is bound to the loan's Client field. It stays hidden, and the
    // ClientBox keeps it in step with the name list.
    txtClient->hide();
    cmdClientDetails = Kit::button(TheLot, QStringLiteral("cmdClientDetails"), QStringLiteral("&Client details"));
    // The marker is the quotations' new-client text, so a code box holding it counts as no client
    // (NoClient).
    m_clientBox = std::make_unique<ClientBox>(cboClient, txtClient, cmdClientDetails, QString::fromLatin1(QuoteStore::NewClient),
                                              ClientBox::Options{.refillOnDropDown = true});
    cboTemplates = new DropDownCombo(TheLot, [this] { cboTemplates_DropDown(); });
    cboTemplates->setObjectName(QStringLiteral("cboTemplates"));
    cboTemplates->setMinimumWidth(260);
    cmdLoanDetails = Kit::button(TheLot, QStringLiteral("cmdLoanDetails"), QStringLiteral("&Loan details"));

    auto* header = new QGridLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setHorizontalSpacing(8);
    header->addWidget(Kit::label(TheLot, QStringLiteral("Lender")), 0, 0);
    header->addLayout(Kit::row({cboClient, cmdClientDetails, txtClient}, true), 0, 1);
    header->addWidget(Kit::label(TheLot, QStringLiteral("Loan Name")), 1, 0);
    header->addLayout(Kit::row({cboTemplates, cmdLoanDetails}, true), 1, 1);
    header->setColumnStretch(1, 1);

    dgLines = new DataFlexGrid(TheLot);
    dgLines->setObjectName(QStringLiteral("dgLines"));
    dgLines->setHeadLines(1);
    // The grid's events are set here, before any lines are loaded, so every recordset LoadLines
    // gives the grid meets them.
    wireLines();

    SubButtons = new QWidget(TheLot);
    SubButtons->setObjectName(QStringLiteral("SubButtons"));
    cmdPay = Kit::button(SubButtons, QStringLiteral("cmdPay"), QStringLiteral("&Pay..."));
    // Only EnablePay turns it on, and only for a stored line that still owes.
    cmdPay->setEnabled(false);
    cmdDeleteLine = Kit::button(SubButtons, QStringLiteral("cmdDeleteLine"), QStringLiteral("&Delete line(s)"));
    cmdDeleteLine->setToolTip(QStringLiteral("Remove selected entries from this invoice"));
    cmdAddLine = Kit::button(SubButtons, QStringLiteral("cmdAddLine"), QStringLiteral("Add l&ine"));
    cmdAddLine->setToolTip(QStringLiteral("Add a new entry to this invoice"));
    auto* sub = new QHBoxLayout(SubButtons);
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(6);
    for (QPushButton* b : {cmdPay, cmdDeleteLine, cmdAddLine}) sub->addWidget(b);
    connect(cmdPay, &QPushButton::clicked, this, [this] { guarded([this] { cmdPay_Click(); }); });
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdDeleteLine_Click(); }); });
    connect(cmdAddLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdAddLine_Click(); }); });

    auto* lot = new QVBoxLayout(TheLot);
    lot->setContentsMargins(10, 10, 10, 4);
    lot->setSpacing(6);
    lot->addLayout(header);
    lot->addWidget(dgLines, 1);
    lot->addWidget(SubButtons, 0, Qt::AlignRight);
    addBody(host);

    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add new"), [this] { cmdAddNew_Click(); });
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), [this] { cmdActions_Click(); });
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    // The navigator holds the list of loans (rs()). Its WillMove and MoveComplete events drive the
    // saving and the showing of each loan.
    adoSource = new RecordNavigator(Buttons);
    adoSource->setMinimumWidth(240);
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));
    adoSource->events().WillMove = [this](bool& Cancel) { adoSource_WillMove(Cancel); };
    adoSource->events().MoveComplete = [this] { adoSource_MoveComplete(); };
    // The navigator's own failures are shown once, by the step that caused them.
    adoSource->events().Error = [](const QString&) {};
    // A loan arrived at whose lender has another code now shows it by that code.
    m_clientBox->ReadAgainOnCodeGone(adoSource, QStringLiteral("Client"));
    placeWidget(adoSource);
    cmdPrint = new cktButton(Buttons, QStringLiteral("cmdPrint"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setCaption(QStringLiteral(" P&rint"));
    // Sized from "Add new" so the print button matches the other buttons of the bar.
    cmdPrint->setFixedSize(cmdAddNew->sizeHint().width() + 10, cmdAddNew->sizeHint().height());
    placeWidget(cmdPrint, true);
    connect(cmdPrint, &cktButton::Click, this, [this] { guarded([this] { cmdPrint_Click(); }); });

    // The typed name's keys and double-clicks go through eventFilter.
    cboClient->lineEdit()->installEventFilter(this);
    // Typing and picking from the list both run the lookup that sets the code box.
    connect(cboClient, &QComboBox::editTextChanged, this, [this] { cboClient_Change(); });
    connect(cboClient, qOverload<int>(&QComboBox::activated), this, [this] { cboClient_Change(); });
    connect(txtClient, &QLineEdit::textChanged, this, [this] { txtClient_Change(); });
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
    connect(cboTemplates, qOverload<int>(&QComboBox::activated), this, [this](int i) { guarded([this, i] { cboTemplates_Click(i); }); });
    connect(cmdLoanDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdLoanDetails_Click(); }); });
}

void frmLoanSchedules::buildLoanPanel()
{
    Loan = Kit::panel(TheLot, QStringLiteral("Loan"));
    cboPaymentTime = Kit::list(Loan, QStringLiteral("cboPaymentTime"),
                               {QString::fromLatin1(LoanSchedule::Arrears), QString::fromLatin1(LoanSchedule::InAdvance)});
    txtFreq = Kit::box(Loan, QStringLiteral("txtFreq"));
    txtFreq->setMaximumWidth(60);
    txtFreqUnit = Kit::box(Loan, QStringLiteral("txtFreqUnit"));
    // The stored unit code lives in this hidden box, which is bound to FrequencyUnit; the visible
    // list only mirrors it through txtFreqUnit_Change.
    txtFreqUnit->hide();
    txtFreqUnit->setAccessibleName(QStringLiteral("Payment frequency unit code"));
    cboFreqUnits = Kit::list(Loan, QStringLiteral("cboFreqUnits"));
    cboFreqUnits->setAccessibleName(QStringLiteral("Payment frequency unit"));
    // Each unit's item data is its index in ScheduledPayments::Units(). cmdLoanClose_Click maps
    // the selected index back to the unit's code.
    for (int i = 0; i < ScheduledPayments::Units().size(); ++i) cboFreqUnits->addItem(ScheduledPayments::Units()[i].text, i);
    txtNumber = Kit::box(Loan, QStringLiteral("txtNumber"));
    txtPrincipal = Kit::box(Loan, QStringLiteral("txtPrincipal"));
    cboPayment = WizardFields::PaymentTypeList(Loan, QStringLiteral("cboPayment"));
    txtResidual = Kit::box(Loan, QStringLiteral("txtResidual"));
    // The wizard's four types, so that every loan it lays down shows its own.
    cboType = Kit::list(Loan, QStringLiteral("cboType"),
                        {QStringLiteral("Commercial Hire Purchase"), QStringLiteral("Commercial Lease"),
                         QStringLiteral("Commercial Mortgage"), QString::fromLatin1(LoanSchedule::InterestOnly)});
    txtRate = Kit::box(Loan, QStringLiteral("txtRate"));
    for (QLineEdit* b : {txtNumber, txtPrincipal, txtResidual, txtRate}) b->setMaximumWidth(140);
    chkChangeRate = Kit::check(Loan, QStringLiteral("chkChangeRate"), QStringLiteral("Change ra&te")); // Print has R

    LoanChange = new QWidget(Loan);
    LoanChange->setObjectName(QStringLiteral("LoanChange"));
    for (int i = 0; i < 2; ++i) {
        txtChangeRate[i] = Kit::box(LoanChange, QStringLiteral("txtChangeRate_%1").arg(i));
        txtChangeRate[i]->setMaximumWidth(140);
    }
    // The old rate only shows the loan's current rate; the new rate is the one the user types.
    txtChangeRate[0]->setReadOnly(true);
    txtChangeDate = Kit::box(LoanChange, QStringLiteral("txtChangeDate"));
    txtChangeDate->setMaximumWidth(140);
    Kit::form(LoanChange,
              {{"Old interest rate (%)", txtChangeRate[0]},
               {"New interest rate (%)", txtChangeRate[1]},
               {"Effective date", txtChangeDate}},
              {1}, QMargins(18, 0, 0, 0));
    LoanChange->hide();

    cmdLoanClose = Kit::button(Loan, QStringLiteral("cmdLoanClose"), QStringLiteral("&OK"));
    cmdLoanClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    auto* close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(cmdLoanClose);
    Kit::form(Loan,
              {{"Payment time", cboPaymentTime},
               {"Frequency - payment every", Kit::row({txtFreq, cboFreqUnits, txtFreqUnit}, true)},
               {"Number of payments", txtNumber},
               {"Principal amount of loan", txtPrincipal},
               {"Payment type", cboPayment},
               {"Residual amount", txtResidual},
               {"Loan type", cboType},
               {"Annual interest rate (%)", txtRate},
               {Kit::span(Kit::Cell(chkChangeRate), 2)},
               {Kit::span(Kit::Cell(LoanChange), 2)},
               {Kit::span(Kit::Cell(close), 2)}},
              {1}, QMargins(14, 12, 14, 10));
    // The extra height leaves room for the rate change rows, which stay hidden until the check box
    // is ticked.
    Loan->resize(420, Loan->sizeHint().height() + 90);
    connect(chkChangeRate, &QCheckBox::clicked, this, [this] { guarded([this] { chkChangeRate_Click(); }); });
    connect(cmdLoanClose, &QPushButton::clicked, this, [this] { guarded([this] { cmdLoanClose_Click(); }); });
    connect(txtFreqUnit, &QLineEdit::textChanged, this, [this] { txtFreqUnit_Change(); });
    // Lets eventFilter take Escape on the panel.
    Loan->installEventFilter(this);
    using NumberBox::Kind;
    NumberBox::Attach(txtFreq, Kind::Count, QStringLiteral("You must specify the frequency of repayments"));
    NumberBox::Attach(txtNumber, Kind::Count, QStringLiteral("You must enter the number of payments"));
    NumberBox::Attach(txtPrincipal, Kind::Money, QStringLiteral("You must enter the principal amount of the loan"));
    NumberBox::Attach(txtResidual, Kind::Money, QStringLiteral("You must enter a valid residual amount"));
    NumberBox::Attach(txtRate, Kind::Rate, QStringLiteral("You must enter a valid interest rate"));
    NumberBox::Attach(txtChangeRate[1], Kind::Rate, QStringLiteral("You must enter a valid interest rate"));

    // Each bound box, the loan field it shows and how its text is read and written. showLoan fills
    // the boxes from this list. SaveLoan writes back only the boxes whose text differs from the
    // stored value shown the same way.
    m_bound = {{txtClient, "Client", FieldKind::Text},        {txtFreqUnit, "FrequencyUnit", FieldKind::Text},
               {cboPaymentTime, "PaymentTime", FieldKind::Text}, {txtNumber, "NumberOfPayments", FieldKind::Whole},
               {txtPrincipal, "Principal", FieldKind::Money},  {txtFreq, "Frequency", FieldKind::Whole},
               {cboPayment, "PaymentType", FieldKind::Text},    {txtResidual, "Residual", FieldKind::Money},
               {cboType, "LoanType", FieldKind::Text},          {txtRate, "Rate", FieldKind::Rate}};
}

void frmLoanSchedules::buildMenus()
{
    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    // Each menu entry runs its handler guarded, so an error from it is shown instead of escaping
    // the menu.
    const auto entry = [this](const char* name, const char* caption, void (frmLoanSchedules::*slot)()) {
        QAction* a = mnuActions->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    };
    entry("mnuActionNew", "Create new template", &frmLoanSchedules::mnuActionNew_Click);
    entry("mnuActionRename", "Rename this template", &frmLoanSchedules::mnuActionRename_Click);
    entry("mnuActionRemove", "Delete current template", &frmLoanSchedules::mnuActionRemove_Click);
}

// The navigator's recordset, which is null before setLedger has opened one.
Recordset* frmLoanSchedules::rs() const { return adoSource->recordset(); }

// Positions count from 1; 0 is taken as no current loan.
bool frmLoanSchedules::onRow() const { return rs() && adoSource->Position() > 0; }

// 0 when no loan is current. LoadLines then binds 0, which names no loan.
qint64 frmLoanSchedules::CurrentNumber() const { return onRow() ? vb::Nz(rs()->Value(QStringLiteral("Number")), 0).toLongLong() : 0; }

QString frmLoanSchedules::boxText(const QWidget* box) const
{
    // A list with nothing selected reads as empty even when its edit text is not. This matches
    // showInList setting -1 for an empty value.
    if (auto* list = qobject_cast<const QComboBox*>(box)) return list->currentIndex() < 0 ? QString() : list->currentText();
    return static_cast<const QLineEdit*>(box)->text();
}

// ---- The ledger letter and the loan shown --------------------------------------------------------

void frmLoanSchedules::setTable(const QString& letter)
{
    // A text that names no ledger is refused.
    if (!guarded([&] { if (!letter.isEmpty()) InvoiceLedger::Parse(letter); })) return;
    // Any letter that names a ledger, or none at all, still opens the creditor ledger.
    setLedger(InvoiceLedger::Ledger::Creditors);
}

void frmLoanSchedules::setLedger(InvoiceLedger::Ledger)
{
    guarded([&] {
        // Loans are kept in the creditor ledger alone, whichever ledger the opener names.
        m_ledger = InvoiceLedger::Ledger::Creditors;
        // Opening the source moves the navigator. m_skipSave stops adoSource_WillMove from saving
        // into a source that is being replaced.
        m_skipSave = true;
        const bool opened = adoSource->setRecordSource(env().Connection(), LoanStore::ListSql());
        m_skipSave = false;
        // A source that did not open leaves the screen as it was.
        if (!opened) return;
        // Starts on the newest loan. With no loans, MoveComplete is run by hand, since no move
        // happens to show the empty state.
        if (adoSource->RecordCount() > 0) adoSource->MoveLast();
        else adoSource_MoveComplete();
    });
}

void frmLoanSchedules::adoSource_WillMove(bool& Cancel)
{
    // Set while the screen itself refreshes the list, after it has already committed or the loan
    // is gone.
    if (m_skipSave) return;
    bool committed = false;
    // The move is cancelled when the grid's commit throws or is refused, or when the terms cannot
    // be saved. The user stays on the loan, and the errors have already been shown.
    if (!guarded([&] { committed = !dgLines->Recordset() || dgLines->Commit(); }) || !committed || !SaveLoan()) Cancel = true;
}

void frmLoanSchedules::adoSource_MoveComplete()
{
    // The count is read before the check, and the caption gives it as, for example, " loan 3 of
    // 7".
    const int count = adoSource->RecordCount();
    // A loan another user removed meanwhile shows as no loan at all.
    bool row = onRow();
    // A check that fails counts as no loan.
    if (row && !guarded([&] {
            row = Db::scalar(env().Connection(), QStringLiteral("SELECT 1 FROM CLoanSchedules WHERE [Number] = ?"), {CurrentNumber()})
                      .isValid();
        }))
        row = false;
    if (row) adoSource->setCaption(QStringLiteral(" loan %1 of %2").arg(adoSource->Position()).arg(count));
    else adoSource->setCaption(QStringLiteral(" no loans"));
    cmdActions->setEnabled(row);
    cmdPrint->setEnabled(row);
    // Without a loan, only the NoLoans message shows, and Print and More actions are turned off.
    TheLot->setVisible(row);
    NoLoans->setVisible(!row);
    if (!row) return;
    // The terms are shown before the lines, whose query is bound to the current number.
    showLoan();
    LoadLines();
}

void frmLoanSchedules::showLoan()
{
    Recordset& r = *rs();
    {
        const QSignalBlocker quiet(cboTemplates);
        cboTemplates->clear();
        // The chooser holds only the current loan until it is dropped down; its data is the loan's
        // number.
        cboTemplates->addItem(vb::Nz(r.Value(QStringLiteral("Description")), QString()).toString(), CurrentNumber());
        cboTemplates->setCurrentIndex(0);
    }
    // Each box shows its field as LoanStore::Shown formats it, so SaveLoan can compare the box's
    // text against that same form.
    for (const Bound& b : m_bound) {
        const QString text = LoanStore::Shown(r.Value(QString::fromLatin1(b.field)), b.kind);
        if (auto* list = qobject_cast<QComboBox*>(b.box)) showInList(list, text);
        else static_cast<QLineEdit*>(b.box)->setText(text);
    }
    // The code box only changes when the code does: the lender's name shows again all the same
    // (none for a loan that stores no lender, or a code no client has).
    guarded([this] { m_clientBox->RecordShown(); });
    // Both change handlers are called directly: setText with an unchanged text sends no
    // textChanged, yet the lender's name and the unit list must follow the new loan.
    txtClient_Change();
    txtFreqUnit_Change();
}

bool frmLoanSchedules::SaveLoan()
{
    // With no loan there is nothing to save, and that counts as saved.
    if (!onRow()) return true;
    Recordset& r = *rs();
    // The lender as the loan was read: a lender named on the screen since is written only while a
    // client has its code.
    const QString lender = LoanStore::Shown(r.Value(QStringLiteral("Client")), FieldKind::Text);
    bool invalidInput = false;
    try {
        bool changed = false;
        for (const Bound& b : m_bound) {
            const QString field = QString::fromLatin1(b.field);
            const QString typed = boxText(b.box);
            // Unchanged boxes are skipped, so a loan the user only looked at is not written.
            if (typed == LoanStore::Shown(r.Value(field), b.kind)) continue;
            bool ok = false;
            const QVariant value = LoanStore::Typed(typed, b.kind, &ok);
            // The first box that does not parse takes the focus and ends the save. The exclamation
            // icon below marks the error as the user's.
            if (!ok) {
                b.box->setFocus();
                invalidInput = true;
                throw AppError(LoanStore::Refusal(typed, b.kind, NumberBox::Caption(b.box)));
            }
            r.setValue(field, value);
            changed = true;
        }
        // A row is written only when something changed. The write happens in one transaction with
        // the check that the lender is still named; a throw from either leaves the transaction
        // uncommitted.
        if (changed) {
            Transaction tx(r.Connection());
            m_clientBox->CheckStillNamed(lender);
            r.Update();
            tx.commit();
        }
        return true;
    } catch (const AppError& e) {
        try {
            // A loan another user changed since it was shown shows what is stored.
            adoSource->WriteFailed(e);
        } catch (const AppError&) {
        }
        // A value typed wrong is the user's to mend; a failed write is unexpected.
        prompt().msgBox(this, e.description(), int(MsgBox::OKOnly) | int(invalidInput ? MsgBox::Exclamation : MsgBox::Critical), Title);
        // A lender whose code no client has any more is looked up again by its name.
        guarded([&] { m_clientBox->LookUpGone(lender); });
        // False keeps the navigator on this loan (see adoSource_WillMove) and stops the callers of
        // CommitChanges.
        return false;
    }
}

// The grid's pending line is saved first, then the terms. The row is then read again and shown, so
// the screen holds what was stored.
bool frmLoanSchedules::CommitChanges()
{
    bool committed = false;
    if (!guarded([&] { committed = !dgLines->Recordset() || dgLines->Commit(); }) || !committed) return false;
    if (!SaveLoan()) return false;
    if (onRow()) {
        guarded([this] { rs()->Resync(); });
        adoSource_MoveComplete();
    }
    return true;
}

// Refresh runs the list again without saving the loan it leaves, because callers commit first or
// the loan has been deleted. The newest loan is then shown, such as one just added.
void frmLoanSchedules::ShowLastLoan()
{
    m_skipSave = true;
    adoSource->Refresh();
    m_skipSave = false;
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

bool frmLoanSchedules::ConfirmClose()
{
    // Before any ledger was set nothing was opened, so closing needs no commit.
    if (!m_ledger) return true;
    return CommitChanges();
}

// The new recordset goes to the grid before m_lines takes it. The old one therefore stays alive
// until the grid no longer points at it.
void frmLoanSchedules::LoadLines()
{
    guarded([this] {
        auto lines = std::make_unique<Recordset>();
        lines->Open(env().Connection(), LoanStore::LinesSql(), {CurrentNumber()}, CursorType::Keyset);
        dgLines->setRecordset(lines.get());
        dgLines->setColumnSet(kColumns);
        dgLines->Populate();
        m_lines = std::move(lines);
    });
    // This runs even when loading failed, and then turns Pay off.
    EnablePay();
}

void frmLoanSchedules::EnablePay()
{
    // Pay is turned off first, so an early return or a read that throws leaves it disabled. It is
    // turned on only for a stored current line whose StillDue is above 0.
    cmdPay->setEnabled(false);
    try {
        if (!m_lines || dgLines->core().isNewRow() || m_lines->isBOF() || m_lines->isEOF()) return;
        cmdPay->setEnabled(scheduleFigure(m_lines->Value(QStringLiteral("StillDue"))) > 0);
    } catch (const AppError&) {
    }
}

// ---- Commands ------------------------------------------------------------------------------------

void frmLoanSchedules::cmdAddNew_Click()
{
    // A wizard opened before no longer reports here.
    if (Sched) disconnect(Sched, nullptr, this, nullptr);
    // The wizard is created through the registry and runs as its own window.
    auto* wizard = qobject_cast<wizLoan*>(WindowRegistry::instance().create(QStringLiteral("wizLoan")));
    if (!wizard) throw AppError(QStringLiteral("The loan wizard is not available."));
    // The wizard deletes itself when closed; this screen does not own it.
    wizard->setAttribute(Qt::WA_DeleteOnClose, true);
    wizard->cn = env().Connection();
    connect(wizard, &wizLoan::Confirmed, this, &frmLoanSchedules::Sched_Confirmed);
    Sched = wizard;
    wizard->show();
    wizard->raise();
}

// The current loan's edits are committed before the list is refreshed. If they are refused, the
// new loan is not shown and the typed terms stay on screen.
void frmLoanSchedules::Sched_Confirmed()
{
    guarded([this] {
        if (!onRow() || CommitChanges()) ShowLastLoan();
    });
}

void frmLoanSchedules::cmdActions_Click()
{
    // The menu pops up above the button with right edges aligned, one pixel clear of it. For
    // example, a button at (100, 500), 120 wide, with a menu of 150 × 80 gives (70, 419).
    const QPoint at = cmdActions->mapToGlobal(QPoint(0, 0));
    const QSize size = mnuActions->sizeHint();
    mnuActions->popup(QPoint(at.x() + cmdActions->width() - size.width(), at.y() - size.height() - 1));
}

void frmLoanSchedules::cmdPrint_Click()
{
    // The loan is committed first, so the print shows what is on the screen.
    if (!onRow() || !CommitChanges()) return;
    LoanStore::PrintLoan(CurrentNumber());
}

void frmLoanSchedules::mnuActionNew_Click()
{
    const QString name = prompt().inputBox(this, QStringLiteral("Enter the name of the new template"), QStringLiteral("New"),
                                           QStringLiteral("New template"));
    // An empty answer adds nothing.
    if (name.isEmpty()) return;
    // Edits are committed before the template is added, because ShowLastLoan refreshes the list
    // without saving.
    if (!CommitChanges()) return;
    LoanStore::AddInvoiceTemplate(env().Connection(), name);
    ShowLastLoan();
    cboTemplates->setFocus();
}

void frmLoanSchedules::mnuActionRename_Click()
{
    if (!onRow()) return;
    const QString name = prompt().inputBox(this, QStringLiteral("Please enter a new name for this loan schedule"), QStringLiteral("Rename"),
                                           cboTemplates->currentText());
    if (name.isEmpty() || !CommitChanges()) return;
    LoanStore::Rename(env().Connection(), CurrentNumber(), name);
    // Resync reads the current row again, so the chooser shows the new name.
    rs()->Resync();
    adoSource_MoveComplete();
}

void frmLoanSchedules::mnuActionRemove_Click()
{
    if (!onRow()) return;
    // DeleteLoan asks for confirmation and reports the outcome. Anything but Deleted leaves the
    // screen as it was.
    if (LoanStore::DeleteLoan(env().Connection(), CurrentNumber(), Title, env().UserName()) != LoanStore::DeleteOutcome::Deleted) return;
    // The loan's lines went with it: nothing of them is left to save.
    m_lines.reset();
    dgLines->setRecordset(nullptr);
    ShowLastLoan();
}

// ---- The loan details panel and the rate change --------------------------------------------------

void frmLoanSchedules::cmdLoanDetails_Click()
{
    // Each opening of the panel starts with no rate change. chkChangeRate_Click is called directly
    // because setChecked sends no clicked signal.
    chkChangeRate->setChecked(false);
    chkChangeRate_Click();
    // The panel is centred over TheLot. For example, a 700 × 400 area and a 420 × 300 panel give
    // (140, 50).
    Loan->move((TheLot->contentsRect().width() - Loan->width()) / 2, (TheLot->contentsRect().height() - Loan->height()) / 2);
    // The button toggles the panel open and shut.
    Loan->setVisible(!Loan->isVisible());
    if (Loan->isVisible()) {
        Loan->raise();
        cboPaymentTime->setFocus();
    }
}

void frmLoanSchedules::chkChangeRate_Click()
{
    // Both rates restart at the loan's current rate and the date at today on every click, so an
    // abandoned change leaves no trace.
    txtChangeRate[0]->setText(txtRate->text());
    txtChangeRate[1]->setText(txtRate->text());
    txtChangeDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
    LoanChange->setVisible(chkChangeRate->isChecked());
    if (chkChangeRate->isChecked()) txtChangeRate[1]->setFocus();
}

void frmLoanSchedules::cmdLoanClose_Click()
{
    // Without a rate change, or without a loan, OK only closes the panel. The terms typed stay on
    // screen and are saved when the loan is left.
    if (!chkChangeRate->isChecked() || !onRow()) {
        Loan->hide();
        return;
    }
    // The terms typed in the panel are the loan's before its lines are worked out again.
    if (!CommitChanges()) return;
    LoanStore::RateChangeRequest r;
    r.loan = CurrentNumber();
    r.newRate = txtChangeRate[1]->text();
    r.effectiveDate = txtChangeDate->text();
    r.loanType = boxText(cboType);
    r.paymentTime = boxText(cboPaymentTime);
    r.residual = txtResidual->text();
    const int unit = cboFreqUnits->currentIndex();
    // With no unit chosen the code is empty, and RateChangeRefusal judges it.
    r.unit = unit < 0 ? QString() : ScheduledPayments::Units().at(unit).code;
    r.frequency = ScheduledPayments::WholeCount(txtFreq->text(), nullptr);
    // A date, a rate or a unit typed wrong is the user's to mend: said with the exclamation, the panel stays open.
    if (const QString refusal = LoanStore::RateChangeRefusal(r); !refusal.isEmpty()) {
        prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), Title);
        return;
    }
    LoanStore::ChangeRate(env().Connection(), r);
    // The loans are read again after the rate change without saving, since the commit came first.
    // Then the same position is returned to, should Refresh have moved.
    const int position = adoSource->Position();
    m_skipSave = true;
    adoSource->Refresh();
    m_skipSave = false;
    if (adoSource->Position() != position) adoSource->MoveTo(position);
    chkChangeRate->setChecked(false);
    LoanChange->hide();
    Loan->hide();
}

void frmLoanSchedules::txtFreqUnit_Change()
{
    // Signals are blocked so that mirroring the stored code does not act as a user's choice of
    // unit.
    const QSignalBlocker quiet(cboFreqUnits);
    cboFreqUnits->setCurrentIndex(-1);
    cboFreqUnits->setCurrentIndex(ScheduledPayments::UnitIndex(txtFreqUnit->text()));
}

// ---- The lines -----------------------------------------------------------------------------------

void frmLoanSchedules::wireLines()
{
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    // Only the column and its old value are passed on; the new value is read from the grid.
    e.AfterColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant&) {
        guarded([&] { dgLines_AfterColUpdate(ColIndex, OldValue); });
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    // Pay follows the line the grid is on.
    e.RowChange = [this] { EnablePay(); };
    e.Current = [](Recordset& Row, QString&, quint32& BgColour, QString&) {
        const QVariant due = Row.Value(QStringLiteral("StillDue"));
        // A line whose StillDue is exactly 0 is painted as paid. A Null StillDue is not.
        if (!vb::IsNull(due) && due.toDouble() == 0) BgColour = LoanStore::PaidColour;
    };
    e.DropDown = [this](Recordset&, int& ColIndex) { guarded([&] { dgLines_DropDown(ColIndex); }); };
}

// A new line starts dated now with every amount at 0, so later sums never meet Null.
void frmLoanSchedules::dgLines_AfterInsert()
{
    dgLines->setColumnValue(LoanStore::DateCol, services().now());
    for (int c : {LoanStore::PrincipalCol, LoanStore::InterestCol, LoanStore::TotalCol, LoanStore::BalanceCol})
        dgLines->setColumnValue(c, 0);
}

// Only principal and interest edits change the line again.
void frmLoanSchedules::dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue)
{
    if (ColIndex != LoanStore::PrincipalCol && ColIndex != LoanStore::InterestCol) return;
    LoanStore::StoredLine before;
    // The principal as it was: the old value when principal was the edited column, otherwise the
    // cell as it stands. Together with the stored total and balance, it lets AmountsEdited work
    // out the new total and balance.
    before.principal = ColIndex == LoanStore::PrincipalCol ? scheduleFigure(OldValue) : scheduleFigure(dgLines->ColumnValue(LoanStore::PrincipalCol));
    before.total = scheduleFigure(dgLines->ColumnValue(LoanStore::TotalCol));
    before.balance = scheduleFigure(dgLines->ColumnValue(LoanStore::BalanceCol));
    const LoanStore::StoredLine after = LoanStore::AmountsEdited(before, scheduleFigure(dgLines->ColumnValue(LoanStore::PrincipalCol)),
                                                                 scheduleFigure(dgLines->ColumnValue(LoanStore::InterestCol)));
    dgLines->setColumnValue(LoanStore::TotalCol, after.total);
    dgLines->setColumnValue(LoanStore::BalanceCol, after.balance);
}

void frmLoanSchedules::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    QString message;
    // When the check throws, guarded shows the error and Response is set to 1.
    if (!guarded([&] { message = LoanStore::BeforeLineSaved(Row, CurrentNumber()); })) {
        Response = 1;
        return;
    }
    // An empty message lets the line be written; otherwise the user is asked whether to retry.
    if (!message.isEmpty()) Response = GridHelper::AskRetryValidation(message);
}

void frmLoanSchedules::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    // Every drop-down first clears the picker's Action. Only the date column then claims the
    // picker with Tag "grid" and Action 1, which Picker_Change requires.
    picker->setAction(0);
    if (ColIndex != LoanStore::DateCol) return;
    picker->setTag(QStringLiteral("grid"));
    picker->setAction(1);
    picker->setValue(dgLines->Value());
    // The picker is shared among screens, so this marks that this screen asked for it.
    m_pickerOurs = true;
    ShowPickerAtCell(picker, dgLines);
}

void frmLoanSchedules::cmdAddLine_Click()
{
    // A pending line is committed before a new one is started; a refused commit adds nothing.
    if (!onRow() || !m_lines || !dgLines->Commit()) return;
    dgLines->SetFocus();
    dgLines->AddNew();
}

void frmLoanSchedules::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    // A new line, or no current line, is not stored, so the grid alone drops it.
    if (dgLines->core().isNewRow() || m_lines->isBOF() || m_lines->isEOF()) {
        dgLines->Delete();
        return;
    }
    // A posted repayment stays: its cashbook rows would otherwise name a line that is gone.
    LoanStore::DeleteLine(env().Connection(), vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong());
    // The grid is reloaded on the same row, or on the last one when the deleted line was last. For
    // example, deleting row 4 of 5 leaves 4 lines and moves to row min(4, 3) = 3.
    const int row = dgLines->Row();
    LoadLines();
    if (m_lines->RecordCount() > 0) dgLines->setRow(std::min(row, m_lines->RecordCount() - 1));
    EnablePay();
}

void frmLoanSchedules::cmdPay_Click()
{
    // Only a stored line can be paid.
    if (!m_lines || dgLines->core().isNewRow() || m_lines->isBOF() || m_lines->isEOF()) return;
    // The line's edits are saved first, so the payment uses the stored date and amounts.
    if (!dgLines->Commit()) return;
    const qint64 line = vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong();
    const QDate date = vb::DateFromSql(m_lines->Value(QStringLiteral("Date")));
    const int answer = prompt().msgBox(this, LoanStore::PayQuestion(date),
                                       int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                                       QStringLiteral("Confirmation"));
    // Yes is the default button; any other answer pays nothing.
    if (answer != MsgBox::Yes) return;
    LoanPayments::PayLoanScheduleLine(env().Connection(), line, env().UserName(), services().now());
    // Only the paid line is read again and redrawn, not the whole grid.
    m_lines->Resync();
    dgLines->PopulateRow(dgLines->Row() + 1);
    EnablePay();
}

// ---- The lender box and the client form ----------------------------------------------------------

void frmLoanSchedules::txtClient_Change()
{
    guarded([this] { m_clientBox->CodeChanged(); });
}

void frmLoanSchedules::cboClient_Change()
{
    guarded([this] { m_clientBox->NameChanged(); });
}

void frmLoanSchedules::cboClient_DropDown()
{
    guarded([this] { m_clientBox->DropDown(); });
}

void frmLoanSchedules::cboClient_LostFocus()
{
    const QString name = cboClient->currentText();
    // The question is asked only for a typed name whose code box names no client.
    if (name.isEmpty() || !m_clientBox->NoClient()) return;
    const int answer = prompt().msgBox(this, AddClientQuestion, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                                       QStringLiteral("Question"));
    if (answer != MsgBox::Yes) return;
    // A client added from the lender box is a lender, as one added in the wizard.
    guarded([&] { m_clientBox->OpenNewClient(ClientForm(), name, true); });
}

QWidget* frmLoanSchedules::ClientForm()
{
    // The form is created once and kept. Closing only hides it because WA_DeleteOnClose is off. It
    // is reparented with its own window flags, so it stays a separate window that this screen
    // owns.
    if (!Client) {
        QWidget* form = WindowRegistry::instance().create(QStringLiteral("frmClients"));
        if (!form) throw AppError(QStringLiteral("The client form is not available."));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->setParent(this, form->windowFlags());
        // A form without IClientForm still opens but reports nothing back here.
        if (auto* clients = As<IClientForm>(form)) {
            clients->ReadClients();
            clients->OnDismissed(this, [this] { Client_Dismissed(); });
        }
        // The lender's code box is read again when the form changes a client's code.
        ClientBox::ReadAgainOnCodeChanged(form, adoSource);
        Client = form;
    }
    return Client;
}

void frmLoanSchedules::Client_Dismissed()
{
    const IClientForm* clients = As<IClientForm>(Client);
    if (!clients) return;
    // An answered form puts the chosen client's code into the box; otherwise the box handles the
    // lost client.
    if (clients->Answered()) m_clientBox->Dismissed(clients->ClientNumber());
    else guarded([this] { m_clientBox->ClientLost(); });
}

void frmLoanSchedules::cmdClientDetails_Click()
{
    QWidget* form = ClientForm();
    m_clientBox->Place(form);
    // The form opens on the current lender's code.
    if (auto* clients = As<IClientForm>(form)) clients->MoveToClient(txtClient->text());
    form->show();
    form->raise();
}

void frmLoanSchedules::focusChanged(QWidget* old, QWidget* now)
{
    // Runs only while the screen and a loan show. m_validating stops the question's own focus
    // moves, such as the message box, from asking again.
    if (m_validating || !isVisible() || !TheLot->isVisible() || !m_clientBox->Left(old, now)) return;
    m_validating = true;
    cboClient_LostFocus();
    m_validating = false;
}

// ---- The loan chooser ----------------------------------------------------------------------------

void frmLoanSchedules::cboTemplates_DropDown()
{
    // The list is filled on demand with every loan, ordered by name, each with its number as data.
    // The current loan is selected by number; when it is not found, the text shown before is kept.
    guarded([this] {
        const QString shown = cboTemplates->currentText();
        const QSignalBlocker quiet(cboTemplates);
        cboTemplates->clear();
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT [Number], Description FROM CLoanSchedules ORDER BY Description"));
        while (q.next()) cboTemplates->addItem(vb::Nz(q.value(1), QString()).toString(), q.value(0));
        cboTemplates->setCurrentIndex(cboTemplates->findData(CurrentNumber()));
        if (cboTemplates->currentIndex() < 0) cboTemplates->setEditText(shown);
    });
}

void frmLoanSchedules::cboTemplates_Click(int index)
{
    if (!onRow() || index < 0) return;
    // Of loans that share a name, the first in the loans' order.
    const QString chosen = cboTemplates->itemText(index);
    // A clone walks the loans without moving the navigator. Moving to the match then saves the
    // current loan as any move does.
    std::unique_ptr<Recordset> clone = rs()->Clone();
    if (clone->RecordCount() == 0) return;
    clone->MoveFirst();
    while (!clone->isEOF()) {
        if (vb::Nz(clone->Value(QStringLiteral("Description")), QString()).toString() == chosen) {
            adoSource->MoveTo(clone->AbsolutePosition());
            return;
        }
        clone->MoveNext();
    }
}

// ---- The picker ----------------------------------------------------------------------------------

frmPicker* frmLoanSchedules::connectPicker()
{
    frmPicker* picker = GetPicker();
    // GetPicker may hand back a different picker object over time, and each one is connected only
    // once.
    if (m_picker == picker) return picker;
    m_picker = picker;
    connect(picker, &frmPicker::Change, this, [this] { guarded([this] { Picker_Change(); }); });
    connect(picker, &frmPicker::Dismissed, this, &frmLoanSchedules::Picker_Dismissed);
    return picker;
}

void frmLoanSchedules::Picker_Change()
{
    // The picker speaks to every screen: only a date this screen asked for is taken.
    frmPicker* picker = GetPicker();
    // The picker is ignored unless this screen asked for it, with Tag "grid" and Action 1.
    if (!m_pickerOurs || picker->Tag() != QLatin1String("grid") || picker->Action() != 1) return;
    const QVariant value = picker->Value();
    if (vb::IsNull(value)) return;
    // Only a different day is written, so picking the date already in the cell does not mark the
    // line as edited.
    if (vb::DateFromSql(dgLines->Value()) != vb::DateFromSql(value)) dgLines->setValue(value);
}

void frmLoanSchedules::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    m_pickerOurs = false;
    // The focus comes back to this screen once the picker closes.
    if (isVisible()) activateWindow();
}

// ---- Keys ----------------------------------------------------------------------------------------

bool frmLoanSchedules::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboClient->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Any key clears the NoChange tag, so typing is completed again. Backspace and Delete
            // set it, so a shortened name is not completed back out.
            SetControlTag(cboClient, QString());
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on like Tab. Leaving the list may then ask to add an unknown lender.
                focusNextChild();
                return true;
            }
            if (key == Qt::Key_Backspace || key == Qt::Key_Delete) SetControlTag(cboClient, QStringLiteral("NoChange"));
        } else if (event->type() == QEvent::MouseButtonDblClick && cmdClientDetails->isEnabled()) {
            // A double-click on the name opens the client's details while the button is enabled.
            cmdClientDetails->click();
            return true;
        }
    } else if (watched == Loan && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape acts as OK, so a ticked rate change is applied just as by the button.
        cmdLoanClose->click();
        return true;
    }
    return RecordScreen::eventFilter(watched, event);
}
