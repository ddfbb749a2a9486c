#pragma once

#include "AnotherUserSaving.h"
#include "ClientBoxLeaves.h"

#include "invoices/ClientRules.h"
#include "platform/OwnConnection.h"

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

} // namespace ClientCodeGone
