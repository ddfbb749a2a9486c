#include "platform/widgets/ClosingClick.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window with a drop-down list, a box with a completer, a button and a table, as the program
// runs them (the closing click passed on).
struct ListWindow {
    QWidget window;
    QComboBox* list = new QComboBox;
    QLineEdit* name = new QLineEdit;
    QLineEdit* other = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("&Open"));
    QTableWidget* table = new QTableWidget(4, 3);
    int clicks = 0, presses = 0;
    ListWindow()
    {
        static bool installed = false;
        if (!installed) {
            ClosingClick::InstallForApplication(qApp);
            installed = true;
        }
        list->addItems({QStringLiteral("Cheque"), QStringLiteral("Direct Credit"), QStringLiteral("Direct Debit")});
        name->setCompleter(new QCompleter(QStringList{QStringLiteral("ledger.qvb"), QStringLiteral("letters.qvb")}, name));
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{list, name, other, button, table}) layout->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(button, &QPushButton::pressed, [this] { ++presses; });
        window.resize(420, 420);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Clicks at pos of target while a pop-up is open: the press goes to the pop-up (as the window
// system gives it every press while it is open), the release to the window under the pointer.
void clickPast(QWidget* popup, QWidget* target, QPoint pos)
{
    const QPoint global = target->mapToGlobal(pos);
    QTest::mousePress(popup->windowHandle(), Qt::LeftButton, {}, popup->windowHandle()->mapFromGlobal(global));
    QWindow* under = target->window()->windowHandle();
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

QWidget* openList(ListWindow& w)
{
    QTest::mouseClick(w.list, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr) << "the click opens the list";
    return popup;
}

} // namespace

// The click that closes an open drop-down list goes on to what it was aimed at: the table's cell
// is made current, the button is pressed. (On the offscreen platform the closed list's window keeps
// the activation, so the focus and the release are not looked at here; under X the button is also
// clicked.)
TEST(ClosingClick, TheClickThatClosesAListGoesOnToItsTarget)
{
    ListWindow w;
    QWidget* popup = openList(w);
    ASSERT_NE(popup, nullptr);
    clickPast(popup, w.button, w.button->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.presses, 1) << "the button is pressed by the click that closed the list";

    const QModelIndex cell = w.table->model()->index(2, 1);
    popup = openList(w);
    ASSERT_NE(popup, nullptr);
    clickPast(popup, w.table->viewport(), w.table->visualRect(cell).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.table->currentIndex(), cell);
}

// The same for a completer's list over a box (as the file dialog's name box shows one): the click
// on the button beside it presses the button.
TEST(ClosingClick, TheClickThatClosesACompleterPressesTheButton)
{
    ListWindow w;
    w.name->setFocus();
    QTest::keyClicks(w.name, QStringLiteral("le"));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "typing shows the completer";
    ASSERT_EQ(popup, w.name->completer()->popup());
    clickPast(popup, w.button, w.button->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.clicks, 1);
}
