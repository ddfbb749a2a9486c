/*
 * Checks what happens when the local settings file sits in a folder that a ReadOnlyFolder guard
 * makes read-only. Saving then throws DbError naming the file, the value is still kept for the
 * running program, and pending values reach the file once the folder can be written again. The
 * second test drives the configuration wizard to Finish under the same condition and expects a
 * critical message, no login and the wizard left on its last page.
 */
#include "DataFileFixture.h"
#include "ReadOnlyFolder.h"

#include "platform/Db.h"
#include "RecordingStartupWindows.h"
#include "startup/WizardFinish.h"
#include "startup/modMain.h"
#include "startup/screens/wizConfiguration.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The settings of this computer kept in a folder the user may not write.
class LocalSettingsWriteTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        QDir(dir.path()).mkpath("ro");
        env().setLocalSettingsFile(settingsFile());
        // Stored while the folder is still writable, so the end of the first test can show that
        // failed saves did not lose it.
        env().SaveLocalSetting("Kept", "1");
    }
    QString settingsFile() const { return path("ro/settings.ini"); }
    // What the settings file holds, read afresh.
    QString storedLocally(const QString& name)
    {
        // Setting the file again is what makes the next read come from disk.
        env().setLocalSettingsFile(settingsFile());
        return env().GetLocalSetting(name);
    }
};

TEST_F(LocalSettingsWriteTest, SavingRaisesWhenTheSettingsCannotBeWritten)
{
    {
        ReadOnlyFolder ro(path("ro"));
        for (const char* name : {"SetupDone", "DataFile", "DefaultFontName"}) {
            SCOPED_TRACE(name);
            // Each name is tried on its own, so the trace shows which one was wrongly reported as
            // stored.
            try {
                env().SaveLocalSetting(name, "x");
                ADD_FAILURE() << "reported as stored";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(settingsFile()))) << e.what();
            }
        }
        // Changing the data path fails in the same way while the folder is read-only.
        EXPECT_THROW(env().setDataPath(path("elsewhere")), DbError);
        // For the rest of this run the program goes on with what it was given.
        EXPECT_EQ(env().GetLocalSetting("SetupDone"), "x");
    }
    // Once the folder can be written again, saving works and stores what is pending.
    env().SaveLocalSetting("Later", "1");
    // storedLocally rereads the file, so these show that the earlier SetupDone was written
    // together with Later, and Kept survived.
    EXPECT_EQ(storedLocally("Later"), "1");
    EXPECT_EQ(storedLocally("SetupDone"), "x");
    EXPECT_EQ(storedLocally("Kept"), "1");
}

TEST_F(LocalSettingsWriteTest, TheWizardsFinishShowsTheFailureAndStaysOnItsLastPage)
{
    RecordingStartupWindows host{services};
    services.setupMode = true;
    // The short date format comes from this environment variable, which is removed at the end so
    // later tests do not see it.
    qputenv("QUORVEL_SHORTDATE", "dd/MM/yyyy");
    env().CreateDatabase(path("data"), "Old", false);
    env().SaveSetting("FirstTime", "0");
    env().CloseConnection();

    wizConfiguration w;
    w.show();
    // Next, pick the existing data file, then Next twice brings the wizard to page 6, where
    // cmdClose reads Finish.
    w.findChild<QPushButton*>("cmdNext")->click();
    w.findChild<QRadioButton*>("optDatafile_1")->click();
    w.findChild<QLineEdit*>("txtDatafile_1")->setText(path("data/Old.qvdata"));
    w.findChild<QPushButton*>("cmdNext")->click();
    w.findChild<QPushButton*>("cmdNext")->click();
    ASSERT_EQ(w.CurrentPage(), 6);
    QPushButton* finish = w.findChild<QPushButton*>("cmdClose");
    ASSERT_EQ(finish->text(), "&Finish");
    prompt.messages.clear();
    {
        ReadOnlyFolder ro(path("ro"));
        // Only the click happens while the folder is read-only; the guard's scope ends at once, so
        // the checks below run with it writable.
        finish->click();
    }
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains(QDir::toNativeSeparators(settingsFile())))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::Critical));
    EXPECT_EQ(w.CurrentPage(), 6);
    EXPECT_TRUE(w.isVisible());
    // host counts login windows opened; none may open after a failed finish.
    EXPECT_EQ(host.logins, 0);
    // SetupDone was never stored.
    EXPECT_EQ(storedLocally("SetupDone"), "");

    qunsetenv("QUORVEL_SHORTDATE");
}
