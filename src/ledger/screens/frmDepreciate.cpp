#include "ledger/screens/frmDepreciate.h"

#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/screens/DepreciationDetails.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmDepreciate::frmDepreciate(QWidget* parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmDepreciate"));
    setWindowTitle(QStringLiteral("Depreciation"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(6);
    lblDepreciate = new QLabel(QStringLiteral("Depreciate this transaction ..."), this);
    lblDepreciate->setObjectName(QStringLiteral("lblDepreciate"));
    outer->addWidget(lblDepreciate);

    const QString captions[2] = {QStringLiteral("... do not depreciate"), QStringLiteral("... starting from")};
    for (int i = 0; i < 2; ++i) {
        optionDep[i] = new QRadioButton(captions[i], this);
        optionDep[i]->setObjectName(QStringLiteral("optionDep_%1").arg(i));
        connect(optionDep[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optionDep_Click(i);
        });
    }
    StartDate = new QLineEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    outer->addWidget(optionDep[0]);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(optionDep[1]);
    startRow->addWidget(StartDate, 1);
    outer->addLayout(startRow);

    DepreciationDetails details(this);
    Details = details.frame;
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
    connect(cmdConfirm, &QPushButton::clicked, this, &frmDepreciate::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDepreciate::cmdCancel_Click);

    // Load: the user's fonts, "Prime cost", nothing chosen to depreciate.
    ApplyFontSettings(this);
    Method->setCurrentIndex(0);
    optionDep[0]->setChecked(true);
    StartDate->setEnabled(false);
    new DeactivationWatch(this, [this] { ResetAndHide(); });
}

bool frmDepreciate::Depreciate() const { return !optionDep[0]->isChecked(); }

void frmDepreciate::setDepreciate(bool value) { optionDep[value ? 1 : 0]->setChecked(true); }

void frmDepreciate::optionDep_Click(int Index) { StartDate->setEnabled(Index == 1); }

void frmDepreciate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void frmDepreciate::Form_Activate()
{
    optionDep[Depreciate() ? 1 : 0]->setFocus();
    DepreciationDetails::ShowRecord(Method, Rate, Number, windowTitle());
}

void frmDepreciate::cmdConfirm_Click()
{
    bool Cancel = false;
    emit Confirmed(Cancel);
    if (!Cancel) ResetAndHide();
}

void frmDepreciate::cmdCancel_Click() { ResetAndHide(); }

void frmDepreciate::ResetAndHide()
{
    optionDep[0]->setChecked(true);
    optionDep[1]->setChecked(false);
    Amount->setText(QStringLiteral("0"));
    StartDate->clear();
    hide();
}
