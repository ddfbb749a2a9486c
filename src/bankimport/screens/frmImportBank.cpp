/*
 * Asks which bank a statement file comes from and whether the accounts of earlier uploads are to
 * be applied, in a modal dialog. The list shows BankNames while m_codes holds BankCodes at the
 * same positions, so Value turns the chosen index into its code. "&Import" first raises Confirmed
 * so a handler can keep the dialog open, then stores the code as "BankVersion" and closes
 * accepted. Cancel, Esc and the window frame all end in cmdCancel_Click through reject.
 */
#include "bankimport/screens/frmImportBank.h"

#include "bankimport/StatementImport.h"
#include "controls/widgets/DialogButtons.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmImportBank::frmImportBank(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("bank-import.html"), QStringLiteral("import"));
    setObjectName(QStringLiteral("frmImportBank"));
    setWindowTitle(QStringLiteral("Import bank statement"));
    setModal(true);
    setFont(QFont(QStringLiteral("Verdana"), font().pointSize()));

    LabelResult = new QLabel(QStringLiteral("Select your bank:"), this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    cboBank = Kit::list(this, QStringLiteral("cboBank"), BankNames());
    checkAutoClassify = Kit::check(this, QStringLiteral("checkAutoClassify"),
                                   QStringLiteral("Automatically classify accounts based on previous selections"));
    checkAutoClassify->setChecked(true);

    Buttons = DialogButtons(this, QStringLiteral("&Import"), cmdConfirm, cmdCancel);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmImportBank::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImportBank::cmdCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(LabelResult);
    layout->addWidget(cboBank);
    layout->addWidget(checkAutoClassify);
    layout->addSpacing(6);
    layout->addWidget(Buttons);

    // Form_Load
    ApplyFontSettings(this);
    m_codes = BankCodes();
    // The stored setting is trimmed and lower-cased before it is looked up; an empty or unknown
    // setting gives index -1, which leaves no bank chosen and "&Import" disabled.
    cboBank->setCurrentIndex(m_codes.indexOf(env().GetSetting(QStringLiteral("BankVersion")).trimmed().toLower()));
    // "&Import" follows the choice: enabled with a bank chosen, disabled without one.
    connect(cboBank, &QComboBox::currentIndexChanged, this, [this](int index) { cmdConfirm->setEnabled(index >= 0); });
    cmdConfirm->setEnabled(cboBank->currentIndex() >= 0);
    cmdConfirm->setDefault(true);
}

QString frmImportBank::Value() const
{
    const int index = cboBank->currentIndex();
    // The bounds check keeps an index beyond m_codes from being read and answers an empty code
    // instead.
    return index >= 0 && index < m_codes.size() ? m_codes[index] : QString();
}

bool frmImportBank::AutoClassify() const { return checkAutoClassify->isChecked(); }

void frmImportBank::showEvent(QShowEvent* event)
{
    RecordDialog::showEvent(event);
    // Form_Activate
    if (cmdConfirm->isEnabled()) cmdConfirm->setFocus();
}

void frmImportBank::cmdConfirm_Click()
{
    // A click with no bank chosen does nothing, even if the button was enabled.
    if (Value().isEmpty()) return;
    bool cancel = false;
    emit Confirmed(cancel);
    // A handler that set cancel leaves the dialog open with nothing stored and Cancelled
    // unchanged.
    if (cancel) return;
    env().SaveSetting(QStringLiteral("BankVersion"), Value());
    // Cancelled is true from construction, so only a confirmed import clears it.
    Cancelled = false;
    emit Dismissed();
    done(QDialog::Accepted);
}

void frmImportBank::cmdCancel_Click()
{
    Cancelled = true;
    emit Dismissed();
    done(QDialog::Rejected);
}
