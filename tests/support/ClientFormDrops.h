#pragma once

#include "Patience.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "controls/widgets/RecordNavigator.h"
#include "invoices/screens/frmClients.h"
#include "platform/Db.h"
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
// client as before, and moving away with the navigator stores the record with it. Every window
// with a client or supplier box runs the same table.
namespace ClientFormDrops {

enum class Drop { Delete, Escape, CloseBox };

struct Case {
    std::string name;
    QString typed; // typed into the new client's business name ("" nothing)
    Drop drop;
};

inline QList<Case> Table()
{
    return {
        {"Add new, then Delete", "", Drop::Delete},
        {"Add new, a name typed, then Delete", "Zephyr Traders", Drop::Delete},
        {"Add new, then Esc", "", Drop::Escape},
        {"Add new, then the title bar's close box", "", Drop::CloseBox},
    };
}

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
    std::function<testing::AssertionResult()> openForm;
    QComboBox* names = nullptr;
    QLineEdit* code = nullptr;
    RecordNavigator* navigator = nullptr;
    std::function<QString()> stored;
};

// A window whose client box has a details button that opens the form (cmdClientDetails), beside
// its name list (cboClient) and hidden code (txtClient), with the navigator adoSource.
template <class Screen> Window ByDetailsButton(Screen* s, std::function<QString()> stored)
{
    return {.openForm = [s] { return UserInput::click(s->cmdClientDetails); },
            .names = s->cboClient,
            .code = s->txtClient,
            .navigator = s->adoSource,
            .stored = std::move(stored)};
}

// Runs the table on a window standing on the last of its records, which names the client code
// (of that name); the record before it stores no client. After each case the form has closed
// without a word, the box shows the client, no client was added or changed, and a move to the
// record before (which shows no name) stores the record with its client; the window then moves
// back to it. The form as the user gives the new client up, and the window after, are saved as
// pictures (<pictures>_<case>.png, <pictures>_<case>_after.png) in the test's output folder.
inline void RunTable(const Window& w, const QString& code, const QString& name, QSqlDatabase db, const ScriptedPrompt& prompt,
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
        QSignalSpy dismissed(form.data(), &frmClients::Dismissed);
        ASSERT_TRUE(UserInput::click(form->cmdAdd));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtField[0]->hasFocus(); }, kPatienceMs));
        ASSERT_EQ(form->txtField[0]->text(), "") << "a new client is begun";
        if (!c.typed.isEmpty()) {
            ASSERT_TRUE(UserInput::click(form->txtField[2]));
            ASSERT_TRUE(UserInput::type(c.typed));
        }
        EXPECT_TRUE(form->grab().save(picture + ".png"));
        switch (c.drop) {
        case Drop::Delete: ASSERT_TRUE(UserInput::click(form->cmdDelete)); break;
        case Drop::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
        case Drop::CloseBox: closeBox(form); break;
        }
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(dismissed.count(), 1) << "the owner hears the form close once";
        EXPECT_EQ(form->ClientNumber(), code);
        EXPECT_EQ(w.names->currentText(), name);
        EXPECT_EQ(w.code->text(), code);
        EXPECT_EQ(clients(), before);
        EXPECT_EQ(Db::scalar(db, "SELECT [Name] FROM BClients WHERE [Number] = ?", {code}).toString(), name);
        QApplication::processEvents();
        EXPECT_TRUE(w.names->window()->grab().save(picture + "_after.png"));

        // The user moves away, as they do: the record left is stored with its client.
        const int at = w.navigator->Position();
        ASSERT_TRUE(UserInput::click(w.navigator->cmdPrevious));
        ASSERT_EQ(w.navigator->Position(), at - 1);
        EXPECT_EQ(w.stored(), code);
        EXPECT_EQ(w.names->currentText(), "") << "the record before stores no client";
        ASSERT_TRUE(UserInput::click(w.navigator->cmdNext));
        ASSERT_EQ(w.navigator->Position(), at);
        EXPECT_EQ(w.names->currentText(), name);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    }
}

} // namespace ClientFormDrops
