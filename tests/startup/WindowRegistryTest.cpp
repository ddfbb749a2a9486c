/*
 * Tests WindowRegistry through the start-up code. The fixture registers the start-up screens and
 * points the environment at a file named Test in its temporary folder, and TearDown deletes every
 * window the registry still holds so no test leaks windows into the next. The first test loads
 * registered, hidden and unregistered windows, then checks which ones CloseDatabase keeps. The
 * second checks that single reuses a live window and builds a new one once that window is closed.
 */
#include "DataFileFixture.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/modMain.h"
#include "startup/screens/StartupScreens.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

// The start-up's windows through the real registry: one login window, and closing the data file
// unloads every window but the wizard, the login window and the menu.
class WindowRegistryTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        StartupScreens::Register();
        env().setDataPath(dir.path());
        env().setDataFile("Test");
    }
    void TearDown() override
    {
        // Going through windows() also deletes the windows the test registered itself with named,
        // not only those the commands opened.
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        DataFileFixture::TearDown();
    }
    // Windows unloaded with deleteLater are destroyed only when DeferredDelete events are sent;
    // without this the QPointers below would not yet be null.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Registers a plain widget under the given name, so the registry treats it as that window.
    static QWidget* named(const QString& name)
    {
        auto* w = new QWidget;
        WindowRegistry::instance().add(w, name);
        return w;
    }
};

TEST_F(WindowRegistryTest, CloseDatabaseKeepsOnlyTheStartWindows)
{
    const CommandRegistry& commands = services.commands;
    // The wizard command is called directly with false and an empty string; ShowLogin then runs
    // twice to check that only one login window is made.
    commands.get(CommandKeys::ShowWizard)(false, QString());
    commands.run(CommandKeys::ShowLogin);
    commands.run(CommandKeys::ShowLogin);
    EXPECT_EQ(WindowRegistry::instance().findAll("frmLogin").size(), 1);
    QPointer<QWidget> menu = named("frmMenu");
    menu->show();
    QPointer<QWidget> cashbook = named("frmTransactions");
    cashbook->show();
    QPointer<QWidget> picker = named("frmPicker"); // loaded but hidden
    QDialog loose;                                  // a window nobody registered
    loose.setObjectName("frmExport");
    loose.show();
    EXPECT_EQ(WindowRegistry::instance().find("frmPicker"), picker.data());

    // Closing the data file must delete the registered windows other than the start windows,
    // including hidden ones, and hide the unregistered dialog, which can't be deleted because it
    // lives on the stack.
    modMain::CloseDatabase();
    flush();
    EXPECT_TRUE(cashbook.isNull());
    EXPECT_TRUE(picker.isNull());
    EXPECT_FALSE(loose.isVisible());
    EXPECT_FALSE(WindowRegistry::instance().find("frmPicker"));
    // The menu survives and stays visible; the login window is shown again.
    EXPECT_TRUE(menu && menu->isVisible());
    ASSERT_TRUE(WindowRegistry::instance().find("frmLogin"));
    EXPECT_TRUE(WindowRegistry::instance().find("frmLogin")->isVisible());
    ASSERT_TRUE(WindowRegistry::instance().find("wizConfiguration"));
    EXPECT_FALSE(env().IsConnected());
}

TEST_F(WindowRegistryTest, SingleReusesTheLoadedWindowAndANewOneAfterClose)
{
    int made = 0;
    auto make = [&] {
        ++made;
        return new QWidget;
    };
    // The first call runs make; the second finds the live window and doesn't.
    QWidget* first = WindowRegistry::instance().single<QWidget>("frmWorksheets", make);
    EXPECT_EQ(WindowRegistry::instance().single<QWidget>("frmWorksheets", make), first);
    EXPECT_EQ(made, 1);
    first->close(); // found no more at once, before its deletion has run
    QWidget* second = WindowRegistry::instance().single<QWidget>("frmWorksheets", make);
    EXPECT_EQ(made, 2);
    // The closed window is no longer listed, only the new one.
    EXPECT_EQ(WindowRegistry::instance().findAll("frmWorksheets"), QList<QWidget*>{second});
}
