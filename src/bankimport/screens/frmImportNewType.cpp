/*
 * Asks what to do with a payment-type word that the business does not know, in a modal dialog that
 * an import can fill again for each word. setValue loads the word as caption and proposed name,
 * reads the existing payment types into the list and resets the choice to no action; the caller
 * then runs the dialog and reads Action and Value. Typing a name selects "Create", and clicking or
 * choosing in the list selects "Map". "&OK" refuses create or map without a name and then raises
 * Confirmed so a handler can keep the dialog open. Cancel sets m_cancelled, after which Action
 * answers "ignore" whatever option is checked.
 */
#include "bankimport/screens/frmImportNewType.h"

#include "bankimport/BankStatementStore.h"
#include "controls/widgets/DialogButtons.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The window title before a word is given, and the title of the dialog's messages.
const QString Caption = QStringLiteral("New payment type");
}

frmImportNewType::frmImportNewType(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("bank-import.html"), QStringLiteral("types"));
    setObjectName(QStringLiteral("frmImportNewType"));
    setWindowTitle(Caption);
    setModal(true);

    LabelResult = new QLabel(QStringLiteral("The file you are importing contains an unrecognised payment type. Please "
                                            "specify how you want to deal with it:"),
                             this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->setWordWrap(true);
    optionIgnore = new QRadioButton(QStringLiteral("Take no action"), this);
    optionIgnore->setObjectName(QStringLiteral("optionIgnore"));
    optionCreate = new QRadioButton(QStringLiteral("Create a new payment type"), this);
    optionCreate->setObjectName(QStringLiteral("optionCreate"));
    txtCreate = Kit::box(this, QStringLiteral("txtCreate"));
    // A created name is limited to 50 characters as it is typed.
    txtCreate->setMaxLength(50);
    txtCreate->setAccessibleName(QStringLiteral("New payment type"));
    optionMap = new QRadioButton(QStringLiteral("Map to an existing payment type"), this);
    optionMap->setObjectName(QStringLiteral("optionMap"));
    cboMap = Kit::list(this, QStringLiteral("cboMap"));
    // The filter selects "Map" on a click on the list, before any item is chosen.
    cboMap->installEventFilter(this);
    cboMap->setAccessibleName(QStringLiteral("Existing payment type"));

    Buttons = DialogButtons(this, QStringLiteral("&OK"), cmdConfirm, cmdCancel);

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(10);
    choices->addWidget(optionIgnore, 0, 0, 1, 2);
    choices->addWidget(optionCreate, 1, 0);
    choices->addWidget(txtCreate, 1, 1);
    choices->addWidget(optionMap, 2, 0);
    choices->addWidget(cboMap, 2, 1);
    choices->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(LabelResult);
    layout->addLayout(choices);
    layout->addWidget(Buttons);
    // The width is fixed at 460, while the height follows what the layout needs.
    resize(460, sizeHint().height());

    // textEdited is raised only by typing, so the text setValue puts in does not select "Create".
    connect(txtCreate, &QLineEdit::textEdited, this, [this] { optionCreate->setChecked(true); });
    connect(cboMap, &QComboBox::activated, this, [this] { optionMap->setChecked(true); });
    connect(cmdConfirm, &QPushButton::clicked, this, &frmImportNewType::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImportNewType::cmdCancel_Click);
    cmdConfirm->setDefault(true);

    // Form_Load
    ApplyFontSettings(this);
    optionIgnore->setChecked(true);
}

void frmImportNewType::setValue(const QString& word)
{
    setWindowTitle(QStringLiteral("New payment type: ") + word);
    txtCreate->setText(word);
    cboMap->clear();
    // The list is read again on each call, so it holds the payment types as they stand when the
    // word is asked.
    cboMap->addItems(BankStatementStore::PaymentTypes(env().Connection()));
    // No existing type is preselected, so "Map" without a choice is refused on "&OK".
    cboMap->setCurrentIndex(-1);
    optionIgnore->setChecked(true);
    // The same dialog is reused for each word, so a cancel for an earlier word must not carry over
    // to this one.
    m_cancelled = false;
}

QString frmImportNewType::Value() const
{
    const QString action = Action();
    // The created name is trimmed, so a name of spaces only counts as empty and is refused.
    if (action == QLatin1String("create")) return txtCreate->text().trimmed();
    if (action == QLatin1String("map")) return cboMap->currentText();
    return QString();
}

QString frmImportNewType::Action() const
{
    if (m_cancelled || optionIgnore->isChecked()) return QStringLiteral("ignore");
    if (optionCreate->isChecked()) return QStringLiteral("create");
    if (optionMap->isChecked()) return QStringLiteral("map");
    // Empty only when no option is checked at all.
    return QString();
}

void frmImportNewType::showEvent(QShowEvent* event)
{
    RecordDialog::showEvent(event);
    // Form_Activate
    cmdConfirm->setFocus();
}

bool frmImportNewType::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboMap && event->type() == QEvent::MouseButtonPress) optionMap->setChecked(true);
    // The event is passed on, so the click still opens the list.
    return RecordDialog::eventFilter(watched, event);
}

void frmImportNewType::cmdConfirm_Click()
{
    const QString action = Action();
    QString problem;
    // Both checks go through Value, which trims the created name and reads the list's text.
    if (action == QLatin1String("create") && Value().isEmpty())
        problem = QStringLiteral("Please enter the name of the new payment type.");
    else if (action == QLatin1String("map") && Value().isEmpty())
        problem = QStringLiteral("Please choose an existing payment type.");
    if (!problem.isEmpty()) {
        prompt().msgBox(this, problem, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), Caption);
        (action == QLatin1String("create") ? static_cast<QWidget*>(txtCreate) : cboMap)->setFocus();
        return;
    }
    bool cancel = false;
    emit Confirmed(cancel);
    // A handler that set cancel keeps the dialog open with the choice as it is.
    if (cancel) return;
    emit Dismissed();
    done(QDialog::Accepted);
}

void frmImportNewType::cmdCancel_Click()
{
    // Marking the cancel makes Action answer "ignore", whatever option was checked.
    m_cancelled = true;
    emit Dismissed();
    done(QDialog::Rejected);
}
