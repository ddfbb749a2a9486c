/*
 * Lets the user pick an asset not yet sold from a list rebuilt on each showing, or shows the asset
 * the receipt is linked to, chosen and locked. Picking an asset reads its QDepreciation row,
 * copies its number into Number and fills the start date, method, rate and starting amount for
 * display; Confirm is enabled only when that row is found. Reset returns the popup to an unlocked,
 * unticked state with Confirm disabled, ready for the next showing.
 */
#include "ledger/screens/frmDepreciateSell.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// The assets with their account's description, and the text of an asset's entry.
constexpr char kAssets[] = "SELECT q.[Number], '(' || q.Account || ') ' || COALESCE(a.Description, '') "
                           "FROM QDepreciation AS q JOIN BAccounts AS a ON a.Account = q.Account ";
} // namespace

frmDepreciateSell::frmDepreciateSell(QWidget* parent)
    : DepreciationPopup(parent, QStringLiteral("frmDepreciateSell"), QStringLiteral("Sale of an asset"), true)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("depreciation.html"), QStringLiteral("selling"));
    lblSelect = new QLabel(QStringLiteral("Select an asset under depreciation which you wish to sell:"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblAsset = new QLabel(QStringLiteral("Asset"), this);
    lblAsset->setObjectName(QStringLiteral("lblAsset"));
    cboAsset = new QComboBox(this);
    cboAsset->setObjectName(QStringLiteral("cboAsset"));
    cboAsset->setMinimumContentsLength(28);
    auto* assetRow = new QHBoxLayout;
    assetRow->addWidget(lblAsset);
    assetRow->addWidget(cboAsset, 1);
    Sell = new QCheckBox(QStringLiteral("Sell this asset ?.."), this);
    Sell->setObjectName(QStringLiteral("Sell"));
    SellDate = new QLineEdit(this);
    SellDate->setObjectName(QStringLiteral("SellDate"));
    auto* sellRow = new QHBoxLayout;
    sellRow->addWidget(Sell);
    sellRow->addWidget(SellDate, 1);
    body()->insertWidget(0, lblSelect);
    body()->insertLayout(1, assetRow);
    body()->insertLayout(2, sellRow);
    // Any change of the chosen entry, by the user or by code, runs cboAsset_Click.
    connect(cboAsset, &QComboBox::currentIndexChanged, this, &frmDepreciateSell::cboAsset_Click);
    connect(Sell, &QCheckBox::toggled, this, &frmDepreciateSell::Sell_Click);
    finishLoad({cboAsset, Sell, SellDate});
}

bool frmDepreciateSell::DepreciateSell() const { return Sell->isChecked(); }

void frmDepreciateSell::setDepreciateSell(bool value) { Sell->setChecked(value); }

bool frmDepreciateSell::assetLocked() const { return !cboAsset->isEnabled(); }

void frmDepreciateSell::showEvent(QShowEvent* event)
{
    ConfirmPopup::showEvent(event);
    Form_Activate();
}

void frmDepreciateSell::Form_Activate()
{
    try {
        QSqlDatabase db = env().Connection();
        {
            // The blocker stops clear, addItem and setCurrentIndex from running cboAsset_Click
            // while the list is rebuilt; without it the first item added would become current and
            // overwrite Number before the linked asset is looked up.
            const QSignalBlocker quiet(cboAsset);
            cboAsset->clear();
            QSqlQuery q
                = Db::exec(db, QLatin1String(kAssets) + QStringLiteral("WHERE q.SellDate IS NULL ORDER BY q.Account"));
            while (q.next()) cboAsset->addItem(q.value(1).toString(), q.value(0));
            // Index -1 leaves no asset chosen, so Confirm stays disabled until the user picks one.
            cboAsset->setCurrentIndex(-1);
        }
        // The asset the receipt is linked to, sold or not, is offered again and chosen.
        QSqlQuery q = Db::exec(db, QLatin1String(kAssets) + QStringLiteral("WHERE q.[Number] = ?"), {Number});
        // When Number matches no asset, for example 0, nothing is added and the list stays open
        // for a choice. When it matches, the entry is appended at the end, after any entry for the
        // same asset among the unsold ones.
        if (q.next()) {
            cboAsset->addItem(q.value(1).toString(), q.value(0));
            // This change is not blocked, so cboAsset_Click runs, rereads the asset, fills its
            // details and sets Number to the same value.
            cboAsset->setCurrentIndex(cboAsset->count() - 1);
            // Ticking Sell runs Sell_Click, which enables SellDate.
            Sell->setChecked(true);
            cboAsset->setEnabled(false);
            cmdConfirm->setEnabled(true);
        }
    } catch (const DbError& e) {
        // A database error is shown and the list keeps whatever entries were added before it.
        showFailure(e.description());
    }
}

void frmDepreciateSell::cboAsset_Click()
{
    // Disabling first means Confirm stays off when no asset is chosen or its row is not found.
    cmdConfirm->setEnabled(false);
    if (cboAsset->currentIndex() < 0) return;
    try {
        QSqlQuery q = Db::exec(env().Connection(),
            "SELECT [Number], [Date], Method, Rate, StartingAmount FROM QDepreciation WHERE [Number] = ?",
            {cboAsset->currentData()});
        // With no row, Number keeps its previous value.
        if (!q.next()) return;
        Number = q.value(0).toLongLong();
        cmdConfirm->setEnabled(true);
        StartDate->setText(vb::FormatDate(vb::DateFromSql(q.value(1)), QStringLiteral("dd/mm/yyyy")));
        showMethodAndRate(q.value(2).toInt(), q.value(3).toDouble());
        // Two decimals are always shown, so 1234.5 appears as "1234.50".
        Amount->setText(QString::number(q.value(4).toDouble(), 'f', 2));
    } catch (const DbError& e) {
        showFailure(e.description());
    }
}

void frmDepreciateSell::Sell_Click() { SellDate->setEnabled(Sell->isChecked()); }

void frmDepreciateSell::Reset()
{
    cmdConfirm->setEnabled(false);
    cboAsset->setEnabled(true);
    // Unticking Sell runs Sell_Click only when it was ticked, so SellDate is disabled explicitly
    // on the next line as well.
    Sell->setChecked(false);
    SellDate->setEnabled(false);
    Amount->setText(QStringLiteral("0"));
    SellDate->clear();
    StartDate->clear();
}
