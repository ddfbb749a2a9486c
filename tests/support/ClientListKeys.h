#pragma once

#include "Patience.h"
#include "UserInput.h"

#include "platform/Db.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSqlDatabase>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <functional>
#include <string>

// A client box's list, opened and answered as the user does: a name typed before or after the
// list is opened by F4 or by a click on its arrow, the arrow keys, then Return. Every client box of
// the program runs the same table, over the clients of Clients and any others its list holds.
namespace ClientListKeys {

// The clients of the table: name and code.
inline const QMap<QString, QString> Clients = {
    {"Coastal Cafe", "COASTA"}, {"Harbour Cafe", "HARBOU"}, {"Westside Finance", "WESTSI"}};

// Adds Clients to the data file (as lenders when lenders is true).
inline void AddClients(QSqlDatabase db, bool lenders = false)
{
    for (auto it = Clients.cbegin(); it != Clients.cend(); ++it)
        Db::exec(db, "INSERT INTO BClients ([Number], [Name], Lender) VALUES (?, ?, ?)", {it.value(), it.key(), lenders ? 1 : 0});
}

enum class Opened { TypedThenF4, TypedThenArrow, ArrowThenTyped, F4ThenTyped };

struct Case {
    std::string name;
    Opened opened;
    QString typed;
    QList<Qt::Key> moves; // pressed in the open list before Return
    QString shown;        // the box's name after Return
    QString code;         // the client chosen ("" none)
};

// Return chooses what the typing matches or the entry moved to, never an entry nobody typed. listed:
// every client the box's list holds, name and code (Clients among them), in the list's order.
inline QList<Case> Table(const QMap<QString, QString>& listed = Clients)
{
    using O = Opened;
    const QStringList names = listed.keys();
    const QString second = names.value(1), beforeWest = names.value(names.indexOf("Westside Finance") - 1);
    return {
        {"west typed, F4", O::TypedThenF4, "west", {}, "Westside Finance", "WESTSI"},
        {"west typed, the arrow clicked", O::TypedThenArrow, "west", {}, "Westside Finance", "WESTSI"},
        {"the arrow clicked, west typed", O::ArrowThenTyped, "west", {}, "Westside Finance", "WESTSI"},
        {"F4, west typed", O::F4ThenTyped, "west", {}, "Westside Finance", "WESTSI"},
        {"harbour c typed, F4", O::TypedThenF4, "harbour c", {}, "Harbour Cafe", "HARBOU"},
        {"the arrow clicked, harbour c typed", O::ArrowThenTyped, "harbour c", {}, "Harbour Cafe", "HARBOU"},
        {"a name of no client typed, F4", O::TypedThenF4, "Zephyr", {}, "Zephyr", ""},
        {"the arrow clicked, a name of no client typed", O::ArrowThenTyped, "Zephyr", {}, "Zephyr", ""},
        {"nothing typed, F4", O::F4ThenTyped, "", {}, "", ""},
        {"nothing typed, the list walked down", O::ArrowThenTyped, "", {Qt::Key_Down, Qt::Key_Down}, second, listed.value(second)},
        {"west typed, F4, one up", O::TypedThenF4, "west", {Qt::Key_Up}, beforeWest, listed.value(beforeWest)},
    };
}

// The middle of the box's arrow, where the user clicks to open the list.
inline QPoint arrow(QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
}

// Clicks into the box's name, types and opens its list as the case says, presses its arrow keys
// and Return (after beforeReturn, with the list open); the list is then closed.
inline testing::AssertionResult drive(QComboBox* box, const Case& c, const std::function<void()>& beforeReturn = {})
{
    QAbstractItemView* list = box->view();
    // The keys are meant for the open list, else for the box.
    const auto keysFor = [&]() -> QWidget* { return list->isVisible() ? static_cast<QWidget*>(list) : box; };
    testing::AssertionResult keys = testing::AssertionSuccess();
    const auto type = [&] {
        for (const QChar ch : c.typed)
            if (!(keys = UserInput::type(QString(ch), keysFor()))) return false;
        return true;
    };
    const auto open = [&](bool byArrow) {
        if (byArrow ? !UserInput::click(box, arrow(box)) : !(keys = UserInput::key(Qt::Key_F4, Qt::NoModifier, box))) return false;
        // The keys go to the open list once it has the focus (the window system gives it later on a
        // busy machine); what it does on taking the focus is done before the user types.
        if (!QTest::qWaitFor([list] { return list->isVisible() && QApplication::focusWidget() == list; }, 60000)) return false;
        QApplication::processEvents();
        return true;
    };
    // The user types once the window is in front and the name box has the focus.
    if (!QTest::qWaitForWindowActive(box->window(), kPatienceMs)) return testing::AssertionFailure() << "the window is not active";
    if (!UserInput::click(box->lineEdit())) return testing::AssertionFailure() << "the name box cannot be clicked";
    if (!QTest::qWaitFor([box] { return box->lineEdit()->hasFocus(); }))
        return testing::AssertionFailure() << "the click left the focus on " << UserInput::describe(QApplication::focusWidget()).toStdString();
    // A name the box shows already is taken away first.
    if (!box->currentText().isEmpty()
        && !((keys = UserInput::key(Qt::Key_A, Qt::ControlModifier, box)) && (keys = UserInput::key(Qt::Key_Backspace, Qt::NoModifier, box))))
        return testing::AssertionFailure() << "no focus to empty the box: " << keys.message();
    if (!box->currentText().isEmpty()) return testing::AssertionFailure() << "the box kept " << box->currentText().toStdString();
    bool done = false;
    switch (c.opened) {
    case Opened::TypedThenF4: done = type() && open(false); break;
    case Opened::TypedThenArrow: done = type() && open(true); break;
    case Opened::ArrowThenTyped: done = open(true) && type(); break;
    case Opened::F4ThenTyped: done = open(false) && type(); break;
    }
    if (!done) return testing::AssertionFailure() << "the list did not open" << (keys ? "" : ": ") << keys.message();
    for (const Qt::Key k : c.moves)
        if (!(keys = UserInput::key(k, Qt::NoModifier, list))) return testing::AssertionFailure() << "no focus for the arrow keys: " << keys.message();
    if (!list->isVisible()) return testing::AssertionFailure() << "the list closed before Return";
    if (beforeReturn) beforeReturn();
    if (!(keys = UserInput::key(Qt::Key_Return, Qt::NoModifier, list))) return testing::AssertionFailure() << "no focus for Return: " << keys.message();
    if (!QTest::qWaitFor([list] { return !list->isVisible(); })) return testing::AssertionFailure() << "Return left the list open";
    QApplication::processEvents();
    return testing::AssertionSuccess();
}

// The table run on one box of a window: after each case the box shows the name and its code box
// holds the client chosen (none for a name of no client, the marker of a box that has one aside).
inline void RunTable(QComboBox* box, QLineEdit* code, const QMap<QString, QString>& listed = Clients, const QString& marker = {})
{
    for (const Case& c : Table(listed)) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(drive(box, c));
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(code->text() == marker ? QString() : code->text(), c.code);
    }
}

// Clients and others, for a box whose list holds others as well.
inline QMap<QString, QString> With(const QMap<QString, QString>& others)
{
    QMap<QString, QString> all = Clients;
    all.insert(others);
    return all;
}

} // namespace ClientListKeys
