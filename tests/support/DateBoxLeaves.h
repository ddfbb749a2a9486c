#pragma once

#include "ClientFormDrops.h"
#include "Patience.h"
#include "ShownMessage.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>

// The date box of a record window bound by its navigator, emptied (Ctrl+A, Delete) or typed over
// with a text that is no date, then the record left each way the window offers: refused with the
// invalid-date message under the exclamation icon of invalid input, the record's date stored as it
// was and the box showing it again, the window still on the record. Nothing is pending then: the next try leaves (the arrow moves on,
// Esc and the close request close the window) without a word. Every window with a bound date box
// runs the same table.
namespace DateBoxLeaves {

inline constexpr char kInvalidDate[] = "The date you have entered is invalid. Please check the value and try again.";

// The title bar's close box and Alt+F4 both reach the window as the window system's request to
// close it (ClientFormDrops::closeBox), the focus left in the date box.
enum class Way { Arrow, Escape, CloseBox, AltF4, AddNewClick, AddNewKey, PrintClick, PrintKey, Ledger, Filter };

// The window under test, shown and standing on the record the table runs on (not its first).
struct Window {
    QPointer<QWidget> window;
    QLineEdit* date = nullptr;
    RecordNavigator* navigator = nullptr;
    QPushButton* addNew = nullptr;
    Qt::Key addNewKey = Qt::Key_N;
    QWidget* print = nullptr; // a push button or an owner-drawn one, answering Alt and printKey
    Qt::Key printKey = Qt::Key_P;
    // Where the window has them: another ledger shown in it, its filter turned on (as the user
    // chooses them); true once done.
    std::function<testing::AssertionResult()> changeLedger = {};
    std::function<testing::AssertionResult()> filter = {};
};

struct Case {
    std::string name;
    Way way;
};

// The ways a window offers: the arrow, Esc, the close box and Alt+F4, Add new and Print by a click
// and by their Alt key, and the ledger change and the filter where it has them.
inline QList<Case> Ways(const Window& w)
{
    QList<Case> ways{{"the navigator's arrow", Way::Arrow},
                     {"Esc", Way::Escape},
                     {"the title bar's close box", Way::CloseBox},
                     {"Alt+F4", Way::AltF4},
                     {"Add new clicked", Way::AddNewClick},
                     {"Add new by its key", Way::AddNewKey},
                     {"Print clicked", Way::PrintClick},
                     {"Print by its key", Way::PrintKey}};
    if (w.changeLedger) ways.append({"the other ledger shown", Way::Ledger});
    if (w.filter) ways.append({"the filter turned on", Way::Filter});
    return ways;
}

inline bool closing(Way way) { return way == Way::Escape || way == Way::CloseBox || way == Way::AltF4; }

inline testing::AssertionResult leave(const Window& w, Way way)
{
    switch (way) {
    case Way::Arrow: return UserInput::click(w.navigator->cmdPrevious);
    case Way::Escape: return UserInput::key(Qt::Key_Escape);
    case Way::CloseBox:
    case Way::AltF4: ClientFormDrops::closeBox(w.window); return testing::AssertionSuccess();
    case Way::AddNewClick:
    case Way::AddNewKey: {
        // Should Add new go on to ask what a new record needs (the new invoice's client), the
        // dialog is given up, so the table never waits on it; the poll ends with this way.
        WindowPolls polls;
        QString asked;
        polls.whenFound([] { return QApplication::activeModalWidget(); },
                        [&asked](QWidget* dialog) {
                            asked = dialog->objectName();
                            dialog->close();
                        });
        testing::AssertionResult left = way == Way::AddNewClick ? UserInput::click(w.addNew) : UserInput::accessKey(w.addNew, w.addNewKey);
        QApplication::processEvents();
        if (left && !asked.isEmpty()) return testing::AssertionFailure() << "Add new went on to show " << asked.toStdString();
        return left;
    }
    case Way::PrintClick: return UserInput::click(w.print);
    case Way::PrintKey:
        // A push button clicks a moment after its key; the owner-drawn one at once.
        if (auto* button = qobject_cast<QAbstractButton*>(w.print)) return UserInput::accessKey(button, w.printKey);
        return UserInput::key(w.printKey, Qt::AltModifier);
    case Way::Ledger: return w.changeLedger();
    case Way::Filter: return w.filter();
    }
    return testing::AssertionFailure() << "no such way";
}

// Runs the table: for "" (the box emptied) and "abc", each way of leaving, on a window opened
// afresh (open) on a record whose date is stored (stored, as the data file holds it; title the
// refusal's title). A picture of the window with the refusal of the arrow is saved for each text
// (<pictures>_emptied.png, <pictures>_abc.png) in the test's output folder.
inline void RunTable(const std::function<Window()>& open, const std::function<QString()>& stored, const QString& title,
                     ScriptedPrompt& prompt, const QString& pictures)
{
    const QString before = stored();
    ASSERT_FALSE(before.isEmpty()) << "the record is stored with a date";
    for (const char* typed : {"", "abc"}) {
        const QString text = QString::fromLatin1(typed);
        Window w = open();
        const QList<Case> ways = Ways(w);
        for (const Case& c : ways) {
            SCOPED_TRACE(testing::Message() << "the date " << (*typed ? "typed as \"abc\"" : "emptied") << ", then " << c.name);
            if (&c != &ways.first()) w = open();
            ASSERT_TRUE(w.window && w.window->isVisible());
            const int at = w.navigator->Position();
            const int count = w.navigator->RecordCount();
            ASSERT_GT(at, 1) << "the record has one before it";
            const QString shown = w.date->text();
            ASSERT_FALSE(shown.isEmpty());
            prompt.messages.clear();

            ASSERT_TRUE(UserInput::click(w.date));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            if (text.isEmpty()) {
                ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
            } else {
                ASSERT_TRUE(UserInput::type(text));
            }
            ASSERT_EQ(w.date->text(), text);
            ASSERT_TRUE(leave(w, c.way));
            QApplication::processEvents();

            EXPECT_EQ(stored(), before) << "the date is stored as it was";
            ASSERT_EQ(prompt.messages.size(), 1) << "no refusal";
            EXPECT_EQ(prompt.messages[0].text, kInvalidDate);
            EXPECT_EQ(prompt.messages[0].title, title);
            EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Exclamation)) << "the icon of invalid input";
            ASSERT_TRUE(w.window && w.window->isVisible()) << "the window stays open";
            EXPECT_EQ(w.navigator->Position(), at) << "the window stays on the record";
            EXPECT_EQ(w.navigator->RecordCount(), count) << "no record is added";
            EXPECT_EQ(w.date->text(), shown) << "the box shows the stored date again";
            if (c.way == Way::Arrow) {
                EXPECT_TRUE(withMessage(w.window, prompt.messages[0]).save(
                    QStringLiteral("%1/%2_%3.png").arg(testOutputDir(), pictures, text.isEmpty() ? "emptied" : text)));
            }

            // Nothing is pending: the next try leaves, without a word, and the date stays.
            prompt.messages.clear();
            ASSERT_TRUE(ClientFormDrops::toFront(w.window));
            if (closing(c.way)) {
                ASSERT_TRUE(leave(w, c.way));
            } else {
                ASSERT_TRUE(UserInput::click(w.navigator->cmdPrevious));
                EXPECT_EQ(w.navigator->Position(), at - 1);
                ASSERT_TRUE(UserInput::click(w.date));
                ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
            }
            EXPECT_TRUE(closes(w.window)) << "the window closes";
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
            EXPECT_EQ(stored(), before);
        }
    }
}

// A document window's lines: a line added (Add line clicked) after the document's date box was
// typed over takes the date the box shows when it reads as one, the stored date otherwise, without
// a word. The window opens afresh on a document stored on 10/02/2025.
struct Lines {
    QPointer<QWidget> window;
    QLineEdit* date = nullptr;
    QPushButton* addLine = nullptr;
    DataFlexGrid* grid = nullptr;
    int dateCol = 0;
};

inline void RunNewLineDates(const std::function<Lines()>& open, ScriptedPrompt& prompt)
{
    const QList<QPair<QString, QDate>> cases = {{"10/03/2025", QDate(2025, 3, 10)}, {"abc", QDate(2025, 2, 10)}};
    for (const auto& [typed, dated] : cases) {
        SCOPED_TRACE(typed.toStdString());
        Lines w = open();
        ASSERT_TRUE(w.window);
        ASSERT_EQ(w.date->text(), "10/02/2025");
        ASSERT_TRUE(UserInput::click(w.date));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(typed));
        ASSERT_TRUE(UserInput::click(w.addLine));
        ASSERT_TRUE(w.grid->core().isNewRow()) << "a line is added";
        EXPECT_EQ(vb::DateFromSql(w.grid->ColumnValue(w.dateCol)).toString("dd/MM/yyyy"), dated.toString("dd/MM/yyyy"));
        const QAbstractItemModel* m = w.grid->innerGrid()->model();
        EXPECT_EQ(m->index(m->rowCount() - 1, w.dateCol).data().toString(), dated.toString("dd/MM/yyyy")) << "the line shows it";
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        delete w.window.data();
    }
}

} // namespace DateBoxLeaves
