/*
 * Runs the chart-of-accounts screen: BAccounts is shown level by level in drill-down grids, and
 * each level below the top lists the children of the account selected one level up. OpenLevel
 * binds each grid and wires its events: BeforeUpdate checks and writes rows through
 * AccountSaveRules, AfterInsert copies defaults from the parent, and DropDown opens the shared
 * picker for the role and tax columns. m_pickCol links a picker request to its column until
 * Picker_Change or a dismissal clears it. Closing a level records whether its parent has children,
 * and closing the window re-derives the posting rules.
 */
#include "accounts/screens/frmAccounts.h"

#include "accounts/AccountSaveRules.h"
#include "accounts/ChartRules.h"
#include "accounts/PostingRules.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/widgets/HelpWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QPushButton>

namespace {

// The three paragraphs are separated by a CRLF pair each, giving a blank line between them in the
// message box.
QString warningText()
{
    const QString br = QStringLiteral("\r\n\r\n");
    return QStringLiteral("The Chart of Accounts requires configuration before use so that the correct classification "
                          "accounts and the correct tax codes have been set against those accounts.")
        + br
        + QStringLiteral("If you are not familiar with how to do the above, please click 'Yes' for more information on "
                         "how to do so, alternatively click 'No' to enter the configuration screen.")
        + br + QStringLiteral("Click 'Cancel' to avoid seeing this warning again.");
}

} // namespace

// Column positions 0 to 6 are relied on by index in AfterInsert, DropDown and Picker_Change, so
// reordering this list breaks them. CashItem has zero width but is still bound, so AfterInsert can
// copy it from the parent.
QList<ColumnDef> frmAccounts::Columns(int level)
{
    const bool top = level == 0;
    auto caption = [top](const char* text) { return top ? QString::fromLatin1(text) : QString(); };
    // The role columns are narrow but shown, so their pickers can be reached.
    return {
        ColumnDef{.Caption = top ? QStringLiteral("Description") : QStringLiteral("Sub-accounts"),
                  .Field = "Description", .Width = 0.43, .Align = ColumnAlign::General, .Updateable = true},
        ColumnDef{.Caption = caption("Start Range"), .Field = "StartRange", .Width = 0.13,
                  .Align = ColumnAlign::Right, .Updateable = true},
        ColumnDef{.Caption = caption("End Range"), .Field = "EndRange", .Width = 0.13, .Align = ColumnAlign::Right,
                  .Updateable = true},
        ColumnDef{.Caption = caption("Data Entry"), .Field = "DataEntryRole", .Style = ColumnStyle::DropDown,
                  .Width = 0.1, .Align = ColumnAlign::Center, .Updateable = true},
        ColumnDef{.Caption = caption("Reports"), .Field = "ReportRole", .Style = ColumnStyle::DropDown, .Width = 0.09,
                  .Align = ColumnAlign::Center, .Updateable = true},
        ColumnDef{.Caption = caption("Tax Code"), .Field = "TaxCode", .Style = ColumnStyle::DropDown, .Width = 0.12,
                  .Align = ColumnAlign::Center, .Updateable = true},
        ColumnDef{.Field = "CashItem", .Width = 0, .Align = ColumnAlign::General, .Updateable = true},
    };
}

// The buttons are created before Form_Load because Form_Load calls LevelsChanged, which enables or
// disables them.
frmAccounts::frmAccounts(QWidget* parent)
    : AccountTreeScreen(QStringLiteral("frmAccounts"), QStringLiteral("Chart of Accounts"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("chart-of-accounts.html"), QStringLiteral("overview"));
    resize(720, 520);
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdAddNew->setToolTip(QStringLiteral("Add a new entry to the chart of accounts"));
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    cmdDelete->setToolTip(QStringLiteral("Delete the current entry from the chart of accounts"));
    addDetailButtons();
    Form_Load();
}

frmAccounts::~frmAccounts() = default;

// The warning appears only when DisableChartWarning reads as 0. Its default, true, converts to 1,
// so an unset setting shows nothing. Yes opens the help page, Cancel stores "1" so the warning
// stops, and No just continues into the screen.
void frmAccounts::Form_Load()
{
    ApplyFontSettings(this);
    if (env().GetLocalSetting(QStringLiteral("DisableChartWarning"), true).toInt() == 0) {
        const int answer = prompt().msgBox(this, warningText(), int(MsgBox::YesNoCancel) | int(MsgBox::Information),
                                           QStringLiteral("Chart of Accounts"));
        if (answer == MsgBox::Yes)
            HelpWindow::ShowPage(QStringLiteral("chart-of-accounts.html"), QStringLiteral("overview"));
        else if (answer == MsgBox::Cancel)
            guarded([] { env().SaveLocalSetting(QStringLiteral("DisableChartWarning"), QStringLiteral("1")); });
    }
    Picker = GetPicker();
    connect(Picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    connect(Picker, &frmPicker::Dismissed, this, [this] { m_pickCol = -1; });

    dgAccounts->OpenLevel = [this](int Index, DataFlexGrid* grid) { OpenLevel(Index, grid); };
    dgAccounts->Start(2);
    LevelsChanged();
    cmdLessDetail->setEnabled(false);
}

// Each handler captures its grid's level index, so one set of methods serves every level.
void frmAccounts::OpenLevel(int index, DataFlexGrid* grid)
{
    DataFlexGridEvents& e = grid->events();
    e.BeforeUpdate = [this, index](Recordset& Row, int& Response) { BeforeUpdate(index, Row, Response); };
    e.AfterInsert = [this, index] { AfterInsert(index); };
    e.DropDown = [this, index](Recordset&, int& Col) { DropDown(index, Col); };
    // Top-level accounts are sorted by start ascending and end descending, so a wider range comes
    // before a narrower one with the same start. Deeper levels take the code of the account
    // selected above as their parameter.
    if (index == 0)
        bindLevel(0, grid,
                  QStringLiteral("SELECT * FROM BAccounts WHERE [Level] = 0 AND Visible <> 0 ORDER BY StartRange ASC, EndRange DESC"),
                  {}, Columns(0));
    else
        bindLevel(index, grid,
                  QStringLiteral("SELECT * FROM BAccounts WHERE ParentAccount = ? AND Visible <> 0 ORDER BY StartRange"),
                  {current(index - 1, QStringLiteral("Account"))}, Columns(index));
}

// The base marks are applied first. Built-in accounts below level 0 then get FixedRowColour
// instead of the base colour, while top-level rows keep the base marks.
void frmAccounts::RowMarks(int index, Recordset& Row, QString& MarginText, quint32& BgColour)
{
    AccountTreeScreen::RowMarks(index, Row, MarginText, BgColour);
    if (index > 0 && Row.Value(QStringLiteral("Fixed")).toBool()) BgColour = FixedRowColour;
}

// Adding and deleting need an open sub-account level (deepest index above 0), matching the same
// checks in both click handlers.
void frmAccounts::LevelsChanged()
{
    AccountTreeScreen::LevelsChanged();
    const bool sub = dgAccounts->DeepestIndex() > 0;
    cmdAddNew->setEnabled(sub);
    cmdDelete->setEnabled(sub);
}

// The edited row, plus its parent's Account and CategoryAccount below level 0, goes to
// AccountSaveRules::Check. A non-zero Response keeps the row in editing; a thrown check counts as
// 1.
void frmAccounts::BeforeUpdate(int index, Recordset& Row, int& Response)
{
    AccountSaveRules::Edited row;
    row.Account = Row.Value(QStringLiteral("Account")).toString();
    row.ParentAccount = Row.Value(QStringLiteral("ParentAccount")).toString();
    row.Description = Row.Value(QStringLiteral("Description"));
    row.StartRange = Row.Value(QStringLiteral("StartRange"));
    row.EndRange = Row.Value(QStringLiteral("EndRange"));
    row.TaxCode = Row.Value(QStringLiteral("TaxCode"));
    row.Fixed = Row.Value(QStringLiteral("Fixed")).toBool();
    std::optional<AccountSaveRules::ParentRow> parent;
    if (index > 0)
        parent = AccountSaveRules::ParentRow{current(index - 1, QStringLiteral("Account")).toString(),
                                             current(index - 1, QStringLiteral("CategoryAccount")).toString()};

    QSqlDatabase db = env().Connection();
    AccountSaveRules::Outcome o;
    if (!guarded([&] { o = AccountSaveRules::Check(db, row, index, parent); })) {
        Response = 1;
        return;
    }
    Response = o.Response;
    // A check that names a column moves the cursor there, so the user lands on the field at fault.
    if (o.Col >= 0) dgAccounts->grid(index)->setCol(o.Col);
    if (Response != 0) return;
    // The renumbering, the parent's flag and the lists are written first, in one transaction; a
    // failure keeps the row in editing.
    if (!guarded([&] { AccountSaveRules::Write(db, o); })) {
        Response = 1;
        return;
    }
    // A renumbered row is stored under its new code: the row is written there.
    if (!o.RenumberFrom.isEmpty()) guarded([&] { Row.Resync(); });
    // A new row takes the code, parent, category and level that the save rules computed. The level
    // above is resynced to show what the write changed on its current row.
    if (o.IsNew) {
        Row.setValue(QStringLiteral("Account"), o.Code);
        Row.setValue(QStringLiteral("ParentAccount"), o.ParentAccount);
        Row.setValue(QStringLiteral("CategoryAccount"), o.CategoryAccount);
        Row.setValue(QStringLiteral("Level"), o.Level);
        if (Recordset* up = Level(index - 1)) guarded([up] { up->Resync(); });
    }
}

// Level 0 gets no defaults. A sub-account starts with a placeholder description, start and end
// both set to the proposed code, and roles, tax code and CashItem copied from the parent.
void frmAccounts::AfterInsert(int index)
{
    DataFlexGrid* grid = dgAccounts->grid(index);
    if (!grid || index == 0) return;
    grid->setColumnValue(0, QStringLiteral("New account"));
    const double S = current(index - 1, QStringLiteral("StartRange")).toDouble();
    const double E = current(index - 1, QStringLiteral("EndRange")).toDouble();
    double x = S;
    // If ProposeRange throws, x stays at the parent's start. For a parent of 1000 to 1999, both
    // range columns are then 1000.
    guarded([&] { x = ChartRules::ProposeRange(env().Connection(), S, E); });
    grid->setColumnValue(1, x);
    grid->setColumnValue(2, x);
    grid->setColumnValue(3, current(index - 1, QStringLiteral("DataEntryRole")));
    grid->setColumnValue(4, current(index - 1, QStringLiteral("ReportRole")));
    grid->setColumnValue(5, current(index - 1, QStringLiteral("TaxCode")));
    grid->setColumnValue(6, current(index - 1, QStringLiteral("CashItem")));
}

void frmAccounts::LevelClosing(int index)
{
    // The open account has sub-accounts while its level holds a row.
    Recordset* rs = Level(index);
    Recordset* up = Level(index - 1);
    const QVariant code = current(index - 1, QStringLiteral("Account"));
    // Nothing is written when either recordset is missing or no parent account is selected.
    // Otherwise HasChildren is stored as 1 or 0 and the parent row is resynced so it shows the
    // flag.
    if (!rs || !up || !code.isValid()) return;
    guarded([&] {
        const bool any = rs->RecordCount() > 0;
        Db::exec(env().Connection(), QStringLiteral("UPDATE BAccounts SET HasChildren = ? WHERE Account = ?"), {any ? 1 : 0, code});
        up->Resync();
    });
}

void frmAccounts::cmdAddNew_Click()
{
    // A row is added to the deepest grid only when a sub-account level is open and CommitTop
    // succeeds.
    if (dgAccounts->DeepestIndex() == 0 || !dgAccounts->CommitTop()) return;
    dgAccounts->Deepest()->AddNew();
}

// An empty or missing code, a declined confirmation or a failed delete leaves the grid as it is.
// After a delete, the level is requeried and repopulated so the row disappears.
void frmAccounts::cmdDelete_Click()
{
    const int index = dgAccounts->DeepestIndex();
    if (index == 0 || !dgAccounts->CommitTop()) return;
    const QVariant code = current(index, QStringLiteral("Account"));
    if (!code.isValid() || code.toString().isEmpty()) return;
    if (!ChartRules::ConfirmAndDelete(env().Connection(), code.toString(),
                                      current(index, QStringLiteral("Description")).toString(),
                                      current(index, QStringLiteral("Fixed")).toBool()))
        return;
    DataFlexGrid* grid = dgAccounts->Deepest();
    guarded([&] {
        Level(index)->Requery();
        grid->Populate();
    });
}

// Only the deepest grid opens the picker. Columns 3, 4 and 5 map to actions 5, 6 and 7; any other
// column only resets the picker. The reset happens before setup, so a failed setup leaves no stale
// request, and m_pickCol is set only once setup succeeds.
void frmAccounts::DropDown(int index, int col)
{
    if (index != dgAccounts->DeepestIndex()) return;
    const int action = col == 3 ? 5 : col == 4 ? 6 : col == 5 ? 7 : 0;
    m_pickCol = -1;
    Picker->setAction(0);
    Picker->setExtraData(QVariant());
    if (action == 0) return;
    DataFlexGrid* grid = dgAccounts->Deepest();
    if (!guarded([&] {
            Picker->setAction(action);
            Picker->setValue(grid->Value());
        }))
        return;
    m_pickCol = col;
    showPickerAtCell(Picker, grid);
}

// A value is taken only while a request of this screen is open for columns 3 to 5 and the picker's
// action still matches; column 4, for example, needs action 6. The cell is written only when the
// value differs, so an unchanged pick does not start an edit.
void frmAccounts::Picker_Change()
{
    if (m_pickCol < 3 || m_pickCol > 5 || Picker->Action() != m_pickCol + 2) return;
    DataFlexGrid* grid = dgAccounts->Deepest();
    const QString value = Picker->Value().toString();
    if (value != grid->ColumnValue(m_pickCol).toString()) grid->setColumnValue(m_pickCol, value);
}

// The posting rules are re-derived only if the base class accepted the close. A failure is
// reported by guarded but does not stop the window closing.
void frmAccounts::closeEvent(QCloseEvent* event)
{
    AccountTreeScreen::closeEvent(event);
    if (!event->isAccepted()) return;
    // Every account gets its posting rule, and a deleted one loses it.
    guarded([] { PostingRules::Requery(env().Connection()); });
}
