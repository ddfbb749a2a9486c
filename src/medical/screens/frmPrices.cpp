/*
 * Shows the schedule of fees (table MPrices, read in rowid order) in an editable grid once the
 * screen is built. The grid hooks give a new row its starting values, set the gap column to the
 * fee less the Medicare amount whenever either changes, and stamp each row with the practice's
 * top-level medical income account before it is saved, refusing the save when no such account is
 * set up. Add New and Delete first commit pending edits through CommitGrids, and Delete also needs
 * the user's delete right.
 */
#include "medical/screens/frmPrices.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/SystemRoles.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QPushButton>

namespace {
// The column order fixes the indexes the hooks use: 0 item, 1 description, 2 fee, 3 Medicare, 4
// gap, 5 Repat. Reordering the columns would break AfterInsert and AfterColUpdate.
const QList<ColumnDef> kPriceColumns = {
    GridHelper::NewColumnDef("Item", "ItemCode", "", 0.1, 0, false, 1, false, true, 0),
    GridHelper::NewColumnDef("Description", "Description", "", 0.5, 0, false, 9, false, true, 0),
    GridHelper::NewColumnDef("Fee", "Fee", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Medicare", "Medicare", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Gap", "Gap", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Repat", "Repat", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
};

constexpr char NoIncomeAccount[] =
    "The practice's income account is not set up in the chart of accounts, so the fee cannot be saved.";

// The value is read through its text, so a cell holding either a number or a string can be added
// up.
double priceAmount(const QVariant& v) { return vb::ToNumber(v.toString()); }
} // namespace

frmPrices::frmPrices(QWidget* parent)
    : RecordScreen(QStringLiteral("frmPrices"), QStringLiteral("Schedule of fees"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("fees.html"), QStringLiteral("overview"));
    resize(700, 420);
    dgAccounts = addGrid(QStringLiteral("dgAccounts"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    dgAccounts->AddRowByButton(cmdAddNew);
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    Form_Load();
}

// The grid is detached before m_rs is destroyed along with the members, so it never keeps a
// pointer to a destroyed recordset.
frmPrices::~frmPrices() { dgAccounts->setRecordset(nullptr); }

void frmPrices::Form_Load()
{
    ApplyFontSettings(this);
    m_rs = std::make_unique<Recordset>();
    // If the open fails, m_rs stays closed, and the grid then gets its columns but no recordset
    // and no rows.
    guarded([this] { m_rs->Open(env().Connection(), QStringLiteral("SELECT * FROM MPrices ORDER BY rowid")); });

    dgAccounts->events().AfterInsert = [this] {
        dgAccounts->setColumnValue(0, QStringLiteral("0"));
        dgAccounts->setColumnValue(1, QStringLiteral("New item"));
        // Columns 2 to 5 (fee, Medicare, gap, Repat) start at "0.00".
        for (int c = 2; c <= 5; ++c) dgAccounts->setColumnValue(c, QStringLiteral("0.00"));
    };
    // The gap follows the fee and the Medicare rebate; a gap typed by hand stays until either changes.
    dgAccounts->events().AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant&) {
        // Only edits to the fee or the Medicare column set the gap: a fee of 80.00 and a Medicare
        // amount of 50.00 give a gap of 30.00. A gap typed by hand is left alone.
        if (ColIndex == 2 || ColIndex == 3)
            dgAccounts->setColumnValue(4, priceAmount(dgAccounts->ColumnValue(2)) - priceAmount(dgAccounts->ColumnValue(3)));
    };
    dgAccounts->events().BeforeUpdate = [this](Recordset& Row, int& Response) {
        // The account is looked up on each save, so an account set up while the screen is open is
        // used.
        const QString account = env().GetSystemAccount(SystemRole::TopLevelMedicalIncome);
        if (account.isEmpty()) {
            prompt().msgBox(this, QString::fromLatin1(NoIncomeAccount), MsgBox::Exclamation, QStringLiteral("Schedule of fees"));
            // Response 1 keeps the row from being saved until the account exists.
            Response = 1;
            return;
        }
        Row.setValue(QStringLiteral("Account"), account);
    };

    if (m_rs->IsOpen()) dgAccounts->setRecordset(m_rs.get());
    dgAccounts->setColumnSet(kPriceColumns);
    if (m_rs->IsOpen()) dgAccounts->Populate();
}

void frmPrices::cmdAddNew_Click()
{
    // A refused pending edit stops the new row from being added.
    if (CommitGrids()) dgAccounts->AddNew();
}

void frmPrices::cmdDelete_Click()
{
    // Pending edits are committed before the delete, and the delete is skipped when no row is
    // current.
    if (!CommitGrids() || dgAccounts->Row() < 0) return;
    if (UserRights::CheckMayDelete(env().Connection())) dgAccounts->Delete();
}
