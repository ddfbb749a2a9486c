/*
 * Ties an editable name list to a hidden code box, so that a client is chosen by name but stored
 * by code. Edits to the name go through NameChanged, which writes the code of the first client
 * with that name. Changes to the code come back through CodeChanged and ShowName, which mark the
 * echo with the NoChange tag and m_showing so it is neither looked up nor completed again. The
 * event filter narrows the open list while the user types and decides what Return picks. Leaving
 * the list runs Leave, which can add a client through the client form, shown modally
 * (addThroughForm) or without blocking (OpenNewClient, then Dismissed). SelfChecking wires all of
 * this itself.
 */
#include "cashbook/screens/ClientBox.h"

#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WindowProtocol.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// A one-shot tag value. It is set by ShowName, by LookUpAgain and by Backspace or Delete in the
// name box, and NameChanged consumes it on its next run.
const char NoChange[] = "NoChange";
// The registry key that addThroughForm uses to create the client form.
const char ClientForm[] = "frmClients";
} // namespace

ClientBox::ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker)
    : ClientBox(names, code, details, marker, Options())
{
}

ClientBox::ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker, Options options)
    : m_names(names), m_code(code), m_details(details), m_marker(marker), m_options(options)
{
    // The list's keys reach the box before the list's own handling (a filter installed later runs
    // first; asking for the view makes the list's own).
    m_names->view()->installEventFilter(this);
}

// The marker counts as no client, so a placeholder code never passes as a client's code.
bool ClientBox::NoClient() const { return m_code->text().isEmpty() || m_code->text() == m_marker; }

bool ClientBox::BeingTyped() const { return m_names->hasFocus() || m_names->view()->isVisible(); }

void ClientBox::ShowName(const QString& name)
{
    // The text change can run NameChanged at once, which returns straight away while m_showing is
    // set. The tag is cleared afterwards, so the next edit is handled normally.
    SetControlTag(m_names, QString::fromLatin1(NoChange));
    m_showing = true;
    m_names->setEditText(name);
    m_showing = false;
    SetControlTag(m_names, QString());
}

bool ClientBox::CodeChanged()
{
    const QString code = m_code->text();
    // The marker empties the name and disables the details button, reporting that no client is
    // named.
    if (code == m_marker) {
        ShowName(QString());
        if (m_details) m_details->setEnabled(false);
        return false;
    }
    const QVariant name = ClientStore::NameOf(env().Connection(), code);
    if (m_details) m_details->setEnabled(name.isValid());
    // Only a different name is written, so a name already shown for the same client is left
    // untouched. A code that names no client leaves the typed name as it is.
    if (name.isValid() && name.toString() != m_names->currentText()) ShowName(name.toString());
    return name.isValid();
}

void ClientBox::RecordShown()
{
    const QString code = m_code->text();
    // A client's code keeps the name the window shows. The marker is left to CodeChanged, so only
    // an empty or unknown code empties the name here.
    if (code.isEmpty() || (code != m_marker && !ClientStore::NameOf(env().Connection(), code).isValid())) ShowName(QString());
}

bool ClientBox::NameChanged()
{
    // A name the screen shows is its client's: looked up, an empty one (a client stored without a
    // name) would take the client away, and a name two clients share the first one's code.
    if (m_showing) return false;
    const QString name = m_names->currentText();
    // FirstNamed gives an empty code when no client has the name. When two clients share a name,
    // the first one's code is taken.
    const QString code = ClientStore::FirstNamed(env().Connection(), name);
    bool changed = false;
    // An unknown name clears the code only when the box held a client, so an empty code or the
    // marker stays as it is.
    if (code.isEmpty()) {
        if (!NoClient()) {
            m_code->clear();
            changed = true;
        }
    } else if (m_code->text() != code) {
        m_code->setText(code);
        changed = true;
    }
    // Set by the window, or by Backspace or Delete: the name is looked up but not completed, so a
    // shortened name is not filled back out again.
    if (ControlTag(m_names).contains(QLatin1String(NoChange))) {
        SetControlTag(m_names, QString());
        return changed;
    }
    // (A name emptied meanwhile, by the window's own handling of the code, is not completed: an
    // empty text would take the first name of all.)
    if (name.isEmpty() || m_names->currentText().isEmpty()) return changed;
    QSqlDatabase none;
    AutoComplete(m_names, QStringLiteral("SELECT Name FROM BClients"), QString(), none);
    return changed;
}

bool ClientBox::StillNamed(const QString& stored) const
{
    // No client always passes; only a code that is held is checked against stored.
    return NoClient() || ClientStore::StillNamed(env().Connection(), m_code->text(), stored);
}

void ClientBox::CheckStillNamed(const QString& stored) const
{
    if (!NoClient()) ClientStore::CheckStillNamed(env().Connection(), m_code->text(), stored);
}

void ClientBox::CheckedOnWrite(RecordNavigator* navigator) const
{
    // The handler captures this, so the box must outlive the navigator's use of WillWrite. It
    // replaces any WillWrite set earlier.
    navigator->events().WillWrite = [this, navigator] { CheckStillNamed(navigator->ShownText(m_code)); };
}

bool ClientBox::LookUpAgain()
{
    // The tag makes NameChanged look the name up without completing it; NameChanged then clears
    // the tag.
    SetControlTag(m_names, QString::fromLatin1(NoChange));
    return NameChanged();
}

// The && short-circuits, so a code still named, or no client at all, skips the lookup.
bool ClientBox::LookUpGone(const QString& stored) { return !StillNamed(stored) && LookUpAgain(); }

void ClientBox::DropDown()
{
    // When refillOnDropDown is false, a list already filled is kept as it is.
    FillNames(m_options.refillOnDropDown);
    // The list opens whole, whatever the box holds; typing narrows it.
    auto* list = qobject_cast<QListView*>(m_names->view());
    // Rows hidden by an earlier narrow are shown again. A view that is not a QListView is skipped.
    for (int row = 0; list && row < m_names->count(); ++row) list->setRowHidden(row, false);
    // A fresh opening has no arrow-key move, so Return takes only an entry the typing matches.
    m_moved = false;
}

QString ClientBox::typed() const
{
    const QLineEdit* edit = m_names->lineEdit();
    const QString text = edit->text();
    // For example, the user typed "Sm" and the box shows "Smith" with "ith" selected to the end:
    // typed gives "Sm". A selection that does not reach the end counts as typed text.
    if (edit->hasSelectedText() && edit->selectionEnd() == text.size()) return text.left(edit->selectionStart());
    return text;
}

int ClientBox::matchingRow() const
{
    const QString name = typed(), shown = m_names->lineEdit()->text();
    if (name.isEmpty()) return -1;
    int first = -1;
    for (int row = 0; row < m_names->count(); ++row) {
        const QString entry = m_names->itemText(row);
        // The prefix test uses TextFold::StartsWith, not a plain comparison.
        if (!TextFold::StartsWith(entry, name)) continue;
        // An entry equal to the whole shown text beats an earlier prefix match. With "Sm" typed,
        // "Smythe" shown and entries "Smith", "Smythe", row 1 is returned.
        if (entry == shown) return row;
        if (first < 0) first = row;
    }
    return first;
}

void ClientBox::setCurrentRow(int row)
{
    QAbstractItemView* list = m_names->view();
    // A negative row gives an invalid index, which clears the current entry. The index is built in
    // the combo's model column and root.
    const QModelIndex index = row < 0 ? QModelIndex() : m_names->model()->index(row, m_names->modelColumn(), m_names->rootModelIndex());
    list->setCurrentIndex(index);
    if (index.isValid()) list->scrollTo(index);
}

void ClientBox::narrow()
{
    auto* list = qobject_cast<QListView*>(m_names->view());
    if (!list) return;
    const QString name = typed();
    // Rows are hidden rather than removed, so row numbers still match the combo's items for
    // itemText and matchingRow.
    for (int row = 0; row < m_names->count(); ++row) list->setRowHidden(row, !TextFold::StartsWith(m_names->itemText(row), name));
    // The list shown again at the height of the names it keeps (its own showing, not the box's
    // opening, which would show every name again).
    m_names->QComboBox::showPopup();
    // Once the list is shown again, the entry the typing matches becomes current.
    setCurrentRow(matchingRow());
}

bool ClientBox::listKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    // Return and Enter are handled for both the shortcut override and the press.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        const QModelIndex current = m_names->view()->currentIndex();
        const auto* list = qobject_cast<QListView*>(m_names->view());
        // A current entry that narrowing has hidden does not count as shown.
        const bool shown = current.isValid() && !(list && list->isRowHidden(current.row()));
        const QString name = typed();
        const bool matched = !name.isEmpty() && TextFold::StartsWith(current.data().toString(), name);
        // Returning false lets the list's own handling choose the current entry.
        if (shown && (matched || m_moved)) return false; // the list chooses it
        // Nothing the typing matches: the list closes on the name as typed. The key is taken as it
        // comes (the override first, so that it comes on as a key press to the list).
        key->accept();
        if (event->type() == QEvent::KeyPress) m_names->hidePopup();
        return true;
    }
    // Every other key acts only on its press; its override passes through untouched.
    if (event->type() != QEvent::KeyPress) return false;
    // Shift is left out of the chord, so capital letters count as typed text.
    const Qt::KeyboardModifiers chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool text = chord == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
    const bool editing = k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Left || k == Qt::Key_Right;
    // Navigation keys keep their usual effect in the list, and marking m_moved lets Return take
    // the entry moved to.
    if (!text && !editing) {
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home
            || k == Qt::Key_End)
            m_moved = true;
        return false;
    }
    // The key goes to the name's line edit as if the list were closed. The list is then narrowed
    // to the new text and the event is consumed.
    QCoreApplication::sendEvent(m_names->lineEdit(), event);
    m_moved = false;
    narrow();
    return true;
}

void ClientBox::FillNames(bool always)
{
    if (!always && m_names->count() > 0) return;
    // The typed text is saved and written back, because clearing and refilling the items would
    // replace it. Signals are blocked so that the refill does not run NameChanged, and index -1
    // leaves no item selected.
    const QString typed = m_names->currentText();
    const QStringList names = ClientStore::Names(env().Connection(), m_options.listed);
    const QSignalBlocker block(m_names);
    m_names->clear();
    m_names->addItems(names);
    m_names->setCurrentIndex(-1);
    m_names->setEditText(typed);
}

void ClientBox::Dismissed(const QString& code)
{
    // The form stops counting as naming once it reports.
    m_naming = nullptr;
    m_code->setText(code);
    // Only an empty code empties the name and disables the details button here.
    if (!code.isEmpty()) return;
    ShowName(QString());
    if (m_details) m_details->setEnabled(false);
}

void ClientBox::ClientLost()
{
    QSqlDatabase db = env().Connection();
    const QString code = m_code->text();
    // The marker test applies only when a marker is set, so with an empty marker an empty code
    // goes on to the lookup by name.
    if ((!m_marker.isEmpty() && code == m_marker) || (!code.isEmpty() && ClientStore::NameOf(db, code).isValid())) return;
    const QString name = m_names->currentText();
    // An empty name gives an empty code without a lookup.
    m_code->setText(name.isEmpty() ? QString() : ClientStore::FirstNamed(db, name));
}

void ClientBox::ReadAgainOnCodeChanged(QWidget* form, RecordNavigator* navigator, const std::function<void()>& also)
{
    auto* clients = As<IClientForm>(form);
    // A form that is not an IClientForm gets no handler.
    if (!clients) return;
    clients->OnCodeChanged(navigator, [navigator, also] {
        // A navigator without a recordset skips the re-read but still runs also.
        if (Recordset* rows = navigator->recordset()) rows->Resync(true);
        if (also) also();
    });
}

void ClientBox::ReadAgainOnCodeGone(RecordNavigator* navigator, const QString& field) const
{
    // The marker is captured by value, so the handler does not reach back into the box. It is true
    // only for a non-empty, non-marker code that names no client.
    navigator->events().ReadAgain = [navigator, field, marker = m_marker] {
        const QString code = vb::Text(navigator->recordset()->Value(field));
        return !code.isEmpty() && code != marker && !ClientStore::NameOf(env().Connection(), code).isValid();
    };
}

void ClientBox::Place(QWidget* form) const
{
    if (!m_details) return;
    // The anchor is the button's rectangle in global coordinates.
    const QRect anchor(m_details->mapToGlobal(QPoint(0, 0)), m_details->size());
    const QSize size = SizeForShowing(form);
    // The form overlaps the button by 4 pixels. For example, a button at (500,300) of size 80x24
    // has right 579 and bottom 323, so a form 400 wide goes to (183, 319).
    MoveOnScreen(form, QPoint(anchor.right() - size.width() + 4, anchor.bottom() - 4));
}

bool ClientBox::AddNewClient(QWidget* form, const QString& name, bool lender) const
{
    // The number is taken before placing, so a DbError leaves the form unplaced and unfilled.
    const QString code = ClientStore::NewClientNumber(env().Connection(), name);
    Place(form);
    bool ok = false;
    ok = AddToClientForm(form, name, code, lender);
    return ok;
}

bool ClientBox::OpenNewClient(QWidget* form, const QString& name, bool lender)
{
    if (!AddNewClient(form, name, lender)) return false;
    // Held by QPointer, so Naming turns false if the form is destroyed.
    m_naming = form;
    form->show();
    form->raise();
    return true;
}

bool ClientBox::Naming() const { return m_naming && m_naming->isVisible(); }

bool ClientBox::Left(QWidget* old, QWidget* now) const
{
    // Only a move from the combo or its line edit to another widget of the same window counts.
    // Focus going to another window, or to nowhere, does not.
    if (!now || (old != m_names && old != m_names->lineEdit())) return false;
    return now != m_names && now != m_names->lineEdit() && now->window() == m_names->window();
}

bool ClientBox::Leave(const std::function<bool(const QString& name)>& addNew)
{
    const QString name = m_names->currentText();
    // The name stands for a named client, and for an empty name in an optional box.
    bool stands = true;
    if (name.isEmpty()) {
        if (!m_options.optional) {
            warnNoName();
            stands = false;
        }
    } else if (NoClient()) {
        const int answer = prompt().msgBox(m_names,
            QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1), QStringLiteral("Question"));
        // For example, in an optional box, No still stands with the name as typed. In a required
        // box, Yes stands only if addNew succeeds.
        stands = (answer == MsgBox::Yes && addNew(name)) || m_options.optional;
    }
    if (!stands && m_options.keepFocusOnRefusal) m_names->setFocus();
    return stands;
}

void ClientBox::warnNoName()
{
    prompt().msgBox(m_names, m_options.invalid, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
}

bool ClientBox::RecordLeft(const QString& stored, const std::function<bool(const QString& name)>& addNew)
{
    // This passes when the option is off, when a client is named, or when the code equals stored
    // (both empty for a record stored without a client).
    if (!m_options.keptOnRecord || !NoClient() || m_code->text() == stored) return true;
    // (A client added in a form shown without blocking is named by the form as it closes.)
    if (Leave(addNew) && !NoClient()) return true;
    // Any other outcome returns the focus to the list and refuses.
    m_names->setFocus();
    return false;
}

ClientBox* ClientBox::SelfChecking(QWidget* window, DropDownCombo* names, QLineEdit* code, Options options, bool lender,
                                   QList<QWidget*> skip)
{
    // These two options are forced, whatever the caller passed.
    options.refillOnDropDown = true;
    options.keepFocusOnRefusal = true;
    // With no details button and an empty marker, Place does nothing and only an empty code counts
    // as no client.
    auto* box = new ClientBox(names, code, nullptr, QString(), options);
    // Parented to the window, so the window deletes it.
    box->setParent(window);
    box->m_window = window;
    box->m_lender = lender;
    box->m_skip = std::move(skip);
    // Each wired step runs under Guarded::Run with the window's title.
    const auto run = [box](auto step) { Guarded::Run(box->m_window->windowTitle(), step); };
    names->setDropDown([box, run] { run([box] { box->DropDown(); }); });
    // Both edits and choices from the list run NameChanged.
    connect(names, &QComboBox::editTextChanged, box, [box, run] { run([box] { box->NameChanged(); }); });
    connect(names, qOverload<int>(&QComboBox::activated), box, [box, run] { run([box] { box->NameChanged(); }); });
    // Watches the name's line edit so that Backspace and Delete set the NoChange tag.
    names->lineEdit()->installEventFilter(box);
    // Focus changes across the whole application drive Validate through focusChanged.
    connect(qApp, &QApplication::focusChanged, box, &ClientBox::focusChanged);
    return box;
}

bool ClientBox::LeftFor(QWidget* now, const std::function<bool()>& leave)
{
    // The earlier hold is released first, so only the latest refusal holds a button.
    m_held.hold(nullptr);
    const bool stands = leave();
    // qobject_cast gives null for a widget that is not a button, and then nothing is held.
    if (!stands && m_options.keepFocusOnRefusal) m_held.hold(qobject_cast<QAbstractButton*>(now));
    return stands;
}

bool ClientBox::HoldsBack(const QAbstractButton* button) const { return m_held.holds(button); }

bool ClientBox::Validate()
{
    return Leave([this](const QString& name) { return addThroughForm(name); });
}

bool ClientBox::addThroughForm(const QString& name)
{
    WindowRegistry& windows = WindowRegistry::instance();
    // An unregistered form means the name is not added.
    if (!windows.hasScreen(QString::fromLatin1(ClientForm))) return false;
    QPointer<QWidget> form = windows.create(QString::fromLatin1(ClientForm));
    if (!form) return false;
    if (auto* clients = As<IClientForm>(form)) clients->ReadClients();
    bool added = false;
    // A DbError caught by Guarded::Run, or a refusal by the form, deletes the form and reports no
    // client.
    if (!Guarded::Run(m_names->window()->windowTitle(), [&] { added = AddNewClient(form, name, m_lender); }) || !added) {
        delete form;
        return false;
    }
    // The form reports ClientNumber as it closes (Dismissed): the code of the client it ended on.
    // It is read after the modal showing, so the form stays until then.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Only a QDialog is run modally. The form is a QPointer because it may be destroyed during
    // exec, so it is re-checked after.
    if (auto* dialog = qobject_cast<QDialog*>(form.data())) dialog->exec();
    const IClientForm* clients = As<IClientForm>(form.data());
    const QString dismissed = clients ? clients->ClientNumber() : QString();
    // A form that is not an IClientForm counts as answered with an empty code, so the name is
    // emptied and false is returned.
    const bool answered = !clients || clients->Answered();
    if (form) form->deleteLater();
    if (!answered) {
        // The client added was taken away by another user: the name typed stands for whichever
        // client has it now.
        Guarded::Run(m_names->window()->windowTitle(), [this] { ClientLost(); });
        // True when ClientLost found a client by that name.
        return !NoClient();
    }
    m_code->setText(dismissed);
    if (dismissed.isEmpty()) {
        ShowName(QString());
        return false;
    }
    // The box's window is brought back to the front after the modal form.
    m_names->window()->raise();
    m_names->window()->activateWindow();
    return true;
}

void ClientBox::focusChanged(QWidget* old, QWidget* now)
{
    // m_validating blocks re-entry while Validate's message box or form moves the focus. A hidden
    // window, a skipped widget, or focus landing outside this window is ignored.
    if (m_validating || !m_window->isVisible() || !Left(old, now) || now->window() != m_window || m_skip.contains(now)) return;
    m_validating = true;
    LeftFor(now, [this] { return Validate(); });
    m_validating = false;
}

bool ClientBox::eventFilter(QObject* watched, QEvent* event)
{
    // Handling the shortcut override as well lets listKey claim Return before any shortcut sees
    // it.
    if (watched == m_names->view() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && m_names->view()->isVisible())
        return listKey(event);
    if (watched == m_names->view() && event->type() == QEvent::FocusIn) {
        // The list taking the focus makes its first entry current: the current entry is the one
        // the typing matches (the name the box shows), and with nothing typed or matched none is,
        // as Return would choose none. (Once the list has done so.)
        QTimer::singleShot(0, this, [this] {
            if (m_names->view()->isVisible() && !m_moved) setCurrentRow(matchingRow());
        });
    }
    // Modifier keys alone leave the tag as it is. Backspace and Delete set it, and any other key
    // clears it.
    if (watched == m_names->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            SetControlTag(m_names, key == Qt::Key_Backspace || key == Qt::Key_Delete ? QString::fromLatin1(NoChange) : QString());
    }
    // The event is always passed on, so the watched widget still gets it.
    return QObject::eventFilter(watched, event);
}
