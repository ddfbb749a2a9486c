/*
 * Edits the company tax rate, kept as a program setting, and the sole trader brackets stored in
 * UTaxRates. The constructor builds the rate box, grid and buttons and then calls Form_Load, which
 * opens the brackets ordered by From, binds them to the grid and hooks the Rate check. The box
 * saves the setting on every change that parses, and rewrites its own text from the stored setting
 * on focus out or Enter.
 */
#include "ledger/screens/frmTaxRates.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/TaxRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/widgets/HelpWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Column widths are fractions of the grid that add up to 1 (0.4 + 0.4 + 0.2); Rate shows as a
// percentage with two decimals.
const QList<ColumnDef> kTaxRateColumns = {
    ColumnDef{.Caption = "From", .Field = "From", .Width = 0.4, .Align = ColumnAlign::Left, .Updateable = true},
    ColumnDef{.Caption = "To", .Field = "To", .Width = 0.4, .Align = ColumnAlign::Left, .Updateable = true},
    ColumnDef{.Caption = "Rate", .Field = "Rate", .Width = 0.2, .Format = "0.00%", .Align = ColumnAlign::Right,
              .Updateable = true},
};
} // namespace

frmTaxRates::frmTaxRates(QWidget* parent) : RecordScreen(QStringLiteral("frmTaxRates"), QStringLiteral("Tax Rates"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("tax-codes.html"), QStringLiteral("rate"));
    resize(520, 400);
    auto* top = new QWidget(this);
    txtCompany = Kit::box(top, QStringLiteral("txtCompany"));
    txtCompany->setMaximumWidth(120);
    Kit::form(top, {{"Company Tax Rate (%)", txtCompany}, {Kit::span("Sole Trader Tax Table", 2)}}, {2},
              QMargins(12, 8, 12, 0), false);
    addBody(top, 0);
    dgLines = addGrid(QStringLiteral("dgLines"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    // The filter lets eventFilter see the box's focus out and Enter key before the box does.
    txtCompany->installEventFilter(this);
    connect(txtCompany, &QLineEdit::textChanged, this, [this] { guarded([this] { txtCompany_Change(); }); });
    Form_Load();
}

// m_rs is freed as soon as this destructor ends, so the grid is detached first and is left holding
// no pointer to it.
frmTaxRates::~frmTaxRates() { dgLines->setRecordset(nullptr); }

void frmTaxRates::Form_Load()
{
    ApplyFontSettings(this);
    guarded([this] { showCompanyRate(); });
    m_rs = std::make_unique<Recordset>();
    // If the open fails inside guarded, IsOpen stays false and the grid gets its columns but no
    // recordset or rows.
    guarded([this] { m_rs->Open(env().Connection(), QStringLiteral("SELECT * FROM UTaxRates ORDER BY \"From\"")); });

    // Only Rate is checked; on failure the user's answer decides Response and the cursor moves to
    // the column the check names.
    dgLines->events().BeforeUpdate = [this](Recordset& Row, int& Response) {
        const TaxRules::RowCheck check = TaxRules::CheckTaxRate(Row.Value(QStringLiteral("Rate")));
        if (check.ok()) return;
        Response = GridHelper::AskRetryValidation(check.message);
        dgLines->setCol(check.focusColumn);
    };

    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setColumnSet(kTaxRateColumns);
    if (m_rs->IsOpen()) dgLines->Populate();
}

// Every change of the box stores the rate it holds when that is a number: typing 3 then 0
// stores 0.03 and then 0.3.
void frmTaxRates::txtCompany_Change()
{
    bool ok = false;
    const double rate = TaxRules::CompanyRateFromText(txtCompany->text(), &ok);
    if (ok) env().SaveSetting(QString::fromLatin1(TaxRules::CompanyRateSetting), TaxRules::StoredNumber(rate));
}

void frmTaxRates::showCompanyRate()
{
    txtCompany->setText(TaxRules::CompanyRateText(env().GetSetting(QString::fromLatin1(TaxRules::CompanyRateSetting))));
}

bool frmTaxRates::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCompany) {
        if (event->type() == QEvent::FocusOut) {
            guarded([this] { showCompanyRate(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter is consumed (true is returned) after the text is redrawn from the setting and
            // selected, so the key goes no further.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guarded([this] { showCompanyRate(); });
                txtCompany->setSelection(0, int(txtCompany->text().size()));
                return true;
            }
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

void frmTaxRates::cmdAddNew_Click()
{
    if (CommitGrids()) dgLines->AddNew();
}

void frmTaxRates::cmdDelete_Click()
{
    // Nothing is deleted when pending edits can't be saved or no row is current; the rights check
    // comes last.
    if (!CommitGrids() || dgLines->Row() < 0) return;
    if (UserRights::CheckMayDelete(env().Connection())) dgLines->Delete();
}
