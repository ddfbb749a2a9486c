/*
 * Builds the modal accruals question: an information icon beside the text and the question, the
 * never-ask tick, and three buttons that each record their answer through SetResult. SetResult
 * stores the answer code in Result, writes the remembered setting and accepts the dialog, so the
 * caller reads Result after it closes.
 */
#include "cashbook/screens/frmConfirm.h"

#include "cashbook/ManualEntryCheck.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmConfirm::frmConfirm(QWidget* parent) : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmConfirm"));
    setWindowTitle(QStringLiteral("Confirmation"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    imgInfo = new QLabel(this);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    imgInfo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    imgInfo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Column 1, holding the text, takes the spare width, while the icon spans rows 0 and 1 of
    // column 0.
    grid->setColumnStretch(1, 1);
    grid->addWidget(imgInfo, 0, 0, 2, 1);
    lblText = new QLabel(QStringLiteral("You have selected to manually enter a cashbook transaction under the accruals "
                                        "accounting model, rather than going through an invoice."),
        this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    grid->addWidget(lblText, 0, 1);
    lblQuestion = new QLabel(QStringLiteral("Are you sure you wish to continue with this action ?"), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    grid->addWidget(lblQuestion, 1, 1);
    CheckAccountingModel = new QCheckBox(QStringLiteral("Never ask me about this again"), this);
    CheckAccountingModel->setObjectName(QStringLiteral("CheckAccountingModel"));
    grid->addWidget(CheckAccountingModel, 2, 1);

    auto* strip = new QHBoxLayout;
    strip->addStretch();
    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdJump = new QPushButton(QStringLiteral("&Jump to invoices"), this);
    cmdJump->setObjectName(QStringLiteral("cmdJump"));
    // Checked once, when the dialog is built, against the screens the window registry knows.
    cmdJump->setEnabled(WindowRegistry::instance().hasScreen(QStringLiteral("frmInvoices")));
    for (QPushButton* b : {cmdYes, cmdNo, cmdJump}) strip->addWidget(b);
    // Enter answers Yes.
    cmdYes->setDefault(true);
    grid->addLayout(strip, 3, 0, 1, 2);
    connect(cmdYes, &QPushButton::clicked, this, [this] { SetResult(ManualEntryCheck::Yes); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { SetResult(ManualEntryCheck::No); });
    connect(cmdJump, &QPushButton::clicked, this, [this] { SetResult(ManualEntryCheck::JumpToInvoices); });

    ApplyFontSettings(this);
    // The width is fixed, so the wrapped text sets the height.
    setFixedWidth(460);
}

void frmConfirm::SetResult(int value)
{
    // Result is set before the save, so the caller still gets the answer when the save fails. A
    // failure inside Guarded::Run does not stop accept().
    Result = value;
    Guarded::Run(windowTitle(), [&] {
        // The stored text comes from ManualEntryCheck::RememberedText, given the answer and the
        // state of the tick.
        env().SaveLocalSetting(QString::fromLatin1(ManualEntryCheck::SettingName),
                               ManualEntryCheck::RememberedText(value, CheckAccountingModel->isChecked()));
    });
    accept();
}
