#include "invoices/screens/ClientBox.h"

#include <QComboBox>
#include "cashbook/ClientStore.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/ScreenProcedures.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceStore.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
const char NoChange[] = "NoChange";
} // namespace

ClientBox::ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker)
    : ClientBox(names, code, details, marker, Options())
{
}

ClientBox::ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker, Options options)
    : m_names(names), m_code(code), m_details(details), m_marker(marker), m_options(options)
{
}

bool ClientBox::NoClient() const { return m_code->text().isEmpty() || m_code->text() == m_marker; }

void ClientBox::ShowName(const QString& name)
{
    SetControlTag(m_names, QString::fromLatin1(NoChange));
    m_names->setEditText(name);
    SetControlTag(m_names, QString());
}

bool ClientBox::CodeChanged()
{
    const QString code = m_code->text();
    if (code == m_marker) {
        ShowName(QString());
        m_details->setEnabled(false);
        return false;
    }
    const InvoiceHeaderRules::ClientShown shown =
        InvoiceHeaderRules::ForClientCode(env().Connection(), code, m_names->currentText(), QString());
    m_details->setEnabled(shown.buttonsEnabled);
    if (shown.setName) ShowName(shown.name);
    return shown.buttonsEnabled;
}

bool ClientBox::NameChanged()
{
    const QString name = m_names->currentText();
    const QString code = InvoiceStore::FirstClientNamed(env().Connection(), name);
    bool changed = false;
    if (code.isEmpty()) {
        if (!NoClient()) {
            m_code->clear();
            changed = true;
        }
    } else if (m_code->text() != code) {
        m_code->setText(code);
        changed = true;
    }
    if (ControlTag(m_names).contains(QLatin1String(NoChange))) {
        SetControlTag(m_names, QString());
        return changed;
    }
    if (name.isEmpty()) return changed;
    QSqlDatabase none;
    AutoComplete(m_names, QStringLiteral("SELECT Name FROM BClients"), QString(), none);
    return changed;
}

void ClientBox::FillNames(bool always)
{
    if (!always && m_names->count() > 0) return;
    const QString typed = m_names->currentText();
    const QStringList names = InvoiceStore::ClientNames(env().Connection());
    const QSignalBlocker block(m_names);
    m_names->clear();
    m_names->addItems(names);
    m_names->setCurrentIndex(-1);
    m_names->setEditText(typed);
}

void ClientBox::Dismissed(const QString& code)
{
    m_code->setText(code);
    if (!code.isEmpty()) return;
    ShowName(QString());
    m_details->setEnabled(false);
}

void ClientBox::Place(QWidget* form) const
{
    const QRect anchor(m_details->mapToGlobal(QPoint(0, 0)), m_details->size());
    const QSize size = SizeForShowing(form);
    MoveOnScreen(form, QPoint(anchor.right() - size.width() + 4, anchor.bottom() - 4));
}

bool ClientBox::AddNewClient(QWidget* form, const QString& name, bool lender) const
{
    const QString code = ClientStore::NewClientNumber(env().Connection(), name);
    Place(form);
    bool ok = false;
    QMetaObject::invokeMethod(form, "AddClient", Q_RETURN_ARG(bool, ok), Q_ARG(QString, name), Q_ARG(QString, code),
                              Q_ARG(bool, lender));
    return ok;
}

bool ClientBox::OpenNewClient(QWidget* form, const QString& name, bool lender) const
{
    if (!AddNewClient(form, name, lender)) return false;
    form->show();
    form->raise();
    return true;
}

bool ClientBox::Left(QWidget* old, QWidget* now) const
{
    if (!now || (old != m_names && old != m_names->lineEdit())) return false;
    return now != m_names && now != m_names->lineEdit() && now->window() == m_names->window();
}

bool ClientBox::Leave(const std::function<bool(const QString& name)>& addNew)
{
    const QString name = m_names->currentText();
    bool stands = true;
    if (name.isEmpty()) {
        prompt().msgBox(QStringLiteral("You have not entered a valid client. Please enter or select a client before proceeding."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        stands = false;
    } else if (NoClient()) {
        const int answer = prompt().msgBox(
            QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1), QStringLiteral("Question"));
        stands = answer == MsgBox::Yes && addNew(name);
    }
    if (!stands && m_options.keepFocusOnRefusal) m_names->setFocus();
    return stands;
}
