#pragma once

#include "Patience.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "controls/widgets/RecordNavigator.h"
#include "invoices/ClientRules.h"
#include "invoices/screens/frmClients.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <string>

// A client begun in the client form (Add new) and given up again, each way the form offers, on a
// window whose record names a client: the form closes, the window's client box shows the record's
// client as before, and moving away with the navigator stores the record with it. And a client
// kept (OK) and then deleted in the form, which empties the box: moving away is refused, or the
// record is stored without a client, as the window says (or the deletion is refused, the record
// using the client already). Every window with a client or supplier box runs the same table.
namespace ClientFormDrops {

// Delete, Esc and the close box give a new client up; KeptThenDeleted keeps it with OK, opens
// the form on it again and deletes it there.
enum class Drop { Delete, Escape, CloseBox, KeptThenDeleted };

struct Case {
    std::string name;
    QString typed; // typed into the new client's business name ("" nothing)
    Drop drop;
    QString code = {}; // typed into the new client's code first ("" nothing)
};

inline QList<Case> Table()
{
    return {
        {"Add new, then Delete", "", Drop::Delete},
        {"Add new, a name typed, then Delete", "Zephyr Traders", Drop::Delete},
        {"Add new, then Esc", "", Drop::Escape},
        {"Add new, then the title bar's close box", "", Drop::CloseBox},
        // Last: a window whose record takes a client as soon as it is named keeps the new one.
        {"Add new, a code and a name, OK, then Delete on that client", "Zephyr Traders", Drop::KeptThenDeleted, "ZEPHYR"},
    };
}

// What deleting a client kept on the record does, the user then moving away with the navigator:
// MoveRefused, the box is emptied and the move refused with the warning, the record stored as it
// was and the box taking the focus; StoredWithoutClient, the box is emptied and the record stored
// without a client; InUse, the record took the client as soon as it was named, so the form refuses
// to delete a client in use and stays on it.
enum class Deleted { MoveRefused, StoredWithoutClient, InUse };

inline constexpr char kInvalidClient[] =
    "You have not entered a valid client. Please enter or select a client before proceeding.";

// The title bar's close box (or Alt+F4 under a window manager): the window system asks the
// window to close, a request the program did not make itself.
inline void closeBox(QWidget* w)
{
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    QApplication::sendEvent(w->windowHandle(), &request);
    QApplication::processEvents();
}

// A pop-up menu's entry chosen as the user does: a click on the button that pops the menu up,
// then one on the entry where it is drawn.
inline testing::AssertionResult chooseFromMenu(QAbstractButton* button, QMenu* menu, const char* entry)
{
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
    if (!action) return testing::AssertionFailure() << "the menu has no " << entry;
    if (testing::AssertionResult clicked = UserInput::click(button); !clicked) return clicked;
    if (!QTest::qWaitFor([menu] { return menu->isVisible() && QApplication::activePopupWidget() == menu; }, kPatienceMs))
        return testing::AssertionFailure() << "the menu did not pop up";
    return UserInput::click(menu, menu->actionGeometry(action).center());
}

// The same, the menu's button reached by its access key (Alt+k) rather than the mouse.
inline testing::AssertionResult chooseFromMenuByKey(QAbstractButton* button, Qt::Key k, QMenu* menu, const char* entry)
{
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
    if (!action) return testing::AssertionFailure() << "the menu has no " << entry;
    if (testing::AssertionResult pressed = UserInput::accessKey(button, k); !pressed) return pressed;
    if (!QTest::qWaitFor([menu] { return menu->isVisible() && QApplication::activePopupWidget() == menu; }, kPatienceMs))
        return testing::AssertionFailure() << "the menu did not pop up";
    return UserInput::click(menu, menu->actionGeometry(action).center());
}

// The window comes to the front and takes the keys, as the window system brings it there when the
// user clicks it (the offscreen platform leaves the keys with a window hidden last). Asked for
// whenever the window does not take the keys: after a popup closes the application may count the
// window active while no window takes the keys, and nothing else would ask.
inline testing::AssertionResult toFront(QWidget* window)
{
    if (!hasKeys(window)) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    return takesKeys(window);
}

// In the client form shown on the client of code `was`: the code typed over with `now`, then OK.
inline testing::AssertionResult changeCode(frmClients* form, const QString& was, const QString& now)
{
    if (!form) return testing::AssertionFailure() << "no client form shows";
    if (form->txtField[0]->text() != was)
        return testing::AssertionFailure() << "the form shows " << form->txtField[0]->text().toStdString();
    if (testing::AssertionResult r = UserInput::click(form->txtField[0]); !r) return r;
    if (testing::AssertionResult r = UserInput::key(Qt::Key_A, Qt::ControlModifier, form->txtField[0]); !r) return r;
    if (testing::AssertionResult r = UserInput::type(now, form->txtField[0]); !r) return r;
    return UserInput::click(form->cmdClose);
}

// What `open` does shows the client form modally (and returns once the form is gone): `act` runs
// in the form once it takes the keys, the form closing after it whatever failed there, so `open`
// returns; the poll, one of `polls`, ends here. Returns the form acted in (null when none showed).
inline QPointer<frmClients> inModalForm(WindowPolls& polls, const std::function<void()>& open,
                                        const std::function<void(frmClients*)>& act)
{
    QPointer<frmClients> form;
    WindowPolls::Poll poll = polls.whenFound(
        [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<frmClients*>(top); shown && shown->isVisible()) return shown;
            return static_cast<frmClients*>(nullptr);
        },
        [&](QWidget* shown) {
            form = static_cast<frmClients*>(shown);
            auto leave = qScopeGuard([&] {
                if (form && form->isVisible()) form->close();
            });
            act(form);
        },
        WindowPolls::Acts::WithKeys);
    open();
    poll.stop();
    return form;
}

// The client form shown now, once it takes the keys (null when none shows).
inline frmClients* shownForm()
{
    frmClients* form = nullptr;
    const bool shown = QTest::qWaitFor(
        [&form] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (form = qobject_cast<frmClients*>(w))) return true;
            return false;
        },
        kPatienceMs);
    if (!shown) return nullptr;
    // The offscreen platform does not activate a window shown again after it was hidden while
    // active: it still counts as the focus window there, so no activation comes.
    if (!form->isActiveWindow() && QGuiApplication::focusWindow() == form->windowHandle()) QApplication::setActiveWindow(form);
    return takesKeys(form) ? form : nullptr;
}

// The window under test: how the user opens the client form on the record's client (a click on
// the details button, or the client menu's entry), its client box, its navigator, and the client
// the data file holds for the record the table runs on.
struct Window {
    std::function<testing::AssertionResult()> openForm = {};
    QComboBox* names = nullptr;
    QLineEdit* code = nullptr;
    RecordNavigator* navigator = nullptr;
    std::function<QString()> stored = {};
    Deleted deleted = Deleted::StoredWithoutClient;
    QString usedBy = {}; // InUse: the records the form names as referring to the client
};

// A window whose client box has a details button that opens the form (cmdClientDetails), beside
// its name list (cboClient) and hidden code (txtClient), with the navigator adoSource.
template <class Screen>
Window ByDetailsButton(Screen* s, std::function<QString()> stored, Deleted deleted = Deleted::StoredWithoutClient,
                       const QString& usedBy = {})
{
    return {.openForm = [s] { return UserInput::click(s->cmdClientDetails); },
            .names = s->cboClient,
            .code = s->txtClient,
            .navigator = s->adoSource,
            .stored = std::move(stored),
            .deleted = deleted,
            .usedBy = usedBy};
}

// The user moves to the record before (stored without a client, so it shows no name), which
// stores the record left with its client, and back to it, without a word.
inline void LeftWithItsClient(const Window& w, const QString& code, const QString& name, const ScriptedPrompt& prompt)
{
    const int at = w.navigator->Position();
    ASSERT_TRUE(UserInput::click(w.navigator->cmdPrevious));
    ASSERT_EQ(w.navigator->Position(), at - 1) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(w.stored(), code);
    EXPECT_EQ(w.names->currentText(), "") << "the record before stores no client";
    ASSERT_TRUE(UserInput::click(w.navigator->cmdNext));
    ASSERT_EQ(w.navigator->Position(), at);
    EXPECT_EQ(w.names->currentText(), name);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
}

// The user presses the navigator's arrow to the record before, on a window that keeps the client
// on its records, with the box emptied: the move is refused with the warning, the record is stored
// as it was (naming code) and the box takes the focus to name a client in.
inline void RefusedMove(const Window& w, const QString& code, const ScriptedPrompt& prompt)
{
    const int at = w.navigator->Position();
    ASSERT_TRUE(UserInput::click(w.navigator->cmdPrevious));
    EXPECT_EQ(w.navigator->Position(), at) << "the move is refused";
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, kInvalidClient);
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    EXPECT_NE(prompt.messages[0].flags & int(MsgBox::Exclamation), 0);
    EXPECT_EQ(w.stored(), code) << "the record is stored as it was";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.names->hasFocus(); }, kPatienceMs)) << "the box to name a client in";
}

// The new client given up as the case says: the form closes without a word and reports the
// client it was opened on, and the window shows that client as before.
inline void GiveUp(const Window& w, const Case& c, QPointer<frmClients> form, const QString& code, const QString& name,
                   QSqlDatabase db, const ScriptedPrompt& prompt, int before, const QString& picture)
{
    QSignalSpy dismissed(form.data(), &frmClients::Dismissed);
    switch (c.drop) {
    case Drop::Delete: ASSERT_TRUE(UserInput::click(form->cmdDelete)); break;
    case Drop::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
    case Drop::CloseBox: closeBox(form); break;
    case Drop::KeptThenDeleted: FAIL() << "a client kept is not given up"; break;
    }
    ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(dismissed.count(), 1) << "the owner hears the form close once";
    EXPECT_EQ(form->ClientNumber(), code);
    EXPECT_EQ(w.names->currentText(), name);
    EXPECT_EQ(w.code->text(), code);
    EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM BClients").toInt(), before);
    EXPECT_EQ(Db::scalar(db, "SELECT [Name] FROM BClients WHERE [Number] = ?", {code}).toString(), name);
    QApplication::processEvents();
    EXPECT_TRUE(w.names->window()->grab().save(picture + "_after.png"));
}

// The new client kept (OK): the window names it. The form opened on it again and Delete pressed
// (Yes to the question), then the user moves away with the navigator, as the window's Deleted
// says. The user then names the record's client again in the box.
inline void KeepThenDelete(const Window& w, const Case& c, QPointer<frmClients> form, const QString& code, const QString& name,
                           QSqlDatabase db, ScriptedPrompt& prompt, int before, const QString& picture)
{
    const auto clients = [&db] { return Db::scalar(db, "SELECT COUNT(*) FROM BClients").toInt(); };
    ASSERT_TRUE(UserInput::click(form->cmdClose));
    ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    ASSERT_EQ(w.code->text(), c.code);
    EXPECT_EQ(w.names->currentText(), c.typed);
    EXPECT_EQ(clients(), before + 1);

    ASSERT_TRUE(w.openForm());
    form = shownForm();
    ASSERT_TRUE(form) << "no client form shows";
    EXPECT_EQ(form->CurrentNumber(), c.code);
    prompt.answers = {MsgBox::Yes};
    ASSERT_TRUE(UserInput::click(form->cmdDelete));
    if (w.deleted == Deleted::InUse) {
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text,
                  QString("This client cannot be deleted because %1 refer to it. Please delete those records first.").arg(w.usedBy));
        EXPECT_TRUE(form->isVisible()) << "the form stays on the client";
        EXPECT_EQ(form->CurrentNumber(), c.code);
        EXPECT_EQ(clients(), before + 1);
        EXPECT_EQ(w.stored(), c.code) << "the record holds the client since it was named";
        prompt.messages.clear();
        prompt.answers.clear();
        ASSERT_TRUE(UserInput::click(form->cmdClose));
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
        EXPECT_EQ(w.code->text(), c.code);
        EXPECT_EQ(w.names->currentText(), c.typed);
    } else {
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data())))
            << "the client form stays open; " << prompt.messages.value(prompt.messages.size() - 1).text.toStdString();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, ClientRules::DeleteQuestion);
        prompt.messages.clear();
        prompt.answers.clear();
        EXPECT_EQ(clients(), before);
        EXPECT_EQ(w.names->currentText(), "");
        EXPECT_EQ(w.code->text(), "");
        EXPECT_EQ(w.stored(), code) << "nothing is stored before the move";

        const int at = w.navigator->Position();
        ASSERT_TRUE(toFront(w.names->window()));
        if (w.deleted == Deleted::MoveRefused) {
            RefusedMove(w, code, prompt);
            if (testing::Test::HasFatalFailure()) return;
            QApplication::processEvents();
            EXPECT_TRUE(w.names->window()->grab().save(picture + "_refused.png"));
        } else {
            ASSERT_TRUE(UserInput::click(w.navigator->cmdPrevious));
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
            ASSERT_EQ(w.navigator->Position(), at - 1);
            EXPECT_EQ(w.stored(), "") << "the record is stored without a client";
            ASSERT_TRUE(UserInput::click(w.navigator->cmdNext));
            ASSERT_EQ(w.navigator->Position(), at);
            EXPECT_EQ(w.names->currentText(), "");
        }
        prompt.messages.clear();
    }

    // The user names the record's client again over what the box shows, and goes on.
    ASSERT_TRUE(toFront(w.names->window()));
    ASSERT_TRUE(UserInput::click(w.names->lineEdit()));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(UserInput::type(name));
    EXPECT_EQ(w.names->currentText(), name);
    EXPECT_EQ(w.code->text(), code);
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    EXPECT_FALSE(w.names->hasFocus());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
}

// The name cleared by hand on a window that keeps the client on its records (Deleted::MoveRefused),
// standing on its last record, which names the client code (of that name), the record before it
// stored without a client: the move away is refused with the warning as for a client deleted in
// the form, the record stored as it was. The user names the client again: the record is left
// with it, the record before is passed through both ways, and the window closes.
inline void ClearedByHand(const Window& w, const QString& code, const QString& name, ScriptedPrompt& prompt)
{
    ASSERT_TRUE(toFront(w.names->window()));
    ASSERT_TRUE(UserInput::click(w.names->lineEdit()));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(UserInput::key(Qt::Key_Backspace));
    ASSERT_EQ(w.names->currentText(), "");
    ASSERT_EQ(w.code->text(), "");
    RefusedMove(w, code, prompt);
    if (testing::Test::HasFatalFailure()) return;
    prompt.messages.clear();
    EXPECT_TRUE(w.names->window()->grab().save(testOutputDir() + "/client_cleared_refused.png"));

    ASSERT_TRUE(UserInput::type(name));
    ASSERT_EQ(w.code->text(), code);
    LeftWithItsClient(w, code, name, prompt);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(w.names->window()->close()) << "the user closes the window";
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
}

// The record's client given a new code in the form opened from the window (the code typed over
// "Client code", then OK), the window standing on the last of its records, which names the client
// code (of that name), the record before it stored without a client. The form carries the new code
// to the stored rows and closes without a word; the window shows the client under its new code
// (and whatever else shown checks). Then the record is left: after codes[0] by the navigator (to
// the record before and back), after codes[1] by the window's close box; each without a word, the
// record naming the new code.
inline void CodeChanged(const Window& w, const QString& code, const QString& name, const QStringList& codes, QSqlDatabase db,
                        const ScriptedPrompt& prompt, const std::function<void(const QString&)>& shown = {})
{
    QString was = code;
    for (const QString& now : codes) {
        SCOPED_TRACE(now.toStdString());
        ASSERT_TRUE(toFront(w.names->window()));
        ASSERT_EQ(w.code->text(), was);
        ASSERT_TRUE(w.openForm());
        QPointer<frmClients> form = shownForm();
        ASSERT_TRUE(changeCode(form, was, now));
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data())))
            << "the client form stays open; " << prompt.messages.value(0).text.toStdString();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM BClients WHERE [Number] = ?", {was}).toInt(), 0);
        EXPECT_EQ(w.stored(), now) << "the form carried the new code to the record";
        EXPECT_EQ(w.code->text(), now);
        EXPECT_EQ(w.names->currentText(), name);
        if (shown) shown(now);
        if (testing::Test::HasFatalFailure()) return;
        QApplication::processEvents();
        EXPECT_TRUE(w.names->window()->grab().save(QStringLiteral("%1/client_code_%2.png").arg(testOutputDir(), now)));
        ASSERT_TRUE(toFront(w.names->window()));
        if (now == codes.value(0)) {
            LeftWithItsClient(w, now, name, prompt);
            if (testing::Test::HasFatalFailure()) return;
        } else {
            QPointer<QWidget> window = w.names->window();
            closeBox(window);
            EXPECT_TRUE(closes(window)) << "the window stays open; " << prompt.messages.value(0).text.toStdString();
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
            EXPECT_EQ(w.stored(), now);
            return;
        }
        was = now;
    }
}

// Another user gives the record's client (code, of that name) the code now, on a connection of
// their own, while the form opened from the window stands on it with a phone typed; the window
// stands on the last of its records, which names the client, the record before it stored without
// a client. OK says so once and closes the form without handing the window a code: the window
// shows the client by the code it has now (and whatever else shown checks), the stored client
// keeps no phone, and the record is left by the navigator (to the record before and back) without
// a word, naming the new code.
inline void RecodedByAnotherUser(const Window& w, const QString& code, const QString& name, const QString& now,
                                 QSqlDatabase db, ScriptedPrompt& prompt, const std::function<void(const QString&)>& shown = {})
{
    ASSERT_TRUE(toFront(w.names->window()));
    ASSERT_EQ(w.code->text(), code);
    ASSERT_TRUE(w.openForm());
    QPointer<frmClients> form = shownForm();
    ASSERT_TRUE(form) << "no client form shows";
    ASSERT_EQ(form->txtField[0]->text(), code);
    QSignalSpy dismissed(form.data(), &frmClients::Dismissed);
    ASSERT_TRUE(UserInput::click(form->txtField[8]));
    ASSERT_TRUE(UserInput::type("02 5555 0000", form->txtField[8]));
    {
        OwnConnection theirs(db.databaseName(), false);
        ClientRules::ChangeCode(theirs.db(), code, now);
    }
    ASSERT_TRUE(UserInput::click(form->cmdClose));
    ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open; " << prompt.messages.value(0).text.toStdString();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Another user has changed this client's code or deleted it. Your changes were not saved.");
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(form->ClientNumber(), "") << "the form hands the window no code";
    EXPECT_EQ(w.names->currentText(), name);
    EXPECT_EQ(w.code->text(), now) << "the box names the client by the code it has now";
    EXPECT_EQ(w.stored(), now);
    EXPECT_TRUE(Db::scalar(db, "SELECT Phone FROM BClients WHERE [Number] = ?", {now}).isNull()) << "nothing typed is stored";
    if (shown) shown(now);
    if (testing::Test::HasFatalFailure()) return;
    prompt.messages.clear();
    ASSERT_TRUE(toFront(w.names->window()));
    LeftWithItsClient(w, now, name, prompt);
}

// Runs the table on a window standing on the last of its records, which names the client code
// (of that name); the record before it stores no client. After a client given up the form has
// closed without a word, the box shows the client and no client was added or changed; after a
// client kept and deleted, the deletion and the move away did what the window's Deleted says and
// the user named the client again. Then a move to the record before (which shows no name, and is
// passed through) stores the record with its client; the window then moves back to it. The form
// as the user leaves the new client, and the window after, are saved as pictures
// (<pictures>_<case>.png, <pictures>_<case>_after.png, <pictures>_<case>_refused.png) in the
// test's output folder.
inline void RunTable(const Window& w, const QString& code, const QString& name, QSqlDatabase db, ScriptedPrompt& prompt,
                     const QString& pictures = QStringLiteral("client_form"))
{
    const auto clients = [&db] { return Db::scalar(db, "SELECT COUNT(*) FROM BClients").toInt(); };
    const int before = clients();
    int number = 0;
    for (const Case& c : Table()) {
        SCOPED_TRACE(c.name);
        const QString picture = QStringLiteral("%1/%2_%3").arg(testOutputDir(), pictures).arg(++number);
        ASSERT_EQ(w.code->text(), code);
        ASSERT_TRUE(w.openForm());
        QPointer<frmClients> form = shownForm();
        ASSERT_TRUE(form) << "no client form shows";
        EXPECT_EQ(form->CurrentNumber(), code);
        ASSERT_TRUE(UserInput::click(form->cmdAdd));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtField[0]->hasFocus(); }, kPatienceMs));
        ASSERT_EQ(form->txtField[0]->text(), "") << "a new client is begun";
        if (!c.code.isEmpty()) {
            ASSERT_TRUE(UserInput::type(c.code, form->txtField[0]));
        }
        if (!c.typed.isEmpty()) {
            ASSERT_TRUE(UserInput::click(form->txtField[2]));
            ASSERT_TRUE(UserInput::type(c.typed, form->txtField[2]));
        }
        EXPECT_TRUE(form->grab().save(picture + ".png"));
        if (c.drop == Drop::KeptThenDeleted) KeepThenDelete(w, c, form, code, name, db, prompt, before, picture);
        else GiveUp(w, c, form, code, name, db, prompt, before, picture);
        if (testing::Test::HasFatalFailure()) return;

        // The user moves away, as they do: the record left is stored with its client.
        LeftWithItsClient(w, code, name, prompt);
        if (testing::Test::HasFatalFailure()) return;
    }
}

} // namespace ClientFormDrops
