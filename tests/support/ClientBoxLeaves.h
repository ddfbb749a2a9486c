#pragma once

#include "ClientFormDrops.h"
#include "ShownMessage.h"

#include "cktButton.h"

#include <QDialog>
#include <QSet>

// A document's client box emptied (Ctrl+A, Delete) or given a name no client has over the stored
// client, then the document left each way the user has: Esc, the close box, Print and Add new by
// mouse and by key, another ledger, the filter by the client, the navigator's arrow. Each way is
// refused as the arrow refuses: the warning for an empty name, the question whether to add a name
// of no client (No stays in the box); nothing of the document is written and nothing the way
// leads to opens. A way of closing puts the stored client back, so the next try closes. And a
// document whose client is stored without a name, left each way with nothing typed: it keeps its
// client without a word. Every document screen with a client box that keeps its client runs the
// first table; every document screen the second. A box the document's save does not check asks as
// it is left for each button of the strip instead, and the button goes on (the third table), or,
// with the name added in the client form, waits until the form has named the client (the fourth).
namespace ClientBoxLeaves {

enum class Named { Emptied, Unknown };

// Closing: Esc, and the window system's request to close (the title bar's close box, Alt+F4).
// The client details and Pay buttons beside the box, clicked: leaving the box for them is refused
// and the click goes no further (no menu, no payment), the message shown once.
enum class Way {
    Arrow,
    Escape,
    CloseRequest,
    PrintClick,
    PrintKey,
    AddNewClick,
    AddNewKey,
    Ledger,
    Filter,
    DetailsClick,
    PayClick,
    SearchClick,
    SearchKey,
    ActionsClick,
    ActionsKey
};

struct Case {
    std::string name;
    Named named;
    Way way;
    int answer = MsgBox::No; // to the question whether to add a name of no client
};

inline constexpr char kUnknown[] = "Nobody Known";
inline constexpr char kAddQuestion[] =
    "The name you have entered does not appear in the database. Do you wish to add it ?..";

inline QList<Case> Table()
{
    return {
        {"emptied, then Esc", Named::Emptied, Way::Escape},
        {"emptied, then the close box or Alt+F4", Named::Emptied, Way::CloseRequest},
        {"emptied, then Print clicked", Named::Emptied, Way::PrintClick},
        {"emptied, then Print by Alt+P", Named::Emptied, Way::PrintKey},
        {"emptied, then Add new clicked", Named::Emptied, Way::AddNewClick},
        {"emptied, then Add new by Alt+N", Named::Emptied, Way::AddNewKey},
        {"emptied, then the other ledger", Named::Emptied, Way::Ledger},
        {"emptied, then the filter by this client", Named::Emptied, Way::Filter},
        {"emptied, then the client details button clicked", Named::Emptied, Way::DetailsClick},
        {"emptied, then Pay clicked", Named::Emptied, Way::PayClick},
        {"a name of no client, then the client details button clicked", Named::Unknown, Way::DetailsClick},
        {"a name of no client, then the arrow", Named::Unknown, Way::Arrow},
        {"a name of no client, then Esc", Named::Unknown, Way::Escape},
        {"a name of no client, then Print by Alt+P", Named::Unknown, Way::PrintKey},
        {"a name of no client added (Yes), then the arrow", Named::Unknown, Way::Arrow, MsgBox::Yes},
    };
}

// The document screen under test: its client box, navigator and stored client (the client form's
// table's Window), its Print and Add new buttons, how its ledger is changed and its filter chosen
// (none on a screen without them), and the buttons beside the box whose click a refusal holds back.
// For the strip's table: its Search and More actions buttons, and how many documents it printed.
struct Screen {
    ClientFormDrops::Window box;
    cktButton* print = nullptr;
    QAbstractButton* addNew = nullptr;
    std::function<void()> otherLedger = {};
    std::function<testing::AssertionResult()> filter = {};
    QAbstractButton* details = nullptr;
    QAbstractButton* pay = nullptr;
    QAbstractButton* search = nullptr;
    QAbstractButton* actions = nullptr;
    std::function<int()> printed = {};
};

inline bool closing(Way way) { return way == Way::Escape || way == Way::CloseRequest; }

// What a way opened, answered so that the test goes on: a modal window is given up (the client
// form kept with OK, as the user completes a client added), then anything else the way opened
// (a pop-up menu, a report) is closed. Their names, in order. The answering is a poll of the
// test's polls.
class Opened {
public:
    explicit Opened(WindowPolls& polls)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) m_before.insert(w);
        m_poll = polls.whenever(
            [this]() -> QWidget* {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && !m_answered.contains(modal) ? modal : nullptr;
            },
            [this](QWidget* modal) {
                m_answered.insert(modal);
                names << modal->objectName();
                if (auto* form = qobject_cast<frmClients*>(modal)) form->cmdClose->click();
                else modal->close();
            });
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { m_poll.stop(); }
    // Stops answering; what else the way left open is closed.
    QStringList done()
    {
        m_poll.stop();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || m_before.contains(w) || m_answered.contains(w)) continue;
            names << w->objectName();
            w->close();
        }
        return names;
    }
    QStringList names;

private:
    WindowPolls::Poll m_poll;
    QSet<QWidget*> m_before, m_answered;
};

// The user leaves the document the way given.
inline void Leave(const Screen& s, Way way)
{
    QWidget* window = s.box.names->window();
    switch (way) {
    case Way::Arrow: ASSERT_TRUE(UserInput::click(s.box.navigator->cmdPrevious)); break;
    case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
    case Way::CloseRequest: ClientFormDrops::closeBox(window); break;
    case Way::PrintClick: ASSERT_TRUE(UserInput::click(s.print)); break;
    case Way::PrintKey: ASSERT_TRUE(UserInput::key(Qt::Key_P, Qt::AltModifier)); break;
    case Way::AddNewClick: ASSERT_TRUE(UserInput::click(s.addNew)); break;
    case Way::AddNewKey: ASSERT_TRUE(UserInput::accessKey(s.addNew, Qt::Key_N)); break;
    case Way::Ledger: s.otherLedger(); break;
    case Way::Filter: ASSERT_TRUE(s.filter()); break;
    case Way::DetailsClick: ASSERT_TRUE(UserInput::click(s.details)); break;
    case Way::PayClick: ASSERT_TRUE(UserInput::click(s.pay)); break;
    case Way::SearchClick: ASSERT_TRUE(UserInput::click(s.search)); break;
    case Way::SearchKey: ASSERT_TRUE(UserInput::accessKey(s.search, Qt::Key_S)); break;
    case Way::ActionsClick: ASSERT_TRUE(UserInput::click(s.actions)); break;
    case Way::ActionsKey: ASSERT_TRUE(UserInput::accessKey(s.actions, Qt::Key_M)); break;
    }
    QApplication::processEvents();
}

// The message a way showed (shown times): the warning for an empty name, or the question for a
// name of no client.
inline void Shown(const ScriptedPrompt& prompt, Named named, int shown = 1)
{
    ASSERT_EQ(prompt.messages.size(), shown) << prompt.messages.value(shown).text.toStdString();
    for (const ScriptedPrompt::Message& m : prompt.messages) {
        if (named == Named::Emptied) {
            EXPECT_EQ(m.text, ClientFormDrops::kInvalidClient);
            EXPECT_EQ(m.title, "Warning");
            EXPECT_EQ(m.flags & 0x70, int(MsgBox::Exclamation));
        } else {
            EXPECT_EQ(m.text, kAddQuestion);
            EXPECT_EQ(m.title, "Question");
            EXPECT_EQ(m.flags & 0x70, int(MsgBox::Question));
            EXPECT_EQ(m.flags & 0x7, int(MsgBox::YesNo));
        }
    }
}

// The client box given what the case names, over the stored client.
inline void Name(const Screen& s, Named named)
{
    ASSERT_TRUE(ClientFormDrops::toFront(s.box.names->window()));
    ASSERT_TRUE(UserInput::click(s.box.names->lineEdit()));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
    if (named == Named::Emptied) {
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
    } else {
        ASSERT_TRUE(UserInput::type(kUnknown));
    }
    ASSERT_EQ(s.box.names->currentText(), named == Named::Emptied ? "" : kUnknown);
    ASSERT_EQ(s.box.code->text(), "");
}

// A way of closing, refused as the case says: the stored client shows again, and the next try
// closes the window without a word, the document keeping its client.
inline void ClosedOnSecondTry(const Screen& s, Way way, Named named, const QString& code, const QString& name,
                              ScriptedPrompt& prompt)
{
    QPointer<QWidget> window = s.box.names->window();
    Shown(prompt, named);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(window && window->isVisible()) << "the window closed";
    EXPECT_EQ(s.box.names->currentText(), name) << "the stored client shows again";
    EXPECT_EQ(s.box.code->text(), code);
    EXPECT_EQ(s.box.stored(), code);
    prompt.messages.clear();
    Leave(s, way);
    EXPECT_TRUE(closes(window)) << "the next try does not close";
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(s.box.stored(), code);
}

// Runs the table on the screens open() shows, each standing on its last document, which names the
// client code (of that name); the document before it stores no client. The window after each
// refusal, with its message, is saved as <pictures>_<case>.png in the test's output folder.
inline void RunTable(const std::function<Screen()>& open, const QString& code, const QString& name, QSqlDatabase db,
                     ScriptedPrompt& prompt, const QString& pictures, WindowPolls& polls)
{
    int number = 0;
    for (const Case& c : Table()) {
        ++number;
        SCOPED_TRACE(c.name);
        const Screen s = open();
        QPointer<QWidget> window = s.box.names->window();
        if ((c.way == Way::Ledger && !s.otherLedger) || (c.way == Way::Filter && !s.filter)
            || (c.way == Way::DetailsClick && !s.details) || (c.way == Way::PayClick && !s.pay)) {
            delete window.data();
            continue;
        }
        ASSERT_EQ(s.box.code->text(), code);
        Name(s, c.named);
        if (testing::Test::HasFatalFailure()) return;
        const int at = s.box.navigator->Position();
        const QString title = window->windowTitle();
        prompt.messages.clear();
        prompt.answers = {c.answer};
        Opened opened(polls);
        Leave(s, c.way);
        if (testing::Test::HasFatalFailure()) return;

        if (c.answer == MsgBox::Yes) {
            // The client is added and completed in the client form (OK); a form shown without
            // blocking names it as it closes, and the user leaves again.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<frmClients*>(w);
                if (!form || !form->isVisible() || form->isModal()) continue;
                ASSERT_TRUE(takesKeys(form));
                ASSERT_TRUE(UserInput::click(form->cmdClose));
                ASSERT_TRUE(closes(QPointer<QWidget>(form)));
                ASSERT_TRUE(ClientFormDrops::toFront(window));
                Leave(s, c.way);
                break;
            }
            opened.done();
            const QString added = Db::scalar(db, "SELECT [Number] FROM BClients WHERE [Name] = ?", {QString(kUnknown)}).toString();
            EXPECT_FALSE(added.isEmpty()) << "no client was added";
            Shown(prompt, Named::Unknown);
            EXPECT_EQ(s.box.navigator->Position(), at - 1) << "the document is left";
            EXPECT_EQ(s.box.stored(), added);
            // The name names no client again for the next screen's table.
            Db::exec(db, "DELETE FROM BClients WHERE [Name] = ?", {QString(kUnknown)});
        } else {
            EXPECT_EQ(opened.done(), QStringList()) << "the way went on";
            EXPECT_EQ(s.box.stored(), code) << "the document is stored as it was";
            ASSERT_TRUE(window && window->isVisible()) << "the window closed";
            EXPECT_EQ(s.box.navigator->Position(), at) << "the document is left";
            EXPECT_EQ(window->windowTitle(), title) << "the ledger changed";
            EXPECT_FALSE(s.box.navigator->Caption().contains("filtered"));
            if (!prompt.messages.isEmpty()) {
                EXPECT_TRUE(withMessage(window, prompt.messages[0]).save(QStringLiteral("%1/%2_%3.png").arg(testOutputDir(), pictures).arg(number)));
            }
            if (closing(c.way)) {
                ClosedOnSecondTry(s, c.way, c.named, code, name, prompt);
            } else {
                Shown(prompt, c.named);
                if (testing::Test::HasFatalFailure()) return;
                ASSERT_TRUE(ClientFormDrops::toFront(window));
                EXPECT_TRUE(QTest::qWaitFor([&] { return s.box.names->hasFocus(); }, kPatienceMs)) << "the box to name a client in";
                EXPECT_EQ(s.box.names->currentText(), c.named == Named::Emptied ? "" : kUnknown) << "what was typed stays";
                // The user can still close: Esc is refused once more, then closes.
                prompt.messages.clear();
                prompt.answers = {c.answer};
                Leave(s, Way::Escape);
                ClosedOnSecondTry(s, Way::Escape, c.named, code, name, prompt);
            }
        }
        if (testing::Test::HasFatalFailure()) return;
        prompt.messages.clear();
        prompt.answers.clear();
        delete window.data();
    }
}

// The strip's buttons, each clicked and by its key (Print by Alt+P, Add new by Alt+N, Search by
// Alt+S, More actions by Alt+M), and the navigator's arrow.
inline QList<Way> StripWays()
{
    return {Way::PrintClick, Way::PrintKey,     Way::AddNewClick, Way::AddNewKey, Way::SearchClick,
            Way::SearchKey,  Way::ActionsClick, Way::ActionsKey,  Way::Arrow};
}

// A screen open() shows for the strip's tables, standing on its last document, which names the
// client code, the box given what named names; where the document stood and what was printed.
struct Begun {
    Screen s;
    QPointer<QWidget> window;
    int at = 0, count = 0, printed = 0;
};

inline void Begin(const std::function<Screen()>& open, const QString& code, Named named, Begun& b)
{
    b.s = open();
    b.window = b.s.box.names->window();
    ASSERT_EQ(b.s.box.code->text(), code);
    Name(b.s, named);
    if (testing::Test::HasFatalFailure()) return;
    b.at = b.s.box.navigator->Position();
    b.count = b.s.box.navigator->RecordCount();
    b.printed = b.s.printed();
    ASSERT_EQ(b.at, b.count) << "the last document";
}

// What the way did once it went on (shown: what it opened): Print printed the document, Add new
// added the next one and shows it, Search opened the search, More actions its menu, the arrow
// shows the document before.
inline void WentOn(const Begun& b, Way way, const QStringList& shown)
{
    EXPECT_EQ(b.s.printed(), b.printed + (way == Way::PrintClick || way == Way::PrintKey ? 1 : 0)) << "printed";
    const bool added = way == Way::AddNewClick || way == Way::AddNewKey;
    EXPECT_EQ(b.s.box.navigator->RecordCount(), b.count + (added ? 1 : 0)) << "documents";
    EXPECT_EQ(b.s.box.navigator->Position(), added ? b.count + 1 : way == Way::Arrow ? b.at - 1 : b.at) << "the document shown";
    const QStringList opens = way == Way::SearchClick || way == Way::SearchKey     ? QStringList{"frmSearch"}
                              : way == Way::ActionsClick || way == Way::ActionsKey ? QStringList{"mnuActions"}
                                                                                   : QStringList();
    EXPECT_EQ(shown, opens) << "what the way opened";
}

// Runs the strip's ways on the screens open() shows, each standing on its last document, which
// names the client code and has a document before it, for a box the document's save does not
// check: the box emptied, or given a name of no client (not added: No), then each way. Every button
// of the strip, clicked or by its key, takes the focus from the box, which first shows the warning
// or the question, once; then the button does what it does: Print saves the document with no
// client and prints it, Add new saves it so and adds the next, Search opens the search, More
// actions its menu (neither saves: the document stores what it stored as the name was typed). The arrow takes no focus from the box: nothing is said, and the
// document is saved with no client as it is left.
inline void RunStrip(const std::function<Screen()>& open, const QString& code, ScriptedPrompt& prompt, WindowPolls& polls)
{
    for (const Named named : {Named::Emptied, Named::Unknown}) {
        for (const Way way : StripWays()) {
            SCOPED_TRACE(testing::Message() << (named == Named::Emptied ? "emptied" : "a name of no client") << ", then way " << int(way));
            Begun b;
            Begin(open, code, named, b);
            if (testing::Test::HasFatalFailure()) return;
            const Screen& s = b.s;
            // (A screen that stores a client as soon as the name is completed to one has stored it.)
            const QString typed = s.box.stored();
            prompt.messages.clear();
            prompt.answers = {MsgBox::No};
            Opened opened(polls);
            Leave(s, way);
            const QStringList shown = opened.done();
            if (testing::Test::HasFatalFailure()) return;

            Shown(prompt, named, way == Way::Arrow ? 0 : 1);
            ASSERT_TRUE(b.window && b.window->isVisible()) << "the window closed";
            const bool saves = way != Way::SearchClick && way != Way::SearchKey && way != Way::ActionsClick && way != Way::ActionsKey;
            EXPECT_EQ(s.box.stored(), saves ? QString() : typed) << "what the document stores";
            WentOn(b, way, shown);
            prompt.messages.clear();
            prompt.answers.clear();
            delete b.window.data();
        }
    }
}

// Runs the strip's buttons (StripWays but the arrow, which takes no focus from the box) on the
// screens open() shows as for RunStrip, the box given a name of no client and the user saying Yes
// to adding it: the client form opens for it without blocking, and names the client only as it
// closes. The button's press is held back meanwhile: nothing is printed, added or opened, the
// document stores what it stored. The user completes the client in the form (OK): the document
// takes it at once, and the button pressed again goes on with it, nothing asked again.
inline void RunStripAdding(const std::function<Screen()>& open, const QString& code, QSqlDatabase db, ScriptedPrompt& prompt,
                           WindowPolls& polls)
{
    for (const Way way : StripWays()) {
        if (way == Way::Arrow) continue;
        SCOPED_TRACE(testing::Message() << "a name of no client added, then way " << int(way));
        Begun b;
        Begin(open, code, Named::Unknown, b);
        if (testing::Test::HasFatalFailure()) return;
        const Screen& s = b.s;
        const QString before = s.box.stored();
        prompt.messages.clear();
        prompt.answers = {MsgBox::Yes};
        Opened opened(polls);
        Leave(s, way);
        if (testing::Test::HasFatalFailure()) return;
        Shown(prompt, Named::Unknown);
        const QString added = Db::scalar(db, "SELECT [Number] FROM BClients WHERE [Name] = ?", {QString(kUnknown)}).toString();
        ASSERT_FALSE(added.isEmpty()) << "no client was added";
        frmClients* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmClients*>(w); f && f->isVisible() && !f->isModal()) form = f;
        ASSERT_TRUE(form) << "the client form is open for the client added";

        // Held back while the form is open.
        EXPECT_TRUE(opened.names.isEmpty()) << "opened: " << opened.names.join(", ").toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu popped up";
        EXPECT_EQ(s.printed(), b.printed) << "printed";
        EXPECT_EQ(s.box.navigator->RecordCount(), b.count) << "documents";
        EXPECT_EQ(s.box.navigator->Position(), b.at) << "the document shown";
        EXPECT_EQ(s.box.stored(), before) << "what the document stores";

        // The client completed in the form is the document's at once; the button goes on with it.
        ASSERT_TRUE(takesKeys(form));
        ASSERT_TRUE(UserInput::click(form->cmdClose));
        ASSERT_TRUE(closes(QPointer<QWidget>(form)));
        EXPECT_EQ(s.box.code->text(), added);
        EXPECT_EQ(s.box.stored(), added) << "the document takes the client";
        ASSERT_TRUE(ClientFormDrops::toFront(b.window));
        Leave(s, way);
        const QStringList shown = opened.done();
        if (testing::Test::HasFatalFailure()) return;
        Shown(prompt, Named::Unknown); // the question, and nothing more
        EXPECT_EQ(s.box.stored(), added) << "what the document stores";
        WentOn(b, way, shown);
        prompt.messages.clear();
        prompt.answers.clear();
        delete b.window.data();
        // The name names no client again for the next way.
        Db::exec(db, "DELETE FROM BClients WHERE [Name] = ?", {QString(kUnknown)});
    }
}

// The ways out of a document whose client is stored without a name.
inline QList<Way> NamelessWays() { return {Way::Arrow, Way::Escape, Way::CloseRequest, Way::PrintKey, Way::AddNewKey}; }

// Runs the ways on the screens open() shows, each standing on a document that names the client
// code (stored without a name) and arrived at from the one after it, which names another client
// (the box then shows no name): with nothing typed, the document keeps its client each way and no
// message shows.
inline void RunNameless(const std::function<Screen()>& open, const QString& code, ScriptedPrompt& prompt, WindowPolls& polls)
{
    for (const Way way : NamelessWays()) {
        SCOPED_TRACE(int(way));
        const Screen s = open();
        QPointer<QWidget> window = s.box.names->window();
        ASSERT_TRUE(ClientFormDrops::toFront(window));
        ASSERT_TRUE(UserInput::click(s.box.navigator->cmdPrevious));
        ASSERT_EQ(s.box.names->currentText(), "");
        EXPECT_EQ(s.box.code->text(), code) << "the document shows its client";
        prompt.messages.clear();
        Opened opened(polls);
        // The arrow from here goes on to the document after it.
        if (way == Way::Arrow) {
            ASSERT_TRUE(UserInput::click(s.box.navigator->cmdNext));
        } else {
            Leave(s, way);
        }
        opened.done();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(s.box.stored(), code) << "the document keeps its client";
        if (testing::Test::HasFatalFailure()) return;
        prompt.messages.clear();
        delete window.data();
    }
}

} // namespace ClientBoxLeaves
