#include "invoices/screens/frmSelectClient.h"

#include "cashbook/ClientStore.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "invoices/screens/frmClients.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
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
    txtClient->hide();
    cmdOk = Kit::button(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"));
    cmdOk->setDefault(true);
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
    connect(cboClient, &QComboBox::editTextChanged, this, [this] { cboClient_Change(); });
    connect(cboClient, qOverload<int>(&QComboBox::activated), this, [this] { cboClient_Change(); });
    cboClient->lineEdit()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &frmSelectClient::focusChanged);

    ApplyFontSettings(this);

    Client = new frmClients(this);
    Client->setTable(QStringLiteral("B"));
}

frmSelectClient::~frmSelectClient() = default;

void frmSelectClient::cboClient_DropDown()
{
    Guarded::Run(kSelectClientTitle, [this] {
        const QString typed = cboClient->currentText();
        const QSignalBlocker block(cboClient);
        cboClient->clear();
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT [Name] FROM BClients ORDER BY [Name]"));
        while (q.next()) cboClient->addItem(q.value(0).toString());
        cboClient->setCurrentIndex(-1);
        cboClient->setEditText(typed);
    });
}

void frmSelectClient::cboClient_Change()
{
    cmdOk->setEnabled(true);
    const QString name = cboClient->currentText();
    Guarded::Run(kSelectClientTitle, [&] {
        const QVariant code = Db::scalar(env().Connection(), QStringLiteral("SELECT [Number] FROM BClients WHERE [Name] = ?"),
                                         {name});
        if (code.isValid()) {
            if (txtClient->text() != code.toString()) txtClient->setText(code.toString());
        } else if (!txtClient->text().isEmpty() && txtClient->text() != QLatin1String("[NEW]")) {
            txtClient->clear();
        }
        if (ControlTag(cboClient).contains(QLatin1String("NoChange"))) {
            cboClient->setProperty("Tag", QString());
            return;
        }
        if (name.isEmpty()) return;
        QSqlDatabase none;
        AutoComplete(cboClient, QStringLiteral("SELECT Name FROM BClients"), QString(), none);
    });
}

bool frmSelectClient::ValidateClient()
{
    const QString name = cboClient->currentText();
    if (name.isEmpty()) {
        prompt().msgBox(this, QStringLiteral("You have not entered a valid client. Please enter or select a client before proceeding."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        return false;
    }
    const QString code = txtClient->text();
    if (!code.isEmpty() && code != QLatin1String("[NEW]")) return true;
    const int answer = prompt().msgBox(this, 
        QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
        int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Question"));
    if (answer != MsgBox::Yes) return false;

    QString newCode;
    if (!Guarded::Run(kSelectClientTitle, [&] { newCode = ClientStore::NewClientNumber(env().Connection(), name); })) return false;
    if (!Client->AddClient(name, newCode)) return false;
    Client->exec();
    cboClient_DropDown();
    const QString addedName = Client->CurrentName();
    const QString addedCode = Client->CurrentNumber();
    if (addedCode.isEmpty()) {
        // The new client was deleted again in the client form: the name names no client.
        txtClient->clear();
        return false;
    }
    cboClient->setProperty("Tag", QStringLiteral("NoChange"));
    cboClient->setEditText(addedName);
    cboClient->setProperty("Tag", QString());
    txtClient->setText(addedCode);
    QCoreApplication::processEvents();
    return true;
}

void frmSelectClient::focusChanged(QWidget* old, QWidget* now)
{
    if (m_validating || !isVisible() || !now || now == cmdOk || now == cmdCancel) return;
    if (old != cboClient && old != cboClient->lineEdit()) return;
    if (now == cboClient || now == cboClient->lineEdit() || now->window() != this) return;
    m_validating = true;
    if (!ValidateClient()) cboClient->setFocus();
    m_validating = false;
}

void frmSelectClient::cmdOk_Click()
{
    m_validating = true;
    const bool ok = ValidateClient();
    m_validating = false;
    if (!ok) {
        cboClient->setFocus();
        return;
    }
    m_selected = txtClient->text();
    hide();
}

void frmSelectClient::cmdCancel_Click()
{
    m_selected.clear();
    hide();
}

bool frmSelectClient::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboClient->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            cboClient->setProperty("Tag", key == Qt::Key_Backspace || key == Qt::Key_Delete ? QStringLiteral("NoChange")
                                                                                             : QString());
    }
    return RecordDialog::eventFilter(watched, event);
}
