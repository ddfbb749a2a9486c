#include "Patience.h"
#include "DataFileFixture.h"

#include "cashbook/screens/ClientBox.h"
#include "platform/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Leaving the client box with a name that does not stand (none, or a new one the user does not
// add) warns or asks; where the focus goes then is the box's option: the invoice screen keeps it
// in the list, the quotation and purchase order screens let it go on.
class ClientBoxLeaveTest : public DataFileFixture {};

TEST_F(ClientBoxLeaveTest, ARefusedNameKeepsTheFocusOnlyWhereTheOptionSaysSo)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme Pty Ltd')");
    const struct {
        const char* what;
        bool keepFocus;
        const char* typed;
        int answer;         // to the question of adding a new name (none asked for an empty or known name)
        bool addNewTakes;   // what adding the name gives
        const char* shown;  // the message shown, "" for none
        bool focusBack;
        bool addNewCalled;
    } cases[] = {
        {"empty, kept", true, "", 0, false, "You have not entered a valid client. Please enter or select a client before proceeding.",
         true, false},
        {"empty, let go", false, "", 0, false,
         "You have not entered a valid client. Please enter or select a client before proceeding.", false, false},
        {"new name declined, kept", true, "Zenith Pty", MsgBox::No, false,
         "The name you have entered does not appear in the database. Do you wish to add it ?..", true, false},
        {"new name declined, let go", false, "Zenith Pty", MsgBox::No, false,
         "The name you have entered does not appear in the database. Do you wish to add it ?..", false, false},
        {"new name not added, kept", true, "Zenith Pty", MsgBox::Yes, false,
         "The name you have entered does not appear in the database. Do you wish to add it ?..", true, true},
        {"new name added, kept", true, "Zenith Pty", MsgBox::Yes, true,
         "The name you have entered does not appear in the database. Do you wish to add it ?..", false, true},
        {"known name, kept", true, "Acme Pty Ltd", 0, false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* names = new QComboBox(&window);
        names->setEditable(true);
        auto* after = new QLineEdit(&window);
        auto* code = new QLineEdit(&window);
        code->hide();
        auto* details = new QPushButton(QStringLiteral("Client details"), &window);
        for (QWidget* w : {static_cast<QWidget*>(names), static_cast<QWidget*>(after), static_cast<QWidget*>(details)})
            layout->addWidget(w);
        ClientBox::Options options;
        options.keepFocusOnRefusal = c.keepFocus;
        ClientBox box(names, code, details, QStringLiteral("[NEW]"), options);
        bool called = false;
        // As a document screen does: the box is checked once the focus has left the list.
        bool checking = false;
        QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget* old, QWidget* now) {
            if (checking || !box.Left(old, now)) return;
            checking = true;
            box.Leave([&](const QString& name) {
                called = true;
                EXPECT_EQ(name, QString::fromLatin1(c.typed));
                return c.addNewTakes;
            });
            checking = false;
        });
        QObject::connect(names, &QComboBox::editTextChanged, &window, [&] { box.NameChanged(); });
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kPatienceMs));

        names->setFocus();
        QTest::keyClicks(names->lineEdit(), QString::fromLatin1(c.typed));
        prompt.messages.clear();
        prompt.answers = {c.answer};
        QTest::keyClick(names->lineEdit(), Qt::Key_Tab);

        if (*c.shown) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(c.shown));
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty());
        }
        EXPECT_EQ(called, c.addNewCalled);
        EXPECT_EQ(QApplication::focusWidget() == names || QApplication::focusWidget() == names->lineEdit(), c.focusBack);
        if (!c.focusBack) {
            EXPECT_EQ(QApplication::focusWidget(), after);
        }
    }
}
