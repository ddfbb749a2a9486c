/*
 * Shows the UTaxCodes table in an editable grid with Add New and Delete. The grid hooks fill a new
 * row's rate from the sales rate setting, check each row through TaxRules before it is stored, and
 * store a renamed code together with the renaming of its uses inside one transaction. Delete
 * commits pending edits, then needs delete rights and no problem reported by TaxRules. The screen
 * owns the recordset m_rs and detaches it from the grid on destruction.
 */
#include "ledger/screens/frmTaxCodes.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/TaxRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QPushButton>

namespace {
// Widths are fractions of the grid, 0.15 + 0.70 + 0.15 = 1, and the rate shows as a percentage
// with two decimals.
const QList<ColumnDef> kTaxCodeColumns = {
    GridHelper::NewColumnDef("Code", "Code", "", 0.15, 0, false, 1, false, true, 0),
    GridHelper::NewColumnDef("Description", "Description", "", 0.70, 0, false, 1, false, true, 0),
    GridHelper::NewColumnDef("Rate", "Rate", "0.00%", 0.15, 0, false, 7, false, true, 0),
};
} // namespace

frmTaxCodes::frmTaxCodes(QWidget* parent) : RecordScreen(QStringLiteral("frmTaxCodes"), QStringLiteral("Tax Codes"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("tax-codes.html"), QStringLiteral("overview"));
    resize(560, 380);
    dgLines = addGrid(QStringLiteral("dgLines"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    Form_Load();
}

// Members are destroyed after this body, so the grid lets go of m_rs before the recordset it
// points to is freed.
frmTaxCodes::~frmTaxCodes() { dgLines->setRecordset(nullptr); }

void frmTaxCodes::Form_Load()
{
    ApplyFontSettings(this);
    m_rs = std::make_unique<Recordset>();
    // If the open fails, m_rs stays closed and the grid is neither given the recordset nor
    // populated below.
    guarded([this] { m_rs->Open(env().Connection(), QStringLiteral("SELECT * FROM UTaxCodes")); });

    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] {
        const QString rate = env().GetSetting(QString::fromLatin1(TaxRules::SalesRateSetting));
        // A numeric setting is stored as a number, so "10" becomes 10; any other text, including
        // an empty one, is stored as text and left to BeforeUpdate to judge.
        dgLines->setColumnValue(2, vb::IsNumeric(rate) ? QVariant(vb::ToNumber(rate)) : QVariant(rate));
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        const QVariant code = Row.Value(QStringLiteral("Code"));
        bool taken = false;
        // Type is set to BAS and the taken check runs only for a row with a non-empty code; the
        // code as loaded is passed along with the new one.
        if (!vb::IsNull(code) && !code.toString().isEmpty()) {
            Row.setValue(QStringLiteral("Type"), QStringLiteral("BAS"));
            taken = TaxRules::CodeTaken(Row.Connection(), code.toString(), Row.OriginalValue(Row.FieldIndex("Code")));
        }
        const TaxRules::RowCheck check = TaxRules::CheckTaxCode(Row.Connection(), code, Row.Value(QStringLiteral("Description")),
                                                                Row.Value(QStringLiteral("Rate")), taken);
        if (check.ok()) return;
        // On a failed check the user's answer becomes the response and the cursor moves to the
        // column the check names.
        Response = GridHelper::AskRetryValidation(check.message);
        dgLines->setCol(check.focusColumn);
    };

    // A renamed code is renamed where it is used, with the row.
    e.StoreRow = [](Recordset& Row, const std::function<void()>& Store) {
        const QVariant was = Row.OriginalValue(Row.FieldIndex("Code"));
        const QString now = vb::Nz(Row.Value(QStringLiteral("Code"))).toString();
        // The row store and the rename run in one transaction; commit is reached only when both
        // finish without throwing.
        Transaction t(Row.Connection());
        Store();
        // A new row has a null original code, so nothing is renamed for it.
        if (!vb::IsNull(was)) TaxRules::RenameCode(Row.Connection(), was.toString(), now);
        t.commit();
    };

    // The column set is applied either way, but the grid gets rows only when the table opened.
    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setColumnSet(kTaxCodeColumns);
    if (m_rs->IsOpen()) dgLines->Populate();
}

void frmTaxCodes::cmdAddNew_Click()
{
    // Pending edits are committed first; a failed commit leaves the grid without a new row.
    if (CommitGrids()) dgLines->AddNew();
}

void frmTaxCodes::cmdDelete_Click()
{
    // Row below 0 means no current row, so there is nothing to delete.
    if (!CommitGrids() || !m_rs->IsOpen() || dgLines->Row() < 0) return;
    if (!UserRights::CheckMayDelete(env().Connection())) return;
    // The code checked is the one in column 0 of the current row.
    const QString problem = TaxRules::DeleteCodeProblem(env().Connection(), dgLines->ColumnValue(0).toString());
    if (!problem.isEmpty()) {
        prompt().msgBox(this, problem, MsgBox::Exclamation, QString::fromLatin1(TaxRules::DeleteTitle));
        return;
    }
    dgLines->Delete();
}
