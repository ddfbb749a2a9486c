/*
 * Builds the cash drawer panel: a grid of the calendar day's receipts or payments, the day sheet's
 * opening cash, cheque and credit figures and petty cash, and a stacked page that swaps the grid
 * for the banking panel. The Host supplies the day, the sheet number, the sheet's record
 * navigator, the shared picker and a guarded runner that returns false when a step fails; database
 * steps go through it. Commit saves the grid's pending row, then checks the opening cash and petty
 * cash, then saves the bound fields, and Add, Delete, OK and Consolidate each run it first. An
 * event filter refuses a below-nil cash figure when its box is left, and m_refusingCash keeps the
 * refusal's own dialog from setting the check off again.
 */
#include "medical/screens/CashDrawerPanel.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "medical/Banking.h"
#include "medical/CashDrawerRules.h"
#include "medical/screens/BankingPanel.h"
#include "platform/AppEnvironment.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
} // namespace

// m_host is moved into the member before the body runs, because the banking callbacks, the
// bindings and the grid hooks built below all read it.
CashDrawerPanel::CashDrawerPanel(Host host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cash-drawer.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("CashDrawer"));
    optReceipts = new QRadioButton(QStringLiteral("&Receipts"), this);
    optReceipts->setObjectName(QStringLiteral("optReceipts"));
    optReceipts->setToolTip(QStringLiteral("Show receipt transactions (income) (Alt + R)"));
    // Receipts start checked, so the first LoadCashDrawer reads receipts; the two buttons share a
    // parent, so Qt lets only one of them be checked at a time.
    optReceipts->setChecked(true);
    optPayments = new QRadioButton(QStringLiteral("Pa&yments"), this);
    optPayments->setObjectName(QStringLiteral("optPayments"));
    optPayments->setToolTip(QStringLiteral("Show payment transactions (expenses) (Alt + P)"));

    // The grid, or in the banking view the list and the banking frame in its place.
    Pages = new QStackedWidget(this);
    // The drawer page must be the first page added to Pages (see where both pages are added),
    // since CloseBankView goes back to it by index 0.
    auto* drawerPage = new QWidget(Pages);
    dgCash = new DataFlexGrid(drawerPage);
    dgCash->setObjectName(QStringLiteral("dgCash"));
    dgCash->setMinimumHeight(220);
    // The practitioners' panel of the same window has "&Add" and "&Delete": the drawer's Add and
    // Delete are reached by shortcuts of their own so every key of the window stays unique. OK, used
    // daily, keeps its plain Alt+O (the practitioners' OK takes a shortcut instead).
    TrxAdd = Kit::button(drawerPage, QStringLiteral("TrxAdd"), QStringLiteral("Add"));
    Kit::reachByShortcut(TrxAdd, QStringLiteral("Add a row"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_A));
    dgCash->AddRowByButton(TrxAdd);
    TrxDelete = Kit::button(drawerPage, QStringLiteral("TrxDelete"), QStringLiteral("Delete"));
    Kit::reachByShortcut(TrxDelete, QStringLiteral("Delete the row"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_D));
    TrxOK = Kit::button(drawerPage, QStringLiteral("TrxOK"), QStringLiteral("&OK"));
    TrxBank = Kit::button(drawerPage, QStringLiteral("TrxBank"), QStringLiteral("&Consolidate"));
    // Each money box is right-aligned and capped at 110 pixels wide; the lambda makes every such
    // box a child of the drawer page.
    auto money = [drawerPage](const QString& name) {
        QLineEdit* box = Kit::box(drawerPage, name);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(110);
        return box;
    };
    const char* const names[] = {"Cash", "Cheque", "Credit"};
    auto* opening = new QGroupBox(QStringLiteral("Opening balance"), drawerPage);
    // The opening boxes hold the float alone: takings of earlier days still to be banked are rows of
    // their own days, which the banking gathers, so typing them here too would count them twice.
    opening->setToolTip(QStringLiteral("The float kept back in the drawer to start the day, not takings still to be banked"));
    auto* openingRow = new QHBoxLayout(opening);
    // Index 0, 1 and 2 stand for cash, cheques and credit card, in the same order as names[], the
    // Banking::Request fields and the bound fields OpeningCash, OpeningCheque and OpeningCredit;
    // changing the order in one place alone would mix up the figures.
    for (int i = 0; i < 3; ++i) {
        TrxOpeningBalance[i] = money(QStringLiteral("TrxOpeningBalance_%1").arg(i));
        TrxOpeningBalance[i]->setToolTip(
            QStringLiteral("%1 kept back in the drawer to start the day (the float), not takings still to be banked")
                .arg(QString::fromLatin1(i == 0 ? "Cash" : i == 1 ? "Cheques" : "Credit")));
        openingRow->addWidget(new QLabel(QString::fromLatin1(names[i]), opening));
        openingRow->addWidget(TrxOpeningBalance[i]);
    }
    TrxPettyCash = money(QStringLiteral("TrxPettyCash"));
    auto* petty = new QHBoxLayout;
    petty->addWidget(new QLabel(QStringLiteral("Petty cash introduced"), drawerPage));
    petty->addWidget(TrxPettyCash);
    petty->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TrxAdd);
    buttons->addWidget(TrxDelete);
    buttons->addStretch();
    buttons->addWidget(TrxBank);
    buttons->addWidget(TrxOK);
    auto* drawer = new QVBoxLayout(drawerPage);
    drawer->setContentsMargins(0, 0, 0, 0);
    drawer->addWidget(dgCash, 1);
    drawer->addWidget(opening);
    drawer->addLayout(petty);
    drawer->addLayout(buttons);

    // The banking panel gets three callbacks: one builds a Request from the day, the sheet and the
    // boxes' current text, one is the host's guarded runner, and one rereads the day sheet record
    // once the banking has written to it.
    Bank = new BankingPanel({[this] {
                                 Banking::Request r;
                                 r.day = m_host.day();
                                 r.sheet = m_host.sheet();
                                 // The figures come from the text as it is shown, so an amount
                                 // typed but not yet saved is what the banking counts.
                                 r.openingCash = Banking::ReadMoney(TrxOpeningBalance[0]->text());
                                 r.openingCheque = Banking::ReadMoney(TrxOpeningBalance[1]->text());
                                 r.openingCredit = Banking::ReadMoney(TrxOpeningBalance[2]->text());
                                 r.pettyCash = Banking::ReadMoney(TrxPettyCash->text());
                                 return r;
                             },
                             m_host.guarded,
                             [this] {
                                 // The day sheet's figures as the banking wrote them.
                                 m_host.guarded([this] {
                                     // Resync rereads the sheet's row, so ShowBoundFields shows
                                     // the stored figures, including the banked cash box on the
                                     // banking page.
                                     if (Recordset* rs = m_host.sheetRecord->recordset()) rs->Resync();
                                     m_host.sheetRecord->ShowBoundFields();
                                 });
                             }},
                            Pages);
    // Page order: 0 is the grid page, 1 is the banking page.
    Pages->addWidget(drawerPage);
    Pages->addWidget(Bank);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(optReceipts);
    kinds->addWidget(optPayments);
    kinds->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(kinds);
    layout->addWidget(Pages, 1);

    // The bound figures of the day sheet; the banking's "Cash banked" is one of them.
    m_host.sheetRecord->bindMoney(TrxOpeningBalance[0], QStringLiteral("OpeningCash"),
                                   QStringLiteral("The opening balance must be a numeric value."));
    m_host.sheetRecord->bindMoney(TrxOpeningBalance[1], QStringLiteral("OpeningCheque"),
                                   QStringLiteral("The opening balance must be a numeric value."));
    m_host.sheetRecord->bindMoney(TrxOpeningBalance[2], QStringLiteral("OpeningCredit"),
                                   QStringLiteral("The opening balance must be a numeric value."));
    m_host.sheetRecord->bindMoney(TrxPettyCash, QStringLiteral("IntroducedCash"),
                                   QStringLiteral("The petty cash introduced must be a numeric value."));
    // This binds a box that belongs to the banking panel, so Bank has to be built before this
    // line.
    m_host.sheetRecord->bindMoney(Bank->TrxBankedCash, QStringLiteral("BankedCash"),
                                   QStringLiteral("The cash banked must be a numeric value."));
    // After the bindings: a figure below nil is refused before the number box's own leaving runs.
    TrxOpeningBalance[0]->installEventFilter(this);
    TrxPettyCash->installEventFilter(this);

    // This is connected to clicked and not to toggled, so only a click by the user reloads;
    // ShowReceipts checks the button itself and then reloads.
    connect(optReceipts, &QRadioButton::clicked, this, [this] { LoadCashDrawer(); });
    connect(optPayments, &QRadioButton::clicked, this, [this] { LoadCashDrawer(); });
    connect(TrxAdd, &QPushButton::clicked, this, [this] { TrxAdd_Click(); });
    connect(TrxDelete, &QPushButton::clicked, this, [this] { TrxDelete_Click(); });
    connect(TrxOK, &QPushButton::clicked, this, [this] { TrxOK_Click(); });
    connect(TrxBank, &QPushButton::clicked, this, [this] { TrxBank_Click(); });
    connect(Bank, &BankingPanel::closed, this, [this] { CloseBankView(); });

    DataFlexGridEvents& e = dgCash->events();
    // A new row takes its values from NewRowDefaults for the current day; the map's keys are grid
    // column indexes.
    e.AfterInsert = [this] {
        const QMap<int, QVariant> defaults = CashDrawerRules::NewRowDefaults(m_host.day());
        for (auto it = defaults.begin(); it != defaults.end(); ++it) dgCash->setColumnValue(it.key(), it.value());
    };
    // When CheckRow itself fails inside the guarded runner, Response 1 turns the row down. A
    // column below 0 means the row passed. Otherwise the user's answer to the retry question
    // becomes Response and the cursor moves to the column at fault.
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        CashDrawerRules::RowCheck check;
        if (!m_host.guarded([&] { check = CashDrawerRules::CheckRow(env().Connection(), Row, optPayments->isChecked()); })) {
            Response = 1;
            return;
        }
        if (check.column < 0) return;
        Response = GridHelper::AskRetryValidation(check.message);
        dgCash->setCol(check.column);
    };
    // The write itself is left to CashDrawerRules, which gets the grid's own Store step together
    // with the user name and the current time.
    e.StoreRow = [](Recordset& Row, const std::function<void()>& Store) {
        CashDrawerRules::StoreRow(env().Connection(), Row, Store, env().UserName(), services().now());
    };
    e.DropDown = [this](Recordset&, int& ColIndex) { dropDown(ColIndex); };
    connect(m_host.picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    // Once the picker closes without a choice, the flag is cleared, so a later change made for
    // another holder is never applied here.
    connect(m_host.picker, &frmPicker::Dismissed, this, [this] { m_pickerRequest = false; });
    // The recordset is created once; each LoadCashDrawer reopens it and hands the grid the same
    // pointer.
    m_rows = std::make_unique<Recordset>();
}

// Members are destroyed before the QWidget base deletes the child grid, so the grid is detached
// here and never keeps a pointer to a recordset that no longer exists.
CashDrawerPanel::~CashDrawerPanel() { dgCash->setRecordset(nullptr); }

void CashDrawerPanel::LoadCashDrawer()
{
    // The day is read once, before the query is built, so the whole load uses the same day.
    const QDate day = m_host.day();
    m_host.guarded([&] {
        // The grid is detached before Open, so it never reads the recordset while it is being
        // reopened.
        dgCash->setRecordset(nullptr);
        // The kind follows optPayments: checked means payments, otherwise receipts.
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(optPayments->isChecked(), day);
        m_rows->Open(env().Connection(), s.sql, s.values);
        dgCash->setRecordset(m_rows.get());
        dgCash->setColumnSet(CashDrawerRules::Columns());
        dgCash->Populate();
    });
}

void CashDrawerPanel::ShowReceipts()
{
    optReceipts->setChecked(true);
    LoadCashDrawer();
}

// The drawer's pending row, then the day sheet's figures typed below the grid.
bool CashDrawerPanel::Commit()
{
    // A grid with no recordset has no pending row, so it counts as committed. The short-circuit
    // order means a refused row stops before the cash check, and a refused figure stops before
    // SaveBoundFields, so a refused figure is never saved.
    return (!dgCash->Recordset() || dgCash->Commit()) && CheckTypedCash() && m_host.sheetRecord->SaveBoundFields();
}

bool CashDrawerPanel::CheckTypedCash() { return checkCash(true); }

// The opening cash is checked before the petty cash, and only the first refusal is shown.
bool CashDrawerPanel::checkCash(bool typedOnly)
{
    for (QLineEdit* box : {TrxOpeningBalance[0], TrxPettyCash})
        if (const QString refusal = cashRefusal(box, typedOnly); !refusal.isEmpty()) {
            refuseCash(box, refusal);
            return false;
        }
    return true;
}

// Position 0 means the navigator has no current sheet, and the stored figure then counts as 0. Any
// box other than petty cash reads OpeningCash.
double CashDrawerPanel::storedCash(QLineEdit* box) const
{
    const Recordset* rs = m_host.sheetRecord->recordset();
    if (!rs || m_host.sheetRecord->Position() == 0) return 0;
    return rs->Value(box == TrxPettyCash ? QStringLiteral("IntroducedCash") : QStringLiteral("OpeningCash")).toDouble();
}

QString CashDrawerPanel::cashRefusal(QLineEdit* box, bool typedOnly) const
{
    // Boxes other than these two have no rule here and are never refused.
    if (box != TrxOpeningBalance[0] && box != TrxPettyCash) return {};
    // A text that is no amount is the number box's to refuse.
    if (!NumberBox::Accepts(NumberBox::Kind::Money, box->text())) return {};
    // The typed figure and the stored one are both put through Money::Cents, so a typed "$5.00"
    // and a stored 5 compare equal on the next line.
    const double figure = Money::Cents(Banking::ReadMoney(box->text()));
    // A figure stored by an earlier version is refused only when it is banked.
    if (typedOnly && figure == Money::Cents(storedCash(box))) return {};
    // The petty cash goes in as the second argument and the opening cash as the first, with 0 in
    // the other place.
    return box == TrxPettyCash ? Banking::CashFiguresRefusal(0, figure) : Banking::CashFiguresRefusal(figure, 0);
}

void CashDrawerPanel::refuseCash(QLineEdit* box, const QString& message)
{
    // The message box takes the focus away from the box; while the flag is set, the filter ignores
    // that FocusOut, so the refusals do not pile up.
    m_refusingCash = true;
    prompt().msgBox(this, message, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
    // A box that is not visible, for example while the banking page shows, cannot take the focus,
    // so only the message is shown.
    if (box->isVisible()) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
    m_refusingCash = false;
}

void CashDrawerPanel::TrxAdd_Click()
{
    // The pending row and the figures are committed first, so a refused row or figure stops the
    // new row from being started.
    if (!Commit()) return;
    TrxAdd->setFocus();
    // The focus move to the button is processed before AddNew, so any cell edit the grid still has
    // open is handled first.
    QApplication::processEvents();
    dgCash->AddNew();
    dgCash->SetFocus();
}

void CashDrawerPanel::TrxDelete_Click()
{
    if (!dgCash->Recordset() || dgCash->Row() < 0) return;
    // Position is 1-based; rows past the recordset's count are new rows not yet written. Example:
    // with 3 stored rows and the cursor on grid row 3 (the fourth row), position 4 is greater than
    // 3, so the row is only dropped from the grid.
    const int position = dgCash->Row() + 1;
    if (position > m_rows->RecordCount()) {
        dgCash->Delete(); // the row started with "Add", never written: dropped
        return;
    }
    QSqlDatabase db = env().Connection();
    // The delete right is checked before Commit; if either fails, nothing is deleted.
    if (!UserRights::CheckMayDelete(db) || !Commit()) return;
    CashDrawerRules::DeleteOutcome outcome = CashDrawerRules::DeleteOutcome::Gone;
    if (!m_host.guarded([&] {
            // The row the cursor is on, reached by its key wherever the recordset now has it.
            dgCash->core().MoveToRow(dgCash->core().currentRow());
            outcome = CashDrawerRules::Delete(db, m_rows->Value(QStringLiteral("Number")).toLongLong(), env().UserName(), services().now());
        }))
        return;
    // A banked row is kept and the user is told why; the grid is reloaded in every case after a
    // delete that ran.
    if (outcome == CashDrawerRules::DeleteOutcome::Banked)
        prompt().msgBox(this, QString::fromLatin1(CashDrawerRules::BankedRefusal), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        window()->windowTitle());
    // The reload shows what the database now holds, including the row kept after a refused delete.
    LoadCashDrawer();
}

void CashDrawerPanel::TrxOK_Click()
{
    if (Commit()) emit closeRequested();
}

void CashDrawerPanel::TrxBank_Click()
{
    // A day sheet stored with a figure below nil is refused here too, before the banking counts it.
    if (!Commit() || !checkCash(false)) return;
    // When Fill fails, the grid page stays in place.
    if (!Bank->Fill()) return;
    Pages->setCurrentWidget(Bank);
    // The kind buttons stay disabled until CloseBankView enables them again, so the kind cannot
    // change while the banking page shows.
    for (QRadioButton* kind : {optReceipts, optPayments}) kind->setEnabled(false);
    Bank->BankLines->setFocus();
}

void CashDrawerPanel::CloseBankView()
{
    Pages->setCurrentIndex(0);
    for (QRadioButton* kind : {optReceipts, optPayments}) kind->setEnabled(true);
}

void CashDrawerPanel::dropDown(int column)
{
    frmPicker* picker = m_host.picker;
    // The action and the extra data are reset and the tag is set on every request, so settings
    // from an earlier request never carry over.
    picker->setAction(0);
    picker->setExtraData(QVariant());
    picker->setTag(QStringLiteral("cash"));
    if (column == CashDrawerRules::Col::PaymentType) {
        // If setting up the list fails, the picker is not shown and no request is recorded.
        if (!m_host.guarded([picker] { picker->setAction(3); })) return;
    } else if (column == CashDrawerRules::Col::Account) {
        // The extra data is "R" or "P", matching the kind shown.
        picker->setExtraData(optReceipts->isChecked() ? QStringLiteral("R") : QStringLiteral("P"));
        if (!m_host.guarded([picker] { picker->setAction(2); })) return;
    } else {
        // Other columns have no list to drop down.
        return;
    }
    picker->setValue(dgCash->Value());
    // The flag is set only after the setup succeeded; Picker_Change ignores changes while it is
    // clear.
    m_pickerRequest = true;
    // The account list ends at the cell's right edge.
    ShowPickerAtCell(picker, dgCash, column == CashDrawerRules::Col::Account);
}

void CashDrawerPanel::Picker_Change()
{
    // The shared picker reaches every holder: only the drawer's own request counts.
    frmPicker* picker = m_host.picker;
    // dropDown sets the tag "cash"; a change that comes with another holder's tag is ignored.
    if (!m_pickerRequest || picker->Tag() != QLatin1String("cash")) return;
    const int action = picker->Action();
    if (action != 2 && action != 3) return;
    const QString picked = vb::Text(picker->Value());
    // The cell is written only when the value differs, so picking the same value changes nothing.
    if (picked != vb::Text(dgCash->Value())) dgCash->setValue(picked);
}

bool CashDrawerPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool cashBox = box && (box == TrxOpeningBalance[0] || box == TrxPettyCash);
    // An opening cash or petty cash typed below nil is refused when the box is left for another
    // control: the box keeps the focus and what was typed. Esc gives it back the stored figure.
    if (cashBox && event->type() == QEvent::FocusOut && !m_refusingCash) {
        // Leaving for another window (ActiveWindowFocusReason) or for a popup (PopupFocusReason)
        // does not count as leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (const QString refusal = cashRefusal(box, true); !refusal.isEmpty()) {
                refuseCash(box, refusal);
                // Returning true swallows the FocusOut, so the number box's own handling of
                // leaving never runs for a refused figure.
                return true;
            }
    }
    // Esc with no modifier restores the stored figure only while the box holds a refused figure;
    // otherwise Esc passes on.
    if (cashBox && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !cashRefusal(box, true).isEmpty()) {
        // For example, a stored 1234.5 is shown as "$1,234.50".
        box->setText(vb::FormatNumber(storedCash(box), QStringLiteral("\"$\"#,##0.00")));
        box->selectAll();
        return true;
    }
    // Petty cash typed as a number is shown in the currency format when left.
    if (watched == TrxPettyCash && event->type() == QEvent::FocusOut && vb::IsNumeric(TrxPettyCash->text()))
        TrxPettyCash->setText(vb::FormatNumber(vb::ToNumber(TrxPettyCash->text()), QStringLiteral("\"$\"#,##0.00")));
    // The base filter lets the event go on to the box, including the FocusOut after the petty cash
    // has been reformatted.
    return QWidget::eventFilter(watched, event);
}
