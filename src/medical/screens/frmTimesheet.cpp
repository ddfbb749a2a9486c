/*
 * Builds the appointment book: a calendar and an appointment search on the left, and on the right
 * a grid of the shown sheet's time slots with one column per practitioner. A bill panel can shrink
 * the grid to a single appointment, and there are panels for the practitioners and for procedure
 * notes, plus the cash drawer. The navigator adoSource walks the MTimesheets rows, and its
 * MoveComplete hook calls ShowSheet, which rebuilds the grid's columns, rows and slot list; the
 * day changes only through moveToSheet or the navigator. Before any move, an open bill is closed,
 * the grid's pending edit is committed and the drawer's typed cash is checked, and a refusal keeps
 * the current sheet. The shared picker, the client form and the invoice form are kept between
 * calls and told apart by tags and request flags.
 */
#include "medical/screens/frmTimesheet.h"

#include "cashbook/ClientLookup.h"
#include "cashbook/ClientStore.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WindowProtocol.h"
#include "medical/AppointmentRules.h"
#include "medical/BillPosting.h"
#include "medical/BillStore.h"
#include "medical/AppointmentSearch.h"
#include "medical/Practitioners.h"
#include "medical/ProcedureNotes.h"
#include "medical/Timesheets.h"
#include "medical/screens/CashDrawerPanel.h"
#include "medical/screens/BillPanel.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTimesheetTitle = QStringLiteral("Appointments");
const QString SearchPlaceholder = QStringLiteral("[Enter patient name]");
const QString NoChange = QStringLiteral("NOCHANGE");
// HourColour goes straight into BgColour in the grid's Current hook; ProcedureColour goes into the
// colour query for slots that have a procedure.
constexpr quint32 HourColour = 0xD5F0FF;      // 14020863: the whole hours, light cream
constexpr quint32 ProcedureColour = 0xC1D2FF; // 12702463: a cell with a recorded procedure, light salmon
constexpr int KeyBackspace = 8, KeyDelete = 46;


// A slot's time ("HH:mm", or a time of day) falls on a whole hour.
bool onTheHour(const QVariant& time)
{
    // The hook accepts either a time value or "HH:mm" text: "09:00" gives true, "09:15" gives
    // false, and text that does not parse gives an invalid time and so false.
    const QTime t = time.typeId() == QMetaType::QTime ? time.toTime() : QTime::fromString(vb::Text(time), QStringLiteral("HH:mm"));
    return t.isValid() && t.minute() == 0;
}

// The procedure box: its list of known procedures is read again each time it drops down.
class ProcedureBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    void showPopup() override
    {
        // DropDown runs before the base showPopup, so the list is read again before it appears.
        if (DropDown) DropDown();
        QComboBox::showPopup();
    }
};

} // namespace

frmTimesheet::frmTimesheet(QWidget* parent) : RecordScreen(QStringLiteral("frmTimesheet"), kTimesheetTitle, parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("appointment-book.html"), QStringLiteral("overview"));
    resize(1000, 680);
    Picker = GetPicker();
    Picker->setTag(QStringLiteral("init"));

    // The day sheet (TheLot), or without practitioners the two lines on how to begin: one page
    // shows at a time, so the hidden one never takes the day sheet's clicks.
    auto* body = new QWidget(this);
    // One page shows at a time: the hint page is added first and TheLot second, and ShowSheet
    // picks between them by widget.
    auto* stack = new QStackedLayout(body);
    auto* empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("NoPractitioners"));
    lblNoPractitioners = new QLabel(QStringLiteral("There are currently no existing practitioners"), empty);
    lblNoPractitioners->setObjectName(QStringLiteral("lblNoPractitioners"));
    QFont big = lblNoPractitioners->font();
    big.setBold(true);
    lblNoPractitioners->setFont(big);
    lblNoPractitionersHint = new QLabel(
        QStringLiteral("Click the 'Practitioners' button at the bottom of the screen to define new practitioners."), empty);
    lblNoPractitionersHint->setObjectName(QStringLiteral("lblNoPractitionersHint"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    for (QLabel* l : {lblNoPractitioners, lblNoPractitionersHint}) {
        l->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(l);
    }
    emptyLayout->addStretch();
    TheLot = new QWidget(body);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    TheLot->setAutoFillBackground(true);
    stack->addWidget(empty);
    stack->addWidget(TheLot);

    calDate = new QCalendarWidget(TheLot);
    calDate->setObjectName(QStringLiteral("calDate"));
    calDate->setAccessibleName(QStringLiteral("Timesheet date"));
    calDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calDate->setGridVisible(false);
    // The calendar's own editor of a typed date misreads the day-first short format (it showed
    // "10/-2147483648/00" for 10/03/2026 and turned the calendar to a day four thousand years BC,
    // out of its range): typing there changes nothing, the keys and clicks choose the day.
    calDate->setDateEditEnabled(false);
    // The calendar keeps a fixed size of at least 240 by 180.
    calDate->setFixedSize(calDate->sizeHint().expandedTo(QSize(240, 180)));
    cmdGoToDate = Kit::button(TheLot, QStringLiteral("cmdGoToDate"), QStringLiteral("&Go >"));
    txtSearch = Kit::box(TheLot, QStringLiteral("txtSearch"));
    // Out of focus the box shows what it is for; its Tag then keeps that text from searching.
    txtSearch->setProperty("Tag", NoChange);
    txtSearch->setText(SearchPlaceholder);
    txtSearch->installEventFilter(this);
    listSearch = new QListWidget(TheLot);
    listSearch->setObjectName(QStringLiteral("listSearch"));
    lblDate = new QLabel(QStringLiteral("Selected date: "), TheLot);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    txtDate = Kit::box(TheLot, QStringLiteral("txtDate"));
    txtDate->setReadOnly(true);
    // The date box only shows the sheet's date; it can neither be typed in nor take the focus.
    txtDate->setFocusPolicy(Qt::NoFocus);
    txtDate->setMinimumWidth(180);
    dgLines = new DataFlexGrid(TheLot);
    dgLines->setObjectName(QStringLiteral("dgLines"));
    // The book is filled in down a practitioner's column: Enter and Shift+Enter go one slot down
    // and up, Tab and Shift+Tab from practitioner to practitioner.
    dgLines->setEnterMovesDown(true);
    dgLines->EscapeClosesCell = true; // an open slot closes before the book

    auto* left = new QVBoxLayout;
    left->addWidget(calDate);
    auto* go = new QHBoxLayout;
    go->addStretch();
    go->addWidget(cmdGoToDate);
    left->addLayout(go);
    left->addSpacing(8);
    left->addWidget(new QLabel(QStringLiteral("Search:"), TheLot));
    left->addWidget(txtSearch);
    left->addWidget(listSearch, 1);
    auto* right = new QVBoxLayout;
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(lblDate);
    dateRow->addWidget(txtDate);
    // The patient of the bill open under the appointment.
    lblPatient = new QLabel(QStringLiteral("Patient"), TheLot);
    lblPatient->setObjectName(QStringLiteral("lblPatient"));
    QFont bold = lblPatient->font();
    bold.setBold(true);
    lblPatient->setFont(bold);
    lblPatient->hide();
    dateRow->addSpacing(16);
    dateRow->addWidget(lblPatient);
    dateRow->addStretch();
    right->addLayout(dateRow);
    right->addWidget(dgLines, 1);
    // The bill of the appointment, under the appointment grid shrunk to that appointment.
    Bill = new BillPanel(TheLot, Picker);
    dgBill = Bill->dgBill;
    Bill->hide();
    // The bill uses the shown sheet's date, or the calendar's date when no sheet is shown.
    Bill->Day = [this] { return TheDay(); };
    Bill->ShowInvoiceNumber = [this](qint64 number) { ShowInvoiceNumber(number); };
    right->addWidget(Bill, 1);
    auto* lot = new QHBoxLayout(TheLot);
    lot->setContentsMargins(10, 8, 10, 6);
    lot->setSpacing(12);
    lot->addLayout(left);
    lot->addLayout(right, 1);

    // The matching patients under the cell being typed in: it never takes the focus from the cell.
    listCustSearch = new QListWidget(TheLot);
    listCustSearch->setObjectName(QStringLiteral("listCustSearch"));
    listCustSearch->setFocusPolicy(Qt::NoFocus);
    listCustSearch->setFrameShape(QFrame::Box);
    listCustSearch->hide();
    // The patient list starts disabled; a key press in a cell enables it, and dgLines_CellChange
    // shows it only while it is enabled.
    listCustSearch->setEnabled(false);
    addBody(body, 1);

    // The command strip.
    toggleProc = Kit::toggle(Buttons, QStringLiteral("toggleProc"), QStringLiteral("Proced&ure"));
    cmdInvoice = Kit::button(Buttons, QStringLiteral("cmdInvoice"), QStringLiteral("Show &invoices"));
    cmdSearch = Kit::button(Buttons, QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    cmdPrint = Kit::button(Buttons, QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    toggleTrx = Kit::toggle(Buttons, QStringLiteral("toggleTrx"), QStringLiteral("Cas&h drawer"));
    toggleBill = Kit::toggle(Buttons, QStringLiteral("toggleBill"), QStringLiteral("&Bill"));
    for (QPushButton* b : {toggleProc, cmdInvoice, cmdSearch, cmdPrint, toggleTrx, toggleBill}) placeButton(b);
    // Printing and the cash drawer come with their panels.
    for (QPushButton* b : {cmdPrint, toggleTrx}) b->setEnabled(false);
    connect(toggleProc, &QPushButton::toggled, this, [this](bool pressed) { toggleProc_Click(pressed); });
    connect(toggleBill, &QPushButton::toggled, this, [this](bool pressed) { toggleBill_Click(pressed); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        frmSearch search(this);
        search.Add(QStringLiteral("debtor invoice"));
        search.Add(QStringLiteral("creditor invoice"));
        search.exec();
    });
    mnuShowInvoice = new QMenu(QStringLiteral("Invoice"), this);
    mnuShowInvoice->setObjectName(QStringLiteral("mnuShowInvoice"));
    mnuMedicareInvoice = mnuShowInvoice->addAction(QStringLiteral("medicare"));
    mnuMedicareInvoice->setObjectName(QStringLiteral("mnuMedicareInvoice"));
    mnuRepatInvoice = mnuShowInvoice->addAction(QStringLiteral("veteran affairs"));
    mnuRepatInvoice->setObjectName(QStringLiteral("mnuRepatInvoice"));
    connect(mnuMedicareInvoice, &QAction::triggered, this, [this] { ShowDayInvoice(BillPosting::Payer::Medicare); });
    connect(mnuRepatInvoice, &QAction::triggered, this, [this] { ShowDayInvoice(BillPosting::Payer::Repat); });
    connect(cmdInvoice, &QPushButton::clicked, this, [this] {
        // CommitChanges(true) commits without rebuilding the sheet; a refused row stops the menu
        // from opening.
        if (!CommitChanges(true)) return;
        mnuShowInvoice->popup(cmdInvoice->mapToGlobal(QPoint(cmdInvoice->width() + 4, 0)));
    });
    cmdOperators = addButton(QStringLiteral("cmdOperators"), QStringLiteral("Prac&titioners"), [this] { OpenOperators(); }, true);
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("Add &new"), [this] {
        CreateTimesheet();
        dgLines->SetFocus();
    }, true);
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), [this] {
        // The menu is placed above the button, offset by its own height.
        mnuActions->popup(cmdActions->mapToGlobal(QPoint(0, -mnuActions->sizeHint().height())));
    }, true);
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    adoSource->setObjectName(QStringLiteral("adoSource"));
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    placeWidget(adoSource);

    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    mnuActionOperators = mnuActions->addAction(QStringLiteral("Manage practitioners"));
    mnuActionOperators->setObjectName(QStringLiteral("mnuActionOperators"));
    mnuActions->addSeparator();
    mnuActionNew = mnuActions->addAction(QStringLiteral("Create new timesheet"));
    mnuActionNew->setObjectName(QStringLiteral("mnuActionNew"));
    mnuActionRemove = mnuActions->addAction(QStringLiteral("Delete current timesheet"));
    mnuActionRemove->setObjectName(QStringLiteral("mnuActionRemove"));
    connect(mnuActionOperators, &QAction::triggered, this, [this] { OpenOperators(); });
    connect(mnuActionNew, &QAction::triggered, this, [this] { CreateTimesheet(); });
    connect(mnuActionRemove, &QAction::triggered, this, [this] { DeleteTimesheet(); });

    // The practitioners panel.
    Operators = addPanel(QStringLiteral("Operators"));
    Operators->setMinimumSize(560, 340);
    HelpWindow::AddHelpKey(Operators, QStringLiteral("practitioners.html"));
    OperLabel = new QLabel(QStringLiteral("These following practitioners are currently defined. Unchecking a practitioner will "
                                          "mark him/her as inactive, but it will not delete them from the database."),
                           Operators);
    OperLabel->setObjectName(QStringLiteral("OperLabel"));
    OperLabel->setWordWrap(true);
    OperList = new QTreeWidget(Operators);
    OperList->setObjectName(QStringLiteral("OperList"));
    OperList->setHeaderLabels({QStringLiteral("Name")});
    OperList->setRootIsDecorated(false);
    OperList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    cmdOperAdd = Kit::button(Operators, QStringLiteral("cmdOperAdd"), QStringLiteral("&Add"));
    cmdOperDelete = Kit::button(Operators, QStringLiteral("cmdOperDelete"), QStringLiteral("&Delete"));
    // The cash drawer, which may be open beside this panel, answers Alt+O.
    cmdOperOK = Kit::button(Operators, QStringLiteral("cmdOperOK"), QStringLiteral("OK"));
    // The OK button's label carries no Alt key; this shortcut reaches it instead.
    Kit::reachByShortcut(cmdOperOK, QStringLiteral("Close the practitioners"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_O));
    auto* panel = new QVBoxLayout(Operators);
    panel->setContentsMargins(14, 12, 14, 12);
    panel->addWidget(OperLabel);
    panel->addWidget(OperList, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(cmdOperAdd);
    panelButtons->addWidget(cmdOperDelete);
    panelButtons->addStretch();
    panelButtons->addWidget(cmdOperOK);
    panel->addLayout(panelButtons);
    connect(cmdOperAdd, &QPushButton::clicked, this, [this] { cmdOperAdd_Click(); });
    connect(cmdOperDelete, &QPushButton::clicked, this, [this] { cmdOperDelete_Click(); });
    connect(cmdOperOK, &QPushButton::clicked, this, [this] { cmdOperOK_Click(); });
    // itemChanged fires for items added in code too; m_fillingOperators is what tells those apart
    // from edits by the user.
    connect(OperList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OperList_ItemChanged(item); });

    // The procedure panel, centred over the book.
    Proc = addPanel(QStringLiteral("Proc"));
    Proc->setMinimumSize(420, 260);
    HelpWindow::AddHelpKey(Proc, QStringLiteral("appointment-book.html"), QStringLiteral("notes"));
    auto* procedureBox = new ProcedureBox(Proc);
    // The procedure list is read from the database only when the user opens it.
    procedureBox->DropDown = [this] { refreshProcedureList(); };
    cboProcedure = procedureBox;
    cboProcedure->setObjectName(QStringLiteral("cboProcedure"));
    cboProcedure->setEditable(true);
    // With NoInsert, a typed procedure is not added to the list; the text is read from currentText
    // when the panel closes.
    cboProcedure->setInsertPolicy(QComboBox::NoInsert);
    txtProcedureNotes = new QPlainTextEdit(Proc);
    txtProcedureNotes->setObjectName(QStringLiteral("txtProcedureNotes"));
    // Tab moves to the next control instead of typing a tab into the notes.
    txtProcedureNotes->setTabChangesFocus(true);
    ProcOK = Kit::button(Proc, QStringLiteral("ProcOK"), QStringLiteral("O&K"));
    auto* procLayout = new QGridLayout(Proc);
    procLayout->setContentsMargins(14, 12, 14, 12);
    procLayout->addWidget(new QLabel(QStringLiteral("Procedure"), Proc), 0, 0);
    procLayout->addWidget(cboProcedure, 0, 1);
    procLayout->addWidget(new QLabel(QStringLiteral("Notes"), Proc), 1, 0, Qt::AlignTop);
    procLayout->addWidget(txtProcedureNotes, 1, 1);
    procLayout->addWidget(ProcOK, 2, 1, Qt::AlignRight);
    procLayout->setColumnStretch(1, 1);
    procLayout->setRowStretch(1, 1);
    connect(ProcOK, &QPushButton::clicked, this, [this] { ProcOK_Click(); });

    // The appointment search.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { txtSearch_Change(); });
    connect(listSearch, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { listSearch_Click(item); });

    // The calendar moves the book only when the user clicks a day.
    connect(calDate, &QCalendarWidget::clicked, this, [this](const QDate& day) { ShowDateSheet(day); });
    connect(cmdGoToDate, &QPushButton::clicked, this, [this] { ShowDateSheet(calDate->selectedDate()); });
    connect(listCustSearch, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseMatchingPatient(item->text()); });

    // The appointment grid.
    DataFlexGridEvents& e = dgLines->events();
    // Starting a cell edit hides and disables the patient list and clears NameListActive, so the
    // next edit begins with neither.
    e.BeforeColEdit = [this](int&, int&) {
        listCustSearch->hide();
        listCustSearch->setEnabled(false);
        NameListActive = false;
    };
    e.KeyPress = [this](int&) { listCustSearch->setEnabled(true); };
    e.KeyDown = [this](int& KeyCode, int& Shift) { HandleGridKeyDown(KeyCode, Shift); };
    e.CellChange = [this] { dgLines_CellChange(); };
    e.DropDown = [this](Recordset&, int& ColIndex) {
        Picker->setAction(0);
        // Action 0 is set first, so Picker_Change ignores any change for a column that is not a
        // practitioner's (m_columns.at gives null, for example for the Time column).
        if (!m_columns.at(ColIndex)) return;
        Picker->setTag(QStringLiteral("grid"));
        Picker->setExtraData(QString::fromLatin1(AppointmentRules::NamesList));
        guarded([this] { Picker->setAction(11); });
        Picker->setValue(dgLines->Value());
        m_pickerRequest = true;
        ShowPickerAtCell(Picker, dgLines);
    };
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int& Response) {
        dgLines_BeforeColUpdate(ColIndex, OldValue, newValue, Response);
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant& newValue) { dgLines_AfterColUpdate(ColIndex, newValue); };
    e.RowChange = [this] {
        // The row is populated again only when the row actually changed. PopulateRow takes a
        // 1-based row, hence Row() + 1. ShowSheet resets LastRow to -1, so the first row change
        // after a load always repopulates.
        if (dgLines->Row() == LastRow) return;
        dgLines->PopulateRow(dgLines->Row() + 1);
        LastRow = dgLines->Row();
    };
    e.DblClick = [this] { dgLines_DblClick(); };
    e.Current = [this](Recordset& Row, QString&, quint32& BgColour, QString& BgColourCriteria) {
        // Only slots listed in m_slotsWithProcedures get a colour query, so there is no query for
        // every cell.
        if (onTheHour(Row.Value(QStringLiteral("Time")))) BgColour = HourColour;
        const qint64 line = Row.Value(QStringLiteral("LineNumber")).toLongLong();
        if (m_slotsWithProcedures.contains(line))
            BgColourCriteria = m_columns.procedureColourQuery(CurrentSheet(), line, ProcedureColour);
    };

    // The order is: the open bill, then the grid's pending edit, then the drawer's typed cash. The
    // first one that refuses cancels the move.
    adoSource->events().WillMove = [this](bool& Cancel) {
        if (toggleBill->isChecked() && !closeBill()) Cancel = true;
        else if (!dgLines->Commit()) Cancel = true;
        // The drawer's figures are saved with the sheet left: one refused keeps the sheet.
        else if (CashDrawer && !CashDrawer->CheckTypedCash()) Cancel = true;
    };
    // Every completed move, whether by the arrows, FindFirst, MoveLast or Refresh, rebuilds the
    // grid for the sheet now current.
    adoSource->events().MoveComplete = [this] { ShowSheet(); };
    // The navigator's own failures are told: a day sheet's figures another user changed since they
    // were shown among them.
    adoSource->events().Error = [this](const QString& description) {
        prompt().msgBox(this, description, int(MsgBox::OKOnly) | int(MsgBox::Critical), windowTitle());
    };

    // Loading, in order: fonts, the shared picker, the sheets, the calendar, today's sheet.
    ApplyFontSettings(this);
    connect(Picker, &frmPicker::Change, this, [this] {
        if (Picker->Tag() == QLatin1String("bill")) Bill->Picker_Change();
        else Picker_Change();
    });
    connect(Picker, &frmPicker::Dismissed, this, [this] { m_pickerRequest = false; });
    // This is called before the navigator gets its source, so what it builds already exists when
    // the first navigator hooks run.
    createDrawerAndPrints();
    m_slots = std::make_unique<Recordset>();
    guarded([this] {
        adoSource->setRecordSource(env().Connection(), QStringLiteral("SELECT * FROM MTimesheets ORDER BY [Date], [Number]"));
    });
    {
        // The blocker keeps any handler on the calendar from acting on this date set in code.
        const QSignalBlocker quiet(calDate);
        calDate->setSelectedDate(services().today());
    }
    guarded([this] {
        // When there are no MOperators rows, no sheet is looked up for today.
        if (Db::scalar(env().Connection(), QStringLiteral("SELECT COUNT(*) FROM MOperators")).toInt() > 0)
            ShowDateSheet(services().today());
    });
    // The book's own debtor invoice screen, kept hidden until an invoice is shown.
    invoiceForm();
}

frmTimesheet::~frmTimesheet()
{
    // Closing is set first, so InvoiceForm_Unloading lets the invoice form go instead of
    // cancelling and hiding it.
    Closing = true;
    if (m_invoiceForm) delete m_invoiceForm.data();
    // The navigator hooks are cleared, so a move during teardown never calls into this screen.
    adoSource->events() = {};
    dgLines->setRecordset(nullptr);
    // Client is a guarded pointer; it is deleted only if the form still exists.
    if (Client) delete Client.data();
}

// ---- Sheets -----------------------------------------------------------------------------------

qint64 frmTimesheet::CurrentSheet() const
{
    Recordset* rs = adoSource->recordset();
    // Position 0 means no current record; 0 is what callers treat as no sheet.
    if (!rs || adoSource->Position() == 0) return 0;
    return rs->Value(QStringLiteral("Number")).toLongLong();
}

QDate frmTimesheet::CurrentDate() const
{
    Recordset* rs = adoSource->recordset();
    if (!rs || adoSource->Position() == 0) return {};
    return vb::DateFromSql(rs->Value(QStringLiteral("Date")));
}

QDate frmTimesheet::TheDay() const
{
    const QDate shown = CurrentDate();
    // When no sheet is shown, the calendar's selected day is used instead.
    return shown.isValid() ? shown : calDate->selectedDate();
}

void frmTimesheet::ShowSheet()
{
    const int count = adoSource->RecordCount();
    const bool any = count > 0;
    // For example: " timesheet 3 of 12".
    adoSource->setCaption(any ? QStringLiteral(" timesheet %1 of %2").arg(adoSource->Position()).arg(count)
                              : QStringLiteral(" no timesheets"));
    // If the practitioner count cannot be read, it is taken as true when there are sheets.
    bool practitioners = any;
    guarded([&] { practitioners = Db::scalar(env().Connection(), QStringLiteral("SELECT COUNT(*) FROM MOperators")).toInt() > 0; });
    if (auto* pages = qobject_cast<QStackedLayout*>(TheLot->parentWidget()->layout()))
        pages->setCurrentWidget(practitioners ? TheLot : lblNoPractitioners->parentWidget());
    mnuActionRemove->setEnabled(any);
    const qint64 sheet = CurrentSheet();
    cmdPrint->setEnabled(sheet != 0);
    toggleTrx->setEnabled(sheet != 0);
    if (!sheet) {
        // With no sheet, the grid is detached and the date cleared, and the rest of the rebuild is
        // skipped.
        dgLines->setRecordset(nullptr);
        txtDate->clear();
        return;
    }
    guarded([&] {
        QSqlDatabase db = env().Connection();
        const QDate day = CurrentDate();
        // The date is written in Australian English long form, for example "10 March 2026".
        txtDate->setText(day.isValid() ? QLocale(QLocale::English, QLocale::Australia).toString(day, QStringLiteral("d MMMM yyyy"))
                                       : QString());
        if (day.isValid()) {
            const QSignalBlocker quiet(calDate);
            calDate->setSelectedDate(day);
        }
        // The practitioner columns are read again on each show, so renamed, added or deactivated
        // practitioners appear with the next sheet shown.
        m_columns = PractitionerColumns::Read(db);
        // The slots with a procedure recorded: only their cells ask for a colour of their own.
        m_slotsWithProcedures.clear();
        QSqlQuery procedures = Db::exec(db,
                                        QStringLiteral("SELECT DISTINCT SheetLineNumber FROM MProcedures WHERE SheetNumber = ? "
                                                       "AND COALESCE(TRIM([Procedure]), '') <> ''"),
                                        {sheet});
        while (procedures.next()) m_slotsWithProcedures.insert(procedures.value(0).toLongLong());
        // The grid is detached before m_slots is reopened, so it never reads the recordset while
        // it changes.
        dgLines->setRecordset(nullptr);
        m_slots->Open(db, QStringLiteral("SELECT * FROM MTimesheetLines WHERE SheetNumber = ? ORDER BY [Time]"), {sheet});
        // m_slotNumbers is read in the same [Time] order as m_slots, so entry i is grid row i;
        // rowOfSlot and currentSlot both depend on this.
        m_slotNumbers.clear();
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT LineNumber FROM MTimesheetLines WHERE SheetNumber = ? ORDER BY [Time]"),
                               {sheet});
        while (q.next()) m_slotNumbers << q.value(0).toLongLong();

        QList<ColumnDef> columns;
        columns << GridHelper::NewColumnDef(QStringLiteral("Time"), QStringLiteral("Time"), QStringLiteral("hh:mm"), 0.1, 0, true, 1,
                                            true, false, 0);
        const int n = m_columns.count();
        for (const PractitionerColumns::Column& c : m_columns.columns())
            columns << GridHelper::NewColumnDef(c.Name, c.Field(), QString(), 0.9 / n, 3, false, 1, false, true, 0);
        dgLines->setRecordset(m_slots.get());
        dgLines->setColumnSet(columns);
        // LastRow is set to -1 so the next RowChange always repopulates its row.
        LastRow = -1;
        dgLines->Populate();
    });
}

bool frmTimesheet::moveToSheet(qint64 sheet)
{
    // FindFirst fails when the number is not among the navigator's rows.
    if (CurrentSheet() == sheet) return true;
    return adoSource->FindFirst(QStringLiteral("Number = %1").arg(sheet));
}

void frmTimesheet::ShowDateSheet(const QDate& day)
{
    if (!day.isValid()) return;
    // A day already shown on a current sheet needs nothing done.
    if (CurrentDate() == day && CurrentSheet()) return;
    // The open bill's line and the grid's pending edit first: a refused one makes no sheet.
    const bool billClosed = !toggleBill->isChecked() || closeBill();
    // The sheet as the file holds it, which may be one another user made since the book's list
    // was read (the list reads it in).
    if (billClosed && dgLines->Commit()) guarded([&] { moveToSheet(Timesheets::SheetFor(env().Connection(), day)); });
    // The calendar shows the day of the sheet shown, also when the move did not happen.
    if (CurrentDate() != day && CurrentSheet()) {
        const QSignalBlocker quiet(calDate);
        calDate->setSelectedDate(CurrentDate());
    }
    // The grid takes the focus only when no bill refused to close.
    if (billClosed && dgLines->isVisible()) dgLines->SetFocus();
}

void frmTimesheet::CreateTimesheet(const QDate& day)
{
    if (toggleBill->isChecked() && !closeBill()) return;
    if (!dgLines->Commit()) return;
    guarded([&] {
        // Without a valid day, the new sheet is made for today.
        moveToSheet(Timesheets::CreateTimesheet(env().Connection(), day.isValid() ? day : services().today()));
    });
}

void frmTimesheet::DeleteTimesheet()
{
    const qint64 sheet = CurrentSheet();
    if (!sheet) return;
    QSqlDatabase db = env().Connection();
    if (!UserRights::CheckMayDelete(db)) return;
    guarded([&] {
        // A sheet the rules refuse to delete is reported before the user is asked anything.
        const QString refusal = Timesheets::DeleteRefusal(db, sheet);
        if (!refusal.isEmpty()) {
            prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), kTimesheetTitle);
            return;
        }
        if (prompt().msgBox(this, QString::fromLatin1(Timesheets::DeleteQuestion),
                            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                            QString::fromLatin1(Timesheets::DeleteTitle))
            != MsgBox::Yes)
            return;
        // The grid is detached before the rows go, so it never shows deleted slots.
        dgLines->setRecordset(nullptr);
        if (Timesheets::DeleteTimesheet(db, sheet) == Timesheets::DeleteOutcome::Refused)
            prompt().msgBox(this, QString::fromLatin1(Timesheets::HoldsBillsMessage), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                            kTimesheetTitle);
        // The list is read again; then the last sheet is shown, or ShowSheet clears the book when
        // none is left.
        adoSource->Refresh();
        if (adoSource->RecordCount() > 0) adoSource->MoveLast();
        else ShowSheet();
    });
}

bool frmTimesheet::CommitChanges(bool NoUpdate)
{
    const bool committed = dgLines->Commit();
    // NoUpdate skips the rebuild; otherwise a committed edit on a current sheet rebuilds the grid.
    if (!NoUpdate && committed && CurrentSheet()) ShowSheet();
    return committed;
}

bool frmTimesheet::ConfirmClose()
{
    if (toggleBill->isChecked() && !closeBill()) return false;
    // The order is: the bill, then the grid, then the drawer's row and figures. Any refusal keeps
    // the window open.
    if (!CommitChanges(true) || !CashDrawer->Commit()) return false;
    // Closing is set only once closing is certain; it also lets the invoice form close for real.
    Closing = true;
    if (m_invoiceForm) m_invoiceForm->close();
    return true;
}

// Gives -1 when the slot is not on the sheet shown.
int frmTimesheet::rowOfSlot(qint64 lineNumber) const { return int(m_slotNumbers.indexOf(lineNumber)); }

qint64 frmTimesheet::currentSlot() const
{
    const int row = dgLines->Row();
    // Gives 0 when there is no current row or the row is past the stored slots.
    return row >= 0 && row < m_slotNumbers.size() ? m_slotNumbers[row] : 0;
}

bool frmTimesheet::ShowSearchHit(const SearchHit& hit)
{
    if (!dgLines->Commit()) return false;
    // A hit on a sheet the navigator cannot reach is not shown.
    if (!moveToSheet(hit.number)) return false;
    const int row = rowOfSlot(hit.lineNumber);
    if (row < 0) return false;
    show();
    dgLines->setRow(row);
    dgLines->SetFocus();
    return true;
}

bool frmTimesheet::ShowBill(qint64 sheet, qint64 slot, int boundColumn)
{
    if (!dgLines->Commit() || !moveToSheet(sheet)) return false;
    const int row = rowOfSlot(slot);
    // gridColumnOf gives -1 when that practitioner has no column in the grid shown.
    const int column = m_columns.gridColumnOf(boundColumn);
    if (row < 0 || column < 0) return false;
    show();
    dgLines->setRow(row);
    dgLines->setCol(column);
    return true;
}

// ---- The appointment grid -------------------------------------------------------------------

void frmTimesheet::HandleGridKeyDown(int& KeyCode, int&)
{
    // The Tag is cleared on every key; Backspace or Delete set it to NoChange, so the CellChange
    // that follows does not autocomplete over what was just deleted.
    dgLines->setProperty("Tag", QString());
    if (KeyCode == KeyBackspace || KeyCode == KeyDelete) dgLines->setProperty("Tag", QStringLiteral("NoChange"));
}

void frmTimesheet::dgLines_CellChange()
{
    // An empty cell, or one marked NoChange, gets no autocompletion, and the mark is used up.
    if (vb::Text(dgLines->Value()).isEmpty() || dgLines->property("Tag").toString().contains(QLatin1String("NoChange"))) {
        dgLines->setProperty("Tag", QString());
    } else if (dgLines->Col() >= 1) {
        guarded([this] {
            QSqlDatabase db = env().Connection();
            AutoComplete(dgLines, QString::fromLatin1(AppointmentRules::CompletionSource),
                         QString::fromLatin1(AppointmentRules::CompletionWhere), db);
        });
    }
    if (listCustSearch->isEnabled() && dgLines->Col() >= 1) showMatchingPatients();
}

void frmTimesheet::showMatchingPatients()
{
    QList<AppointmentRules::Patient> patients;
    // Only the text before the caret is matched: after typing "Smi", the autocompleted selected
    // tail after the caret is left out.
    guarded([&] { patients = AppointmentRules::MatchingPatients(env().Connection(), dgLines->Text().left(dgLines->SelStart())); });
    if (patients.isEmpty()) {
        listCustSearch->hide();
        NameListActive = false;
        return;
    }
    listCustSearch->clear();
    for (const AppointmentRules::Patient& p : patients) listCustSearch->addItem(p.ListText());
    // The list is placed just under the cell, in TheLot's coordinates, at least 320 wide and tall
    // enough for up to 8 rows plus 6 pixels.
    const QPoint at = dgLines->mapTo(TheLot, QPoint(dgLines->CellLeft(), dgLines->CellTop() + dgLines->CellHeight() + 4));
    listCustSearch->setGeometry(at.x(), at.y(), qMax(dgLines->CellWidth(), 320),
                                qMin(int(patients.size()), 8) * listCustSearch->sizeHintForRow(0) + 6);
    listCustSearch->raise();
    listCustSearch->show();
    NameListActive = true;
}

void frmTimesheet::chooseMatchingPatient(const QString& item)
{
    listCustSearch->hide();
    listCustSearch->setEnabled(false);
    // The NoChange mark keeps setText from autocompleting. NameListActive is still true during
    // Commit, so BeforeColUpdate stores the chosen name without asking.
    dgLines->setProperty("Tag", QStringLiteral("NoChange"));
    dgLines->setText(AppointmentRules::NameOfListText(item));
    dgLines->Commit(); // a client's own name: stored without asking (NameListActive)
    NameListActive = false;
}

void frmTimesheet::Picker_Change()
{
    // The shared picker reaches every screen holding it: only this grid's own request counts.
    if (!m_pickerRequest || Picker->Action() == 0) return;
    if (Picker->Tag() != QLatin1String("grid") || Picker->Action() != 11) return;
    const QString picked = vb::Text(Picker->Value());
    if (vb::Text(dgLines->Value()) != picked) dgLines->setValue(picked);
}

QWidget* frmTimesheet::clientForm()
{
    // The form is created once and reused. The guarded pointer becomes null when the form is
    // deleted, so a later call creates a new one.
    if (!Client) {
        Client = WindowRegistry::instance().create(QStringLiteral("frmClients"));
        if (auto* clients = As<IClientForm>(Client)) {
            clients->ReadClients();
            clients->OnDismissed(this, [this] { Client_Dismissed(); });
        }
    }
    return Client;
}

void frmTimesheet::dgLines_BeforeColUpdate(int col, const QVariant& oldValue, const QVariant& newValue, int& Response)
{
    listCustSearch->hide();
    // A name from the patient list or from the client form is taken without any question.
    if (NameListActive) return;
    const PractitionerColumns::Column* practitioner = m_columns.at(col);
    if (!practitioner) return;
    const QString name = vb::Text(newValue);
    QSqlDatabase db = env().Connection();
    if (!name.isEmpty()) {
        // A name that is already a client passes unasked.
        if (AppointmentRules::IsClientName(db, name)) return;
        if (prompt().msgBox(this, QString::fromLatin1(AppointmentRules::NotAClientQuestion),
                            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                            QString::fromLatin1(AppointmentRules::NotAClientTitle))
            != MsgBox::Yes) {
            Response = 1;
            return;
        }
        // The name goes into the client form with a new client number; if the form is missing or
        // refuses it, the cell edit is refused.
        QWidget* form = clientForm();
        bool added = false;
        if (form)
            added = AddToClientForm(form, name, ClientStore::NewClientNumber(db, name));
        if (!added) {
            Response = 1;
            return;
        }
        // While the client form is open, NameListActive stays set, so commits made meanwhile do
        // not ask again.
        NameListActive = true;
        if (auto* dialog = qobject_cast<QDialog*>(form)) dialog->exec();
        else form->show();
        NameListActive = false;
        return;
    }
    // An empty value clears the appointment. Without a bill the clearing passes unasked, and
    // AfterColUpdate then deletes whatever bill the slot's column holds.
    const qint64 slot = currentSlot();
    if (!AppointmentRules::BillOf(db, slot, practitioner->BoundColumn)) return;
    if (prompt().msgBox(this, AppointmentRules::BilledQuestion(),
                        int(MsgBox::YesNo) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton2),
                        QString::fromLatin1(AppointmentRules::BilledTitle))
        == MsgBox::Yes) {
        // A confirmed clearing passes only when the bill can be deleted; otherwise the user is
        // told and the cell is put back.
        if (AppointmentRules::BillDeletable(db, slot, practitioner->BoundColumn)) return;
        prompt().msgBox(this, QString::fromLatin1(BillPosting::LinePaidRefusal), MsgBox::Exclamation,
                        QString::fromLatin1(AppointmentRules::BilledTitle));
    }
    // The old name is restored and selected, and Response 1 refuses the edit.
    const QString old = vb::Text(oldValue);
    dgLines->setColumnValue(col, old);
    dgLines->setSelStart(0);
    dgLines->setSelLength(int(old.size()));
    Response = 1;
}

void frmTimesheet::dgLines_AfterColUpdate(int col, const QVariant& newValue)
{
    const PractitionerColumns::Column* practitioner = m_columns.at(col);
    // Only a practitioner's cell that was cleared has its bill deleted.
    if (!practitioner || !vb::Text(newValue).isEmpty()) return;
    const qint64 slot = currentSlot();
    guarded([&] { AppointmentRules::DeleteBill(env().Connection(), slot, practitioner->BoundColumn); });
}

void frmTimesheet::dgLines_DblClick()
{
    if (!m_columns.at(dgLines->Col())) return;
    const QString name = vb::Text(dgLines->Value());
    if (name.isEmpty()) return;
    QWidget* form = clientForm();
    if (!form) return;
    guarded([&] {
        QSqlDatabase db = env().Connection();
        const QString code = ClientLookup::FirstNamed(db, name);
        auto* clients = As<IClientForm>(form);
        bool found = false;
        // An existing client is found by code first; if it is not found, the name is added as a
        // new client.
        if (clients && !code.isEmpty()) found = clients->MoveToClient(code);
        if (!found)
            found = AddToClientForm(form, name, ClientStore::NewClientNumber(db, name));
        if (!found) return;
        form->show();
        form->activateWindow();
    });
}

// ---- The practitioners panel ----------------------------------------------------------------

// An entry of the list: the name (editable in place), the tick of Active, the key
// Number:BoundColumn and the name last stored.
QTreeWidgetItem* frmTimesheet::addOperatorItem(const Practitioners::Entry& p)
{
    // UserRole holds the key "Number:BoundColumn", and UserRole + 1 holds the last stored name,
    // which a later change is compared against.
    auto* item = new QTreeWidgetItem(OperList, {p.Name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setData(0, Qt::UserRole, p.Key());
    item->setData(0, Qt::UserRole + 1, p.Name);
    item->setCheckState(0, p.Active ? Qt::Checked : Qt::Unchecked);
    return item;
}

void frmTimesheet::fillOperators()
{
    // The flag silences OperList_ItemChanged while the items are rebuilt.
    m_fillingOperators = true;
    OperList->clear();
    guarded([this] {
        for (const Practitioners::Entry& p : Practitioners::List(env().Connection())) addOperatorItem(p);
    });
    m_fillingOperators = false;
}

void frmTimesheet::OpenOperators()
{
    if (!dgLines->Commit()) return;
    fillOperators();
    showPanel(Operators);
    OperList->setFocus();
}

namespace {
// The number is the part before the colon: "12:3" gives 12.
qint64 numberOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString().section(':', 0, 0).toLongLong(); }
} // namespace

void frmTimesheet::cmdOperAdd_Click()
{
    // The count shown is checked before the database; Add can still report that the limit was
    // reached.
    if (OperList->topLevelItemCount() >= Practitioners::MaximumCount) {
        prompt().msgBox(this, QString::fromLatin1(Practitioners::LimitMessage), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(Practitioners::Title));
        return;
    }
    Practitioners::Added added;
    if (!guarded([&] { added = Practitioners::Add(env().Connection()); })) return;
    if (added.Outcome != Practitioners::AddOutcome::Added) {
        const bool limit = added.Outcome == Practitioners::AddOutcome::LimitReached;
        prompt().msgBox(this, QString::fromLatin1(limit ? Practitioners::LimitMessage : Practitioners::NoIncomeAccountMessage),
                        int(MsgBox::OKOnly) | int(limit ? MsgBox::Information : MsgBox::Exclamation),
                        QString::fromLatin1(Practitioners::Title));
        return;
    }
    // The new item is added with the flag set, so adding it stores nothing.
    m_fillingOperators = true;
    QTreeWidgetItem* item = addOperatorItem(added.Practitioner);
    m_fillingOperators = false;
    OperList->setCurrentItem(item);
    OperList->setFocus();
    OperList->editItem(item, 0); // the name is typed at once
}

void frmTimesheet::OperList_ItemChanged(QTreeWidgetItem* item)
{
    if (m_fillingOperators || !item) return;
    const qint64 number = numberOf(item);
    // A name that differs from the last stored one is a rename; otherwise the change came from the
    // check box.
    const QString before = item->data(0, Qt::UserRole + 1).toString();
    const QString now = item->text(0);
    QSqlDatabase db = env().Connection();
    if (now != before) {
        bool renamed = false;
        guarded([&] { renamed = Practitioners::Rename(db, number, now); }, QString());
        m_fillingOperators = true;
        if (renamed) item->setData(0, Qt::UserRole + 1, now);
        else item->setText(0, before); // an empty name keeps the old one
        m_fillingOperators = false;
        return;
    }
    guarded([&] { Practitioners::SetActive(db, number, item->checkState(0) == Qt::Checked); });
}

void frmTimesheet::cmdOperDelete_Click()
{
    QTreeWidgetItem* item = OperList->currentItem();
    if (!item) return;
    QSqlDatabase db = env().Connection();
    if (!UserRights::CheckMayDelete(db)) return;
    const qint64 number = numberOf(item);
    const QString title = QString::fromLatin1(Practitioners::Title);
    guarded([&] {
        // A practitioner with records is refused before the question; Delete itself can still
        // refuse afterwards.
        if (!Practitioners::DeleteRefusal(db, number).isEmpty()) {
            prompt().msgBox(this, QString::fromLatin1(Practitioners::HasRecordsMessage), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                            title);
            return;
        }
        if (prompt().msgBox(this, Practitioners::DeleteQuestion(item->text(0)),
                            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2), title)
            != MsgBox::Yes)
            return;
        if (!Practitioners::Delete(db, number)) {
            prompt().msgBox(this, QString::fromLatin1(Practitioners::HasRecordsMessage), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                            title);
            return;
        }
        // Deleting the item takes it out of the list.
        delete item;
    });
}

void frmTimesheet::cmdOperOK_Click()
{
    Operators->hide();
    // With no practitioners, the book is left as it is.
    if (OperList->topLevelItemCount() == 0) return;
    const QDate today = services().today();
    {
        const QSignalBlocker quiet(calDate);
        calDate->setSelectedDate(today);
    }
    // The columns are built again even when today's sheet is the one shown.
    if (CurrentDate() == today && CurrentSheet()) ShowSheet();
    else ShowDateSheet(today);
}

// ---- The bill panel -------------------------------------------------------------------------

void frmTimesheet::setBillToggle(bool pressed)
{
    if (toggleBill->isChecked() == pressed) return;
    // The early return means the flag is set only when setChecked will really emit toggled, which
    // toggleBill_Click then skips.
    IgnoreNextBillToggle = true;
    toggleBill->setChecked(pressed);
}

void frmTimesheet::toggleBill_Click(bool pressed)
{
    // The bill's client is cleared on every toggle, including a skipped one.
    Bill->CurrentBillClient.clear();
    if (IgnoreNextBillToggle) {
        IgnoreNextBillToggle = false;
        return;
    }
    if (pressed) openBill();
    else closeBill();
}

// The appointment grid shows only the billed appointment (its row, its practitioner's column),
// or again the whole sheet.
void frmTimesheet::showBilledAppointment(bool billed)
{
    const int current = dgLines->Col();
    for (int c = 1; c < dgLines->Cols(); ++c)
        dgLines->Columns(c).Width = billed ? (c == current ? 0.9 : 0.0) : 0.9 / (dgLines->Cols() - 1);
    if (billed) {
        // The height holds the header, one row and 4 pixels.
        dgLines->setFixedHeight(DataFlexGrid::HeaderHeight(dgLines->RowHeight(), dgLines->HeadLines()) + dgLines->RowHeight() + 4);
        dgLines->ScrollRowToTop();
    } else {
        // setFixedHeight set both the minimum and the maximum, so both are reset.
        dgLines->setMinimumHeight(0);
        dgLines->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    dgLines->Resize();
    // The grid is disabled while a bill is shown, so only the bill takes input.
    dgLines->setEnabled(!billed);
    Bill->setVisible(billed);
    lblPatient->setVisible(billed);
}

void frmTimesheet::openBill()
{
    // springBack unpresses the toggle through setBillToggle, so no closeBill runs for a bill that
    // never opened.
    const auto springBack = [this] {
        setBillToggle(false);
        dgLines->SetFocus();
    };
    if (!dgLines->Commit()) return springBack();
    const PractitionerColumns::Column* column = m_columns.at(dgLines->Col());
    const qint64 sheet = CurrentSheet();
    const qint64 slot = currentSlot();
    const QString name = vb::Text(dgLines->ColumnValue(dgLines->Col()));
    // A bill needs a practitioner's column, a sheet, a stored slot and a name in the cell.
    if (!column || !sheet || !slot || name.isEmpty()) return springBack();
    std::optional<BillStore::Bill> bill;
    if (!guarded([&] { bill = BillStore::Open(env().Connection(), sheet, slot, column, name); }) || !bill) return springBack();
    // A patient who is not a known client still gets a bill, after a warning.
    if (!bill->ClientKnown)
        prompt().msgBox(this, QString::fromLatin1(BillStore::NoSuchPatient), int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
    if (!guarded([&] { Bill->Load(*bill); })) return springBack();
    lblPatient->setText(name);
    showBilledAppointment(true);
    dgBill->SetFocus();
}

bool frmTimesheet::closeBill()
{
    // A bill that refuses to close keeps the toggle pressed and the focus in the bill.
    if (!Bill->Close()) {
        setBillToggle(true);
        dgBill->SetFocus();
        return false;
    }
    setBillToggle(false);
    showBilledAppointment(false);
    dgLines->SetFocus();
    return true;
}

// ---- The invoices -----------------------------------------------------------------------------

QWidget* frmTimesheet::invoiceForm()
{
    if (!m_invoiceForm) {
        m_invoiceForm = WindowRegistry::instance().create(QStringLiteral("frmInvoices"));
        // If no invoice screen is registered, the result is null and callers show nothing.
        if (!m_invoiceForm) return nullptr;
        if (auto* invoices = As<ILedgerScreen>(m_invoiceForm)) invoices->setLedger(InvoiceLedger::Ledger::Debtors);
        if (auto* kept = As<IKeptWindow>(m_invoiceForm))
            kept->OnUnloading(this, [this](int& Cancel) { InvoiceForm_Unloading(Cancel); });
    }
    return m_invoiceForm;
}

void frmTimesheet::InvoiceForm_Unloading(int& Cancel)
{
    if (Closing || !m_invoiceForm) return;
    // Unless the book is closing, the invoice form's unload is cancelled and the form is only
    // hidden.
    Cancel = 1;
    m_invoiceForm->hide();
}

void frmTimesheet::ShowInvoiceNumber(qint64 number)
{
    QWidget* form = invoiceForm();
    if (!form) return;
    guarded([&] {
        // The invoice list is read again first, so a newly posted invoice can be found.
        if (auto* navigator = form->findChild<RecordNavigator*>(QStringLiteral("adoSource"))) navigator->Refresh();
        if (auto* invoices = As<ISearchHitScreen>(form))
            invoices->ShowSearchHit({.type = SearchQuery::DebtorInvoice, .number = number, .ledger = InvoiceLedger::Ledger::Debtors});
    });
    form->show();
    form->raise();
    form->activateWindow();
}

void frmTimesheet::ShowDayInvoice(BillPosting::Payer payer)
{
    qint64 number = 0;
    // 0 means there is no client for that payer, and the user is told so.
    if (!guarded([&] { number = BillPosting::DayInvoice(env().Connection(), payer, TheDay()); })) return;
    if (number == 0) {
        prompt().msgBox(this, QString::fromLatin1(payer == BillPosting::Payer::Medicare ? BillPosting::NoMedicareClient
                                                                                    : BillPosting::NoRepatClient),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), kTimesheetTitle);
        return;
    }
    ShowInvoiceNumber(number);
}

// ---- The procedure panel ----------------------------------------------------------------------

void frmTimesheet::toggleProc_Click(bool pressed)
{
    QSqlDatabase db = env().Connection();
    if (!pressed) {
        // Released by OK or by the toggle itself: what was typed is stored either way.
        Proc->hide();
        if (!m_note) return;
        // The note is copied and m_note cleared before the save, so a second release saves
        // nothing.
        ProcedureNotes::Note note = *m_note;
        m_note.reset();
        note.Procedure = cboProcedure->currentText();
        note.Notes = txtProcedureNotes->toPlainText();
        guarded([&] { ProcedureNotes::Save(db, note); });
        // The slot's row is drawn again so its colour follows the saved procedure.
        repaintSlot(currentSlot());
        dgLines->SetFocus();
        return;
    }
    const auto springBack = [this] {
        // The signal is blocked so unchecking the button in code does not run the release path.
        const QSignalBlocker quiet(toggleProc);
        toggleProc->setChecked(false);
    };
    if (!dgLines->Commit()) return springBack();
    std::optional<ProcedureNotes::Note> note;
    if (!guarded([&] { note = ProcedureNotes::Open(db, CurrentSheet(), currentSlot(), m_columns.at(dgLines->Col())); }) || !note)
        return springBack();
    m_note = note;
    // The list is emptied here and filled only when it drops down.
    cboProcedure->clear();
    cboProcedure->setEditText(note->Procedure);
    txtProcedureNotes->setPlainText(note->Notes);
    showPanel(Proc);
    cboProcedure->setFocus();
}

// Unchecking the toggle runs the release path, which stores what was typed.
void frmTimesheet::ProcOK_Click() { toggleProc->setChecked(false); }

void frmTimesheet::refreshProcedureList()
{
    // The typed text is kept, because clear() also empties the edit text.
    const QString kept = cboProcedure->currentText();
    QStringList known;
    guarded([&] { known = ProcedureNotes::KnownProcedures(env().Connection()); });
    cboProcedure->clear();
    cboProcedure->addItems(known);
    cboProcedure->setEditText(kept);
}

// The slot's row is drawn again, its cells taking or losing the procedure colour.
void frmTimesheet::repaintSlot(qint64 lineNumber)
{
    const int row = rowOfSlot(lineNumber);
    if (row < 0) return;
    guarded([&] {
        // With no matching row, the scalar is invalid, so any is false.
        const bool any = Db::scalar(env().Connection(),
                                    QStringLiteral("SELECT 1 FROM MProcedures WHERE SheetLineNumber = ? "
                                                   "AND COALESCE(TRIM([Procedure]), '') <> '' LIMIT 1"),
                                    {lineNumber})
                             .isValid();
        if (any) m_slotsWithProcedures.insert(lineNumber);
        else m_slotsWithProcedures.remove(lineNumber);
        // PopulateRow takes a 1-based row.
        dgLines->PopulateRow(row + 1);
    });
}

// ---- The appointment search -------------------------------------------------------------------

bool frmTimesheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSearch) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The text is cleared while the Tag still says NoChange, so no search runs for the
            // empty box.
            txtSearch->clear();
            txtSearch->setProperty("Tag", QString());
            break;
        case QEvent::FocusOut:
            // Losing focus to a popup, such as the box's context menu, keeps what was typed.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
            // The Tag is set before the placeholder, so writing the placeholder does not search.
            txtSearch->setProperty("Tag", NoChange);
            txtSearch->setText(SearchPlaceholder);
            break;
        case QEvent::MouseButtonDblClick:
            txtSearch->selectAll();
            // The double click is consumed so the whole text is selected.
            return true;
        default:
            break;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

void frmTimesheet::txtSearch_Change()
{
    if (txtSearch->property("Tag").toString() == NoChange) return;
    std::optional<QList<AppointmentSearch::Hit>> hits;
    // A failed search, or one with no result, leaves the earlier list shown.
    if (!guarded([&] { hits = AppointmentSearch::Find(env().Connection(), txtSearch->text()); }) || !hits) return;
    listSearch->clear();
    for (const AppointmentSearch::Hit& hit : *hits) {
        auto* item = new QListWidgetItem(hit.Text(), listSearch);
        // Each entry keeps its slot's LineNumber, which listSearch_Click uses to find the slot's
        // sheet.
        item->setData(Qt::UserRole, hit.LineNumber);
    }
}

void frmTimesheet::listSearch_Click(QListWidgetItem* item)
{
    if (!item) return;
    const qint64 line = item->data(Qt::UserRole).toLongLong();
    QVariant sheet;
    if (!guarded([&] {
            sheet = Db::scalar(env().Connection(), QStringLiteral("SELECT SheetNumber FROM MTimesheetLines WHERE LineNumber = ?"),
                               {line});
        }))
        return;
    if (!sheet.isValid()) return; // the slot is gone
    if (!dgLines->Commit()) return;
    // When the sheet cannot be reached, the first sheet is shown instead.
    if (!moveToSheet(sheet.toLongLong())) {
        if (adoSource->RecordCount() > 0) adoSource->MoveFirst();
        return;
    }
    const int row = rowOfSlot(line);
    if (row < 0) return;
    dgLines->setRow(row);
    // Column 1 is the first practitioner.
    dgLines->setCol(1);
    dgLines->ScrollRowToTop();
    dgLines->SetFocus();
}

void frmTimesheet::Client_Dismissed()
{
    const IClientForm* clients = As<IClientForm>(Client);
    // A client deleted in the form takes its name off the line; one another user took away leaves
    // the line as it shows.
    if (!clients || !clients->Answered() || !clients->ClientNumber().isEmpty()) return;
    dgLines->setText(QString());
}
