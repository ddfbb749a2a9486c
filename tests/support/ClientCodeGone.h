#pragma once

#include "AnotherUserSaving.h"
#include "ClientBoxLeaves.h"
#include "ClientListKeys.h"

#include "invoices/ClientRules.h"
#include "platform/OwnConnection.h"

#include <functional>
#include <optional>

// A document's client retyped over the stored one (the box takes the code of the name typed),
// then another user gives that client another code in the client form (the code carried to every
// record that names it) before the document is left, by the navigator's arrow or Esc. The code the
// box took is no client's any more: the save is refused with a message, nothing of the document is
// written, and the box holds the client's code as it is now, under the name shown; the next try
// leaves the document with that code. The other user's change is either stored before the way out
// or still being saved as the user leaves (the save waits for it, then finds the code gone).
namespace ClientCodeGone {

enum class Meanwhile { Stored, BeingSaved };

struct Case {
    std::string name;
    ClientBoxLeaves::Way way;
    Meanwhile other = Meanwhile::Stored;
};

inline QList<Case> Table()
{
    using ClientBoxLeaves::Way;
    return {
        {"retyped, then the arrow", Way::Arrow},
        {"retyped, then Esc", Way::Escape},
        {"retyped, then the arrow while the other user's change is being saved", Way::Arrow, Meanwhile::BeingSaved},
    };
}

inline QString Gone(const QString& code)
{
    return QStringLiteral("The client %1 was not found. Another user may have changed or deleted it.").arg(code);
}

// Another user gives the client of code `from` the code `to`, as the client form does: stored at
// once, or (BeingSaved) held open for a moment in saving.
inline void ChangeCode(QSqlDatabase mine, const QString& from, const QString& to, Meanwhile other,
                       std::optional<AnotherUserSaving>& saving)
{
    const auto change = [from, to](QSqlDatabase theirs) { ClientRules::ChangeCode(theirs, from, to); };
    if (other == Meanwhile::BeingSaved) {
        saving.emplace(mine.databaseName(), change);
        return;
    }
    OwnConnection theirs(mine.databaseName(), false);
    change(theirs.db());
}

// ChangeCode while the user does what `leave` does: the other user's change stored before it, or
// being saved as the user acts (their save then waits for it).
inline void ChangeCodeWhile(QSqlDatabase mine, const QString& from, const QString& to, Meanwhile other,
                            const std::function<void()>& leave)
{
    std::optional<AnotherUserSaving> saving;
    ChangeCode(mine, from, to, other, saving);
    leave();
    if (saving) {
        EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
    }
}

// The one message of a refusal of the code: its text, the critical icon and the window's title.
inline void Refused(const ScriptedPrompt& prompt, const QString& code, const QString& title)
{
    ASSERT_EQ(prompt.messages.size(), 1) << prompt.messages.value(1).text.toStdString();
    EXPECT_EQ(prompt.messages[0].text, Gone(code));
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Critical));
    EXPECT_EQ(prompt.messages[0].title, title);
}

// Runs the table on the screens open() shows, each standing on a document that stores the client
// `stored` (with a document before it): the box is given `name`, the name of the client `code`,
// which another user changes to code + "2"; afterwards the client is given its code back. The
// window with the refusal's message is saved as <pictures>_<case>.png in the test's output folder.
inline void RunTable(const std::function<ClientBoxLeaves::Screen()>& open, const QString& stored, const QString& code,
                     const QString& name, QSqlDatabase db, ScriptedPrompt& prompt, const QString& pictures)
{
    const QString moved = code + QStringLiteral("2");
    int number = 0;
    for (const Case& c : Table()) {
        ++number;
        SCOPED_TRACE(c.name);
        const ClientBoxLeaves::Screen s = open();
        QPointer<QWidget> window = s.box.names->window();
        ASSERT_EQ(s.box.code->text(), stored);
        ASSERT_TRUE(ClientFormDrops::toFront(window));
        ASSERT_TRUE(UserInput::click(s.box.names->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(name));
        ASSERT_EQ(s.box.names->currentText(), name);
        ASSERT_EQ(s.box.code->text(), code);
        const int at = s.box.navigator->Position();
        const QString title = window->windowTitle();
        prompt.messages.clear();
        {
            std::optional<AnotherUserSaving> saving;
            ChangeCode(db, code, moved, c.other, saving);
            ClientBoxLeaves::Leave(s, c.way);
            if (saving) {
                EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
            }
        }
        if (testing::Test::HasFatalFailure()) return;
        Refused(prompt, code, title);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(s.box.stored(), stored) << "the document was written";
        EXPECT_FALSE(Db::scalar(db, "SELECT 1 FROM BClients WHERE [Number] = ?", {code}).isValid());
        ASSERT_TRUE(window && window->isVisible()) << "the window closed";
        EXPECT_EQ(s.box.navigator->Position(), at) << "the document was left";
        EXPECT_EQ(s.box.names->currentText(), name);
        EXPECT_EQ(s.box.code->text(), moved) << "the box does not hold the client's code now";
        EXPECT_TRUE(withMessage(window, prompt.messages[0]).save(QStringLiteral("%1/%2_%3.png").arg(testOutputDir(), pictures).arg(number)));

        // The next try leaves with the client's code now, without a word.
        prompt.messages.clear();
        ClientBoxLeaves::Leave(s, c.way);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        if (ClientBoxLeaves::closing(c.way)) {
            EXPECT_TRUE(closes(window)) << "the next try does not close";
        } else {
            EXPECT_EQ(s.box.navigator->Position(), at - 1) << "the next try does not leave";
        }
        EXPECT_EQ(s.box.stored(), moved);
        delete window.data();
        ClientRules::ChangeCode(db, moved, code);
        prompt.messages.clear();
    }
}

// A record whose client the user leaves as the screen shows it, another of its boxes typed into
// (edit, given the window), then left by the navigator's arrow: it is written without a word, its
// client as stored, whatever became of it meanwhile: the client's code changed by another user (and
// carried to the record), a code no client has, none. open(stored) shows the screen on a record
// storing that client, with a record before it; edited() holds when the record stores what edit
// typed. code is the client whose code the other user changes.
struct Untouched {
    std::string name;
    QString stored;
    QString changedTo = {};
};

inline QList<Untouched> UntouchedTable(const QString& code)
{
    return {
        {"a client whose code another user changes", code, code + QStringLiteral("2")},
        {"a code no client has", QStringLiteral("GONE")},
        {"no client", QString()},
    };
}

inline void RunUntouched(const std::function<ClientBoxLeaves::Screen(const QString& stored)>& open, const QString& code,
                         const std::function<void(QWidget* window)>& edit, const std::function<bool()>& edited, QSqlDatabase db,
                         ScriptedPrompt& prompt)
{
    for (const Untouched& u : UntouchedTable(code)) {
        SCOPED_TRACE(u.name);
        const ClientBoxLeaves::Screen s = open(u.stored);
        QPointer<QWidget> window = s.box.names->window();
        ASSERT_EQ(s.box.code->text(), u.stored);
        std::optional<AnotherUserSaving> none;
        if (!u.changedTo.isEmpty()) ChangeCode(db, u.stored, u.changedTo, Meanwhile::Stored, none);
        ASSERT_TRUE(ClientFormDrops::toFront(window));
        edit(window);
        if (testing::Test::HasFatalFailure()) return;
        const int at = s.box.navigator->Position();
        prompt.messages.clear();
        ASSERT_TRUE(UserInput::click(s.box.navigator->cmdPrevious));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(s.box.navigator->Position(), at - 1) << "the record was not left";
        EXPECT_TRUE(edited()) << "what was typed was not written";
        EXPECT_EQ(s.box.stored(), u.changedTo.isEmpty() ? u.stored : u.changedTo);
        delete window.data();
        if (!u.changedTo.isEmpty()) ClientRules::ChangeCode(db, u.changedTo, u.stored);
        prompt.messages.clear();
    }
}

// The user goes from record to record on a window whose client box shows each record's client by
// the code it stores, while another user gives a client another code (carried to every record that
// names it) or a record names a code no client has (as an old data file may hold). The window, its
// records read before the other user's change: its box, the navigator, the button beside the box
// enabled while it names a client, and how the user goes to the record at a position (1-based):
// the navigator's arrows, or the window's own list of its records. removeFourth: another user
// removes the record at the fourth place of the window's order, as the window's own removal does,
// on their connection (whatever it asks them is answered Yes and is no word to the user).
struct MovedTo {
    QComboBox* names = nullptr;
    QLineEdit* code = nullptr;
    RecordNavigator* navigator = nullptr;
    QWidget* details = nullptr;
    std::function<testing::AssertionResult(int position)> go;
    std::function<void(QSqlDatabase theirs)> removeFourth = {};
};

// The number of the record at the fourth place of a window's records, listSql the window's own.
inline qint64 FourthOf(QSqlDatabase db, const QString& listSql)
{
    return Db::scalar(db, QStringLiteral("SELECT [Number] FROM (%1) LIMIT 1 OFFSET 3").arg(listSql)).toLongLong();
}

// The navigator's arrow to the record after or before, clicked until it stands at position.
inline testing::AssertionResult ByArrows(RecordNavigator* navigator, int position)
{
    while (navigator->Position() != position) {
        const int at = navigator->Position();
        if (testing::AssertionResult r = UserInput::click(at < position ? navigator->cmdNext : navigator->cmdPrevious); !r) return r;
        if (navigator->Position() == at) return testing::AssertionFailure() << "the arrow does not leave record " << at;
    }
    return testing::AssertionSuccess();
}

// The record's name clicked in the window's list of its records, which the list's arrow opens: the
// pointer moved onto the arrow, clicked, then moved to the name (the list takes a click only once
// the pointer has moved away from where it opened it) and clicked.
inline testing::AssertionResult FromList(QComboBox* list, const QString& entry)
{
    QTest::mouseMove(list, ClientListKeys::arrow(list));
    if (testing::AssertionResult r = UserInput::click(list, ClientListKeys::arrow(list)); !r) return r;
    QAbstractItemView* shown = list->view();
    if (!QTest::qWaitFor([shown] { return shown->isVisible(); }, kPatienceMs))
        return testing::AssertionFailure() << "the list does not open";
    const int row = list->findText(entry);
    if (row < 0) return testing::AssertionFailure() << "the list has no " << entry.toStdString();
    const QModelIndex index = shown->model()->index(row, list->modelColumn(), list->rootModelIndex());
    shown->scrollTo(index);
    // The list lays its names out once shown.
    if (!QTest::qWaitFor([&] { return shown->viewport()->rect().contains(shown->visualRect(index).center()); }, kPatienceMs))
        return testing::AssertionFailure() << "the list does not show " << entry.toStdString();
    QTest::mouseMove(shown->viewport(), shown->visualRect(index).center());
    if (testing::AssertionResult r = UserInput::clickCell(shown, row, list->modelColumn()); !r) return r;
    if (!QTest::qWaitFor([shown] { return !shown->isVisible(); }, kPatienceMs)) return testing::AssertionFailure() << "the list stays open";
    return testing::AssertionSuccess();
}

// A window whose box is cboClient, its code txtClient, its navigator adoSource and the button
// beside the box cmdClientDetails, gone through by the navigator's arrows.
template <class Screen> MovedTo Arrows(Screen* s)
{
    return {.names = s->cboClient,
            .code = s->txtClient,
            .navigator = s->adoSource,
            .details = s->cmdClientDetails,
            .go = [navigator = s->adoSource](int position) { return ByArrows(navigator, position); }};
}

// The same window gone through by its list of records (cboTemplates), which names the record at
// each position by names[position - 1].
template <class Screen> MovedTo Listed(Screen* s, const QStringList& names)
{
    MovedTo w = Arrows(s);
    w.go = [list = s->cboTemplates, names](int position) { return FromList(list, names.value(position - 1)); };
    return w;
}

// Runs on each window open() shows (one a case: a ledger, a way of going to a record), whose
// records name, in order: the client `before` (of the name beforeName), the client `code` (of the
// name `name`), the code "GONE", which no client has, then the client `code` on each record after
// (one more of them than the cases that share the records). The user goes to the second record and
// back to the first; another user gives the client `code` the code code + "4". The user goes to
// the second record: the box shows the client's name, holds its new code, and its button is
// enabled; then to the third: the box shows no name, and its button is greyed. Another user
// removes the fourth record (the window's removeFourth), and the user's arrow goes on to the fourth
// place: the record after the removed one shows the client as the second did. Then back to the
// first, which shows its client. Never a word. The client is given its code back after each case;
// the window on the second record is saved as <pictures>_<case>.png in the test's output folder.
inline void RunMovedTo(const QList<std::pair<std::string, std::function<MovedTo()>>>& cases, const QString& before,
                       const QString& beforeName, const QString& code, const QString& name, QSqlDatabase db, ScriptedPrompt& prompt,
                       const QString& pictures)
{
    const QString moved = code + QStringLiteral("4");
    int number = 0;
    for (const auto& [caseName, open] : cases) {
        ++number;
        SCOPED_TRACE(caseName);
        const MovedTo w = open();
        QPointer<QWidget> window = w.names->window();
        ASSERT_TRUE(ClientFormDrops::toFront(window));
        prompt.messages.clear();
        const auto shows = [&](int position, const QString& shownName, const QString& shownCode) {
            ASSERT_TRUE(w.go(position)) << "to record " << position << " from " << w.navigator->Position();
            ASSERT_EQ(w.navigator->Position(), position);
            EXPECT_EQ(w.names->currentText(), shownName) << "record " << position;
            EXPECT_EQ(w.code->text(), shownCode) << "record " << position;
            EXPECT_EQ(w.details->isEnabled(), !shownName.isEmpty()) << "record " << position;
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        };
        shows(1, beforeName, before);
        shows(2, name, code);
        shows(1, beforeName, before);
        if (testing::Test::HasFatalFailure()) return;
        {
            OwnConnection theirs(db.databaseName(), false);
            ClientRules::ChangeCode(theirs.db(), code, moved);
        }
        shows(2, name, moved);
        if (testing::Test::HasFatalFailure()) return;
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/%2_%3.png").arg(testOutputDir(), pictures).arg(number)));
        shows(3, QString(), QStringLiteral("GONE"));
        if (testing::Test::HasFatalFailure()) return;
        const int count = w.navigator->RecordCount();
        {
            OwnConnection theirs(db.databaseName(), false);
            ASSERT_TRUE(w.removeFourth) << "the window's records cannot be removed";
            prompt.answers = {MsgBox::Yes};
            w.removeFourth(theirs.db());
        }
        prompt.answers.clear();
        prompt.messages.clear();
        ASSERT_TRUE(ByArrows(w.navigator, 4)) << "to the record after the removed one";
        EXPECT_EQ(w.navigator->RecordCount(), count - 1) << "the removed record is still gone through";
        EXPECT_EQ(w.names->currentText(), name) << "the record after the removed one";
        EXPECT_EQ(w.code->text(), moved) << "the record after the removed one";
        EXPECT_TRUE(w.details->isEnabled()) << "the record after the removed one";
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        shows(1, beforeName, before);
        if (testing::Test::HasFatalFailure()) return;
        delete window.data();
        ClientRules::ChangeCode(db, moved, code);
        prompt.messages.clear();
    }
}

// A one-page wizard that writes what its page names at once, Done (OK) clicked: its client box (a
// supplier's or a lender's), the window's title of its refusals, how many records of its kind the
// data file holds and the client of the last one.
struct Wizard {
    QComboBox* names = nullptr;
    QLineEdit* code = nullptr;
    QAbstractButton* done = nullptr;
    QString title;
    std::function<int()> written;
    std::function<QString()> writtenClient;
};

// Runs on the wizards open() shows, the page filled in but for its client: the box is given name
// (the name of the client code), and another user changes that code to code + "2", stored before
// Done or being saved as it is clicked. Done is refused with the message, nothing is written and
// the wizard stays, its box holding the client's code now under the name shown; Done again writes
// the page without a word, on that code, and closes the wizard (whose owner deletes it). The
// client is given its code back afterwards. The wizard with the refusal's message is saved as
// <pictures>_<case>.png in the test's output folder.
inline void RunOnDone(const std::function<Wizard()>& open, const QString& code, const QString& name, QSqlDatabase db,
                      ScriptedPrompt& prompt, const QString& pictures)
{
    const QString moved = code + QStringLiteral("2");
    int number = 0;
    for (const Meanwhile other : {Meanwhile::Stored, Meanwhile::BeingSaved}) {
        ++number;
        SCOPED_TRACE(other == Meanwhile::Stored ? "stored before Done" : "being saved as Done is clicked");
        const Wizard w = open();
        QPointer<QWidget> window = w.names->window();
        const int before = w.written();
        ASSERT_TRUE(ClientFormDrops::toFront(window));
        ASSERT_TRUE(UserInput::click(w.names->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(name));
        ASSERT_EQ(w.names->currentText(), name);
        ASSERT_EQ(w.code->text(), code);
        prompt.messages.clear();
        {
            std::optional<AnotherUserSaving> saving;
            ChangeCode(db, code, moved, other, saving);
            ASSERT_TRUE(UserInput::click(w.done));
            if (saving) {
                EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
            }
        }
        Refused(prompt, code, w.title);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(w.written(), before) << "the wizard wrote its page";
        ASSERT_TRUE(window && window->isVisible()) << "the wizard closed";
        EXPECT_EQ(w.names->currentText(), name);
        EXPECT_EQ(w.code->text(), moved) << "the box does not hold the client's code now";
        EXPECT_TRUE(withMessage(window, prompt.messages[0]).save(QStringLiteral("%1/%2_%3.png").arg(testOutputDir(), pictures).arg(number)));

        // Done again writes the page on the client's code now, without a word.
        prompt.messages.clear();
        ASSERT_TRUE(UserInput::click(w.done));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_TRUE(closes(window)) << "Done again does not close the wizard";
        EXPECT_EQ(w.written(), before + 1);
        EXPECT_EQ(w.writtenClient(), moved);
        ClientRules::ChangeCode(db, moved, code);
        prompt.messages.clear();
    }
}

} // namespace ClientCodeGone
