#pragma once

#include "ClientFormDrops.h"
#include "Patience.h"
#include "ProgramMessages.h"
#include "TestServices.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "controls/widgets/DataFlexGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>

// A grid cell refused as the user goes to a control beside the grid, by the control's access key
// or a click on it, with the program's own message window up.
namespace RefusedCellWays {

struct Way {
    const char* name;
    std::function<testing::AssertionResult()> leave;
};

// The control's access key (Alt and k) pressed where the focus is. A toggle takes the focus first
// and clicks a moment later (shown pressed until then): its click has come when this returns.
inline Way byKey(const char* name, QWidget* target, Qt::Key k)
{
    return {name, [target, k]() -> testing::AssertionResult {
                if (testing::AssertionResult pressed = UserInput::key(k, Qt::AltModifier); !pressed) return pressed;
                auto* toggle = qobject_cast<QAbstractButton*>(target);
                if (toggle && !QTest::qWaitFor([toggle] { return !toggle->isDown(); }, kPatienceMs))
                    return testing::AssertionFailure() << UserInput::describe(target).toStdString() << " stays pressed";
                return testing::AssertionSuccess();
            }};
}

inline Way byClick(const char* name, QWidget* target)
{
    return {name, [target] { return UserInput::click(target); }};
}

// The cell (row, col) clicked, its text chosen whole and typed over, then left by the way given:
// the refusal is told once (under that title, when one is given) and the way opens no window.
inline void typeAndLeave(TestServices& services, WindowPolls& polls, DataFlexGrid* grid, int row, int col, const QString& typed,
                         const Way& way, const char* title = nullptr)
{
    ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), row, col));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, grid));
    ASSERT_TRUE(UserInput::type(typed, grid));
    ProgramMessages messages(services, polls, QMessageBox::Ok);
    ASSERT_TRUE(way.leave());
    QApplication::processEvents();
    ASSERT_EQ(messages.messages.size(), 1) << messages.messages.value(1).text.toStdString();
    if (title) {
        EXPECT_EQ(messages.messages[0].title, title);
    }
    EXPECT_EQ(messages.opened, QStringList()) << "the way went on";
}

// The user back at the cell once the grid's window is in front again: the focus in the grid, the
// cell still holding what was typed; Esc gives the cell back what it holds.
inline void backAtCell(DataFlexGrid* grid, int col, const QString& typed)
{
    ASSERT_TRUE(ClientFormDrops::toFront(grid->window()));
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->isAncestorOf(QApplication::focusWidget()); }, kPatienceMs))
        << "the focus is in " << UserInput::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(grid->Col(), col);
    EXPECT_EQ(grid->Text(), typed);
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape, Qt::NoModifier, grid));
}

} // namespace RefusedCellWays
