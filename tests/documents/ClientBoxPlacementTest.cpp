#include "Patience.h"
#include "cashbook/screens/ClientBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// The client form opens under the client details button, its right edge at the button's, and
// wholly on the screen even the first time it is shown, when it has no size of its own yet.
TEST(ClientBoxPlacementTest, TheClientFormOpensUnderItsButtonWhollyOnTheScreen)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* names = new QComboBox(&window);
    auto* code = new QLineEdit(&window);
    auto* details = new QPushButton(QStringLiteral("Client details..."), &window);
    row->addWidget(names);
    row->addWidget(code);
    row->addWidget(details);
    const QRect area = window.screen()->availableGeometry();
    window.move(area.topLeft() + QPoint(2, 40)); // at the left edge of the screen
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));

    QWidget form; // laid out, never shown: wider than the room left of the button
    auto* lines = new QVBoxLayout(&form);
    for (int i = 0; i < 6; ++i) lines->addWidget(new QLineEdit(QString(60, QLatin1Char('x')), &form));
    ClientBox box(names, code, details, QStringLiteral("?"));
    box.Place(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kPatienceMs));
    EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().x() << " " << form.width();
    const QRect button(details->mapToGlobal(QPoint(0, 0)), details->size());
    EXPECT_NEAR(form.y(), button.bottom(), 8);
}
