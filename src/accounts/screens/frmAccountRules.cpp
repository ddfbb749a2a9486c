/*
 * Edits the chart's posting rules one tree level at a time. Each level lists the rules of one
 * account's sub-accounts, joined with their descriptions, and only the Debit and Credit targets
 * can be changed. A drop-down on either column of the deepest level opens the shared picker under
 * the cell and records the column in the picker's tag. Picker_Change then writes the picked
 * account back into that column, while m_picking and the tag block changes the picker raises
 * outside such a pick. Rows are never added here, and a delete first needs the pending edit
 * committed.
 */
#include "accounts/screens/frmAccountRules.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/widgets/HelpWindow.h"

#include <QPushButton>

namespace {
// The inner join lists only accounts that already have a rule, so an account appears once Requery
// has made its rule. The trailing space lets a WHERE clause be appended directly.
const QString kSelect = QStringLiteral("SELECT BAccounts.Description, BAccounts.HasChildren, BAccountRules.* "
                                       "FROM BAccountRules INNER JOIN BAccounts ON BAccountRules.Account = BAccounts.Account ");
} // namespace

QList<ColumnDef> frmAccountRules::Columns(int level)
{
    // Only the top level shows column captions; deeper grids leave them blank, except the first
    // column, which reads Sub-accounts. The four widths add up to 1.
    const bool top = level == 0;
    auto caption = [top](const char* text) { return top ? QString::fromLatin1(text) : QString(); };
    return {
        ColumnDef{.Caption = top ? QStringLiteral("Description") : QStringLiteral("Sub-accounts"),
                  .Field = "Description", .Width = 0.4, .Locked = true, .Align = ColumnAlign::Left, .SkipFocus = true},
        ColumnDef{.Caption = caption("Account"), .Field = "Account", .Width = 0.2, .Locked = true,
                  .Align = ColumnAlign::Left, .SkipFocus = true},
        ColumnDef{.Caption = caption("Debit"), .Field = "DebitAccount", .Style = ColumnStyle::DropDown, .Width = 0.2,
                  .Align = ColumnAlign::Left, .Updateable = true},
        ColumnDef{.Caption = caption("Credit"), .Field = "CreditAccount", .Style = ColumnStyle::DropDown,
                  .Width = 0.2, .Align = ColumnAlign::Left, .Updateable = true},
    };
}

frmAccountRules::frmAccountRules(QWidget* parent)
    : AccountTreeScreen(QStringLiteral("frmAccountRules"), QStringLiteral("Account Rules"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("chart-of-accounts.html"), QStringLiteral("roles"));
    resize(680, 500);
    // Every account has its rule: nothing is added here.
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [] {});
    cmdAddNew->setToolTip(QStringLiteral("Add a new entry to the chart of accounts"));
    cmdAddNew->setEnabled(false);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    cmdDelete->setToolTip(QStringLiteral("Delete the current entry from the chart of accounts"));
    addDetailButtons();

    ApplyFontSettings(this);
    Picker = GetPicker();
    // The init tag makes Picker_Change ignore any change the picker signals before the first
    // drop-down here.
    Picker->setTag(QStringLiteral("init"));
    connect(Picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    // A dismissed picker ends the pick, so a later change from the picker is not written into the
    // grid.
    connect(Picker, &frmPicker::Dismissed, this, [this] { m_picking = false; });
    dgAccounts->OpenLevel = [this](int Index, DataFlexGrid* grid) { OpenLevel(Index, grid); };
    dgAccounts->Start(2);
}

frmAccountRules::~frmAccountRules() = default;

void frmAccountRules::OpenLevel(int index, DataFlexGrid* grid)
{
    DataFlexGridEvents& e = grid->events();
    e.DropDown = [this, index](Recordset&, int& Col) { DropDown(index, Col); };
    e.BeforeUpdate = [grid](Recordset& Row, int& Response) {
        // Only an empty Account stops the update: the user is asked whether to retry, and focus
        // goes back to the first column.
        if (!Row.Value(QStringLiteral("Account")).toString().isEmpty()) return;
        Response = GridHelper::AskRetryValidation(QStringLiteral("Account cannot be empty.\r\n"));
        grid->setCol(0);
    };
    e.BeforeDelete = [](bool& Cancel) {
        Cancel = !UserRights::CheckMayDelete(env().Connection());
    };
    // Level 0 lists the accounts whose parent is '0', with no Visible filter and no ordering.
    // Deeper levels list the visible children of the row that is current one level up, ordered by
    // StartRange.
    if (index == 0)
        bindLevel(0, grid, kSelect + QStringLiteral("WHERE ParentAccount = '0'"), {}, Columns(0));
    else
        bindLevel(index, grid, kSelect + QStringLiteral("WHERE ParentAccount = ? AND Visible <> 0 ORDER BY StartRange"),
                  {current(index - 1, QStringLiteral("Account"))}, Columns(index));
}

void frmAccountRules::cmdDelete_Click()
{
    // A pending edit that will not commit blocks the delete; after that, the grid's BeforeDelete
    // checks the user's right to delete.
    if (dgAccounts->CommitTop()) dgAccounts->Deepest()->Delete();
}

void frmAccountRules::DropDown(int index, int col)
{
    // Only the deepest grid takes a pick; drop-downs from shallower grids are ignored.
    if (index != dgAccounts->DeepestIndex()) return;
    // The state of any earlier pick is cleared first. A column other than Debit or Credit, or a
    // failure below, therefore leaves Picker_Change ignoring the picker.
    m_picking = false;
    Picker->setAction(0);
    Picker->setExtraData(QVariant());
    Picker->setTag(QString());
    if (col != 2 && col != 3) return;
    DataFlexGrid* grid = dgAccounts->Deepest();
    // Every account of the chart is offered; nothing is switched on for later uses of the picker.
    if (!guarded([&] {
            Picker->setAction(2);
            Picker->setValue(grid->Value());
        }))
        return;
    // The tag and flag are set only after the picker is ready, so the change its setValue may
    // raise during setup is not written back.
    Picker->setTag(QString::number(col));
    m_picking = true;
    showPickerAtCell(Picker, grid);
}

void frmAccountRules::Picker_Change()
{
    const QString tag = Picker->Tag();
    // Writes only during a pick that DropDown began: the flag is set, the tag holds a column, and
    // the action is the one DropDown chose.
    if (!m_picking || tag == QLatin1String("init") || tag.isEmpty() || Picker->Action() != 2) return;
    const int col = tag.toInt();
    if (col != 2 && col != 3) return;
    DataFlexGrid* grid = dgAccounts->Deepest();
    const QString value = Picker->Value().toString();
    // A value equal to the cell's current one is not written again.
    if (value != grid->ColumnValue(col).toString()) grid->setColumnValue(col, value);
}
