/*
 * The worksheets screen. A navigator steps through imported bank statements, and for the current
 * one two grids show its payment and receipt lines, one at a time after the view switch. Moving to
 * another worksheet, switching the view, printing, uploading, adding and closing all first store
 * the line being edited through CommitActiveGrid and stop when it refuses. wireLines wires each
 * grid's events once, answered by WorksheetLineRules; drop-downs open the shared picker, whose
 * picks come back through Picker_Change, and a double-click on a payee opens the client form. The
 * screen owns the recordsets behind the grids and detaches the grids before each one is released.
 */
#include "bankimport/screens/frmWorksheets.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/BankUpload.h"
#include "bankimport/WorksheetLineRules.h"
#include "bankimport/screens/frmImportBank.h"
#include "bankimport/screens/frmImportNewType.h"
#include "cashbook/CashbookLookups.h"
#include "cashbook/ClientLookup.h"
#include "cashbook/SimilarRows.h"
#include "cktButton.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/GridCellValue.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReportEngine.h"
#include "platform/ReportRun.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Import Transactions");

ColumnDef column(const char* caption, const char* field, const char* format, double width, ColumnStyle style,
                 ColumnAlign align)
{
    // Every column is marked updateable; what may really change is decided by BeforeColEdit and
    // the line rules.
    return ColumnDef{.Caption = QString::fromLatin1(caption), .Field = QString::fromLatin1(field), .Style = style,
                     .Width = width, .Format = QString::fromLatin1(format), .Align = align, .Updateable = true};
}

// The "Tag" property is how optView_Click marks a radio button whose next toggle is to be ignored.
QString tagOf(QWidget* w) { return w->property("Tag").toString(); }

// A grid's marker for the type-ahead: "NoChange" leaves the next change of the cell text alone.
const char kTag[] = "Tag";

// The field of the current line of a grid; Null when the grid stands on no line.
QVariant lineValue(DataFlexGrid* grid, const char* field)
{
    ::Recordset* rs = grid->Recordset();
    // With no recordset or no current line the answer is an invalid QVariant, which the callers
    // treat as Null.
    if (!rs || rs->isEOF() || rs->isBOF()) return {};
    return rs->Value(QLatin1String(field));
}

} // namespace

QList<ColumnDef> frmWorksheets::PaymentColumns()
{
    // The positions here must match WorksheetLineRules::PayCol: Date 1, PaymentType 2,
    // PaymentNumber 3, Description 4, Account 5; Consolidate has width 0.
    return {
        column("Import", "WillImport", "", 0.10, ColumnStyle::CheckBox, ColumnAlign::Left),
        column("Date", "Date", "dd/mm/yyyy", 0.16, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Payment Type", "PaymentType", "", 0.12, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Reference", "PaymentNumber", "", 0.08, ColumnStyle::Text, ColumnAlign::Left),
        column("Payee", "Description", "", 0.30, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Account", "Account", "", 0.12, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Amount", "Amount", "$#,##0.00", 0.12, ColumnStyle::Text, ColumnAlign::Right),
        column("", "Consolidate", "", 0, ColumnStyle::Text, ColumnAlign::General),
    };
}

QList<ColumnDef> frmWorksheets::AssociationColumns()
{
    // Each association pairs a description (From) with the account (To) that earlier uploads chose
    // for it.
    return {column("Description", "From", "", 0.7, ColumnStyle::Text, ColumnAlign::Left),
            column("Account", "To", "", 0.3, ColumnStyle::Text, ColumnAlign::Left)};
}

QList<ColumnDef> frmWorksheets::ReceiptColumns()
{
    // The positions here must match WorksheetLineRules::RecCol: Date 1, Description 2, Account 3;
    // Details is plain text, as the line rules give it no picker.
    return {
        column("Import", "WillImport", "", 0.10, ColumnStyle::CheckBox, ColumnAlign::Left),
        column("Date", "Date", "dd/mm/yyyy", 0.16, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Details", "Description", "", 0.50, ColumnStyle::Text, ColumnAlign::Left),
        column("Account", "Account", "", 0.12, ColumnStyle::DropDown, ColumnAlign::Left),
        column("Amount", "Amount", "$#,##0.00", 0.12, ColumnStyle::Text, ColumnAlign::Right),
        column("", "Consolidate", "", 0, ColumnStyle::Text, ColumnAlign::General),
    };
}

frmWorksheets::frmWorksheets(QWidget* parent) : RecordScreen(QStringLiteral("frmWorksheets"), Title, parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("bank-import.html"), QStringLiteral("worksheets"));
    resize(820, 540);
    Header->setCaption(QStringLiteral("Transactions"));

    // The import date on the left, the view switch and the upload on the right.
    auto* top = new QWidget(this);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 8, 8, 0);
    Label = new QLabel(QStringLiteral(" Import date"), top);
    Label->setObjectName(QStringLiteral("Label"));
    txtRefNumber = Kit::box(top, QStringLiteral("txtRefNumber"));
    txtRefNumber->setMaxLength(20);
    txtRefNumber->setReadOnly(true);
    txtRefNumber->setFixedWidth(150);
    Filters = new QFrame(top);
    Filters->setObjectName(QStringLiteral("Filters"));
    auto* f = new QHBoxLayout(Filters);
    f->setContentsMargins(0, 0, 0, 0);
    optPayments = new QRadioButton(QStringLiteral("Pa&yments"), Filters);
    optPayments->setObjectName(QStringLiteral("optPayments"));
    optPayments->setToolTip(QStringLiteral("Show payment transactions (expenses) (Alt + P)"));
    optReceipts = new QRadioButton(QStringLiteral("&Receipts"), Filters);
    optReceipts->setObjectName(QStringLiteral("optReceipts"));
    optReceipts->setToolTip(QStringLiteral("Show receipt transactions (income) (Alt + R)"));
    cmdImport = Kit::button(Filters, QStringLiteral("cmdImport"), QStringLiteral("&Upload this worksheet now"));
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    f->addWidget(optPayments);
    f->addWidget(optReceipts);
    f->addSpacing(12);
    f->addWidget(cmdImport);
    bar->addWidget(Label);
    bar->addWidget(txtRefNumber);
    bar->addStretch();
    bar->addWidget(Filters);
    addBody(top, 0);

    dgPayments = addGrid(QStringLiteral("dgPayments"));
    dgReceipts = addGrid(QStringLiteral("dgReceipts"));
    wireLines(dgPayments, true);
    wireLines(dgReceipts, false);
    // The receipts grid starts hidden, since payments is the first view.
    dgReceipts->hide();

    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("Add &new"), [this] {
        // The line being edited is stored first; a refused line keeps the current worksheet and no
        // import starts.
        if (CommitActiveGrid()) Add();
    });
    cmdAddNew->setToolTip(QStringLiteral("Import a new bank sheet"));
    cmdEditAssociations = addButton(QStringLiteral("cmdEditAssociations"), QStringLiteral("A&ssociations"),
                                    [this] { cmdEditAssociations_Click(); });
    adoSource = new RecordNavigator(Buttons);
    adoSource->setObjectName(QStringLiteral("adoSource"));
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    adoSource->setMinimumWidth(240);
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));
    placeWidget(adoSource, true);
    cmdPrint = new cktButton(Buttons, QStringLiteral("cmdPrint"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setCaption(QStringLiteral(" &Print"));
    cmdPrint->setFixedSize(cmdAddNew->sizeHint().width() + 10, cmdAddNew->sizeHint().height());
    cmdPrint->setEnabled(false);
    connect(cmdPrint, &cktButton::Click, this, [this] { cmdPrint_Click(); });
    placeWidget(cmdPrint, true);

    // The associations panel, hidden until asked for.
    AssociationsBox = addPanel(QStringLiteral("AssociationsBox"));
    auto* associationsLabel = new QLabel(QStringLiteral("Edit associations:"), AssociationsBox);
    associationsLabel->setObjectName(QStringLiteral("Label"));
    dgAssociations = new DataFlexGrid(AssociationsBox);
    dgAssociations->setObjectName(QStringLiteral("dgAssociations"));
    dgAssociations->setMinimumSize(480, 260);
    // Deleting an association needs the user's delete right; the line grids refuse all deletes in
    // wireLines.
    dgAssociations->events().BeforeDelete = [](bool& Cancel) {
        if (!UserRights::CheckMayDelete(env().Connection())) Cancel = true;
    };
    cmdAssociationsDelete = Kit::button(AssociationsBox, QStringLiteral("cmdAssociationsDelete"), QStringLiteral("D&elete association"));
    cmdAssociationsOK = Kit::button(AssociationsBox, QStringLiteral("cmdAssociationsOK"), QStringLiteral("&OK"));
    auto* panel = new QVBoxLayout(AssociationsBox);
    panel->setContentsMargins(12, 10, 12, 10);
    panel->addWidget(associationsLabel);
    panel->addWidget(dgAssociations, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(cmdAssociationsDelete);
    panelButtons->addWidget(cmdAssociationsOK);
    panel->addLayout(panelButtons);
    connect(cmdAssociationsDelete, &QPushButton::clicked, this, [this] { cmdAssociationsDelete_Click(); });
    connect(cmdAssociationsOK, &QPushButton::clicked, this, [this] { cmdAssociationsOK_Click(); });

    connect(optPayments, &QRadioButton::toggled, this, [this](bool on) { if (on) optView_Click(false); });
    connect(optReceipts, &QRadioButton::toggled, this, [this](bool on) { if (on) optView_Click(true); });

    // Form_Load
    ApplyFontSettings(this);
    Picker = GetPicker();
    // The picker is shared, so its Tag is cleared; Picker_Change takes picks only once
    // Grid_DropDown has set it to "grid".
    Picker->setTag(QString());
    connect(Picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    connect(Picker, &frmPicker::Dismissed, this, [this] { Picker_Dismissed(); });
    // The client form, where the program has one; it belongs to this screen.
    WindowRegistry& windows = WindowRegistry::instance();
    // Without a registered client form, Client stays null and the payee double-click does nothing.
    if (windows.hasScreen(QStringLiteral("frmClients"))) {
        Client = windows.createOwned(QStringLiteral("frmClients"), this);
        if (auto* clients = As<IClientForm>(Client)) {
            clients->ReadClients();
            clients->OnDismissed(this, [this] { onClientDismissed(); });
        }
    }
    // Moving to another worksheet is refused while the edited line cannot be stored.
    adoSource->events().WillMove = [this](bool& Cancel) {
        if (!CommitActiveGrid()) Cancel = true;
    };
    adoSource->events().MoveComplete = [this] { adoSource_MoveComplete(); };
    adoSource->events().Error = [this](const QString& description) {
        prompt().msgBox(this, description, int(MsgBox::OKOnly) | int(MsgBox::Critical), windowTitle());
    };
    // While Loaded is false, a move handled by adoSource_MoveComplete updates the caption,
    // commands and date but loads no lines.
    Loaded = false;
    guarded([this] { adoSource->setRecordSource(env().Connection(), BankStatementStore::StatementsSql()); });
    Loaded = true;
    // With worksheets present the screen opens on the last one.
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    // ActiveGrid must be set before optPayments is checked: the toggle runs optView_Click, which
    // commits and hides the active grid before showing the payments grid.
    ActiveGrid = dgPayments;
    optPayments->setChecked(true);
}

frmWorksheets::~frmWorksheets()
{
    // The navigator's handlers are cleared first, so nothing raised during teardown reaches this
    // screen.
    adoSource->events() = {};
    if (Client) Client->deleteLater();
    // The grids let go of the recordsets before the members owning them are destroyed, after this
    // body.
    dgPayments->setRecordset(nullptr);
    dgReceipts->setRecordset(nullptr);
    dgAssociations->setRecordset(nullptr);
}

qint64 frmWorksheets::CurrentStatement() const
{
    Recordset* rs = adoSource->recordset();
    // 0 stands for no worksheet; callers test it as false.
    if (!rs || rs->isEOF() || rs->isBOF()) return 0;
    return rs->Value(QStringLiteral("Number")).toLongLong();
}

void frmWorksheets::adoSource_MoveComplete()
{
    const int count = adoSource->RecordCount();
    // On the third of five worksheets the caption reads " worksheet 3 of 5".
    adoSource->setCaption(count > 0 ? QStringLiteral(" worksheet %1 of %2").arg(adoSource->Position()).arg(count)
                                    : QStringLiteral(" no worksheets"));
    Recordset* rs = adoSource->recordset();
    const bool on = CurrentStatement() != 0;
    EnableCommands();
    txtRefNumber->setText(on ? vb::FormatDate(vb::DateFromSql(rs->Value(QStringLiteral("Date"))), QStringLiteral("d mmmm yyyy"))
                             : QString());
    // During construction only the caption, the commands and the date are updated.
    if (!Loaded) return;
    // With no worksheet current the grids are emptied, so no line of a removed worksheet stays on view.
    guarded([this] { LoadLines(); });
}

void frmWorksheets::EnableCommands()
{
    // The worksheet's commands need a worksheet; the associations are always there.
    const bool on = CurrentStatement() != 0;
    cmdDelete->setEnabled(on);
    cmdImport->setEnabled(on);
    cmdPrint->setEnabled(on);
}

void frmWorksheets::wireLines(DataFlexGrid* grid, bool payment)
{
    using namespace WorksheetLineRules;
    DataFlexGridEvents& e = grid->events();
    // The lines come from the statement: none is added or removed here.
    e.BeforeInsert = [](int& Cancel) { Cancel = 1; };
    e.BeforeDelete = [](bool& Cancel) { Cancel = true; };
    // An uploaded line is not edited again, its tick included; a line that cannot be read is.
    e.BeforeColEdit = [grid](int&, int& Response) {
        try {
            if (!MayEdit(lineValue(grid, "Imported"))) Response = 1;
        } catch (const AppError&) {
        }
    };
    e.BeforeColUpdate = [](int& ColIndex, QVariant&, QVariant& newValue, int& Response) {
        // Only the Date column is checked as it is left; it sits at position 1 in both grids.
        if (ColIndex == PayCol::Date) Response = CheckDateCell(newValue);
    };
    e.RowChange = [this, grid] {
        // Reset first, so a failed read counts as not ticked and a passing line will then be
        // ticked.
        WillImportOnEntry = false;
        try {
            WillImportOnEntry = vb::Nz(lineValue(grid, "WillImport"), false).toBool();
        } catch (const AppError&) {
        }
    };
    e.BeforeUpdate = [this, grid, payment](Recordset& Row, int& Response) {
        const LineCheck check = CheckLine(payment, Row, WillImportOnEntry);
        Response = check.response;
        // A refused line puts the cursor on its leftmost failing column; a passing line leaves
        // column -1 and the cursor stays.
        if (check.column >= 0) grid->setCol(check.column);
    };
    e.CellChange = [this, grid, payment] { guarded([&] { Grid_CellChange(grid, payment); }); };
    // Backspace and Delete set the grid's marker, so the next cell change is not completed.
    e.KeyDown = [this, grid](int& KeyCode, int&) { MarkNoChange(grid, KeyCode); };
    e.DropDown = [this, grid, payment](Recordset&, int& ColIndex) {
        const int col = ColIndex;
        guarded([&] { Grid_DropDown(grid, payment, col); });
    };
    e.MouseMove = [grid](int&, int&, float&, float& y) {
        // The tooltip shows only over the heading rows, whose height is the row height times the
        // number of head lines.
        const bool heading = y < grid->RowHeight() * grid->HeadLines();
        grid->setToolTip(heading ? QString::fromLatin1(CashbookLookups::HeaderToolTip) : QString());
    };
    e.Current = [](Recordset& Row, QString&, quint32& BgColour, QString&) {
        // Only a non-zero colour replaces the background, so lines not uploaded keep the grid's
        // own.
        if (const quint32 colour = LineColour(Row.Value(QStringLiteral("Imported")))) BgColour = colour;
    };
    // Only the payments grid has the payee look-up.
    if (payment) e.DblClick = [this, grid] { Grid_DblClick(grid); };
}

void frmWorksheets::MarkNoChange(DataFlexGrid* grid, int KeyCode)
{
    // Backspace and Delete: the characters removed are not completed again.
    if (KeyCode == 8 || KeyCode == 46) grid->setProperty(kTag, QStringLiteral("NoChange"));
}

void frmWorksheets::Grid_CellChange(DataFlexGrid* grid, bool payment)
{
    // After Backspace or Delete this change is skipped and the marker cleared, so the next typed
    // character completes again; an empty cell only clears the marker.
    if (grid->property(kTag).toString().contains(QLatin1String("NoChange")) || grid->Text().isEmpty()) {
        grid->setProperty(kTag, QString());
        return;
    }
    const QString source = WorksheetLineRules::CompletionSource(payment, grid->Col(), grid->Text(), services().today());
    QSqlDatabase none;
    AutoComplete(grid, source, QString(), none);
}

void frmWorksheets::Grid_DropDown(DataFlexGrid* grid, bool payment, int ColIndex)
{
    // The picker is reset before the column is looked up, so a column without a picker leaves
    // action 0, which Picker_Change ignores.
    Picker->setAction(0);
    Picker->setExtraData(QString());
    Picker->setTag(QStringLiteral("grid"));
    const WorksheetLineRules::DropDown what = WorksheetLineRules::DropDownFor(payment, ColIndex);
    if (what.action == 0) return;
    Picker->setAction(what.action);
    if (!what.extraData.isEmpty()) Picker->setExtraData(what.extraData);
    // The picker shows the cell's value; the Change this raises is not a pick.
    m_pickerOurs = false;
    Picker->setValue(grid->ColumnValue(ColIndex));
    // When the picker has dropped its action after taking the value, nothing is shown and
    // m_pickerOurs stays false.
    if (Picker->Action() == 0) return;
    m_pickerOurs = true;
    // Account lists open with their right edge on the cell's, the others with their left edge.
    ShowPickerAtCell(Picker, grid, what.rightAligned);
}

void frmWorksheets::Picker_Change()
{
    // Only a picker this screen opened on a grid cell fills anything, and only into the grid on
    // view.
    if (!m_pickerOurs || Picker->Action() == 0 || Picker->Tag() != QLatin1String("grid") || !ActiveGrid) return;
    // The column follows the grid on view: action 2 fills column 5 in payments and column 3 in
    // receipts.
    const int column = WorksheetLineRules::PickColumn(ActiveGrid == dgPayments, Picker->Action());
    if (column < 0) return;
    const QVariant value = Picker->Value();
    // The value the cell holds already leaves the line as it was.
    const QVariant cell = ActiveGrid->ColumnValue(column);
    if (GridCellValue::SameValue(vb::Nz(cell), vb::Nz(value))) return;
    ActiveGrid->setColumnValue(column, value);
}

void frmWorksheets::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    m_pickerOurs = false;
    // Focus returns to the screen only when it is still visible.
    if (isVisible()) activateWindow();
}

void frmWorksheets::Grid_DblClick(DataFlexGrid* grid)
{
    // The client form comes with the invoices; without it there is no look-up.
    if (!Client || grid->Col() != WorksheetLineRules::PayCol::Description) return;
    // Uploaded lines get no look-up, just as they cannot be edited.
    if (!WorksheetLineRules::MayEdit(lineValue(grid, "Imported"))) return;
    const QString payee = vb::Nz(grid->Value()).toString();
    if (payee.isEmpty()) return;
    QString code;
    // An error in the look-up or an empty code stops here without opening the form.
    if (!guarded([&] { code = ClientLookup::FindOrAdd(env().Connection(), payee); }) || code.isEmpty()) return;
    // The line's Number is kept so the client's name goes back only to this line.
    m_clientLine = lineValue(grid, "Number").toLongLong();
    ShowClientForm(Client, code);
}

void frmWorksheets::Client_Dismissed()
{
    const qint64 line = m_clientLine;
    // Cleared first, so a second dismissal without a new look-up does nothing.
    m_clientLine = 0;
    if (!Client || !line) return;
    const IClientForm* clients = As<IClientForm>(Client);
    const QString code = clients ? clients->ClientNumber() : QString();
    if (code.isEmpty()) return; // no client, or it was deleted
    // Only into the line the form was opened from, while it is still the current one.
    if (lineValue(dgPayments, "Number").toLongLong() != line) return;
    guarded([&] {
        // With no client row the scalar is invalid and the line is left unchanged.
        const QVariant name = Db::scalar(env().Connection(), QStringLiteral("SELECT [Name] FROM BClients WHERE [Number] = ?"), {code});
        if (!name.isValid()) return;
        dgPayments->setColumnValue(WorksheetLineRules::PayCol::Description, vb::Nz(name).toString());
    });
}

void frmWorksheets::cmdPrint_Click()
{
    const qint64 statement = CurrentStatement();
    if (!statement || !CommitActiveGrid()) return;
    // From the moment the statement was imported to today.
    const QVariant stored = adoSource->recordset()->Value(QStringLiteral("Date"));
    // The stored Date may arrive as a QDateTime or as text; text is read as yyyy-MM-dd HH:mm:ss
    // from its first 19 characters, so fractions of a second after them are dropped.
    QDateTime imported = stored.typeId() == QMetaType::QDateTime
                             ? stored.toDateTime()
                             : QDateTime::fromString(stored.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A value neither form reads falls back to the start of its day.
    if (!imported.isValid()) imported = vb::DateFromSql(stored).startOfDay();
    using ReportRun::Fixed;
    std::shared_ptr<ReportOptions> none;
    guarded([&] {
        // The report runs from the worksheet's import moment to today, with the worksheet's number
        // so its lines follow the statement.
        ReportRun::Show(reportEngine(), none, 0, QStringLiteral("BankStatement"),
                        {Fixed(QStringLiteral("StartDate"), imported), Fixed(QStringLiteral("EndDate"), services().today()),
                         Fixed(QStringLiteral("ImportStatement"), statement)});
    });
}

void frmWorksheets::LoadLines()
{
    const qint64 statement = CurrentStatement();
    // The grids let go of the old recordsets before the members release them.
    dgPayments->setRecordset(nullptr);
    dgReceipts->setRecordset(nullptr);
    m_payments.reset();
    m_receipts.reset();
    if (!statement) {
        // No worksheet, no lines: the grids stand empty, without the blank row a new line is typed into.
        dgPayments->setColumnSet(PaymentColumns());
        dgReceipts->setColumnSet(ReceiptColumns());
        // Clear empties the grids after the column sets are in place, so the headings stay on
        // view.
        dgPayments->Clear();
        dgReceipts->Clear();
        return;
    }
    // Each grid gets its own recordset, kept in the member so it outlives this call; the column
    // set is applied after the recordset and before Populate.
    const auto fill = [&](DataFlexGrid* grid, std::unique_ptr<Recordset>& keep, bool payments) {
        auto lines = std::make_unique<Recordset>();
        lines->Open(env().Connection(), BankStatementStore::LinesSql(payments), {statement});
        grid->setRecordset(lines.get());
        keep = std::move(lines);
        grid->setColumnSet(payments ? PaymentColumns() : ReceiptColumns());
        grid->Populate();
    };
    fill(dgPayments, m_payments, true);
    fill(dgReceipts, m_receipts, false);
}

bool frmWorksheets::CommitActiveGrid()
{
    // No active grid or no current line means nothing to store, which counts as stored.
    if (!ActiveGrid) return true;
    Recordset* rs = ActiveGrid->Recordset();
    if (!rs || rs->isEOF()) return true;
    bool committed = false;
    // An error in Commit leaves committed false, so every caller stops.
    guarded([&] { committed = ActiveGrid->Commit(); });
    return committed;
}

void frmWorksheets::optView_Click(bool receipts)
{
    QRadioButton* clicked = receipts ? optReceipts : optPayments;
    QRadioButton* other = receipts ? optPayments : optReceipts;
    // A button marked IGNORE was checked by the switch-back below, so its toggle does not commit
    // again.
    if (tagOf(clicked) == QLatin1String("IGNORE")) return;
    if (!CommitActiveGrid()) {
        // The line being edited could not be stored: the view on show stays.
        SetControlTag(other, QStringLiteral("IGNORE"));
        other->setChecked(true);
        SetControlTag(other, QString());
        return;
    }
    // CurrentView 1 is receipts and 0 payments; ShowActiveGrid reads it.
    CurrentView = receipts ? 1 : 0;
    ShowActiveGrid();
}

void frmWorksheets::ShowActiveGrid()
{
    if (ActiveGrid) {
        // A refused commit keeps the grid on view and the title as they were.
        if (!CommitActiveGrid()) return;
        ActiveGrid->hide();
    }
    if (CurrentView != 0) {
        ActiveGrid = dgReceipts;
        setWindowTitle(Title + QStringLiteral(" (receipts)"));
    } else {
        ActiveGrid = dgPayments;
        setWindowTitle(Title + QStringLiteral(" (payments)"));
    }
    ActiveGrid->show();
    ActiveGrid->raise();
}

void frmWorksheets::showEvent(QShowEvent* event)
{
    RecordScreen::showEvent(event);
    // Form_Activate
    if (ActiveGrid) ActiveGrid->show();
}

bool frmWorksheets::ConfirmClose()
{
    // Closing is refused while either the edited line or the associations cannot be stored.
    if (!CommitActiveGrid()) return false;
    bool committed = true;
    // The associations grid has a recordset only after the panel has been opened once.
    if (dgAssociations->Recordset()) guarded([&] { committed = dgAssociations->Commit(); });
    return committed;
}

void frmWorksheets::cmdEditAssociations_Click()
{
    guarded([this] {
        // A fresh recordset on each opening; the grid is switched to it before the member releases
        // the earlier one.
        auto associations = std::make_unique<Recordset>();
        associations->Open(env().Connection(), BankStatementStore::AssociationsSql());
        dgAssociations->setRecordset(associations.get());
        m_associations = std::move(associations);
        dgAssociations->setColumnSet(AssociationColumns());
        dgAssociations->Populate();
        showPanel(AssociationsBox);
    });
}

void frmWorksheets::cmdAssociationsOK_Click()
{
    bool committed = false;
    guarded([&] { committed = dgAssociations->Commit(); });
    // The panel stays open while a change cannot be stored.
    if (committed) AssociationsBox->hide();
}

void frmWorksheets::cmdAssociationsDelete_Click()
{
    guarded([this] { dgAssociations->Delete(); });
}

void frmWorksheets::cmdDelete_Click()
{
    const qint64 statement = CurrentStatement();
    // Deleting needs a worksheet and the user's delete right; the question defaults to No.
    if (!statement || !UserRights::CheckMayDelete(env().Connection())) return;
    if (prompt().msgBox(this, QStringLiteral("Are you sure you want to permanently delete this worksheet? Note that this action "
                                       "will not delete any transactions which have already been imported."),
                        int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                        QStringLiteral("Confirmation"))
        != MsgBox::Yes)
        return;
    // The lines on view go with the worksheet, edits pending included.
    dgPayments->setRecordset(nullptr);
    dgReceipts->setRecordset(nullptr);
    m_payments.reset();
    m_receipts.reset();
    guarded([&] { BankStatementStore::DeleteStatement(env().Connection(), statement); });
    // Requery refreshes the navigator and moves to the last worksheet, if any remain.
    guarded([this] { Requery(); });
}

void frmWorksheets::Requery()
{
    adoSource->Refresh();
    // With worksheets left the navigator stands on the last one; with none it is left as Refresh
    // put it.
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
}

bool frmWorksheets::Add()
{
    QString bank;
    bool autoClassify = true;
    {
        // The dialog lives only in this block, so it is gone before the file is chosen.
        frmImportBank dialog(this);
        dialog.exec();
        if (dialog.Cancelled) return false;
        bank = dialog.Value();
        autoClassify = dialog.AutoClassify();
    }
    const QString path = prompt().openFile(this, QStringLiteral("Select a file to import"),
                                           QStringLiteral("Comma separated values|*.csv"), UserDocumentsFolder());
    // An empty path means the file choice was cancelled; nothing is imported and nothing
    // refreshed.
    if (path.isEmpty()) return false;
    const bool imported = ImportBankStatement(bank, path, autoClassify);
    // Events queued during the import are handled before the navigator is refreshed.
    QCoreApplication::processEvents();
    // The navigator is refreshed whether or not the import succeeded.
    guarded([this] { Requery(); });
    return imported;
}

bool frmWorksheets::ImportBankStatement(const QString& Bank, const QString& Filename, bool AutoClassify)
{
    ImportCallbacks callbacks;
    callbacks.AskNewType = [this](const QString& word) {
        // One dialog for the import, filled again for each word.
        if (!m_newType) m_newType = new frmImportNewType(this);
        m_newType->setValue(word);
        m_newType->exec();
        // After a cancel Action answers "ignore" and Value is empty.
        return NewTypeAnswer{m_newType->Action(), m_newType->Value()};
    };
    bool imported = false;
    // An import that throws or does not report ok counts as not imported.
    guarded([&] { imported = ::ImportBankStatement(env().Connection(), Bank, Filename, AutoClassify, callbacks).ok(); });
    // The dialog is freed after each import, so the next import creates a new one.
    delete m_newType;
    m_newType = nullptr;
    return imported;
}

void frmWorksheets::cmdImport_Click()
{
    const qint64 statement = CurrentStatement();
    if (!statement || !CommitActiveGrid()) return;
    if (prompt().msgBox(this, QString::fromLatin1(BankUpload::Warning),
                        int(MsgBox::YesNo) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton2), QStringLiteral("Warning"))
        != MsgBox::Yes) {
        // Declining changes nothing and returns focus to the buttons.
        Buttons->setFocus();
        return;
    }
    // One possible-duplicate dialog asked about every line with similar rows.
    QWidget* similar = WindowRegistry::instance().createOwned(QString::fromLatin1(SimilarRows::DialogName), this);
    // Without the similar-rows dialog registered, nothing is uploaded.
    if (!similar) {
        prompt().msgBox(this, QString::fromLatin1(SimilarRows::DialogMissing), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        QStringLiteral("Import"));
        return;
    }
    // The unique_ptr deletes the dialog on every return below.
    const std::unique_ptr<QWidget> owned(similar);
    SimilarRows::Request request;
    request.explanation = QStringLiteral("To avoid duplicate entries, please check these transactions carefully and if "
                                         "one of them matches the transaction being imported, press 'Skip'. Otherwise, "
                                         "press the 'New transaction' button to import the transaction anyway.");
    request.caption = QStringLiteral("Transaction being imported");
    request.confirmText = QStringLiteral("&Skip");
    request.cancelText = QStringLiteral("&New transaction");
    // Called for each line that has similar rows; confirmed is the "&Skip" button, so true marks
    // the line a duplicate.
    const auto isDuplicate = [&](const BankUpload::Line& line, const QList<BankUpload::SimilarRow>& rows) {
        request.rows = rows;
        request.account = line.Account;
        request.details = line.Description;
        request.date = line.Date;
        request.amount = line.Amount;
        return SimilarRows::Ask(similar, request).confirmed;
    };
    BankUpload::Counts counts;
    // If the upload throws, the lines are not reloaded and no summary is shown.
    if (!guarded([&] { counts = BankUpload::Upload(env().Connection(), statement, env().UserName(), isDuplicate); })) return;
    // Reloading shows the uploaded lines coloured and locked before the summary is given.
    guarded([this] { LoadLines(); });
    prompt().msgBox(this, BankUpload::Summary(counts), int(MsgBox::OKOnly) | int(MsgBox::Information), QStringLiteral("Import"));
}
