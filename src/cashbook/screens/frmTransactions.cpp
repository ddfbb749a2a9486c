/*
 * Runs the cashbook screen: a month of payments or of receipts, each a stack of drill-down grids
 * whose level 0 holds the month's rows and each deeper level the lines of the row current above.
 * ActiveGrid is the shown side's list of grids and DeepestGrid its last, on which buttons, menus
 * and pop-ups act. Grid events go to CashbookRowRules for checks, to the Save handler, and to the
 * picker and dialogs, whose confirmations write cells back into the current row. Switching side,
 * month or filter, and closing, first commit the pending row and close open levels, undoing the
 * switch when refused.
 */
#include "cashbook/screens/frmTransactions.h"

#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookPrints.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/ClientLookup.h"
#include "cashbook/DepreciationEntry.h"
#include "cashbook/PopupCells.h"
#include "cashbook/Reversal.h"
#include "cashbook/SplitRules.h"
#include "cashbook/TaxEntries.h"
#include "cashbook/WagesGroup.h"
#include "cashbook/screens/ManualEntryPrompt.h"
#include "cashbook/screens/frmCheque.h"
#include "cashbook/screens/frmConsolidate.h"
#include "cashbook/screens/frmReconcile.h"
#include "cktButton.h"
#include "controls/widgets/ConfirmPopup.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QKeySequence>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property used as a per-object tag. "loading" on the month and year lists,
// "IGNORE" on the kind buttons and "NoChange" on a grid mute the matching handler while set, and
// each tax menu action carries its entry's tag.
const char kTag[] = "Tag";

QString tagOf(const QObject* o) { return o->property(kTag).toString(); }
void setTag(QObject* o, const QString& tag) { o->setProperty(kTag, tag); }

// The started row of a grid has no record yet.
bool OnStartedRow(DataFlexGrid* grid)
{
    const DataFlexGridCore& core = grid->core();
    // Callers use this to skip Number look-ups, deletion checks, reversal and the debit and credit
    // view for such a row.
    return core.isNewRow() && core.currentRow() == core.rowCount() - 1;
}

QDate DateOr(const QVariant& v, const QDate& fallback)
{
    // Any value that DateFromSql does not read as a valid date gives the fallback; Form_Load
    // passes today.
    const QDate d = vb::DateFromSql(v);
    return d.isValid() ? d : fallback;
}

// "Consolidate": the grouping dialog over the receipts of the shown level; the bank row it writes
// is shown in the cashbook, the newest row current.
void consolidate(frmTransactions* owner)
{
    DataFlexGrid* grid = owner->DeepestGrid();
    Recordset* rs = grid ? grid->core().Recordset() : nullptr;
    // Without a deepest grid holding a recordset, nothing happens.
    if (!rs || !owner->ActiveGrid) return;
    // The shown level's parent: 0 at the month level, else the current row of the level above.
    qint64 parent = 0;
    const QList<DataFlexGrid*>& levels = *owner->ActiveGrid;
    // With two levels open, for example, levels[0] is the month and the receipts being grouped are
    // the lines under its current row, whose Number becomes parent. Without a current row there,
    // the command stops.
    if (levels.size() > 1) {
        Recordset* above = levels[levels.size() - 2]->core().Recordset();
        if (!above || above->isEOF() || above->isBOF()) return;
        parent = above->Value(QStringLiteral("Number")).toLongLong();
    }
    // The dialog is modeless, so the callback may run after the cashbook is gone; the QPointer
    // turns it into a no-op then.
    QPointer<frmTransactions> cashbook(owner);
    frmConsolidate::ForCashbook(owner, *rs, parent, [cashbook] {
        if (!cashbook) return;
        DataFlexGrid* shown = cashbook->DeepestGrid();
        // At the month level the whole list is reloaded through ApplyFilter, keeping the account
        // filter if it is on; a deeper level only requeries its own lines.
        if (cashbook->ActiveGrid && cashbook->ActiveGrid->size() == 1) {
            cashbook->ApplyFilter(cashbook->cboFilter->isEnabled());
        } else if (Recordset* r = shown->core().Recordset()) {
            r->Requery();
            shown->Populate();
        }
        // The last row is made current; with 5 rows that is row index 4.
        if (Recordset* r = shown->core().Recordset(); r && r->RecordCount() > 0) shown->setRow(r->RecordCount() - 1);
    });
}

} // namespace

frmTransactions::frmTransactions(QWidget* parent) : RecordScreen(QStringLiteral("frmTransactions"), QStringLiteral("Transactions"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("overview"));
    // The month and year lists, the guide and the Filters panel above the grids.
    auto* top = new QWidget;
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 6, 8, 0);
    cboMonth = new QComboBox(top);
    cboMonth->setObjectName("cboMonth");
    cboMonth->setMinimumContentsLength(10);
    cboYear = new QComboBox(top);
    cboYear->setObjectName("cboYear");
    cboMonth->setAccessibleName(QStringLiteral("Month"));
    cboYear->setAccessibleName(QStringLiteral("Year"));
    cboYear->setMinimumContentsLength(5);
    optWizard = new QRadioButton(QStringLiteral("&Guide"), top);
    optWizard->setObjectName("optWizard");
    optWizard->setAutoExclusive(false);
    optWizard->setToolTip(QStringLiteral("Step-by-step guides for this screen"));
    bar->addWidget(cboMonth);
    bar->addWidget(cboYear);
    bar->addSpacing(12);
    bar->addWidget(optWizard);
    bar->addStretch();

    Filters = new QFrame(top);
    Filters->setObjectName("Filters");
    auto* f = new QHBoxLayout(Filters);
    f->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("View"), Filters);
    Label2->setObjectName("Label2");
    optPayments = new QRadioButton(QStringLiteral("Pa&yments"), Filters);
    optPayments->setObjectName("optPayments");
    optPayments->setToolTip(QStringLiteral("Show payment transactions (expenses) (Alt + P)"));
    optReceipts = new QRadioButton(QStringLiteral("&Receipts"), Filters);
    optReceipts->setObjectName("optReceipts");
    optReceipts->setToolTip(QStringLiteral("Show receipt transactions (income) (Alt + R)"));
    Label1 = new QLabel(QStringLiteral("Detail"), Filters);
    Label1->setObjectName("Label1");
    // The caption leaves room for the account combo laid over its left part.
    optFilter = new QCheckBox(QString(30, QChar(' ')) + QStringLiteral("&Filter"), Filters);
    // The 30 leading blanks of the caption above are the room that placeFilterCombo gives the
    // account combo.
    optFilter->setObjectName("optFilter");
    // Its drop-down button opens the shared picker instead of its own list.
    cboFilter = new DropDownCombo(optFilter, [this] { cboFilter_DropDown(); }, DropDownCombo::List::Replaced);
    cboFilter->setObjectName("cboFilter");
    cboFilter->setAccessibleName(QStringLiteral("Filter account")); // laid over its check box, not led by "Detail"
    cboFilter->setEditable(true);
    // Disabled until Filter is ticked; LoadMonth, the consolidate callback and optFilter_Click all
    // read its enabled state as "the filter is on".
    cboFilter->setEnabled(false);
    f->addWidget(Label2);
    f->addWidget(optPayments);
    f->addWidget(optReceipts);
    f->addSpacing(12);
    f->addWidget(Label1);
    f->addWidget(optFilter);
    bar->addWidget(Filters);
    addBody(top, 0);

    // The payments and the receipts, each a stack of grids: the month, then the lines of the
    // row chosen above, level by level.
    auto* grids = new QWidget;
    auto* margins = new QVBoxLayout(grids);
    margins->setContentsMargins(8, 8, 8, 0);
    makeStack(PaymentsStack, dgPayments, true);
    makeStack(ReceiptsStack, dgReceipts, false);
    margins->addWidget(PaymentsStack);
    margins->addWidget(ReceiptsStack);
    addBody(grids);
    // Payments are shown first; ShowGrid swaps the stacks when the kind changes.
    ReceiptsStack->hide();
    mnuContinuous = new QAction(QStringLiteral("Continuous data entry"), this);
    mnuContinuous->setObjectName(QStringLiteral("mnuContinuous"));
    mnuContinuous->setCheckable(true);
    makeMenus();

    cmdNew = addButton("cmdNew", "&Add", [this] { cmdNew_Click(); });
    cmdNew->setToolTip(QStringLiteral("Create a new transaction (Alt + A)"));
    cmdDelete = addButton("cmdDelete", "&Delete", [this] { cmdDelete_Click(); });
    cmdReverse = addButton("cmdReverse", "Re&verse", [this] { cmdReverse_Click(); });
    cmdAddTax = addButton("cmdAddTax", "&Tax", [this] { cmdAddTax_Click(); });
    cmdMoreDetail = addButton("cmdMoreDetail", QStringLiteral("\u00BB"), [this] { cmdMoreDetail_Click(); });
    cmdMoreDetail->setToolTip(QStringLiteral("Enter or edit the subdetails of the current transaction (Alt + RightArrow)"));
    cmdLessDetail = addButton("cmdLessDetail", QStringLiteral("\u00AB"), [this] { cmdLessDetail_Click(); });
    cmdLessDetail->setToolTip(QStringLiteral("Return back to the consolidated transaction (Alt + LeftArrow)"));
    // The grids' own Alt+arrows click them (Grid_KeyDown).
    Kit::reachByShortcut(cmdMoreDetail, QStringLiteral("More detail"), QKeySequence(Qt::ALT | Qt::Key_Right), true);
    Kit::reachByShortcut(cmdLessDetail, QStringLiteral("Less detail"), QKeySequence(Qt::ALT | Qt::Key_Left), true);
    // A click on a level button leaves the focus in the grid: the line being typed is then checked
    // by the button's own command, so a question about it never swallows the click.
    for (QPushButton* b : {cmdMoreDetail, cmdLessDetail}) b->setFocusPolicy(Qt::TabFocus);
    cmdSearch = addButton("cmdSearch", "&Search", [this] { cmdSearch_Click(); });
    // Consolidate exists only for receipts: it is hidden here and shown by ShowGrid while receipts
    // are on view.
    cmdConsolidate = addButton("cmdConsolidate", "&Consolidate", [this] { consolidate(this); });
    auto ckt = [this](const char* name, const char* caption, void (frmTransactions::*click)()) {
        auto* b = new cktButton(Buttons, QLatin1String(name));
        b->setObjectName(QLatin1String(name));
        b->setCaption(QLatin1String(caption));
        // These buttons take Search's height and its width plus 10 pixels.
        b->setFixedSize(cmdSearch->sizeHint().width() + 10, cmdSearch->sizeHint().height());
        placeWidget(b, true);
        // Clicks on these buttons go through guarded, like the menu actions.
        connect(b, &cktButton::Click, this, [this, click] { guarded([this, click] { (this->*click)(); }); });
        return b;
    };
    cmdPrint = ckt("cmdPrint", "&Print", &frmTransactions::cmdPrint_Click);
    // The cheque is for the deepest grid's current row, and is told whether payments are on view.
    cmdCheque = addButton("cmdCheque", " Cheque", [this] { frmCheque::ForCashbookRow(DeepestGrid(), ShowReceipts == 0); }, true);
    cmdHelp = ckt("cmdHelp", "&Help", &frmTransactions::cmdHelp_Click);
    cmdLessDetail->setEnabled(false); // until a level is open
    cmdConsolidate->hide();

    // Under the accruals model a new row is confirmed first (frmConfirm); a registered command
    // of that name takes its place.
    ConfirmManualEntry = [this](int& Cancel) { Cancel = ::ConfirmManualEntry(this, ShowReceipts == 0, &OtherForm); };
    // A registered command takes over only when one exists; otherwise the default above stays.
    if (auto cmd = services().commands.get(CommandKeys::ConfirmManualEntry)) ConfirmManualEntry = cmd;
    // Lets the Save handler open the debit and credit view through this screen's menu command.
    Save.ShowDebitsCredits = [this] { mnuShowDebitsCredits_Click(); };

    // toggled fires for the button turned off as well; only the one turned on runs optKind_Click.
    connect(optPayments, &QRadioButton::toggled, this, [this](bool on) { if (on) optKind_Click(false); });
    connect(optReceipts, &QRadioButton::toggled, this, [this](bool on) { if (on) optKind_Click(true); });
    // Both lists share one handler, which is muted while a list carries the "loading" tag.
    connect(cboMonth, &QComboBox::currentIndexChanged, this, [this] { cboMonthYear_Click(cboMonth); });
    connect(cboYear, &QComboBox::currentIndexChanged, this, [this] { cboMonthYear_Click(cboYear); });
    connect(optFilter, &QCheckBox::clicked, this, [this] { optFilter_Click(); });
    // Enter in the combo's text applies the filter again with the typed account.
    connect(cboFilter->lineEdit(), &QLineEdit::returnPressed, this, [this] { optFilter_Click(); });
    connect(optWizard, &QRadioButton::toggled, this, [this](bool on) { if (on) optWizard_Click(); });
    frmPicker* picker = GetPicker();
    // The picker is shared; Picker_Change acts only on uses that this screen tagged "combo" or
    // "grid".
    connect(picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    connect(picker, &frmPicker::Dismissed, this, [this] { Picker_Dismissed(); });

    resize(900, 560);
    // Form_Load runs last, once every control and menu it touches exists.
    guarded([this] { Form_Load(); });
}

frmTransactions::~frmTransactions()
{
    // The grids are child widgets and outlive the recordset holders, which are destroyed before
    // the base class deletes its children. Detaching the grids first keeps them from pointing at
    // freed recordsets.
    for (DataFlexGrid* g : dgPayments + dgReceipts) g->setRecordset(nullptr);
    for (QWidget* w : {Recon.data(), Accrue.data(), Depreciate.data(), DepSell.data(), Client.data()})
        if (w) w->deleteLater();
}

void frmTransactions::Form_Load()
{
    QSqlDatabase db = env().Connection();
    const QDate today = services().today();
    // The month to open on is that of the latest payment, or today's when none exists;
    // LastReceiptDate is kept alongside.
    LastPaymentDate = DateOr(CashbookRowRules::LatestDateOfKind(db, true), today);
    LastReceiptDate = DateOr(CashbookRowRules::LatestDateOfKind(db, false), today);
    ActivePeriod = PeriodService::CashbookActivePeriod(db);

    // The tag keeps cboMonthYear_Click from loading a month while the lists are filled and
    // positioned.
    setTag(cboMonth, QStringLiteral("loading"));
    // Item index m - 1 holds month m, so setCurrentIndex(month - 1) selects it.
    for (int m = 1; m <= 12; ++m) cboMonth->addItem(vb::MonthName(m), m);
    cboMonth->setCurrentIndex(LastPaymentDate.month() - 1);

    // One MAX and one MIN, each answered by the Date index alone.
    const QDate latest = DateOr(Db::scalar(db, "SELECT MAX([Date]) FROM BTransactions"), today);
    const QDate earliest = DateOr(Db::scalar(db, "SELECT MIN([Date]) FROM BTransactions"), today);
    // Every year of the accounting periods is offered, the last one's end included.
    const QDate periodsEnd = DateOr(Db::scalar(db, "SELECT MAX(PeriodEnd) FROM UPeriods"), today);
    // The years run from the newest of the latest row, today and the last period's end, down to
    // eleven years before the earliest row. If those fall in years Y, Y, Y+1 and Y-3, the list
    // holds Y+1 down to Y-14, newest first.
    const int newest = qMax(qMax(latest.year(), today.year()), periodsEnd.year());
    const int oldest = earliest.year() - 11;
    setTag(cboYear, QStringLiteral("loading"));
    for (int y = newest; y >= oldest; --y) cboYear->addItem(QString::number(y), y);
    const int at = cboYear->findData(LastPaymentDate.year());
    // A year not in the list falls back to the first item, the newest year.
    cboYear->setCurrentIndex(at >= 0 ? at : 0);

    // The dialogs of the grids' drop-downs and the client form, where the program has them.
    WindowRegistry& windows = WindowRegistry::instance();
    // They belong to this window: hiding or closing one keeps it for the next cell.
    auto make = [this, &windows](const char* name) -> QWidget* {
        // A screen the program has not registered leaves its member null.
        return windows.hasScreen(QLatin1String(name)) ? windows.createOwned(QLatin1String(name), this) : nullptr;
    };
    Recon = make("frmReconcile");
    Accrue = make("frmAccrue");
    Depreciate = make("frmDepreciate");
    DepSell = make("frmDepreciateSell");
    Client = make("frmClients");
    if (auto* clients = As<IClientForm>(Client)) clients->ReadClients();
    // The dialogs report back through their events, where they have them.
    if (auto* recon = qobject_cast<frmReconcile*>(Recon)) connect(recon, &frmReconcile::Change, this, &frmTransactions::onReconChange);
    const auto confirmed = [this](QWidget* dialog, void (frmTransactions::*heard)(bool&)) {
        if (auto* popup = qobject_cast<ConfirmPopup*>(dialog)) connect(popup, &ConfirmPopup::Confirmed, this, heard);
    };
    confirmed(Accrue, &frmTransactions::onAccrueConfirmed);
    confirmed(Depreciate, &frmTransactions::onDepreciateConfirmed);
    confirmed(DepSell, &frmTransactions::onDepSellConfirmed);
    if (auto* clients = As<IClientForm>(Client)) clients->OnDismissed(this, [this] { onClientDismissed(); });
    // An empty tag makes Picker_Change ignore the picker until one of this screen's drop-downs
    // sets it.
    GetPicker()->setTag(QString());

    // m_loaded is set before the payments button is ticked, since optKind_Click does nothing until
    // then. The toggle shows the payments and loads their month.
    ActiveGrid = &dgPayments;
    m_loaded = true;
    optPayments->setChecked(true);
    // The tags are cleared last, so from now on a user's change to the lists loads a month.
    setTag(cboYear, QString());
    setTag(cboMonth, QString());
}

// Null until Form_Load sets ActiveGrid.
DataFlexGrid* frmTransactions::DeepestGrid() const { return ActiveGrid ? ActiveGrid->last() : nullptr; }

DrillDownGrids* frmTransactions::ActiveStack() const
{
    if (!ActiveGrid) return nullptr;
    return ActiveGrid == &dgReceipts ? ReceiptsStack : PaymentsStack;
}

QDate frmTransactions::MonthOnView() const
{
    const int year = cboYear->currentData().toInt(), month = cboMonth->currentData().toInt();
    // An empty list selection gives an invalid date, on which LoadMonth and ApplyFilter load
    // nothing.
    return year && month ? QDate(year, month, 1) : QDate();
}

void frmTransactions::bind(DataFlexGrid* grid, std::unique_ptr<Recordset>& holder, std::unique_ptr<Recordset> rs)
{
    // The side's accounts once for the fill (row colours).
    const bool payment = !ReceiptsStack->isAncestorOf(grid);
    // The side's accounts are read before Populate, since the Current event colours each row from
    // m_side while the grid fills.
    m_side[payment ? 0 : 1] = CashbookLookups::SideAccounts(env().Connection(), payment);
    grid->setRecordset(rs.get());
    // The grid switches to the new recordset before the holder takes it, so the old one is freed
    // only after the grid no longer points at it.
    holder = std::move(rs);
    grid->Populate();
}

void frmTransactions::LoadMonth()
{
    if (!ActiveGrid) return;
    // A held asset write belongs to a row of the old list, so it is dropped on every reload.
    m_heldAsset.reset();
    prompt().busy(true);
    ++m_monthLoads;
    // m_monthShown is what cboMonthYear_Click restores the lists to when the open levels refuse to
    // close.
    m_monthShown = MonthOnView();
    try {
        if (cboFilter->isEnabled()) {
            ApplyFilter(true);
        } else if (const QDate month = MonthOnView(); month.isValid()) {
            // Unfiltered, the month's rows of the side on view go to its first grid, owned by that
            // side's own holder.
            const bool payment = ShowReceipts == 0;
            const auto q = CashbookRecord::MonthQuery(payment, month);
            auto rs = std::make_unique<Recordset>();
            rs->Open(env().Connection(), q.sql, q.values);
            bind(ActiveGrid->first(), payment ? PaymentsRecordset : ReceiptsRecordset, std::move(rs));
        }
        // The newest rows and the new-row line in sight.
        DataFlexGrid* grid = DeepestGrid();
        // Without rows, the grid is left where it is.
        if (Recordset* rs = grid->core().Recordset(); rs && rs->RecordCount() > 0) {
            grid->setRow(rs->RecordCount() - 1);
            grid->ScrollRowToTop();
        }
    } catch (...) {
        // The busy pointer is cleared on the way out of any error, and the error then goes on to
        // the caller.
        prompt().busy(false);
        throw;
    }
    prompt().busy(false);
}

void frmTransactions::CommitActiveRow(bool& Ok)
{
    DataFlexGrid* grid = DeepestGrid();
    // Without a grid there is nothing pending, so Ok is true.
    Ok = !grid || grid->Commit();
}

void frmTransactions::CloseSubDetail(bool& Ok)
{
    Ok = false;
    DrillDownGrids* stack = ActiveStack();
    if (!stack) return;
    const int before = stack->Count();
    const bool done = stack->CloseTop();
    // Ok is true only when CloseTop succeeds and a level is really gone, e.g. three levels down to
    // two; a refusal leaves Ok false.
    Ok = done && stack->Count() < before;
}

bool frmTransactions::CloseLevels()
{
    bool ok = true;
    while (ok && ActiveGrid && ActiveGrid->size() > 1) CloseSubDetail(ok);
    return ok;
}

void frmTransactions::cmdMoreDetail_Click()
{
    if (DrillDownGrids* stack = ActiveStack()) stack->MoreDetail();
}

void frmTransactions::cmdLessDetail_Click()
{
    // The outcome is not needed here; a refused close simply leaves the level open.
    bool ok = false;
    CloseSubDetail(ok);
}

void frmTransactions::makeStack(DrillDownGrids*& stack, QList<DataFlexGrid*>& grids, bool payment)
{
    stack = new DrillDownGrids(this, payment ? QStringLiteral("dgPayments") : QStringLiteral("dgReceipts"), QStringLiteral(".%1"));
    DrillDownGrids* s = stack;
    QList<DataFlexGrid*>* list = &grids;
    // The list of grids is rebuilt from the stack before OpenLevel runs, so OpenLevel can reach
    // the grid of the level above at Index - 1.
    s->OpenLevel = [this, s, list, payment](int Index, DataFlexGrid* grid) {
        *list = QList<DataFlexGrid*>();
        for (int i = 0; i < s->Count(); ++i) *list << s->grid(i);
        OpenLevel(payment, Index, grid);
    };
    // Returns whether the level may close; see LeavingLevel.
    s->LeavingLevel = [this, payment](int Index) { return LeavingLevel(payment, Index); };
    s->ClosingLevel = [this, s, payment](int Index) {
        // A closing level lets go of its recordset, then the holders from Index on are dropped.
        // Closing level 2 with holders sized 3 keeps indexes 0 and 1.
        s->grid(Index)->setRecordset(nullptr);
        auto& levels = m_lines[payment ? 0 : 1];
        if (Index < int(levels.size())) levels.resize(size_t(Index));
    };
    // After any change of levels the side's list follows the stack, then the buttons and the menu
    // are updated.
    connect(s, &DrillDownGrids::levelsChanged, this, [this, s, list] {
        *list = QList<DataFlexGrid*>();
        for (int i = 0; i < s->Count(); ++i) *list << s->grid(i);
        LevelsChanged();
    });
    s->Start(1.0);
}

void frmTransactions::OpenLevel(bool payment, int Index, DataFlexGrid* grid)
{
    // Level 0 gets only its columns and events here; its rows come from LoadMonth or ApplyFilter.
    if (Index == 0) {
        grid->setColumnSet(CashbookRowRules::Columns(payment));
        wireGrid(grid, payment, 0);
        return;
    }
    const QList<DataFlexGrid*>& grids = payment ? dgPayments : dgReceipts;
    DataFlexGrid* above = grids[Index - 1];
    // The lines are those of the row current in the level above, found by its Number.
    const qint64 parent = above->core().Recordset()->Value(QStringLiteral("Number")).toLongLong();
    const auto q = SplitRules::LinesQuery(parent);
    auto rs = std::make_unique<Recordset>();
    rs->Open(env().Connection(), q.sql, q.values);
    auto& levels = m_lines[payment ? 0 : 1];
    // The holder list grows to reach Index; slots below it that no level uses stay empty.
    if (int(levels.size()) <= Index) levels.resize(size_t(Index) + 1);
    grid->setColumnSet(SplitRules::Columns(payment));
    // A whole header row, so its caption ("Sub-details") is read, never a sliver without one.
    grid->setHeadLines(1);
    wireGrid(grid, payment, Index);
    // A new level copies the continuous-entry setting of the level above.
    grid->setContinuousEntry(above->ContinuousEntry());
    bind(grid, levels[size_t(Index)], std::move(rs));
}

void frmTransactions::ReloadLevels()
{
    if (!ActiveGrid) return;
    const bool payment = ShowReceipts == 0;
    QList<qint64> at; // the row each level stands on (0: none)
    for (DataFlexGrid* g : std::as_const(*ActiveGrid)) {
        Recordset* rs = g->core().Recordset();
        // A started row has no record yet, so it counts as none and is not looked for after the
        // reload.
        at << (rs && !rs->isEOF() && !rs->isBOF() && !OnStartedRow(g) ? rs->Value(QStringLiteral("Number")).toLongLong() : 0);
    }
    // LoadMonth rebinds the month level; deeper grids are reopened one by one in the loop.
    LoadMonth();
    for (int i = 0; i < at.size() && i < ActiveGrid->size(); ++i) {
        DataFlexGrid* g = (*ActiveGrid)[i];
        if (i > 0) OpenLevel(payment, i, g); // the lines of the parent found above, as stored
        // Each level is looked for by Number. With levels on rows 10, 25 and 40, if row 25 is gone
        // the search at level 1 fails, and the stack is closed to level 1 with m_levelsStale set.
        const bool found = at[i] != 0 && g->Find(QStringLiteral("Number = %1").arg(at[i]));
        if (!found && i + 1 < ActiveGrid->size()) {
            // The parent is gone: its levels close without writing anything back.
            m_levelsStale = true;
            ActiveStack()->CloseTo(i);
            m_levelsStale = false;
            break;
        }
    }
}

bool frmTransactions::LeavingLevel(bool payment, int Index)
{
    // While ReloadLevels is closing stale levels, a level closes at once and nothing is written
    // back to its parent.
    if (m_levelsStale) return true;
    const QList<DataFlexGrid*>& grids = payment ? dgPayments : dgReceipts;
    DataFlexGrid* lines = grids[Index];
    DataFlexGrid* above = grids[Index - 1];
    // The line being typed is committed first, so the clone that SplitRules::Leave checks includes
    // it.
    lines->Commit();
    auto clone = lines->RecordsetClone();
    Recordset* parent = above->core().Recordset();
    // Without lines or a current parent row there is nothing to check, and the level may close.
    if (!clone || !parent || parent->isEOF() || parent->isBOF()) return true;
    const bool close = SplitRules::Leave(*parent, *clone);
    // The parent's row in the level above is filled again, whatever Leave decided.
    above->PopulateRow(above->Row() + 1);
    return close;
}

void frmTransactions::LevelsChanged()
{
    DataFlexGrid* deepest = DeepestGrid();
    if (deepest) mnuContinuous->setChecked(deepest->ContinuousEntry());
    cmdMoreDetail->setEnabled(true);
    // Less detail is enabled only once a level below the month is open; more detail always stays
    // enabled here.
    cmdLessDetail->setEnabled(ActiveGrid && ActiveGrid->size() > 1);
}

void frmTransactions::optKind_Click(bool receipts)
{
    QRadioButton* clicked = receipts ? optReceipts : optPayments;
    QRadioButton* other = receipts ? optPayments : optReceipts;
    // An "IGNORE" tag on the button comes from the revert below, and toggles before Form_Load are
    // ignored.
    if (tagOf(clicked) == QLatin1String("IGNORE") || !m_loaded) return;
    bool ok = true;
    // Only a real change of kind commits the pending row and closes the levels.
    if (ActiveGrid && ShowReceipts != (receipts ? 1 : 0)) {
        CommitActiveRow(ok);
        if (ok) ok = CloseLevels();
    }
    if (!ok) {
        // The pending row could not be stored: the kind on view stays.
        setTag(other, QStringLiteral("IGNORE"));
        other->setChecked(true);
        setTag(other, QString());
        return;
    }
    ShowReceipts = receipts ? 1 : 0;
    guarded([this] { ShowGrid(); });
}

void frmTransactions::ShowGrid()
{
    QList<DataFlexGrid*>& shown = ShowReceipts ? dgReceipts : dgPayments;
    QList<DataFlexGrid*>& hidden = ShowReceipts ? dgPayments : dgReceipts;
    (ShowReceipts ? PaymentsStack : ReceiptsStack)->hide();
    for (DataFlexGrid* g : hidden) g->hide();
    (ShowReceipts ? ReceiptsStack : PaymentsStack)->show();
    for (DataFlexGrid* g : shown) g->show();
    // From here on every command acts on this side's grids.
    ActiveGrid = &shown;
    // Consolidate is shown only while receipts are on view.
    cmdConsolidate->setVisible(ShowReceipts != 0);
    refreshMenus();
    const QString caption = ShowReceipts ? QStringLiteral("Transactions (receipts)") : QStringLiteral("Transactions (payments)");
    setWindowTitle(caption);
    Header->setCaption(caption);
    // The month is reloaded for the new side, then the level buttons and the continuous-entry menu
    // follow the new deepest grid.
    LoadMonth();
    LevelsChanged();
    // An error from the save handler's row change is dropped, so the switch of side still
    // completes.
    try {
        Save.RowChange(DeepestGrid()->core());
    } catch (...) {
    }
}

void frmTransactions::cboMonthYear_Click(QComboBox* list)
{
    // Muted while the lists are being set by code, and before Form_Load.
    if (tagOf(list) == QLatin1String("loading") || !m_loaded) return;
    if (!CloseLevels()) {
        // The lines stay open: so does the month they belong to.
        for (QComboBox* box : {cboMonth, cboYear}) setTag(box, QStringLiteral("loading"));
        // The lists go back to m_monthShown under the "loading" tag, so restoring them loads
        // nothing.
        const int at = cboYear->findData(m_monthShown.year());
        if (at >= 0) cboYear->setCurrentIndex(at);
        if (m_monthShown.isValid()) cboMonth->setCurrentIndex(m_monthShown.month() - 1);
        for (QComboBox* box : {cboMonth, cboYear}) setTag(box, QString());
        return;
    }
    guarded([this] { LoadMonth(); });
}

void frmTransactions::optFilter_Click()
{
    // From here on, the combo's enabled state is the filter's on or off.
    cboFilter->setEnabled(optFilter->isChecked());
    guarded([this] { ApplyFilter(cboFilter->isEnabled()); });
}

void frmTransactions::ApplyFilter(bool FilterOn)
{
    if (!ActiveGrid) return;
    const bool payment = ShowReceipts == 0;
    const QDate month = MonthOnView();
    if (!month.isValid()) return;
    prompt().busy(true);
    // The busy pointer is cleared on every return below, through this destructor.
    struct Pointer {
        ~Pointer() { prompt().busy(false); }
    } pointer;
    if (!FilterOn) {
        // Turning the filter off needs the open levels closed; if they refuse, the filter stays
        // on.
        if (!CloseLevels()) {
            optFilter->setChecked(true);
            cboFilter->setEnabled(true);
            return;
        }
        const auto q = CashbookRecord::MonthQuery(payment, month);
        auto rs = std::make_unique<Recordset>();
        rs->Open(env().Connection(), q.sql, q.values);
        bind(ActiveGrid->first(), payment ? PaymentsRecordset : ReceiptsRecordset, std::move(rs));
        return;
    }
    bool ok = true;
    // Turning the filter on first stores the pending row and closes the levels. If either fails,
    // the filter is switched off and the plain month is reloaded.
    CommitActiveRow(ok);
    if (ok) ok = CloseLevels();
    if (!ok) {
        optFilter->setChecked(false);
        cboFilter->setEnabled(false);
        ApplyFilter(false);
        return;
    }
    if (optFilter->hasFocus()) cboFilter->setFocus();
    // The account is whatever text the combo holds, whether typed or chosen in the picker.
    const auto q = CashbookRecord::AccountFilterQuery(payment, cboFilter->currentText(), month);
    auto rs = std::make_unique<Recordset>();
    rs->Open(env().Connection(), q.sql, q.values);
    // Filtered rows have their own holder, so the side's month holder is left as it was.
    bind(ActiveGrid->first(), m_filterRecordset, std::move(rs));
}

void frmTransactions::cboFilter_DropDown()
{
    // A disabled combo (filter off) opens no picker.
    if (!cboFilter->isEnabled()) return;
    frmPicker* picker = GetPicker();
    picker->setTag(QStringLiteral("combo"));
    // The picker is told the side on view, R for receipts and P for payments, and gets action 2,
    // the action that Picker_Change requires for this combo.
    picker->setExtraData(ShowReceipts ? QStringLiteral("R") : QStringLiteral("P"));
    picker->setAction(2);
    picker->setValue(cboFilter->currentText());
    // It is placed under the combo only while its action is still 2 after taking the current text.
    if (picker->Action() == 2)
        picker->PlaceAt(QRect(cboFilter->mapToGlobal(QPoint(0, 0)), cboFilter->size()));
}

void frmTransactions::Picker_Change()
{
    frmPicker* picker = GetPicker();
    if (picker->Action() == 0) return;
    // The tag tells which use of the shared picker this is: "combo" for the account filter, "grid"
    // for a cell drop-down.
    const QString tag = picker->Tag();
    if (tag == QLatin1String("combo")) {
        if (picker->Action() != 2) return;
        // The chosen account fills the combo, then the filter is applied again.
        cboFilter->setEditText(picker->Value().toString());
        optFilter_Click();
        return;
    }
    if (tag != QLatin1String("grid")) return; // another screen's use of the picker
    DataFlexGrid* grid = DeepestGrid();
    if (!grid) return;
    const bool payment = ShowReceipts == 0;
    int column = -1;
    // The picker's action picks the cell: 1 the first column, 2 the account, 3 the payment type
    // and 4 the details. 3 and 4 exist only for payments, so on receipts they leave the column at
    // -1 and nothing is written.
    switch (picker->Action()) {
    case 1: column = 0; break;
    case 2: column = CashbookRowRules::Column(payment, QStringLiteral("Account")); break;
    case 3: column = payment ? CashbookRowRules::PayCol::PaymentType : -1; break;
    case 4: column = payment ? CashbookRowRules::PayCol::Details : -1; break;
    default: break;
    }
    if (column < 0) return;
    const QVariant value = picker->Value();
    // Values are compared as text after Nz, so picking the value already in the cell writes
    // nothing.
    if (vb::Nz(grid->ColumnValue(column)).toString() == vb::Nz(value).toString()) return;
    grid->setColumnValue(column, value);
    if (picker->Action() == 3) {
        // Choosing Cheque fills the reference with the next cheque number; any other payment type
        // empties it.
        const QString reference = value.toString() == QLatin1String("Cheque") ? QString::number(env().NextChequeNumber()) : QString();
        grid->setColumnValue(CashbookRowRules::PayCol::PaymentNumber, reference);
    }
}

void frmTransactions::Picker_Dismissed()
{
    // The screen takes the activation back once the picker goes away, if the screen is still
    // shown.
    if (isVisible()) activateWindow();
}

void frmTransactions::optWizard_Click()
{
    if (auto guide = services().commands.get(CommandKeys::ShowGuide))
        guide(QStringLiteral("frmTransactions"));
    // The guide button never stays ticked, so it can be pressed again.
    optWizard->setChecked(false);
}

CashbookRowRules::Context frmTransactions::context(bool payment, int level) const
{
    CashbookRowRules::Context c;
    const QList<DataFlexGrid*>& grids = payment ? dgPayments : dgReceipts;
    Recordset* rs = grids[level]->core().Recordset();
    // The level's own connection is used when it has a recordset, and the environment's otherwise.
    c.db = rs ? rs->Connection() : env().Connection();
    c.payment = payment;
    c.level = level;
    c.year = cboYear->currentData().toInt();
    c.month = cboMonth->currentData().toInt();
    c.now = services().now();
    c.period = ActivePeriod;
    // Lines levels also see the row they belong to, through the recordset of the level above.
    if (level > 0) c.parent = grids[level - 1]->core().Recordset();
    c.rowsInLevel = rs ? rs->RecordCount() : 0;
    return c;
}

void frmTransactions::wireGrid(DataFlexGrid* grid, bool payment, int level)
{
    // The grid's own request for a new row goes through Add, and only while Add is enabled.
    grid->AddRow = [this] {
        if (cmdNew->isEnabled()) guarded([this] { cmdNew_Click(); });
    };
    DataFlexGridEvents& e = grid->events();
    e.BeforeInsert = [this](int& Cancel) {
        // The confirmation can refuse the new row through Cancel before it starts.
        if (ConfirmManualEntry) ConfirmManualEntry(Cancel);
    };
    e.AfterInsert = [this, grid, payment, level] {
        // m_rowsStarted counts started rows; cmdNew_Click and mnuTax_Click compare it before and
        // after AddNew to tell whether the row was refused.
        ++m_rowsStarted;
        const auto cells = CashbookRowRules::NewRowDefaults(context(payment, level));
        for (auto it = cells.begin(); it != cells.end(); ++it) grid->setColumnValue(it.key(), it.value());
        Save.RowStarted();
    };
    e.BeforeColEdit = [this, grid, payment, level](int& ColIndex, int& Response) {
        const bool stored = !OnStartedRow(grid);
        QVariant code;
        // Only a stored row has a reference code to check; a started row passes none.
        if (Recordset* rs = grid->core().Recordset(); stored && rs && !rs->isEOF() && !rs->isBOF())
            code = rs->Value(QStringLiteral("ReferenceCode"));
        // Response 1 keeps the cell from opening.
        if (!CashbookRowRules::CellOpens(context(payment, level), ColIndex, code, stored)) Response = 1;
    };
    e.BeforeColUpdate = [this, grid, payment, level](int& ColIndex, QVariant&, QVariant& newValue, int& Response) {
        const auto check = CashbookRowRules::CheckCell(context(payment, level), ColIndex, newValue);
        Response = check.response;
        // A cell check can hand back a new payment number, which is written into its cell at once.
        if (check.referenceCell) grid->setColumnValue(CashbookRowRules::PayCol::PaymentNumber, *check.referenceCell);
    };
    e.BeforeUpdate = [this, grid, payment, level](Recordset& Row, int& Response) {
        const bool started = OnStartedRow(grid);
        const auto check = CashbookRowRules::CheckRow(context(payment, level), Row);
        Response = check.response;
        // Response 1 rejects the row and moves the cursor to the offending column. Response 2
        // drops it, and dropping a started row is reported to Save.RowDiscarded.
        if (Response == 1 && check.column >= 0) grid->setCol(check.column);
        if (Response == 2 && started) Save.RowDiscarded();
        // An undone row takes its held asset write with it.
        if (Response == 2 && m_heldAsset && m_heldAsset->grid == grid) m_heldAsset.reset();
    };
    // The held asset write goes with the row, in one transaction; a cheque payment's number is
    // looked at again there.
    e.StoreRow = [this, grid, level](Recordset& Row, const std::function<void()>& Store) {
        // Only a write held for this grid goes with this row.
        const bool held = m_heldAsset && m_heldAsset->grid == grid;
        // Inside CashbookSave::StoreRow the asset is applied before Store, so the depreciation
        // cells it returns are written with the row itself.
        CashbookSave::StoreRow(level, Row, [&] {
            if (held) {
                const DepreciationEntry::Cells cells = DepreciationEntry::Apply(Row.Connection(), m_heldAsset->change);
                Row.setValue(QStringLiteral("Depreciation"), cells.depreciation ? 1 : 0);
                Row.setValue(QStringLiteral("DepreciationNumber"), cells.number != 0 ? QVariant(cells.number) : QVariant());
            }
            Store();
        });
        // Once the row is stored, the held write is spent.
        if (held) m_heldAsset.reset();
    };
    e.AfterUpdate = [this, grid, payment](Recordset& Row) {
        // The automatic debit and credit view runs only when the local setting reads exactly "1"
        // after trimming.
        const bool autoShow = env().GetLocalSetting(QStringLiteral("AutoShowDebitsCredits"), true).trimmed() == QLatin1String("1");
        Save.AfterUpdate(env().Connection(), payment, grid->core(), Row, env().UserName(), autoShow);
    };
    e.RowChange = [this, grid] {
        // A row left without being stored (a started row dropped) leaves its held asset write.
        if (m_heldAsset && (m_heldAsset->grid != grid || m_heldAsset->row != grid->Row())) m_heldAsset.reset();
        Save.RowChange(grid->core());
    };
    e.BeforeDelete = [this, grid, payment](bool& Cancel) { Cancel = Save.BeforeDelete(env().Connection(), payment, grid->core()); };
    e.AfterDelete = [this, grid, payment] { Save.AfterDelete(env().Connection(), payment, env().UserName(), &grid->core()); };
    wireLookups(grid, payment);
    DrillDownGrids* stack = payment ? PaymentsStack : ReceiptsStack;
    // A click on a row tells the stack the level and whether that row has lines.
    e.RowClick = [stack, level](Recordset& Row) {
        stack->RowClicked(level, Row.Value(QStringLiteral("HasChildren")).toBool());
    };
}

void frmTransactions::wireLookups(DataFlexGrid* grid, bool payment)
{
    DataFlexGridEvents& e = grid->events();
    const int side = payment ? 0 : 1;
    // Row marks come from the side's account list that bind filled; an empty margin text or a zero
    // colour leaves the grid's own.
    e.Current = [this, payment, side](Recordset& Row, QString& MarginText, quint32& BgColour, QString&) {
        const auto marks = CashbookLookups::RowMarks(payment, Row.Value(QStringLiteral("HasChildren")).toBool(),
                                                     vb::Nz(Row.Value(QStringLiteral("ReferenceCode"))).toString(),
                                                     vb::Nz(Row.Value(QStringLiteral("Account"))).toString(), m_side[side]);
        if (!marks.margin.isEmpty()) MarginText = marks.margin;
        if (marks.colour) BgColour = marks.colour;
    };
    e.DropDown = [this, grid, payment](Recordset&, int& ColIndex) {
        const int col = ColIndex;
        // Drop-downs, cell changes and mouse-ups go through guarded; key presses and double-clicks
        // do not.
        guarded([&] { Grid_DropDown(payment, grid, col); });
    };
    e.CellChange = [this, grid, payment] { guarded([&] { Grid_CellChange(payment, grid); }); };
    // Double-click look-ups exist only on the payment side.
    if (payment) e.DblClick = [this, grid] { Grid_DblClick(grid); };
    e.KeyDown = [this, grid](int& KeyCode, int& Shift) { Grid_KeyDown(grid, KeyCode, Shift); };
    e.MouseUp = [this, grid](int& Button, int&, float& x, float& y) {
        const int button = Button;
        guarded([&] { Grid_MouseUp(grid, button, x, y); });
    };
    e.MouseMove = [grid](int&, int&, float&, float& y) {
        // The pointer is over the heading when y lies above the head lines, e.g. under 20 pixels
        // for rows 20 high with one head line; only there does the tool tip show.
        const bool header = y < grid->RowHeight() * grid->HeadLines();
        grid->setToolTip(header ? QString::fromLatin1(CashbookLookups::HeaderToolTip) : QString());
    };
}

void frmTransactions::Grid_DropDown(bool payment, DataFlexGrid* grid, int ColIndex)
{
    frmPicker* picker = GetPicker();
    // Each drop-down starts the picker with action 0, no extra data and the "grid" tag, so a cell
    // that opens something else leaves no stale state for Picker_Change.
    picker->setAction(0);
    picker->setExtraData(QString());
    picker->setTag(QStringLiteral("grid"));
    const CashbookLookups::DropDown what = CashbookLookups::DropDownFor(payment, ColIndex);
    using CashbookLookups::Opens;
    auto text = [](QWidget* popup, const char* name, const QString& value) {
        if (auto* box = popup->findChild<QLineEdit*>(QLatin1String(name))) box->setText(value);
    };
    auto dateText = [](const QVariant& v) {
        const QDate d = vb::DateFromSql(v);
        return d.isValid() ? vb::FormatDate(d, QStringLiteral("dd/mm/yyyy")) : QString();
    };
    auto column = [payment](const char* field) { return CashbookRowRules::Column(payment, QLatin1String(field)); };
    auto value = [grid, &column](const char* field) { return grid->ColumnValue(column(field)); };

    QWidget* popup = nullptr;
    // DropDownFor decides what the column opens; a missing dialog returns without opening
    // anything.
    switch (what.opens) {
    case Opens::Nothing: return;
    case Opens::Picker:
        picker->setAction(what.action);
        if (!what.extraData.isEmpty()) picker->setExtraData(what.extraData);
        picker->setValue(grid->ColumnValue(ColIndex));
        // A picker left at action 0 after taking the value is not shown.
        if (picker->Action() == 0) return;
        popup = picker;
        break;
    case Opens::Recon: {
        auto* recon = As<IReconcilePopup>(Recon);
        if (!recon) return;
        const bool reconciled = value("Reconciled").toBool();
        // The ticked state goes in before the date, since setting it while hidden empties the date
        // box.
        recon->setReconciled(reconciled);
        recon->setReconciledDate(CashbookLookups::ReconProposedDate(reconciled, value("ReconciledDate"), value("Date")));
        popup = Recon;
        break;
    }
    case Opens::Accrue: {
        auto* accrue = As<IAccruePopup>(Accrue);
        if (!accrue) return;
        accrue->setAccrued(value("Accrued").toBool());
        text(Accrue, "Amount", vb::Nz(value("Amount"), 0).toString());
        // The range boxes are filled only for an accrued row; otherwise they keep whatever they
        // last held.
        if (accrue->Accrued()) {
            text(Accrue, "Range_0", dateText(value("AccruedFrom")));
            text(Accrue, "Range_1", dateText(value("AccruedTo")));
        }
        popup = Accrue;
        break;
    }
    case Opens::Depreciate: {
        auto* depreciate = As<IDepreciatePopup>(Depreciate);
        if (!depreciate) return;
        Recordset* rs = grid->core().Recordset();
        // The amount offered depends on the row's account and amount, read through the grid's own
        // connection where it has one.
        const QString amount = CashbookLookups::DepreciationAmount(rs ? rs->Connection() : env().Connection(),
                                                                   vb::Nz(value("Account")).toString(), value("Amount"));
        depreciate->setDepreciate(value("Depreciation").toBool());
        depreciate->setAssetNumber(DepreciationEntry::CellNumber(value("DepreciationNumber")));
        text(Depreciate, "Amount", amount);
        text(Depreciate, "StartDate", dateText(value("Date")));
        popup = Depreciate;
        break;
    }
    case Opens::DepSell: {
        auto* sell = As<IDepreciateSellPopup>(DepSell);
        if (!sell) return;
        text(DepSell, "SellDate", dateText(value("Date")));
        sell->setAssetNumber(DepreciationEntry::CellNumber(value("DepreciationNumber")));
        popup = DepSell;
        break;
    }
    }
    // Left edges aligned, or right edges (the account picker and the dialogs).
    if (popup == picker) {
        // The picker is placed at the cell by ShowPickerAtCell; only the dialogs are positioned
        // here.
        ShowPickerAtCell(picker, grid, what.rightAligned);
        return;
    }
    SizeForShowing(popup); // its own size, also before it is first shown
    // Left edge of the cell in this window's coordinates. Right alignment shifts it by the cell
    // width less the popup width, plus 1: a cell at 300, 80 wide, with a popup 200 wide gives 181.
    int left = grid->mapTo(this, QPoint(0, 0)).x() + grid->CellLeft();
    if (what.rightAligned) left += grid->CellWidth() - popup->width() + 1;
    popup->move(left, popup->y());
    ShowPopupAtCell(popup, grid, true);
}

void frmTransactions::Grid_CellChange(bool payment, DataFlexGrid* grid)
{
    const QString tag = grid->property(kTag).toString();
    // After Backspace or Delete (the "NoChange" tag), or with an empty cell, no completion is
    // offered, and the tag is cleared for the next change.
    if (tag.contains(QLatin1String("NoChange")) || grid->Text().isEmpty()) {
        grid->setProperty(kTag, QString());
        return;
    }
    // The completion source depends on the side, the column, the text typed so far and today's
    // date.
    const QString source = CashbookLookups::CompletionSource(payment, grid->Col(), grid->Text(), services().today());
    QSqlDatabase none;
    AutoComplete(grid, source, QString(), none);
}

void frmTransactions::Grid_KeyDown(DataFlexGrid* grid, int& KeyCode, int& Shift)
{
    // Shift holds one modifier value: 4 is Alt alone, 2 is Ctrl alone and 0 is none. Ctrl+Alt (6)
    // matches neither.
    const bool alt = Shift == 4;
    // Ctrl+arrow as well, unless the arrow moves the caret over text being typed into the cell.
    const bool ctrl = Shift == 2 && !grid->core().isCellTyped();
    // Key codes 39 and 37 are the right and left arrows. Each press clicks the level button when
    // it is enabled, and the key is swallowed either way.
    if ((alt || ctrl) && KeyCode == 39) {
        if (cmdMoreDetail->isEnabled()) cmdMoreDetail->click();
        KeyCode = 0;
    } else if ((alt || ctrl) && KeyCode == 37) {
        if (cmdLessDetail->isEnabled()) cmdLessDetail->click();
        KeyCode = 0;
    } else if ((KeyCode == 32 || KeyCode == 113) && Shift == 0 && grid->core().isEditing()
               && CashbookLookups::OpensDialog(!ReceiptsStack->isAncestorOf(grid), grid->Col())) {
        // Space or F2 on a Rec, Adj or Dep cell opens its dialog, as its button does.
        KeyCode = 0;
        grid->core().dropDownButtonPressed();
    } else if (KeyCode == 8 || KeyCode == 46) {
        // Backspace (8) and Delete (46) mark the grid so that the next cell change offers no
        // completion.
        grid->setProperty(kTag, QStringLiteral("NoChange"));
    }
}

void frmTransactions::Grid_MouseUp(DataFlexGrid* grid, int Button, float x, float y)
{
    // Only the right button (2) opens the menu, which is refreshed first.
    if (Button != 2 || !mnuPopup) return;
    refreshMenus();
    // The menu opens at the click point, mapped from the inner grid.
    mnuPopup->popup(grid->innerGrid()->mapToGlobal(QPoint(int(x), int(y))));
}

void frmTransactions::Grid_DblClick(DataFlexGrid* grid)
{
    // The client form comes with the invoices; without it there is no look-up.
    if (!Client || grid->Col() != CashbookRowRules::PayCol::Details) return;
    const QString payee = vb::Nz(grid->Value()).toString();
    if (payee.isEmpty()) return;
    QString code;
    // The look-up runs under guarded; a false result or an empty code ends the command.
    if (!guarded([&] { code = ClientLookup::FindOrAdd(env().Connection(), payee); }) || code.isEmpty()) return;
    // The form reads its clients again, the one just added among them.
    ShowClientForm(Client, code);
}

void frmTransactions::Client_Dismissed()
{
    if (!Client || dgPayments.isEmpty()) return;
    const IClientForm* clients = As<IClientForm>(Client);
    const QString code = clients ? clients->ClientNumber() : QString();
    if (code.isEmpty()) return; // no client, or it was deleted
    guarded([&] {
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT [Name] FROM BClients WHERE [Number] = ?"), {code});
        if (!q.next()) return;
        const QString name = vb::Nz(q.value(0)).toString();
        q.finish();
        // The name goes to the Details cell of the deepest payments level, whichever side is on
        // view.
        dgPayments.last()->setColumnValue(CashbookRowRules::PayCol::Details, name);
    });
}

void frmTransactions::Depreciate_Confirmed(bool& Cancel)
{
    DataFlexGrid* grid = DeepestGrid();
    // The dialog's values are read from its controls by object name; a control it lacks leaves
    // that field of the entry at its default.
    const auto* depreciate = As<IDepreciatePopup>(Depreciate);
    if (!grid || !depreciate) return;
    const auto columns = DepreciationEntry::Columns(ShowReceipts == 0);
    DepreciationEntry::Purchase entry;
    entry.depreciate = depreciate->Depreciate();
    if (auto* box = Depreciate->findChild<QLineEdit*>(QStringLiteral("StartDate"))) entry.startDate = box->text();
    if (auto* box = Depreciate->findChild<QComboBox*>(QStringLiteral("Method"))) entry.method = box->currentData().toInt();
    if (auto* box = Depreciate->findChild<QComboBox*>(QStringLiteral("Rate"))) entry.rate = box->currentText();
    if (auto* box = Depreciate->findChild<QLineEdit*>(QStringLiteral("Amount"))) entry.amount = box->text();
    // The row's current asset number goes with the entry into DepreciationEntry::Depreciate.
    const qint64 current = DepreciationEntry::CellNumber(grid->ColumnValue(columns.number));
    const std::optional<DepreciationEntry::AssetChange> change = DepreciationEntry::Depreciate(current, entry);
    // No change means the entry is refused: Cancel is set for the dialog and the row is left as it
    // was.
    if (!change) {
        Cancel = true;
        return;
    }
    HoldAsset(grid, *change);
}

void frmTransactions::HoldAsset(DataFlexGrid* grid, const DepreciationEntry::AssetChange& change)
{
    const auto columns = DepreciationEntry::Columns(ShowReceipts == 0);
    // The write is only remembered here, with the grid and row. StoreRow applies it when that row
    // is stored, and leaving the row, an undo or a reload drops it.
    m_heldAsset = HeldAsset{grid, grid->Row(), change};
    // A new asset gets its number when it is written with the row.
    grid->setColumnValue(columns.number, change.cells.number != 0 ? QVariant(change.cells.number) : QVariant());
    grid->setColumnValue(columns.flag, change.cells.depreciation);
    // The row is marked changed, so it gets stored even if its visible cells end up equal.
    grid->core().MarkRowChanged();
}

void frmTransactions::DepSell_Confirmed(bool& Cancel)
{
    DataFlexGrid* grid = DeepestGrid();
    const auto* sell = As<IDepreciateSellPopup>(DepSell);
    if (!grid || !sell) return;
    DepreciationEntry::Sale entry;
    entry.sell = sell->DepreciateSell();
    entry.number = sell->AssetNumber();
    if (auto* box = DepSell->findChild<QLineEdit*>(QStringLiteral("SellDate"))) entry.sellDate = box->text();
    const std::optional<DepreciationEntry::AssetChange> change = DepreciationEntry::Sell(entry);
    if (!change) {
        Cancel = true;
        return;
    }
    // A sale is held in the same way as a purchase.
    HoldAsset(grid, *change);
}

void frmTransactions::Recon_Change()
{
    DataFlexGrid* grid = DeepestGrid();
    const auto* recon = As<IReconcilePopup>(Recon);
    if (!grid || !recon) return;
    for (const PopupCells::Cell& cell : PopupCells::ReconChange(ShowReceipts != 0, recon->Reconciled(), recon->ReconciledDate()))
        grid->setColumnValue(cell.Column, cell.Value);
}

void frmTransactions::Accrue_Confirmed(bool& Cancel)
{
    // This handler never sets Cancel.
    Q_UNUSED(Cancel);
    DataFlexGrid* grid = DeepestGrid();
    const auto* accrue = As<IAccruePopup>(Accrue);
    if (!grid || !accrue) return;
    auto range = [this](const char* name) {
        const auto* box = Accrue->findChild<QLineEdit*>(QLatin1String(name));
        return box ? box->text() : QString();
    };
    // Both range texts and the daily amount come from the dialog, and PopupCells turns them into
    // cells for the side on view.
    for (const PopupCells::Cell& cell :
         PopupCells::AccrueConfirmed(ShowReceipts != 0, accrue->Accrued(), range("Range_0"), range("Range_1"),
                                     accrue->AmountDaily()))
        grid->setColumnValue(cell.Column, cell.Value);
}

void frmTransactions::DeleteRelated(qint64 Number) { CashbookRecord::DeleteRelated(env().Connection(), Number); }

void frmTransactions::mnuShowDebitsCredits_Click()
{
    DataFlexGrid* grid = DeepestGrid();
    Recordset* rs = grid ? grid->core().Recordset() : nullptr;
    // A current row with a record is needed.
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    // Nothing for the new-row line.
    if (OnStartedRow(grid) || grid->Row() >= rs->RecordCount()) return;
    // Owned for one modal run, then let go here (a window deleted on close would be gone once its
    // run returns).
    QWidget* view = WindowRegistry::instance().createOwned(QStringLiteral("frmDebitCredit"), this);
    if (!view) return;
    // The grid is held weakly, since it may be gone once the modal run returns.
    const QPointer<DataFlexGrid> back(grid);
    auto* postings = As<IDebitCreditView>(view);
    // The view is shown only when the created window is a dialog that offers it; the window is
    // deleted later in every case.
    if (auto* dialog = qobject_cast<QDialog*>(view); dialog && postings) {
        postings->ShowPostings(rs->Value(QStringLiteral("Number")).toLongLong());
        dialog->exec();
    }
    view->deleteLater();
    // Back to the row the view was asked for.
    if (back) {
        activateWindow();
        back->SetFocus();
    }
}

void frmTransactions::ShowPopupAtCell(QWidget* popup, DataFlexGrid* grid, bool modal)
{
    ::ShowPopupAtCell(this, popup, grid, modal);
}

bool frmTransactions::ShowSearchHit(const SearchHit& hit)
{
    const qint64 number = hit.number;
    const bool receipts = hit.type == SearchQuery::Receipt;
    bool shown = false;
    guarded([&] {
        // SortDate places the row in its month; a row without a readable date ends the search
        // here.
        const QVariant sortDate = Db::scalar(env().Connection(), "SELECT SortDate FROM BTransactions WHERE [Number] = ?", {number});
        const QDate day = vb::DateFromSql(sortDate);
        if (!day.isValid()) return;
        (receipts ? optReceipts : optPayments)->setChecked(true);
        if ((ShowReceipts != 0) != receipts) return; // the pending row could not be left
        int yearAt = cboYear->findData(day.year());
        // A year outside the list is appended with signals blocked, so no month is loaded yet.
        if (yearAt < 0) {
            cboYear->blockSignals(true);
            cboYear->addItem(QString::number(day.year()), day.year());
            cboYear->blockSignals(false);
            yearAt = cboYear->count() - 1;
        }
        // Both lists are set with signals blocked, so the month is loaded once, below, after the
        // levels close.
        cboYear->blockSignals(true);
        cboMonth->blockSignals(true);
        cboYear->setCurrentIndex(yearAt);
        cboMonth->setCurrentIndex(day.month() - 1);
        cboYear->blockSignals(false);
        cboMonth->blockSignals(false);
        if (!CloseLevels()) return;
        LoadMonth();
        DataFlexGrid* grid = DeepestGrid();
        // A hit not found in the loaded month is not shown.
        if (!grid->Find(QStringLiteral("Number = %1").arg(number))) return;
        grid->ScrollRowToTop();
        shown = true;
    });
    // The window comes forward only for a hit that was actually shown.
    if (shown) {
        show();
        raise();
        activateWindow();
    }
    return shown;
}

bool frmTransactions::ConfirmClose()
{
    bool ok = true;
    // Closing needs the pending row stored and every level closed, the same as changing month or
    // side.
    CommitActiveRow(ok);
    if (ok) ok = CloseLevels();
    return ok;
}

void frmTransactions::closeEvent(QCloseEvent* event)
{
    RecordScreen::closeEvent(event);
    // The client form closes with the screen, once the close is accepted.
    if (event->isAccepted() && Client) Client->close();
}

void frmTransactions::placeFilterCombo()
{
    // Over the blanks of the check box's caption, right of its tick box.
    QStyleOptionButton option;
    option.initFrom(optFilter);
    // The contents rect of the check box is the caption's area, right of its tick box.
    const QRect label = optFilter->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, optFilter);
    const int left = label.left() + 2;
    // The combo spans the width of the 30 blanks less 10, never under 60, and is centred
    // vertically: a 24-pixel box and a 20-pixel combo put it at y 2.
    const int width = qMax(60, optFilter->fontMetrics().horizontalAdvance(QString(30, QChar(' '))) - 10);
    const int height = cboFilter->sizeHint().height();
    cboFilter->setGeometry(left, qMax(0, (optFilter->height() - height) / 2), width, height);
}

void frmTransactions::resizeEvent(QResizeEvent* event)
{
    RecordScreen::resizeEvent(event);
    placeFilterCombo();
}

void frmTransactions::showEvent(QShowEvent* event)
{
    RecordScreen::showEvent(event);
    placeFilterCombo();
    // The grids of the side on view are shown again with the window.
    if (ActiveGrid)
        for (DataFlexGrid* g : *ActiveGrid) g->show();
}

// ---- Row commands, menus and buttons -----------------------------------------------------------

void frmTransactions::makeMenus()
{
    // Every menu action runs its command through guarded.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] { guarded(run); });
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); };

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuAdd = item(mnuPopup, "mnuAdd", QStringLiteral("&Add new"), [this] { cmdNew->click(); });
    mnuReverse = item(mnuPopup, "mnuReverse", QStringLiteral("&Reverse"), [this] { cmdReverse->click(); });
    mnuDelete = item(mnuPopup, "mnuDelete", QStringLiteral("&Delete"), [this] { cmdDelete->click(); });
    separator(mnuPopup, "mnuSep0");
    mnuShowDebitsCredits = item(mnuPopup, "mnuShowDebitsCredits", QStringLiteral("Show debits and credits"),
                                [this] { mnuShowDebitsCredits_Click(); });
    mnuAutoDebitsCredits = item(mnuPopup, "mnuAutoDebitsCredits", QStringLiteral("Automatically show debits and credits"), [this] {
        // Stored as "1" or "0", the form that refreshMenus reads back through Val.
        env().SaveLocalSetting(QStringLiteral("AutoShowDebitsCredits"),
                               mnuAutoDebitsCredits->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    mnuAutoDebitsCredits->setCheckable(true);
    separator(mnuPopup, "mnuSep2");
    mnuPopup->addAction(mnuContinuous);
    connect(mnuContinuous, &QAction::triggered, this, [this](bool on) {
        // Continuous entry applies to the deepest grid only; new levels copy it from the level
        // above in OpenLevel.
        if (DataFlexGrid* grid = DeepestGrid()) grid->setContinuousEntry(on);
    });

    mnuPrint = mnuPopup->addMenu(QStringLiteral("Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintCashbook = item(mnuPrint, "mnuPrintCashbook", QStringLiteral("... cashbook"), [this] { mnuPrint_Click("mnuPrintCashbook"); });
    mnuPrintBank = item(mnuPrint, "mnuPrintBank", QStringLiteral("... bank reconciliation statement"),
                        [this] { mnuPrint_Click("mnuPrintBank"); });
    mnuPrintPLBS = item(mnuPrint, "mnuPrintPLBS", QStringLiteral("... profit && loss and balance sheet"),
                        [this] { mnuPrint_Click("mnuPrintPLBS"); });
    mnuPrintBAS = item(mnuPrint, "mnuPrintBAS", QStringLiteral("... business activity statement (BAS)"),
                       [this] { mnuPrint_Click("mnuPrintBAS"); });
    separator(mnuPrint, "mnuSep1");
    // The cheque command is the cheque button's.
    mnuPrintCheque = item(mnuPrint, "mnuPrintCheque", QStringLiteral("... cheque"), [this] {
        if (cmdCheque) cmdCheque->click();
    });

    mnuTaxPopup = new QMenu(QStringLiteral("Tax"), this);
    mnuTaxPopup->setObjectName(QStringLiteral("mnuTaxPopup"));
    for (const TaxEntries::Entry& e : TaxEntries::MenuEntries()) {
        const QByteArray name = "mnuTax_" + QByteArray::number(e.index);
        // An empty caption makes a separator. Each action, separator or not, is kept under its
        // index with its tag, which mnuTax_Click hands to TaxEntries::Cells.
        QAction* a = e.caption.isEmpty() ? mnuTaxPopup->addSeparator()
                                         : item(mnuTaxPopup, name.constData(), e.caption, [this, i = e.index] { mnuTax_Click(i); });
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty(kTag, e.tag);
        mnuTax.insert(e.index, a);
    }
}

void frmTransactions::refreshMenus()
{
    if (!mnuPopup) return;
    // Ticked when the local setting reads as 1.
    mnuAutoDebitsCredits->setChecked(vb::Val(env().GetLocalSetting(QStringLiteral("AutoShowDebitsCredits"))) == 1);
    if (DataFlexGrid* grid = DeepestGrid()) mnuContinuous->setChecked(grid->ContinuousEntry());
    // A print entry waits for its reports; the cheque entry for the cheque window.
    const QList<QPair<QAction*, QString>> prints = {{mnuPrintCashbook, QStringLiteral("mnuPrintCashbook")},
                                                    {mnuPrintBank, QStringLiteral("mnuPrintBank")},
                                                    {mnuPrintPLBS, QStringLiteral("mnuPrintPLBS")},
                                                    {mnuPrintBAS, QStringLiteral("mnuPrintBAS")}};
    for (const auto& [action, entry] : prints) action->setEnabled(CashbookPrints::Available(entry, services().reportBuilders));
    // The cheque entry is visible only for payments, and enabled only when the cheque screen is
    // registered.
    mnuPrintCheque->setVisible(ShowReceipts == 0);
    mnuPrintCheque->setEnabled(WindowRegistry::instance().hasScreen(QStringLiteral("frmCheque")));
}

QPoint frmTransactions::MenuBeside(const QRect& buttonOnScreen, bool maximised)
{
    // The menu goes right of the button with a gap of 4: under its bottom edge when maximised,
    // otherwise level with its top less 1. A button at (100, 200), 80 by 24, gives (184, 224) or
    // (184, 199).
    return {buttonOnScreen.x() + buttonOnScreen.width() + 4,
            maximised ? buttonOnScreen.y() + buttonOnScreen.height() : buttonOnScreen.y() - 1};
}

void frmTransactions::popupBeside(QMenu* menu, QWidget* button)
{
    menu->popup(MenuBeside(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), isMaximized()));
}

void frmTransactions::requeryDeepest()
{
    DataFlexGrid* grid = DeepestGrid();
    Recordset* rs = grid ? grid->core().Recordset() : nullptr;
    if (!rs) return;
    // The deepest grid is requeried and refilled, then takes the focus.
    rs->Requery();
    grid->Populate();
    grid->SetFocus();
}

void frmTransactions::cmdNew_Click()
{
    // Adding leaves the filtered list.
    if (optFilter->isChecked()) {
        optFilter->setChecked(false);
        optFilter_Click();
    }
    if (!ActiveGrid) return;
    // The pending row must be stored before anything is added.
    if (!DeepestGrid()->Commit()) return;
    QCoreApplication::processEvents();
    DataFlexGrid* grid = DeepestGrid();
    QSqlDatabase db = env().Connection();

    // Under a wages or withholding parent of a payment split, the group of three lines.
    const int level = int(ActiveGrid->size()) - 1;
    WagesGroup::Kind kind = WagesGroup::Kind::None;
    QVariantMap parent;
    // Only payment lines under a current parent row can form a wages group; the parent's six
    // fields and its account's kind decide it.
    if (ShowReceipts == 0 && level > 0) {
        Recordset* above = (*ActiveGrid)[level - 1]->core().Recordset();
        if (above && !above->isEOF() && !above->isBOF()) {
            for (const char* field : {"Date", "PaymentType", "PaymentNumber", "Details", "Account", "Amount"})
                parent.insert(QLatin1String(field), above->Value(QLatin1String(field)));
            kind = WagesGroup::ParentKind(db, vb::Nz(parent.value(QStringLiteral("Account"))).toString());
        }
    }
    grid->SetFocus();
    // Any other row is a plain new row, left for the user to fill.
    if (kind == WagesGroup::Kind::None) {
        grid->AddNew();
        return;
    }

    // The lines are stored as the user's would be, without the debit and credit view after each;
    // the user's setting stays as it is.
    struct Quiet {
        CashbookSaveHandler& save;
        bool was;
        ~Quiet() { save.SuppressAutoView = was; }
    } quiet{Save, Save.SuppressAutoView};
    Save.SuppressAutoView = true;
    const QDateTime entered = services().now();
    const auto lines = WagesGroup::Lines(kind, parent, AppEnvironment::GetSetting(db, QStringLiteral("SuperLevyRate")), db);
    qint64 wage = 0;
    for (const WagesGroup::Line& line : lines) {
        Recordset* rs = grid->core().Recordset();
        const int stored = rs ? rs->RecordCount() : 0;
        // A row refused by the insert check leaves m_rowsStarted unchanged, and the group stops
        // there.
        const int started = m_rowsStarted;
        grid->AddNew();
        if (m_rowsStarted == started) break; // the insert check refused the row
        for (auto it = line.cells.begin(); it != line.cells.end(); ++it) grid->setColumnValue(it.key(), it.value());
        // Lines after the first carry the first line's Number as their reference.
        if (wage != 0) grid->setColumnValue(CashbookRowRules::PayCol::ReferenceNumber, wage);
        if (!grid->Commit()) return; // the line stays in editing with the validation's message
        rs = grid->core().Recordset();
        // The line must have added exactly one stored row with a current record; otherwise it was
        // dropped and the group ends.
        if (!rs || rs->RecordCount() != stored + 1 || rs->isEOF() || rs->isBOF()) break; // dropped
        if (wage == 0) wage = rs->Value(QStringLiteral("Number")).toLongLong();
        // Each line's SortDate is the entry time plus its offset in seconds, so the lines keep
        // their order.
        rs->setValue(QStringLiteral("SortDate"), vb::SqlDateTime(entered.addSecs(line.secondsAfter)));
        rs->Update();
    }
    // The lines in their order (wage, withholding, superannuation), the cursor in the wage's amount.
    requeryDeepest();
    // The wage line is found by its Number and the cursor is put on its amount.
    if (wage != 0 && grid->Find(QStringLiteral("Number = %1").arg(wage))) grid->setCol(CashbookRowRules::PayCol::Amount);
}

void frmTransactions::cmdReverse_Click()
{
    DataFlexGrid* grid = DeepestGrid();
    // Only a stored current row can be reversed; a pending row is committed first, and a started
    // row is left alone.
    if (!grid || !grid->Commit() || OnStartedRow(grid)) return;
    Recordset* rs = grid->core().Recordset();
    if (!rs || rs->isEOF() || rs->isBOF() || grid->Row() >= rs->RecordCount()) return;
    const qint64 number = rs->Value(QStringLiteral("Number")).toLongLong();
    try {
        // Reversal::Reverse is given the side, the user and the time.
        Reversal::Reverse(rs->Connection(), number, ShowReceipts == 0, env().UserName(), services().now());
    } catch (const AppError& e) {
        // A refusal of the rules (a banking of the drawer, a row already reversed) is titled as the
        // command, with the exclamation, as Delete's refusals are; a failure of the data file keeps
        // its number and goes to the window's guard.
        if (e.number() != 0) throw;
        prompt().msgBox(this, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Reverse"));
        return;
    }
    requeryDeepest();
    // The cursor stays on the row reversed, so a second press meets its refusal rather than
    // reversing a row the user never chose.
    grid->Find(QStringLiteral("Number = %1").arg(number));
}

void frmTransactions::cmdDelete_Click()
{
    DataFlexGrid* grid = DeepestGrid();
    if (!grid) return;
    QSqlDatabase db = env().Connection();
    QStringList companions;
    bool banking = false; // a banking of the drawer, whose takings go back to the month's top level
    // A started row has no record, so it skips the row checks, the rights check and the group
    // look-up and goes straight to removal.
    if (!OnStartedRow(grid)) {
        Recordset* rs = grid->core().Recordset();
        if (!rs || rs->isEOF() || rs->isBOF() || grid->Row() >= rs->RecordCount()) return;
        if (!UserRights::CheckMayDelete(db)) return;
        // A banking of the drawer is noted now, so the levels can be reloaded after its removal.
        banking = vb::Nz(rs->Value(QStringLiteral("ReferenceCode"))).toString() == QLatin1String(ReferenceCode::CashDrawBanking);
        // Inside a wages split a line takes the rest of its group with it.
        const int level = int(ActiveGrid->size()) - 1;
        Recordset* above = level > 0 ? (*ActiveGrid)[level - 1]->core().Recordset() : nullptr;
        // Companions come only for payment lines under a parent whose account is of a wages kind;
        // each is a criteria string for DeleteWhere.
        if (ShowReceipts == 0 && above && !above->isEOF() && !above->isBOF()
            && WagesGroup::ParentKind(db, vb::Nz(above->Value(QStringLiteral("Account"))).toString()) != WagesGroup::Kind::None)
            companions = WagesGroup::DeleteCompanions(vb::Nz(rs->Value(QStringLiteral("ReferenceCode"))).toString(),
                                                      rs->Value(QStringLiteral("Number")).toLongLong(),
                                                      vb::Nz(rs->Value(QStringLiteral("ReferenceNumber")), 0).toLongLong());
    }
    // The rows, their lines and their audit rows go together or not at all.
    const bool removed = Save.RemoveRow(db, [grid, &companions] {
        grid->Delete();
        for (const QString& criteria : companions) grid->DeleteWhere(criteria);
    });
    // The levels are reloaded when the removal failed as the save handler reports it, or when a
    // drawer banking was removed.
    if ((!removed && Save.RemovalFailed()) || (removed && banking)) ReloadLevels();
    if (DataFlexGrid* g = DeepestGrid()) g->SetFocus();
}

void frmTransactions::mnuTax_Click(int Index)
{
    // The action registered under Index in makeMenus; an unknown index does nothing.
    QAction* entry = mnuTax.value(Index);
    if (!ActiveGrid || !entry) return;
    DataFlexGrid* grid = DeepestGrid();
    const int started = m_rowsStarted;
    grid->SetFocus();
    grid->AddNew();
    if (m_rowsStarted == started) return; // refused: no row changes
    // The entry's tag picks the cells that TaxEntries fills for the side on view.
    const auto cells = TaxEntries::Cells(env().Connection(), ShowReceipts == 0, entry->property(kTag).toString());
    for (auto it = cells.begin(); it != cells.end(); ++it) grid->setColumnValue(it.key(), it.value());
}

void frmTransactions::cmdAddTax_Click()
{
    bool ok = true;
    CommitActiveRow(ok);
    if (!ok) return;
    // The captions are recomputed for the side on view each time, before the menu opens.
    for (QAction* a : std::as_const(mnuTax))
        if (!a->isSeparator()) a->setText(TaxEntries::TaxMenuCaptions(a->text(), ShowReceipts == 0));
    popupBeside(mnuTaxPopup, cmdAddTax);
}

void frmTransactions::cmdPrint_Click()
{
    bool ok = true;
    CommitActiveRow(ok);
    // The print menu opens only after the pending row is stored, with its entries enabled afresh.
    if (!ok) return;
    refreshMenus();
    popupBeside(mnuPrint, cmdPrint);
}

void frmTransactions::mnuPrint_Click(const QString& entry)
{
    CashbookPrints prints(reportEngine());
    // Print options carry from one print to the next: they are copied in, then read back after the
    // print.
    prints.Options = PrintOptions;
    const QDate month = MonthOnView();
    if (entry == QLatin1String("mnuPrintCashbook")) prints.mnuPrintCashbook(month, optFilter->isChecked(), cboFilter->currentText());
    else if (entry == QLatin1String("mnuPrintBank")) prints.mnuPrintBank(month);
    else if (entry == QLatin1String("mnuPrintPLBS")) prints.mnuPrintPLBS(month);
    else if (entry == QLatin1String("mnuPrintBAS")) prints.mnuPrintBAS(env().Connection(), month);
    PrintOptions = prints.Options;
}

void frmTransactions::cmdHelp_Click()
{
    HelpWindow::ShowPage(QStringLiteral("cashbook.html"), QStringLiteral("overview"));
}

void frmTransactions::cmdSearch_Click()
{
    frmSearch search(this);
    const bool payments = ActiveGrid == &dgPayments;
    // The side on view is offered first, then the other.
    search.Add(payments ? QStringLiteral("payment") : QStringLiteral("receipt"));
    search.Add(payments ? QStringLiteral("receipt") : QStringLiteral("payment"));
    search.exec();
}
