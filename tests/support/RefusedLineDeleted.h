#pragma once

#include "ClientFormDrops.h"
#include "ProgramMessages.h"
#include "TestServices.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "controls/widgets/DataFlexGrid.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTableView>

// A line whose edit was refused, then deleted, as the user does it with the program's own message
// window: a text its field cannot take typed over a cell of a stored line, the window closed (the
// line's save refuses it with one "Validation" message and the window stays), then the line deleted
// by the access key of the screen's delete button, without a word. What the user does next is the
// caller's.
namespace RefusedLineDeleted {

inline void TypeCloseAndDelete(TestServices& services, WindowPolls& polls, QWidget* window, DataFlexGrid* grid, int row,
                               int col, const QString& typed, QAbstractButton* deleteLine, Qt::Key key)
{
    const QPointer<QWidget> shown(window);
    ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), row, col));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, grid));
    ASSERT_TRUE(UserInput::type(typed, grid));
    {
        ProgramMessages messages(services, polls, QMessageBox::Ok);
        ClientFormDrops::closeBox(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.messages.isEmpty(); }, kPatienceMs)) << "no refusal";
        QApplication::processEvents();
        ASSERT_EQ(messages.messages.size(), 1) << messages.messages.value(1).text.toStdString();
        EXPECT_EQ(messages.messages[0].title, "Validation");
    }
    ASSERT_TRUE(shown && shown->isVisible()) << "the window closed";
    ASSERT_TRUE(ClientFormDrops::toFront(window));
    {
        ProgramMessages messages(services, polls, QMessageBox::Ok);
        ASSERT_TRUE(UserInput::accessKey(deleteLine, key));
        QApplication::processEvents();
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).text.toStdString();
    }
    ASSERT_TRUE(ClientFormDrops::toFront(window));
}

} // namespace RefusedLineDeleted
