/*
 * Runs the client choice for a new invoice: a ClientBox drives the name combo and its hidden code
 * box, and the dialog decides only when the name is checked. Edits and list picks enable OK and
 * pass the name on to the box. When the focus moves away from the name, or OK is pressed, the box
 * checks the name and can add an unknown one through addClient and the dialog's client form.
 * m_validating stops a second check from starting while one is running. OK stores the code and
 * hides the dialog; Cancel and reject clear the code and hide it.
 */
#include "invoices/screens/frmSelectClient.h"

#include "cashbook/ClientStore.h"
#include "cashbook/screens/ClientBox.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "invoices/screens/frmClients.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSelectClientTitle = QStringLiteral("New Invoice");

} // namespace

frmSelectClient::frmSelectClient(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("clients.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmSelectClient"));
    setWindowTitle(kSelectClientTitle);

    auto* label = new QLabel(QStringLiteral("Please select the customer or supplier:"), this);
    cboClient = DropDownCombo::typedNameBox(this, QStringLiteral("cboClient"), [this] { cboClient_DropDown(); });
    cboClient->setMinimumWidth(300);
    txtClient = Kit::box(this, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    // Kept hidden: it holds the code the box found for the name, and OK hands that code back as
    // Selected.
    txtClient->hide();
    cmdOk = Kit::button(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"));
    cmdOk->setDefault(true);
    // Disabled until the name is first edited or picked; nothing in this dialog disables it again.
    cmdOk->setEnabled(false);
    cmdCancel = Kit::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(cmdOk);
    strip->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addWidget(label);
    layout->addWidget(cboClient);
    layout->addSpacing(6);
    layout->addLayout(strip);

    connect(cmdOk, &QPushButton::clicked, this, &frmSelectClient::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectClient::cmdCancel_Click);
    // A name not yet a client stays as typed ("[NEW]" counts as none); a refused name keeps the
    // focus; every opening of the list reads the names again.
    m_box = std::make_unique<ClientBox>(cboClient, txtClient, nullptr, QStringLiteral("[NEW]"),
                                        ClientBox::Options{.keepFocusOnRefusal = true, .refillOnDropDown = true});
    connect(cboClient, &QComboBox::editTextChanged, this, [this] { cboClient_Change(); });
    connect(cboClient, qOverload<int>(&QComboBox::activated), this, [this] { cboClient_Change(); });
    // Delete and Backspace are not completed again (the box's marker).
    cboClient->lineEdit()->installEventFilter(m_box.get());
    // Every focus move in the application reaches focusChanged, which filters out the moves that
    // should not start a check.
    connect(qApp, &QApplication::focusChanged, this, &frmSelectClient::focusChanged);

    ApplyFontSettings(this);

    Client = new frmClients(this);
    Client->setTable(QStringLiteral("B"));
}

frmSelectClient::~frmSelectClient() = default;

void frmSelectClient::cboClient_DropDown()
{
    Guarded::Run(kSelectClientTitle, [this] { m_box->DropDown(); });
}

void frmSelectClient::cboClient_Change()
{
    // Any edit enables OK, even one that empties the name; the check made on OK decides what is
    // accepted.
    cmdOk->setEnabled(true);
    Guarded::Run(kSelectClientTitle, [this] { m_box->NameChanged(); });
}

void frmSelectClient::LookUpAgain()
{
    Guarded::Run(kSelectClientTitle, [this] { m_box->LookUpAgain(); });
}

bool frmSelectClient::ValidateClient()
{
    // addClient is the box's way to add a name it does not find; the box's result is the result of
    // the check.
    return m_box->Leave([this](const QString& name) { return addClient(name); });
}

bool frmSelectClient::addClient(const QString& name)
{
    QString newCode;
    // When no new number can be had, nothing is added and the check fails.
    if (!Guarded::Run(kSelectClientTitle, [&] { newCode = ClientStore::NewClientNumber(env().Connection(), name); })) return false;
    if (!Client->AddClient(name, newCode)) return false;
    // Shown modally, so the user can keep, change or delete the new client before the names are
    // read again.
    Client->exec();
    // The list is refilled so that it shows the client form's outcome: the new name, or no name if
    // it was deleted.
    Guarded::Run(kSelectClientTitle, [this] { m_box->FillNames(true); });
    const QString addedName = Client->CurrentName();
    const QString addedCode = Client->CurrentNumber();
    if (addedCode.isEmpty()) {
        // The new client was deleted again in the client form: the name names no client.
        txtClient->clear();
        return false;
    }
    m_box->ShowName(addedName);
    txtClient->setText(addedCode);
    QCoreApplication::processEvents();
    return true;
}

void frmSelectClient::focusChanged(QWidget* old, QWidget* now)
{
    // Skips moves made during a check, while the dialog is hidden, to no widget, or onto OK or
    // Cancel: OK runs its own check, and Cancel must stay reachable with a name that would be
    // refused.
    if (m_validating || !isVisible() || !now || now == cmdOk || now == cmdCancel) return;
    if (!m_box->Left(old, now)) return;
    m_validating = true;
    ValidateClient();
    m_validating = false;
}

void frmSelectClient::cmdOk_Click()
{
    // Set so that focus moves caused by the check itself, such as the client form opening, do not
    // start a second check.
    m_validating = true;
    const bool ok = ValidateClient();
    m_validating = false;
    if (!ok) return;
    m_selected = txtClient->text();
    hide();
}

void frmSelectClient::cmdCancel_Click()
{
    // An empty Selected tells the owner that no client was chosen.
    m_selected.clear();
    hide();
}
