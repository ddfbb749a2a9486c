/*
 * Shows and edits one budget sheet at a time. A record navigator over the BBudget table supplies
 * the header (number, name, start date), and each completed move reloads a grid of the budget's
 * lines with forecast, actual and variance for each month. Lines with sub-accounts open into
 * further grids stacked below, one per level. dgLines and m_levels grow and shrink together, with
 * index 0 the top level, and only the last grid is active. Moving, printing, adding and closing
 * first close the open levels, comparing their sums with the line they detail, and save the
 * pending line. Two months show at a time, and the totals strip under the grids follows the same
 * offset.
 */
#include "ledger/screens/frmBudget.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/Budget.h"
#include "ledger/screens/frmNewBudget.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/Money.h"

#include <QSqlQuery>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr quint32 kActualColour = 0x80000018u;   // the system's tooltip background
constexpr quint32 kVarianceColour = 0x00D5F0FFu; // RGB 255, 240, 213
const QString kCurrency = QStringLiteral("Currency");
const QString kDash = QString(QChar(0x2013));

// Grid columns are Description, Account, then three per month: forecast at 2 + 3k, actual at 3 +
// 3k and variance at 4 + 3k. So columns 2, 5 and 8 are forecasts, while 3 and 4 are not.
bool isForecastColumn(int col) { return col >= 2 && (col - 2) % 3 == 0; }

QString money(double v) { return vb::FormatNumber(v, kCurrency); }

// The budget chooser: its list is filled again each time it opens.
QLineEdit* figureBox(QWidget* parent, const QString& name, quint32 colour)
{
    // A read-only, unfocusable figure for the totals strip. Only the actual and variance colours
    // get a background; any other colour keeps the default.
    QLineEdit* box = Kit::box(parent, name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setText(QStringLiteral("$0.00"));
    box->setFocusPolicy(Qt::NoFocus);
    if (colour == kActualColour)
        box->setStyleSheet(QStringLiteral("background: palette(tooltip-base);"));
    else if (colour == kVarianceColour)
        box->setStyleSheet(QStringLiteral("background: rgb(255, 240, 213);"));
    return box;
}
} // namespace

// The header sits above two alternative bodies, the no-budget note and the sheet (TheLot), and
// showBudget shows one of them at a time. Form_Load runs last, once every control it binds or
// connects exists.
frmBudget::frmBudget(QWidget* parent) : RecordScreen(QStringLiteral("frmBudget"), QStringLiteral("Budget"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("budgets.html"), QStringLiteral("overview"));
    resize(900, 600);

    // Header
    auto* head = new QWidget(this);
    txtNumber = Kit::box(head, QStringLiteral("txtNumber"));
    txtNumber->setReadOnly(true);
    txtName = Kit::box(head, QStringLiteral("txtName"));
    txtName->setReadOnly(true);
    txtDate = Kit::box(head, QStringLiteral("txtDate"));
    cboDate = Kit::dateDropDown(head);
    lblDesc = new QLabel(head);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    txtNumber->setMaximumWidth(90);
    txtDate->setMaximumWidth(110);
    Kit::form(head,
              {{"Budget Number", txtNumber, "Budget Name", txtName},
               {"Start Date", Kit::row({txtDate, cboDate}, true), Kit::span(lblDesc, 2)}},
              {3}, QMargins(12, 8, 12, 0), false);
    addBody(head, 0);

    // The sheet, or the note that there is none
    NoBudgets = new QWidget(this);
    NoBudgets->setObjectName(QStringLiteral("NoBudgets"));
    auto* note = new QVBoxLayout(NoBudgets);
    note->addStretch();
    for (const char* text : {"There are currently no existing budgets",
                             "Click the 'Add new' button at the bottom of the screen to create a new budget and start editing it."}) {
        auto* l = new QLabel(QString::fromUtf8(text), NoBudgets);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        note->addWidget(l);
    }
    note->addStretch();
    addBody(NoBudgets, 1);

    TheLot = new QWidget(this);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    auto* lot = new QVBoxLayout(TheLot);
    lot->setContentsMargins(8, 4, 8, 0);
    lot->setSpacing(2);
    m_gridBox = new QVBoxLayout;
    m_gridBox->setSpacing(0);
    lot->addLayout(m_gridBox, 1);

    auto* totalBox = new QWidget(TheLot);
    totalBox->setObjectName(QStringLiteral("TotalBox"));
    auto* totals = new QGridLayout(totalBox);
    totals->setContentsMargins(0, 2, 0, 2);
    totals->setHorizontalSpacing(0);
    totals->addWidget(new QLabel(QStringLiteral("Total"), totalBox), 0, 0);
    totals->addWidget(new QLabel(QStringLiteral("Cash flow"), totalBox), 1, 0);
    totals->setColumnStretch(0, 34);
    // Six boxes per row, three for each month shown. i % 3 picks forecast, actual or variance, so
    // boxes 1 and 4 take the actual colour and 2 and 5 the variance colour, matching the 3 * j
    // indexing in ShowMonths.
    for (int i = 0; i < 6; ++i) {
        const quint32 colour = i % 3 == 1 ? kActualColour : i % 3 == 2 ? kVarianceColour : 0;
        Total << figureBox(totalBox, QStringLiteral("Total_%1").arg(i), colour);
        Flow << figureBox(totalBox, QStringLiteral("Flow_%1").arg(i), colour);
        totals->addWidget(Total.last(), 0, i + 1);
        totals->addWidget(Flow.last(), 1, i + 1);
        totals->setColumnStretch(i + 1, 11);
        // Under the grid's columns: forecast, actual and variance of the two months shown.
        static const char* const figures[3] = {"forecast", "actual", "variance"};
        const QString column = QStringLiteral(" %1, %2 month shown").arg(QLatin1String(figures[i % 3]),
                                                                         i < 3 ? QStringLiteral("first") : QStringLiteral("second"));
        Total.last()->setAccessibleName(QStringLiteral("Total") + column);
        Flow.last()->setAccessibleName(QStringLiteral("Cash flow") + column);
    }
    lot->addWidget(totalBox);

    auto* sub = new QWidget(TheLot);
    sub->setObjectName(QStringLiteral("SubButtons"));
    auto* subRow = new QHBoxLayout(sub);
    subRow->setContentsMargins(0, 2, 0, 2);
    cmdFill = Kit::button(sub, QStringLiteral("cmdFill"), QStringLiteral("&Fill"));
    cmdLessDetail = Kit::button(sub, QStringLiteral("cmdLessDetail"), QStringLiteral("- Less detail"));
    cmdMoreDetail = Kit::button(sub, QStringLiteral("cmdMoreDetail"), QStringLiteral("+ More detail"));
    cmdPrevCol = Kit::button(sub, QStringLiteral("cmdPrevCol"), QStringLiteral("< previous"));
    cmdPrevCol->setToolTip(QStringLiteral("Show the previous month"));
    cmdRecalculate = Kit::button(sub, QStringLiteral("cmdRecalculate"), QStringLiteral("Re&calculate"));
    cmdRecalculate->setToolTip(QStringLiteral("Update all the figures with the latest data"));
    cmdNextCol = Kit::button(sub, QStringLiteral("cmdNextCol"), QStringLiteral("next month >"));
    cmdNextCol->setToolTip(QStringLiteral("Show the next month"));
    for (QPushButton* b : {cmdFill, cmdLessDetail, cmdMoreDetail}) subRow->addWidget(b);
    subRow->addStretch();
    for (QPushButton* b : {cmdPrevCol, cmdRecalculate, cmdNextCol}) subRow->addWidget(b);
    lot->addWidget(sub);
    addBody(TheLot, 1);

    // The fill panel
    Fill = addPanel(QStringLiteral("Fill"));
    FillLabel = new QLabel(Fill);
    FillLabel->setObjectName(QStringLiteral("FillLabel"));
    auto* fillBox = new QGridLayout(Fill);
    fillBox->addWidget(FillLabel, 0, 0, 1, 6);
    // The month check boxes run six to a row under the label: month k sits at row 1 + k / 6,
    // column k % 6, so month 7 lands at row 2, column 1.
    for (int k = 0; k < Budget::Months; ++k) {
        chkFillMonth << Kit::check(Fill, QStringLiteral("chkFillMonth_%1").arg(k), QString());
        chkFillMonth.last()->setAccessibleName(QStringLiteral("Month %1").arg(k + 1)); // until a budget names it
        fillBox->addWidget(chkFillMonth.last(), 1 + k / 6, k % 6);
    }
    cmdFillOK = Kit::button(Fill, QStringLiteral("cmdFillOK"), QStringLiteral("&OK"));
    cmdFillCancel = Kit::button(Fill, QStringLiteral("cmdFillCancel"), QStringLiteral("Ca&ncel"));
    auto* fillButtons = new QHBoxLayout;
    fillButtons->addStretch();
    fillButtons->addWidget(cmdFillOK);
    fillButtons->addWidget(cmdFillCancel);
    fillBox->addLayout(fillButtons, 3, 0, 1, 6);

    // Budgets
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { guarded([this] { cmdDelete_Click(); }); });
    cboSwitch = new DropDownCombo(Buttons, [this] { guarded([this] { refillChooser(); }); });
    cboSwitch->setObjectName(QStringLiteral("cboSwitch"));
    cboSwitch->setEditable(true);
    cboSwitch->lineEdit()->setReadOnly(true);
    cboSwitch->setMinimumWidth(160);
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("P&rint"), [this] {
        mnuPrint->popup(cmdPrint->mapToGlobal(QPoint(0, cmdPrint->height())));
    });
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add new"), [this] { cmdAddNew_Click(); }, true);
    cmdAddNew->setToolTip(QStringLiteral("Create a new budget sheet"));
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), [this] {
        mnuActions->popup(cmdActions->mapToGlobal(QPoint(0, cmdActions->height())));
    }, true);
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    // The chooser and the navigator sit on the strip beside the buttons.
    if (auto* row = qobject_cast<QBoxLayout*>(Buttons->layout()->itemAt(1)->layout())) {
        auto* load = new QLabel(QStringLiteral("Load budget:"), Buttons);
        row->insertWidget(1, load);
        row->insertWidget(2, cboSwitch);
        row->addWidget(adoSource);
    }

    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    QAction* a = mnuActions->addAction(QStringLiteral("Create new budget"), this, [this] { guarded([this] { cmdAddNew_Click(); }); });
    a->setObjectName(QStringLiteral("mnuActionNew"));
    a = mnuActions->addAction(QStringLiteral("Remove this budget"), this, [this] { guarded([this] { cmdDelete_Click(); }); });
    a->setObjectName(QStringLiteral("mnuActionRemove"));
    a = mnuActions->addAction(QStringLiteral("Cancel changes made to the current budget"), this,
                              [this] { guarded([this] { mnuActionCancel_Click(); }); });
    a->setObjectName(QStringLiteral("mnuActionCancel"));
    mnuPrint = new QMenu(QStringLiteral("Print"), this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    a = mnuPrint->addAction(QStringLiteral("Budget sheet"), this, [this] { guarded([this] { mnuPrintSheet_Click(); }); });
    a->setObjectName(QStringLiteral("mnuPrintSheet"));
    a = mnuPrint->addAction(QStringLiteral("Chart"), this, [this] { guarded([this] { mnuPrintChart_Click(); }); });
    a->setObjectName(QStringLiteral("mnuPrintChart"));

    // Each of these buttons runs its handler inside guarded. LessDetail is connected directly
    // because it runs its own risky steps through guarded.
    auto run = [this](QPushButton* b, void (frmBudget::*slot)()) {
        connect(b, &QPushButton::clicked, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    };
    run(cmdFill, &frmBudget::cmdFill_Click);
    run(cmdMoreDetail, &frmBudget::cmdMoreDetail_Click);
    connect(cmdLessDetail, &QPushButton::clicked, this, [this] { LessDetail(); });
    run(cmdPrevCol, &frmBudget::cmdPrevCol_Click);
    run(cmdNextCol, &frmBudget::cmdNextCol_Click);
    run(cmdRecalculate, &frmBudget::cmdRecalculate_Click);
    run(cmdFillOK, &frmBudget::cmdFillOK_Click);
    connect(cmdFillCancel, &QPushButton::clicked, Fill, &QWidget::hide);
    connect(cboDate, &QToolButton::clicked, this, [this] { guarded([this] { cboDate_Click(); }); });
    // The number comes from the item data that refillChooser stored. After the move, or its
    // refusal, the chooser's text goes back to the current budget's name, so it names the budget
    // actually shown.
    connect(cboSwitch, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const qint64 number = cboSwitch->itemData(index).toLongLong();
        guarded([this, number] {
            if (CloseSubDetails(0)) adoSource->FindFirst(QStringLiteral("Number = %1").arg(number));
        });
        cboSwitch->setEditText(txtName->text());
    });
    // Keeps the chooser's text in step with the bound name as the navigator moves.
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString& text) { cboSwitch->setEditText(text); });

    txtDate->installEventFilter(this);
    txtNumber->installEventFilter(this);
    Form_Load();
}

frmBudget::~frmBudget()
{
    // The level recordsets are owned by m_levels, a member destroyed before the base class deletes
    // the child grids. Detaching them here keeps the grids from holding pointers to freed
    // recordsets.
    for (DataFlexGrid* g : dgLines) g->setRecordset(nullptr);
}

void frmBudget::Form_Load()
{
    ApplyFontSettings(this);
    // Grid 0 is the top level and is never removed by closeLevel. m_levels gets its matching entry
    // here, whose rs showBudget fills.
    dgLines << newGrid(0);
    dgLines.first()->setHeadLines(2); // month name over figure
    m_gridBox->addWidget(dgLines.first(), 1);
    m_levels.resize(1);

    RecordNavigator::Events& e = adoSource->events();
    // A move is refused when an open level won't close, the pending line can't be saved or the
    // typed start date doesn't parse.
    e.WillMove = [this](bool& Cancel) {
        if (!CloseSubDetails(0) || !SaveSheet(true) || !headerDateOk()) Cancel = true;
    };
    e.MoveComplete = [this] { showBudget(); };
    e.Error = [this](const QString& description) {
        prompt().msgBox(this, description, MsgBox::Critical, windowTitle());
    };
    adoSource->bind(txtNumber, QStringLiteral("Number"));
    adoSource->bind(txtName, QStringLiteral("BudgetName"));
    adoSource->bind(txtDate, QStringLiteral("Date"), true);
    // Starts on the last budget in number order when any budgets exist.
    if (adoSource->setRecordSource(env().Connection(), QStringLiteral("SELECT * FROM BBudget ORDER BY [Number]"))
        && adoSource->RecordCount() > 0)
        adoSource->MoveLast();
    Picker = GetPicker();
    if (Picker) {
        Picker->setTag(QStringLiteral("init"));
        // The picker's Change writes a date into the header only after cboDate_Click has set the
        // tag to "combo" and the action to 1. The tag starts as "init", so changes before that are
        // ignored.
        connect(Picker, &frmPicker::Change, this, [this] {
            if (Picker->Tag() == QLatin1String("combo") && Picker->Action() == 1 && !vb::IsNull(Picker->Value()))
                txtDate->setText(vb::FormatDate(vb::DateFromSql(Picker->Value()), QStringLiteral("dd/mm/yyyy")));
        });
        // When the picker closes, focus comes back to this window if it is still shown.
        connect(Picker, &frmPicker::Dismissed, this, [this] {
            if (isVisible()) activateWindow();
        });
    }
}

// Level 0 has full captions. Deeper levels leave them blank except "Sub-accounts", since they sit
// under the top grid's headings. Month columns start at width 0, and ShowMonths widens the two
// months in view.
QList<ColumnDef> frmBudget::columns(int level) const
{
    const QDate start = startDate();
    QList<ColumnDef> cols;
    cols << ColumnDef{.Caption = level == 0 ? QStringLiteral("Description") : QStringLiteral("Sub-accounts"),
                      .Field = QStringLiteral("Description"), .Width = 0.2, .Locked = true,
                      .Align = ColumnAlign::Left, .SkipFocus = true};
    cols << ColumnDef{.Caption = level == 0 ? QStringLiteral("Account") : QString(),
                      .Field = QStringLiteral("Account"), .Width = 0.14, .Locked = true, .Align = ColumnAlign::Left,
                      .SkipFocus = true};
    for (int k = 0; k < Budget::Months; ++k) {
        // The CRLF splits each month caption over the top grid's two head lines: the month name,
        // then the figure's name.
        const QString month = level == 0 ? Budget::MonthName(start, k) + QStringLiteral("\r\n") : QString();
        auto caption = [&](const char* what) { return level == 0 ? month + QLatin1String(what) : QString(); };
        cols << ColumnDef{.Caption = caption("Forecast"), .Field = QStringLiteral("Forecast_%1").arg(k), .Width = 0,
                          .Format = kCurrency, .Align = ColumnAlign::Right, .Updateable = true};
        cols << ColumnDef{.Caption = caption("Actual"), .Field = QStringLiteral("Actual_%1").arg(k), .Width = 0,
                          .Locked = true, .Format = kCurrency, .Align = ColumnAlign::Right,
                          .BackColor = kActualColour, .SkipFocus = true};
        // Locked, but written: a forecast edit sets the variance beside it.
        cols << ColumnDef{.Caption = caption("Variance"), .Field = QStringLiteral("Variance_%1").arg(k), .Width = 0,
                          .Locked = true, .Format = kCurrency, .Align = ColumnAlign::Right,
                          .BackColor = kVarianceColour, .SkipFocus = true, .Updateable = true};
    }
    return cols;
}

DataFlexGrid* frmBudget::newGrid(int index)
{
    auto* grid = new DataFlexGrid(TheLot);
    grid->setObjectName(QStringLiteral("dgLines_%1").arg(index));
    DataFlexGridEvents& e = grid->events();
    // The budget fixes the rows, so inserting and deleting are always cancelled.
    e.BeforeInsert = [](int& Cancel) { Cancel = 1; };
    e.BeforeDelete = [](bool& Cancel) { Cancel = true; };
    e.Current = [](Recordset& Row, QString& MarginText, quint32&, QString&) {
        if (Row.Value(QStringLiteral("HasChildren")).toBool()) MarginText = QStringLiteral("+");
    };
    // Only the active grid opens a level, and only from a line with sub-accounts. Its margin shows
    // a dash while the level is open.
    e.RowClick = [this, grid](Recordset& Row) {
        if (grid != activeGrid() || !Row.Value(QStringLiteral("HasChildren")).toBool()) return;
        grid->setMarginText(kDash);
        guarded([this] { cmdMoreDetail_Click(); });
    };
    // Fill is enabled only while a forecast column is being edited.
    e.BeforeColEdit = [this](int& ColIndex, int&) { cmdFill->setEnabled(isForecastColumn(ColIndex - 1)); };
    // The typed forecast is converted with the row's Multiplier before it is stored. A line whose
    // sub-accounts are shown takes its figures from them, so the edit is undone: the old value
    // goes back and Response is set to 1.
    e.BeforeColUpdate = [this, grid](int& ColIndex, QVariant& OldValue, QVariant& newValue, int& Response) {
        if (!isForecastColumn(ColIndex)) return;
        Recordset* rs = grid->Recordset();
        newValue = Budget::StoredForecast(newValue.toDouble(), rs->Value(QStringLiteral("Multiplier")).toInt());
        const QString account = grid->ColumnValue(1).toString();
        if (rs->Value(QStringLiteral("HasChildren")).toBool()
            && Budget::HasShownSubDetails(env().Connection(), budgetNumber(), account)) {
            prompt().msgBox(this, QString::fromLatin1(Budget::SubDetailsMessage), MsgBox::Information,
                            QString::fromLatin1(Budget::SubDetailsTitle));
            grid->setColumnValue(ColIndex, OldValue);
            Response = 1;
        }
    };
    // Sets the variance two columns over to actual minus the new forecast. For example, actual 420
    // and forecast 500 give -80.
    e.AfterColUpdate = [grid](int& ColIndex, QVariant&, QVariant& newValue) {
        if (!isForecastColumn(ColIndex)) return;
        grid->setColumnValue(ColIndex + 2, grid->ColumnValue(ColIndex + 1).toDouble() - newValue.toDouble());
    };
    return grid;
}

qint64 frmBudget::budgetNumber() const
{
    // 0 stands for no current budget: no open recordset, or the cursor before the first row or
    // after the last.
    Recordset* rs = adoSource->recordset();
    if (!rs || !rs->IsOpen() || rs->isEOF() || rs->isBOF()) return 0;
    return rs->Value(QStringLiteral("Number")).toLongLong();
}

QDate frmBudget::startDate() const
{
    // A date typed in the header wins over the stored one, so months and captions follow an
    // unsaved change. An unparsable entry falls back to the record's date.
    const QDate typed = vb::ParseDate(txtDate->text());
    if (typed.isValid()) return typed;
    Recordset* rs = adoSource->recordset();
    if (!rs || !rs->IsOpen() || rs->isEOF() || rs->isBOF()) return QDate();
    return vb::DateFromSql(rs->Value(QStringLiteral("Date")));
}

void frmBudget::showBudget()
{
    const int count = adoSource->RecordCount();
    adoSource->setCaption(Budget::NavigatorCaption(adoSource->Position(), count));
    // Both a record and a non-zero number are needed. Otherwise the note replaces the sheet, and
    // the top grid drops its recordset before the level entry releases it.
    const bool any = count > 0 && budgetNumber() != 0;
    TheLot->setVisible(any);
    NoBudgets->setVisible(!any);
    cmdActions->setEnabled(any);
    cmdPrint->setEnabled(any);
    cmdDelete->setEnabled(any);
    Fill->hide();
    if (!any) {
        dgLines.first()->setRecordset(nullptr);
        m_levels.front().rs.reset();
        return;
    }
    try {
        const qint64 number = budgetNumber();
        const QDate start = startDate();
        lblDesc->setText(Budget::Description(txtName->text(), start));
        auto rs = std::make_unique<Recordset>();
        rs->Open(env().Connection(), Budget::TopLevelSql(), {number});
        DataFlexGrid* grid = dgLines.first();
        // The grid takes the raw pointer before ownership moves into the level entry. Moving the
        // unique_ptr leaves the recordset at the same address.
        grid->setRecordset(rs.get());
        m_levels.front().rs = std::move(rs);
        grid->setColumnSet(columns(0));
        for (int k = 0; k < Budget::Months; ++k) {
            // Each fill check box keeps the month name in its Tag property, which cmdFill_Click
            // puts into the fill label.
            chkFillMonth[k]->setProperty("Tag", Budget::MonthName(start, k));
            chkFillMonth[k]->setText(Budget::MonthName(start, k, true));
            chkFillMonth[k]->setAccessibleName(Budget::MonthName(start, k));
        }
        grid->Populate();
        // A newly shown budget always starts at its first two months, with previous disabled and
        // next enabled below.
        m_offset = 0;
        ShowMonths(0);
    } catch (const AppError& err) {
        prompt().msgBox(this, err.description(), MsgBox::Critical,
                        QStringLiteral("Error %1 in %2").arg(err.number()).arg(objectName()));
    }
    cmdPrevCol->setEnabled(false);
    cmdNextCol->setEnabled(true);
    cmdLessDetail->setEnabled(dgLines.size() > 1);
}

void frmBudget::ShowMonths(int offset)
{
    // The offset is the first of the two months shown, kept between 0 and Months - 2. Only month
    // columns 3 * offset + 2 through 3 * offset + 7 get a width, so offset 1 shows columns 5 to
    // 10, months 1 and 2. Grids without the full column set are skipped.
    m_offset = qBound(0, offset, Budget::Months - 2);
    for (DataFlexGrid* grid : dgLines) {
        if (grid->Cols() < 2 + 3 * Budget::Months) continue;
        for (int c = 2; c < grid->Cols(); ++c)
            grid->Columns(c).Width = c >= 3 * m_offset + 2 && c <= 3 * m_offset + 7 ? 0.11 : 0;
        grid->Resize();
    }
    const qint64 number = budgetNumber();
    if (number == 0) return;
    // The totals strip reads the header again. Box 3 * j shows the forecast, 3 * j + 1 the actual
    // and 3 * j + 2 the variance of month offset + j, with the cash flow row taken from
    // Budget::CashFlow.
    const Budget::Header h = Budget::ReadHeader(env().Connection(), number);
    for (int j = 0; j < 2; ++j) {
        const int m = m_offset + j;
        const Budget::Flow f = Budget::CashFlow(h, m);
        Total[3 * j]->setText(money(h.forecast[m]));
        Total[3 * j + 1]->setText(money(h.actual[m]));
        Total[3 * j + 2]->setText(money(h.variance[m]));
        Flow[3 * j]->setText(money(f.forecast));
        Flow[3 * j + 1]->setText(money(f.actual));
        Flow[3 * j + 2]->setText(money(f.variance));
    }
}

void frmBudget::cmdPrevCol_Click()
{
    // The buttons are set from the offset ShowMonths actually kept, and 10 is the highest offset
    // these buttons allow.
    ShowMonths(qMax(m_offset - 1, 0));
    cmdPrevCol->setEnabled(m_offset != 0);
    cmdNextCol->setEnabled(m_offset != 10);
}

void frmBudget::cmdNextCol_Click()
{
    ShowMonths(qMin(m_offset + 1, 10));
    cmdPrevCol->setEnabled(m_offset != 0);
    cmdNextCol->setEnabled(m_offset != 10);
}

// Saves the active grid's pending line and, unless NoHeaderUpdate, the header row; a failure of
// either is shown and keeps the sheet where it is.
bool frmBudget::SaveSheet(bool NoHeaderUpdate)
{
    // Only the active grid can hold an edit, since the lower levels are disabled. Both a thrown
    // error and a Commit that returns false stop here with false.
    DataFlexGrid* grid = activeGrid();
    bool saved = true;
    if (grid && grid->Recordset()) {
        saved = false;
        if (!guarded([&] { saved = grid->Commit(); }) || !saved) return false;
    }
    if (NoHeaderUpdate) return true;
    if (!headerDateOk() || !adoSource->SaveBoundFields()) return false;
    // After the header is saved, the navigator is refreshed if it has records.
    if (adoSource->RecordCount() > 0) adoSource->Refresh();
    return true;
}

// The start date is saved with the header row when the sheet moves or prints: an emptied or
// unreadable date is refused before it could reach the budget.
bool frmBudget::headerDateOk()
{
    // With no budget there is nothing to save, so the check passes.
    if (budgetNumber() == 0 || vb::ParseDate(txtDate->text().trimmed()).isValid()) return true;
    prompt().msgBox(this, QStringLiteral("The start date \"%1\" is not a date. Please enter it as dd/mm/yyyy.").arg(txtDate->text()),
                    MsgBox::Exclamation, windowTitle());
    return false;
}

void frmBudget::cmdFill_Click()
{
    DataFlexGrid* grid = activeGrid();
    if (!grid || grid->Row() < 0) return;
    // The source month comes from the column the cursor is in. Every later month starts checked,
    // and the source month itself can't be chosen. Its index is kept in the panel's Tag for OK.
    const int m = Budget::FillSourceMonth(grid->Col());
    FillLabel->setText(QStringLiteral("Select the columns to be filled with the %1 forecast value:")
                           .arg(chkFillMonth[m]->property("Tag").toString()));
    for (int k = 0; k < Budget::Months; ++k) {
        chkFillMonth[k]->setEnabled(k != m);
        chkFillMonth[k]->setChecked(k >= m);
    }
    Fill->setProperty("Tag", m);
    showPanel(Fill);
}

void frmBudget::cmdFillOK_Click()
{
    DataFlexGrid* grid = activeGrid();
    // The panel is hidden before the checks, so a lost row or an out-of-range month closes it with
    // nothing filled.
    const int m = Fill->property("Tag").toInt();
    Fill->hide();
    if (!grid || grid->Row() < 0 || m < 0 || m >= Budget::Months) return;
    // Copies the source forecast into each checked month's forecast column: source month 2 is read
    // from column 8, and month 5 is written at column 17. Budget::FillSubDetails gives the line's
    // sub-accounts the same fill.
    const double v = grid->ColumnValue(2 + 3 * m).toDouble();
    QList<int> months;
    for (int j = 0; j < Budget::Months; ++j)
        if (j != m && chkFillMonth[j]->isChecked()) {
            months << j;
            grid->setColumnValue(2 + 3 * j, v);
        }
    Budget::FillSubDetails(env().Connection(), budgetNumber(), grid->ColumnValue(1).toString(), m, months);
}

void frmBudget::cmdMoreDetail_Click()
{
    // The pending line is saved first, because the grid below is disabled while the new level is
    // open.
    if (!SaveSheet(true)) return;
    DataFlexGrid* below = activeGrid();
    if (!below || !below->Recordset() || below->Row() < 0) return;
    // The level details the line the cursor is on, reached by its key; its row is found again by
    // its bookmark.
    below->core().MoveToRow(below->Row() + 1);
    const QString parent = below->Recordset()->Value(QStringLiteral("Account")).toString();
    const QVariant parentRow = below->Recordset()->Bookmark();
    const qint64 number = budgetNumber();

    // Sub-lines are opened by budget number and parent account. When none exist yet, they are
    // created and the query is run again.
    auto rs = std::make_unique<Recordset>();
    rs->Open(env().Connection(), Budget::SubLevelSql(), {number, parent});
    if (rs->isEOF() && Budget::CreateSubRows(env().Connection(), number, parent) > 0)
        rs->Open(env().Connection(), Budget::SubLevelSql(), {number, parent});

    // The new level's index equals the number of grids before it, so dgLines and m_levels stay the
    // same length.
    const int level = int(dgLines.size());
    Level entry;
    // The grid below keeps its height in the entry for closeLevel. It then shrinks to its heading
    // plus one row, scrolls so the detailed line stays in view, and is disabled.
    entry.height = below->height();
    entry.parent = parent;
    entry.parentRow = parentRow;
    below->setFixedHeight(int(below->RowHeight() * (below->HeadLines() + 1)) + 1 + 2 * below->BorderStyle());
    below->ScrollRowToTop();
    below->setEnabled(false);

    DataFlexGrid* grid = newGrid(level);
    grid->setRecordset(rs.get());
    entry.rs = std::move(rs);
    m_levels.push_back(std::move(entry));
    dgLines << grid;
    // The corner shows the level number, for example "1." for the first sub-level. ShowMonths then
    // gives the new grid the same two months as the grids above.
    grid->setCornerText(QStringLiteral("%1.").arg(level));
    grid->setColumnSet(columns(level));
    grid->setHeadLines(0.25);
    grid->Populate();
    m_gridBox->addWidget(grid, 1);
    grid->show();
    ShowMonths(m_offset);
    cmdMoreDetail->setEnabled(true);
    cmdLessDetail->setEnabled(true);
    grid->SetFocus();
}

// Closes the active level after comparing its month totals with the line it details; false
// when the user keeps it open or its pending line cannot be saved.
bool frmBudget::LessDetail()
{
    if (!SaveSheet(true)) return false;
    bool result = true;
    if (dgLines.size() > 1) {
        DataFlexGrid* grid = activeGrid();
        DataFlexGrid* below = dgLines[dgLines.size() - 2];
        const qint64 number = budgetNumber();
        double sums[Budget::Months] = {};
        QStringList accounts;
        bool allZero = true;
        if (grid->Recordset()) {
            // A clone is summed so the grid's own cursor stays on its row. A level whose forecasts
            // are all zero, including an empty one, has its rows removed from the budget instead
            // of being compared.
            std::unique_ptr<Recordset> copy = grid->Recordset()->Clone();
            for (copy->MoveFirst(); !copy->isEOF(); copy->MoveNext()) {
                accounts << copy->Value(QStringLiteral("Account")).toString();
                for (int k = 0; k < Budget::Months; ++k) {
                    const double v = copy->Value(QStringLiteral("Forecast_%1").arg(k)).toDouble();
                    sums[k] += v;
                    if (v != 0) allZero = false;
                }
            }
        }
        if (allZero) {
            if (!guarded([&] { Budget::RemoveRows(env().Connection(), number, accounts); })) return false;
        } else {
            // The parent line is found again by the bookmark taken when the level opened. Months
            // whose difference rounds to zero through Money::Four are not reported.
            Recordset* line = below->Recordset();
            line->setBookmark(m_levels.back().parentRow);
            QList<Budget::Discrepancy> differ;
            const QDate start = startDate();
            for (int k = 0; k < Budget::Months; ++k) {
                const double p = line->Value(QStringLiteral("Forecast_%1").arg(k)).toDouble();
                if (Money::Four(p - sums[k]) != 0) differ << Budget::Discrepancy{Budget::MonthName(start, k), sums[k], p};
            }
            if (!differ.isEmpty()) {
                // Cancel is the default button. OK writes each month's sum into the parent line;
                // Cancel keeps the level open and makes the result false.
                const int answer = prompt().msgBox(this, Budget::DiscrepancyQuestion(differ),
                                                   int(MsgBox::OKCancel) | int(MsgBox::Information) | int(MsgBox::DefaultButton2),
                                                   QString::fromLatin1(Budget::DiscrepancyTitle));
                if (answer == MsgBox::OK) {
                    for (int k = 0; k < Budget::Months; ++k) line->setValue(QStringLiteral("Forecast_%1").arg(k), sums[k]);
                } else {
                    result = false;
                }
            }
            if (!guarded([&] {
                    if (line->Mode() != EditMode::None) line->Update();
                }))
                return false;
        }
        // The level closes only when no difference was refused.
        if (result) closeLevel();
    }
    cmdMoreDetail->setEnabled(true);
    cmdLessDetail->setEnabled(dgLines.size() > 1);
    if (activeGrid() && activeGrid()->isVisible()) activeGrid()->SetFocus();
    return result;
}

void frmBudget::closeLevel()
{
    // The grid is detached before the level entry releases its recordset. The grid below then gets
    // back its saved height, its input and its "+" margin, and is refreshed to show figures the
    // level may have changed.
    DataFlexGrid* grid = dgLines.takeLast();
    const int height = m_levels.back().height;
    grid->setRecordset(nullptr);
    m_gridBox->removeWidget(grid);
    delete grid;
    m_levels.pop_back();
    DataFlexGrid* below = activeGrid();
    below->setMinimumHeight(0);
    below->setMaximumHeight(QWIDGETSIZE_MAX);
    if (height > 0) below->resize(below->width(), height);
    below->setEnabled(true);
    below->setMarginText(QStringLiteral("+"));
    below->Refresh();
}

bool frmBudget::CloseSubDetails(int level)
{
    // Closes the levels above the given one, last first, and stops at the first that stays open.
    // With three grids and level 0, LessDetail runs at most twice.
    if (int(dgLines.size()) - 1 <= level) return true;
    prompt().busy(true);
    bool ok = true;
    while (ok && int(dgLines.size()) - 1 > level) ok = LessDetail();
    prompt().busy(false);
    return ok;
}

void frmBudget::cmdRecalculate_Click()
{
    if (!CloseSubDetails(0)) return;
    const qint64 number = budgetNumber();
    // Recalculation needs a current budget and a date typed in the header. An empty or unparsable
    // date is refused with a message.
    const QDate start = vb::ParseDate(txtDate->text());
    if (number == 0) return;
    if (!start.isValid()) {
        prompt().msgBox(this, QStringLiteral("The start date \"%1\" is not a date.").arg(txtDate->text()), MsgBox::Exclamation,
                        windowTitle());
        return;
    }
    prompt().busy(true);
    const bool done = guarded([&] { Budget::RecalculateBudget(env().Connection(), env().UserName(), number, start); });
    prompt().busy(false);
    if (!done) return;
    // The offset is taken before the refresh and shown again after it, with the buttons set to
    // match.
    const int offset = m_offset;
    adoSource->Refresh();
    ShowMonths(offset);
    cmdPrevCol->setEnabled(m_offset != 0);
    cmdNextCol->setEnabled(m_offset != 10);
}

void frmBudget::cmdAddNew_Click()
{
    // A start date the move to the new budget would refuse is refused before the budget is made.
    if (!CloseSubDetails(0) || !SaveSheet(true) || !headerDateOk()) return;
    // Budget::ReadNewBudget parses the dialog's three texts. After the refresh, the navigator
    // moves to the last record in number order.
    frmNewBudget dialog(this);
    dialog.exec();
    if (dialog.Cancelled) return;
    const Budget::NewBudget b = Budget::ReadNewBudget(dialog.txtName->text(), dialog.txtDate->text(), dialog.txtBalance->text());
    Budget::CreateBudget(env().Connection(), b);
    adoSource->Refresh();
    adoSource->MoveLast();
}

void frmBudget::cmdDelete_Click()
{
    const qint64 number = budgetNumber();
    if (number == 0 || !CloseSubDetails(0)) return;
    // When DeleteBudget returns false, the screen is left as it is.
    if (!Budget::DeleteBudget(env().Connection(), number)) return;
    // What was typed over the budget's header goes with the budget: the move away saves nothing.
    adoSource->ShowBoundFields();
    adoSource->Refresh();
    // With no budget left, no move takes place, so showBudget is called directly to show the note.
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else showBudget();
}

void frmBudget::mnuActionCancel_Click()
{
    if (!CloseSubDetails(0)) return;
    // Puts the stored header values back in the boxes and reloads the sheet from the data file.
    adoSource->ShowBoundFields();
    showBudget();
}

void frmBudget::mnuPrintSheet_Click() { print(false); }
void frmBudget::mnuPrintChart_Click() { print(true); }

void frmBudget::print(bool chart)
{
    // Unlike a move, printing saves the header too, so the report reads the name and dates as
    // shown.
    if (!CloseSubDetails(0) || !SaveSheet(false)) return;
    const qint64 number = budgetNumber();
    if (number == 0) return;
    // One options dialog serves both prints. The flag asks for a chart type or a detail level,
    // kept in m_options from one print to the next.
    long flags = chart ? ReportEngine::ChartTypeFlag : ReportEngine::DetailFlag;
    if (reportEngine().ShowOptions(flags, m_options) != ReportEngine::Confirmed) return;
    const QString start = txtDate->text();
    // The print gets the start date as typed and the end date that Budget::EndDate derives from
    // it.
    const QDate end = Budget::EndDate(vb::ParseDate(start));
    if (chart) {
        std::shared_ptr<ReportChart> c = reportEngine().OpenChart(QStringLiteral("ChartBudget"));
        c->SetParameter(QStringLiteral("startdate"), start);
        c->SetParameter(QStringLiteral("enddate"), end);
        c->SetParameter(QStringLiteral("number"), number);
        c->SetParameter(QStringLiteral("charttype"), qlonglong(m_options->ChartType));
        c->ShowDocument();
    } else {
        std::shared_ptr<ReportDocument> d = reportEngine().OpenReport(QStringLiteral("budget"));
        d->SetParameter(QStringLiteral("startdate"), start);
        d->SetParameter(QStringLiteral("enddate"), end);
        d->SetParameter(QStringLiteral("number"), number);
        d->SetParameter(QStringLiteral("detail"), qlonglong(m_options->Detail));
        d->ShowDocument();
    }
}

void frmBudget::refillChooser()
{
    // Clearing the list also clears the edit text, so the shown name is put back afterwards. Each
    // item carries its budget number as data for the activated handler.
    const QString shown = cboSwitch->currentText();
    cboSwitch->clear();
    QSqlQuery q = Db::exec(env().Connection(), "SELECT BudgetName, [Number] FROM BBudget ORDER BY BudgetName");
    while (q.next()) cboSwitch->addItem(q.value(0).toString(), q.value(1));
    cboSwitch->setEditText(shown);
}

void frmBudget::cboDate_Click()
{
    if (!Picker) return;
    // Marks the picker's next change as this screen's date, starts it on the typed date or today,
    // and places it over the drop-down button.
    Picker->setTag(QStringLiteral("combo"));
    Picker->setAction(1);
    const QDate date = vb::ParseDate(txtDate->text());
    Picker->setValue(date.isValid() ? date : services().now().date());
    const QPoint at = cboDate->mapToGlobal(QPoint(0, 0));
    Picker->PlaceAt(QRect(at, cboDate->size()));
}

bool frmBudget::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the number or the start date moves on as Tab does.
    if ((watched == txtDate || watched == txtNumber) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

bool frmBudget::ConfirmClose()
{
    // Closing needs the pending line saved and every level closed; either refusal keeps the screen
    // open.
    if (!SaveSheet(true)) return false;
    if (txtNumber->isVisible()) txtNumber->setFocus();
    return CloseSubDetails(0);
}
