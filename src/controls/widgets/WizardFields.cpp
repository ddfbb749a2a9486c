#include "controls/widgets/WizardFields.h"

#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace WizardFields {

namespace {

// Moves the focus on when Enter is pressed in a watched control.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(w ? w->parentWidget() : nullptr); combo && combo->lineEdit() == w) w = combo;
        if (!w) return false;
        QWidget* next = w->nextInFocusChain();
        while (next && next != w && (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)
                                     || next->focusProxy() || next->window() != m_window || next->isAncestorOf(w)))
            next = next->nextInFocusChain();
        if (next && next != w) next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

Frame Lay(QWidget* window, QWidget* page)
{
    Frame f;
    f.sidebar = new QLabel(window);
    f.sidebar->setObjectName(QStringLiteral("imgSidebar"));
    f.sidebar->setFixedWidth(96);
    f.sidebar->setStyleSheet(QStringLiteral(
        "QLabel#imgSidebar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d3f73, stop:1 #5f8fcf); }"));
    f.buttons = new QWidget(window);
    f.buttons->setObjectName(QStringLiteral("Buttons"));
    f.cancel = Kit::button(f.buttons, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    f.done = Kit::button(f.buttons, QStringLiteral("cmdClose"), QStringLiteral("&Done"));
    Kit::escapePresses(window, f.cancel);
    auto* strip = new QHBoxLayout(f.buttons);
    strip->setContentsMargins(16, 0, 16, 12);
    strip->addStretch();
    strip->addWidget(f.cancel);
    strip->addWidget(f.done);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(page, 1);
    right->addWidget(f.buttons);
    auto* outer = new QHBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(f.sidebar);
    outer->addLayout(right, 1);
    return f;
}

void EnterMovesOn(QWidget* window, const QList<QWidget*>& controls)
{
    auto* filter = new EnterFilter(window);
    for (QWidget* c : controls) {
        c->installEventFilter(filter);
        if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
    }
}

void FillPaymentTypes(QComboBox* list)
{
    Guarded::Run(list->window()->windowTitle(), [list] {
        const QString chosen = list->currentText();
        const QSignalBlocker quiet(list);
        list->clear();
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT DISTINCT PaymentType FROM BPaymentTypes ORDER BY PaymentType"));
        while (q.next()) list->addItem(q.value(0).toString());
        list->setCurrentIndex(chosen.isEmpty() ? -1 : list->findText(chosen));
    });
}

DropDownCombo* PaymentTypeList(QWidget* parent, const QString& name)
{
    auto* list = new DropDownCombo(parent);
    list->setObjectName(name);
    list->setDropDown([list] { FillPaymentTypes(list); });
    return list;
}

} // namespace WizardFields

ClientNameBox::ClientNameBox(QWidget* window, DropDownCombo* box, QLineEdit* code, Texts texts,
                             std::function<QString(const QString&)> newCode, QList<QWidget*> skip)
    : QObject(window), m_window(window), m_box(box), m_code(code), m_texts(std::move(texts)), m_newCode(std::move(newCode)),
      m_skip(std::move(skip))
{
    box->setDropDown([this] { DropDown(); });
    connect(box, &QComboBox::editTextChanged, this, [this] { Change(); });
    connect(box, qOverload<int>(&QComboBox::activated), this, [this] { Change(); });
    box->lineEdit()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &ClientNameBox::focusChanged);
}

void ClientNameBox::DropDown()
{
    Guarded::Run(m_window->windowTitle(), [this] {
        const QString typed = m_box->currentText();
        const QSignalBlocker quiet(m_box);
        m_box->clear();
        QSqlQuery q = Db::exec(env().Connection(), m_texts.listSql);
        while (q.next()) m_box->addItem(q.value(0).toString());
        m_box->setCurrentIndex(-1);
        m_box->setEditText(typed);
    });
}

void ClientNameBox::Change()
{
    const QString name = m_box->currentText();
    Guarded::Run(m_window->windowTitle(), [&] {
        const QVariant code =
            Db::scalar(env().Connection(), QStringLiteral("SELECT [Number] FROM BClients WHERE [Name] = ?"), {name});
        if (!code.isValid()) m_code->clear();
        else if (m_code->text() != code.toString()) m_code->setText(code.toString());
        if (m_box->property("Tag").toString() == QLatin1String("NoChange")) {
            m_box->setProperty("Tag", QString());
            return;
        }
        if (name.isEmpty()) return;
        QSqlDatabase none;
        AutoComplete(m_box, QStringLiteral("SELECT Name FROM BClients"), QString(), none);
    });
}

bool ClientNameBox::Validate()
{
    const QString name = m_box->currentText();
    if (name.isEmpty() && m_code->text().isEmpty()) {
        if (m_texts.optional) return true;
        prompt().msgBox(m_texts.invalid, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        return false;
    }
    if (!m_code->text().isEmpty()) return true;
    const int answer = prompt().msgBox(
        QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
        int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Question"));
    if (answer != MsgBox::Yes) return m_texts.optional;
    return addClient(name) || m_texts.optional;
}

bool ClientNameBox::addClient(const QString& name)
{
    WindowRegistry& windows = WindowRegistry::instance();
    if (!windows.hasScreen(QStringLiteral("frmClients"))) return false;
    QString code;
    if (!Guarded::Run(m_window->windowTitle(), [&] { code = m_newCode(name); })) return false;
    QPointer<QWidget> form = windows.create(QStringLiteral("frmClients"));
    if (!form) return false;
    form->setProperty("Table", QStringLiteral("C"));
    bool added = false;
    QMetaObject::invokeMethod(form, "AddClient", Q_RETURN_ARG(bool, added), Q_ARG(QString, name), Q_ARG(QString, code),
                              Q_ARG(bool, m_texts.lender));
    if (!added) {
        delete form;
        return false;
    }
    // The form reports ClientNumber as it closes (Dismissed): the code of the client it ended on.
    // It is read after the modal showing, so the form stays until then.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto* dialog = qobject_cast<QDialog*>(form.data())) dialog->exec();
    const QString dismissed = form ? form->property("ClientNumber").toString() : QString();
    if (form) form->deleteLater();
    m_code->setText(dismissed);
    if (dismissed.isEmpty()) {
        m_box->setProperty("Tag", QStringLiteral("NoChange"));
        m_box->setEditText(QString());
        m_box->setProperty("Tag", QString());
        return false;
    }
    m_window->raise();
    m_window->activateWindow();
    return true;
}

void ClientNameBox::focusChanged(QWidget* old, QWidget* now)
{
    if (m_validating || !m_window->isVisible() || !now) return;
    if (old != m_box && old != m_box->lineEdit()) return;
    if (now == m_box || now == m_box->lineEdit() || now->window() != m_window || m_skip.contains(now)) return;
    m_validating = true;
    if (!Validate()) m_box->setFocus();
    m_validating = false;
}

bool ClientNameBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            m_box->setProperty("Tag", key == Qt::Key_Backspace || key == Qt::Key_Delete ? QStringLiteral("NoChange")
                                                                                         : QString());
    }
    return QObject::eventFilter(watched, event);
}
