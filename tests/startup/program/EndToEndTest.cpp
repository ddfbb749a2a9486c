#include "ProgramSession.h"
#include "platform/Db.h"

#include <QSqlDatabase>

// The real program under a real X server: first start on a fresh computer shows the set-up
// wizard; the wizard is driven with synthetic keys to its end, which leads to the login window;
// a login opens the menu; a second start goes straight to the login window, whose Cancel ends
// the program. Screenshots of each window go to the test output folder.
namespace {
class EndToEnd : public ProgramTesting::ProgramSession {
protected:
    EndToEnd() : ProgramSession(QStringLiteral("quorvel"), QStringLiteral("startup_e2e")) {}
};
} // namespace


TEST_F(EndToEnd, FirstStartSetsUpTheBusinessThenLogsIn)
{
    startProgram();
    const QString wizard = waitForWindow(" Quorvel - Configuration Wizard");
    ASSERT_FALSE(wizard.isEmpty());
    screenshot("wizard");

    // Welcome, data file (the proposed new file), business type, business details.
    keys(wizard, {"alt+n", "alt+n", "alt+n", "type:Acme Pty Ltd"});
    screenshot("wizard_details");
    // Period, administrator (no password), font size, the last page, Finish.
    keys(wizard, {"alt+n", "alt+n", "alt+n", "alt+n"});
    screenshot("wizard_finished");
    keys(wizard, {"alt+f"});

    const QString login = waitForWindow(" Quorvel Accounting Software");
    ASSERT_FALSE(login.isEmpty());
    screenshot("login");

    // The new data file holds the set-up.
    const QString file = QDir(home.path()).filePath("Documents/Quorvel Data/Default.qvdata");
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        QSqlDatabase db = Db::open("e2e-check", file, true);
        EXPECT_EQ(Db::scalar(db, "SELECT Value FROM USettings WHERE Name = 'FirstTime'").toString(), "0");
        EXPECT_EQ(Db::scalar(db, "SELECT Value FROM USettings WHERE Name = 'CompanyName'").toString(), "Acme Pty Ltd");
        EXPECT_EQ(Db::scalar(db, "SELECT Username FROM UUsers").toString(), "Administrator");
        EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM UPeriods WHERE Active <> 0").toInt(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e-check");

    // The administrator logs in with the empty password chosen: the menu.
    keys(login, {"Return"});
    ASSERT_FALSE(waitForWindow("Quorvel Menu").isEmpty());
    screenshot("menu");
    stop();

    // A second start goes straight to the login window; Cancel there ends the program.
    startProgram();
    const QString again = waitForWindow(" Quorvel Accounting Software");
    ASSERT_FALSE(again.isEmpty());
    keys(again, {"alt+c"});
    EXPECT_TRUE(app.waitForFinished(10000)) << "the program did not end after Cancel";
    EXPECT_EQ(app.exitCode(), 0);
}
