/*
 * Lists the data file's counters in a two-column grid and lets the user change only their next
 * numbers. Form_Load opens the recordset once from CounterRules' query and hands it to the grid.
 * The grid's event handlers refuse every insert and delete, and check each edited next number
 * before the row is written.
 */
#include "menu/screens/frmNumbers.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenProcedures.h"
#include "menu/CounterRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/widgets/HelpWindow.h"

#include <QPushButton>

namespace {
const QList<ColumnDef> kColumns = {
    {.Caption = "Description", .Field = "Description", .Width = 0.65, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Next Number", .Field = "NextNumber", .Width = 0.35, .Align = ColumnAlign::Right, .Updateable = true},
};
} // namespace

frmNumbers::frmNumbers(QWidget* parent) : RecordScreen(QStringLiteral("frmNumbers"), QStringLiteral("Starting Numbers"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("settings.html"));
    resize(480, 360);
    dgLines = addGrid(QStringLiteral("dgLines"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    Form_Load();
}

// The grid is detached from the recordset before m_rs, a member, frees it.
frmNumbers::~frmNumbers() { dgLines->setRecordset(nullptr); }

void frmNumbers::Form_Load()
{
    ApplyFontSettings(this);
    Picker = GetPicker();
    m_rs = std::make_unique<Recordset>();
    guarded([this] { m_rs->Open(env().Connection(), CounterRules::ListSql()); });

    DataFlexGridEvents& e = dgLines->events();
    // Counters come with the data file: none is added or removed here.
    e.BeforeInsert = [](int& Cancel) { Cancel = 1; };
    e.BeforeDelete = [this](bool& Cancel) {
        prompt().msgBox(this, CounterRules::DeleteRefusedMessage(), MsgBox::Information,
                        QString::fromLatin1(CounterRules::DeleteTitle));
        Cancel = true;
    };
    // The typed value is normalised and written back before the check, so the row keeps the form
    // that was checked. A database error during the check becomes the problem shown to the user.
    // When the answer is 1, the cursor returns to column 1, Next Number.
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        const QVariant next = CounterRules::Normalised(Row.Value(QStringLiteral("NextNumber")));
        Row.setValue(QStringLiteral("NextNumber"), next);
        QString problem;
        try {
            problem = CounterRules::NextNumberProblem(env().Connection(), Row.Value(QStringLiteral("Counter")).toString(),
                                                      next.toLongLong());
        } catch (const DbError& err) {
            problem = err.description();
        }
        if (problem.isEmpty()) return;
        Response = GridHelper::AskRetryValidation(problem);
        if (Response == 1) dgLines->setCol(1);
    };

    // A failed open leaves the grid without a recordset, and nothing is populated; the columns are
    // set either way.
    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setColumnSet(kColumns);
    if (m_rs->IsOpen()) dgLines->Populate();
}

// Pending grid edits are committed first; the grid's BeforeInsert handler then decides the add.
void frmNumbers::cmdAddNew_Click()
{
    if (CommitGrids()) dgLines->AddNew();
}

// As with Add New, the BeforeDelete handler answers the delete after the commit.
void frmNumbers::cmdDelete_Click()
{
    if (CommitGrids()) dgLines->Delete();
}
