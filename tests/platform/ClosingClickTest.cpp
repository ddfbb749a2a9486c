#include "Patience.h"
#include "platform/widgets/ClosingClick.h"

#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window with a drop-down list, a box with a completer, a button and a table, as the program
// runs them (the closing click passed on: the screen tests' main installs the program's filters).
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
        list->addItems({QStringLiteral("Cheque"), QStringLiteral("Direct Credit"), QStringLiteral("Direct Debit")});
        name->setCompleter(new QCompleter(QStringList{QStringLiteral("ledger.qvb"), QStringLiteral("letters.qvb")}, name));
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{list, name, other, button, table}) layout->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(button, &QPushButton::pressed, [this] { ++presses; });
        window.resize(420, 420);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, kPatienceMs));
    }
};

QWidget* openList(ListWindow& w)
{
    QTest::mouseClick(w.list, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr) << "the click opens the list";
    return popup;
}

// A pop-up list of choices as the program's picker is: a window of its own that a press outside
// closes, and that passes that press on.
class ChoiceList : public QWidget {
public:
    ChoiceList() : QWidget(nullptr, Qt::Popup)
    {
        auto* layout = new QVBoxLayout(this);
        auto* choices = new QListWidget;
        choices->addItems({QStringLiteral("Cash"), QStringLiteral("Cheque")});
        layout->addWidget(choices);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const bool outside = !rect().contains(event->position().toPoint());
        QWidget::mousePressEvent(event); // a press outside closes the list
        if (outside && !isVisible()) ClosingClick::PassOn(event, this);
    }
};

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
    UserInput::clickPast(popup, w.button, w.button->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.presses, 1) << "the button is pressed by the click that closed the list";

    const QModelIndex cell = w.table->model()->index(2, 1);
    popup = openList(w);
    ASSERT_NE(popup, nullptr);
    UserInput::clickPast(popup, w.table->viewport(), w.table->visualRect(cell).center());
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
    UserInput::clickPast(popup, w.button, w.button->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.clicks, 1);
}

// A list that a button opens (as a lookup button opens its list of choices): a click on that button
// while the list is open closes the list and does nothing more, where a click on another button
// still goes on to it. The same whether the list opened on the button's press or on its click.
TEST(ClosingClick, AClickOnTheButtonThatOpenedAListOnlyClosesIt)
{
    for (const bool onPress : {false, true}) {
        SCOPED_TRACE(onPress ? "opened on the press" : "opened on the click");
        ListWindow w;
        ChoiceList list;
        int opened = 0;
        const auto open = [&] {
            ++opened;
            list.move(w.button->mapToGlobal(QPoint(0, w.button->height())));
            list.resize(160, 80);
            list.show();
        };
        if (onPress) QObject::connect(w.button, &QPushButton::pressed, &list, open);
        else QObject::connect(w.button, &QPushButton::clicked, &list, open);
        QTest::mouseClick(w.button, Qt::LeftButton);
        ASSERT_EQ(QApplication::activePopupWidget(), &list) << "the button opens the list";

        UserInput::clickPast(&list, w.button, w.button->rect().center());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(list.isVisible()) << "the list stays closed";
        EXPECT_EQ(opened, 1);

        // Opened again by the button, a click on the table still goes on to its cell.
        QTest::mouseClick(w.button, Qt::LeftButton);
        ASSERT_EQ(QApplication::activePopupWidget(), &list);
        const QModelIndex cell = w.table->model()->index(1, 2);
        UserInput::clickPast(&list, w.table->viewport(), w.table->visualRect(cell).center());
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(w.table->currentIndex(), cell);
        EXPECT_EQ(opened, 2);
    }
}

// A drop-down box that shows a list of its own choosing in place of its own (as an account box shows
// the account tree): a click on the box's arrow while that list is open closes the list and does
// nothing more, where a click on the button beside it still goes on to the button.
TEST(ClosingClick, AClickOnTheBoxThatOpenedAListOnlyClosesIt)
{
    class ReplacedListBox : public QComboBox {
    public:
        std::function<void()> open;
        void showPopup() override { open(); }
    };
    ListWindow w;
    auto* box = new ReplacedListBox;
    w.window.layout()->addWidget(box);
    ChoiceList list;
    int opened = 0;
    box->open = [&] {
        ++opened;
        list.move(box->mapToGlobal(QPoint(0, box->height())));
        list.resize(160, 80);
        list.show();
    };
    // The box takes its place in the window shown before the user can click it.
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible() && box->width() > 12; }, kPatienceMs));
    const QPoint arrow(box->width() - 6, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow);
    ASSERT_EQ(QApplication::activePopupWidget(), &list) << "the box opens the list";

    UserInput::clickPast(&list, box, arrow);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list opened again";
    EXPECT_EQ(opened, 1);

    QTest::mouseClick(box, Qt::LeftButton, {}, arrow);
    ASSERT_EQ(QApplication::activePopupWidget(), &list);
    UserInput::clickPast(&list, w.button, w.button->rect().center());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(opened, 2);
}
