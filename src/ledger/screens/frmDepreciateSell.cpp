#include "ledger/screens/frmDepreciateSell.h"

#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/screens/DepreciationDetails.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
constexpr char kAssets[] = "SELECT q.[Number], q.Account, a.Description FROM QDepreciation AS q "
                           "JOIN BAccounts AS a ON a.Account = q.Account ";
}

frmDepreciateSell::frmDepreciateSell(QWidget* parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmDepreciateSell"));
    setWindowTitle(QStringLiteral("Sale of an asset"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(6);
    lblSelect = new QLabel(QStringLiteral("Select an asset under depreciation which you wish to sell:"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    outer->addWidget(lblSelect);

    auto* assetRow = new QHBoxLayout;
    lblAsset = new QLabel(QStringLiteral("Asset"), this);
    lblAsset->setObjectName(QStringLiteral("lblAsset"));
    cboAsset = new QComboBox(this);
    cboAsset->setObjectName(QStringLiteral("cboAsset"));
    cboAsset->setMinimumContentsLength(28);
    assetRow->addWidget(lblAsset);
    assetRow->addWidget(cboAsset, 1);
    outer->addLayout(assetRow);

    auto* sellRow = new QHBoxLayout;
    Sell = new QCheckBox(QStringLiteral("Sell this asset ?.."), this);
    Sell->setObjectName(QStringLiteral("Sell"));
    SellDate = new QLineEdit(this);
    SellDate->setObjectName(QStringLiteral("SellDate"));
    sellRow->addWidget(Sell);
    sellRow->addWidget(SellDate, 1);
    outer->addLayout(sellRow);

    DepreciationDetails details(this, true);
    Details = details.frame;
    lblStartDate = details.lblStartDate;
    StartDate = details.StartDate;
    lblMethod = details.lblMethod;
    Method = details.Method;
    lblRate = details.lblRate;
    Rate = details.Rate;
    lblAmount = details.lblAmount;
    Amount = details.Amount;
    outer->addWidget(Details);

    auto* strip = new QHBoxLayout;
    strip->addStretch();
    cmdConfirm = new QPushButton(QStringLiteral("Con&firm"), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    strip->addWidget(cmdConfirm);
    strip->addWidget(cmdCancel);
    outer->addLayout(strip);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmDepreciateSell::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDepreciateSell::cmdCancel_Click);
    connect(cboAsset, &QComboBox::currentIndexChanged, this, &frmDepreciateSell::cboAsset_Click);
    connect(Sell, &QCheckBox::toggled, this, &frmDepreciateSell::Sell_Click);

    // Load: the user's fonts, "Prime cost", nothing to confirm until an asset is chosen.
    ApplyFontSettings(this);
    Method->setCurrentIndex(0);
    cmdConfirm->setEnabled(false);
    SellDate->setEnabled(false);
    new DeactivationWatch(this, [this] { ResetAndHide(); });
}

bool frmDepreciateSell::DepreciateSell() const { return Sell->isChecked(); }

void frmDepreciateSell::setDepreciateSell(bool value) { Sell->setChecked(value); }

bool frmDepreciateSell::assetLocked() const { return !cboAsset->isEnabled(); }

QString frmDepreciateSell::entryText(const QVariant& account, const QVariant& description)
{
    return QStringLiteral("(") + account.toString() + QStringLiteral(") ") + description.toString();
}

void frmDepreciateSell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void frmDepreciateSell::Form_Activate()
{
    try {
        QSqlDatabase db = env().Connection();
        {
            const QSignalBlocker quiet(cboAsset);
            cboAsset->clear();
            QSqlQuery q = Db::exec(db, QLatin1String(kAssets) + QStringLiteral("WHERE q.SellDate IS NULL ORDER BY q.Account"));
            while (q.next()) cboAsset->addItem(entryText(q.value(1), q.value(2)), q.value(0));
            cboAsset->setCurrentIndex(-1);
        }
        // The asset the receipt is linked to, sold or not, is offered again and chosen.
        QSqlQuery q = Db::exec(db, QLatin1String(kAssets) + QStringLiteral("WHERE q.[Number] = ?"), {Number});
        if (q.next()) {
            cboAsset->addItem(entryText(q.value(1), q.value(2)), q.value(0));
            cboAsset->setCurrentIndex(cboAsset->count() - 1);
            Sell->setChecked(true);
            cboAsset->setEnabled(false);
            cmdConfirm->setEnabled(true);
        }
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, windowTitle());
    }
}

void frmDepreciateSell::cboAsset_Click()
{
    cmdConfirm->setEnabled(false);
    if (cboAsset->currentIndex() < 0) return;
    try {
        QSqlQuery q = Db::exec(env().Connection(),
                               "SELECT [Number], [Date], Method, Rate, StartingAmount FROM QDepreciation WHERE [Number] = ?",
                               {cboAsset->currentData()});
        if (!q.next()) return;
        Number = q.value(0).toLongLong();
        cmdConfirm->setEnabled(true);
        // The chosen asset's record, for the user to see.
        StartDate->setText(vb::FormatDate(vb::DateFromSql(q.value(1)), QStringLiteral("dd/mm/yyyy")));
        DepreciationDetails::ShowMethod(Method, q.value(2).toInt());
        DepreciationDetails::ShowRate(Rate, q.value(3).toDouble());
        Amount->setText(QString::number(q.value(4).toDouble(), 'f', 2));
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, windowTitle());
    }
}

void frmDepreciateSell::Sell_Click() { SellDate->setEnabled(Sell->isChecked()); }

void frmDepreciateSell::cmdConfirm_Click()
{
    bool Cancel = false;
    emit Confirmed(Cancel);
    if (!Cancel) ResetAndHide();
}

void frmDepreciateSell::cmdCancel_Click() { ResetAndHide(); }

void frmDepreciateSell::ResetAndHide()
{
    cmdConfirm->setEnabled(false);
    cboAsset->setEnabled(true);
    Sell->setChecked(false);
    Amount->setText(QStringLiteral("0"));
    SellDate->clear();
    StartDate->clear();
    hide();
}
