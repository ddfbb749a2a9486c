/*
 * Builds the depreciation popup's choice between not depreciating and depreciating from a start
 * date, placed above the body that DepreciationPopup supplies. The start date box is enabled only
 * while the second option is chosen. Depreciate reports the choice as "option 0 is not checked",
 * and each showing focuses the checked option and shows the record for Number.
 */
#include "ledger/screens/frmDepreciate.h"
#include "platform/widgets/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

frmDepreciate::frmDepreciate(QWidget* parent)
    : DepreciationPopup(parent, QStringLiteral("frmDepreciate"), QStringLiteral("Depreciation"), false)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("depreciation.html"), QStringLiteral("overview"));
    lblDepreciate = new QLabel(QStringLiteral("Depreciate this transaction ..."), this);
    lblDepreciate->setObjectName(QStringLiteral("lblDepreciate"));
    const QString captions[2] = {QStringLiteral("... do not depreciate"), QStringLiteral("... starting from")};
    for (int i = 0; i < 2; ++i) {
        optionDep[i] = new QRadioButton(captions[i], this);
        optionDep[i]->setObjectName(QStringLiteral("optionDep_%1").arg(i));
        // Both buttons of the pair emit toggled on each change; acting only on the one turned on
        // runs optionDep_Click once per change.
        connect(optionDep[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optionDep_Click(i);
        });
    }
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(optionDep[1]);
    startRow->addWidget(StartDate, 1);
    body()->insertWidget(0, lblDepreciate);
    body()->insertWidget(1, optionDep[0]);
    body()->insertLayout(2, startRow);
    finishLoad({optionDep[0], optionDep[1]});
}

bool frmDepreciate::Depreciate() const { return !optionDep[0]->isChecked(); }

void frmDepreciate::setDepreciate(bool value) { optionDep[value ? 1 : 0]->setChecked(true); }

void frmDepreciate::optionDep_Click(int Index) { StartDate->setEnabled(Index == 1); }

void frmDepreciate::showEvent(QShowEvent* event)
{
    ConfirmPopup::showEvent(event);
    Form_Activate();
}

void frmDepreciate::Form_Activate()
{
    // Focus lands on whichever option is checked, so it follows the choice the caller set through
    // setDepreciate.
    optionDep[Depreciate() ? 1 : 0]->setFocus();
    showRecord(Number);
}

void frmDepreciate::Reset()
{
    // If option 0 is already checked, no toggled signal fires, so StartDate is disabled explicitly
    // below rather than left to optionDep_Click.
    optionDep[0]->setChecked(true);
    optionDep[1]->setChecked(false);
    StartDate->setEnabled(false);
    Amount->setText(QStringLiteral("0"));
    StartDate->clear();
}
