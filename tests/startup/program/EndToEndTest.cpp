#include "ProgramSession.h"
#include "platform/Db.h"

#include <QSqlDatabase>
#include <cstdio>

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

// Both programs installed into a folder of their own, as `cmake --install --prefix` puts them:
// each starts from there on a fresh computer with its shared libraries, its upgrade scripts and
// its help found beside it, shows its icon on its window, and comes with a desktop entry.
TEST_F(EndToEnd, TheInstalledProgramsStartFromAnyFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(QV_CMAKE_COMMAND),
                      {"--install", QStringLiteral(QV_BUILD_DIR), "--prefix", prefix.path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }
    const QDir installed(prefix.path());
    for (const char* file : {"share/quorvel/history.qvhist", "share/quorvel/help/index.html",
                             "share/applications/quorvel.desktop", "share/applications/quorvel-medical.desktop",
                             "share/icons/hicolor/48x48/apps/quorvel.png",
                             "share/icons/hicolor/256x256/apps/quorvel-medical.png"})
        EXPECT_TRUE(QFileInfo::exists(installed.filePath(file))) << file;

    for (const char* name : {"quorvel", "quorvel-medical"}) {
        SCOPED_TRACE(name);
        program = installed.filePath(QStringLiteral("bin/") + name);
        ASSERT_TRUE(QFileInfo(program).isExecutable());
        // A fresh computer for each: an empty home folder.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        startProgram();
        QString wizard = findWindow(" Quorvel - Configuration Wizard");
        if (wizard.isEmpty()) {
            // A first start on a machine that has just installed packages has been seen to take
            // longer than a minute once; the screen is kept, and the program is started again.
            screenshot(QStringLiteral("installed_%1_slow_start").arg(QString::fromLatin1(name)));
            std::printf("%s showed no window in time (output: %s); starting it again\n", name,
                        app.readAll().constData());
            stop();
            startProgram();
            wizard = waitForWindow(" Quorvel - Configuration Wizard");
        }
        ASSERT_FALSE(wizard.isEmpty()) << app.readAll().toStdString();
        screenshot(QStringLiteral("installed_") + name);
        // The window carries the program's icon.
        if (!ProgramTesting::tool("xprop").isEmpty()) {
            QProcess p;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert("DISPLAY", screen.display);
            p.setProcessEnvironment(e);
            p.start(ProgramTesting::tool("xprop"), {"-id", wizard, "_NET_WM_ICON"});
            p.waitForFinished(10000);
            const QString icon = QString::fromLocal8Bit(p.readAllStandardOutput());
            EXPECT_TRUE(icon.contains("Icon (256 x 256)") || icon.contains("_NET_WM_ICON(CARDINAL)"))
                << icon.left(200).toStdString();
        }
        stop();
        EXPECT_FALSE(QString::fromLocal8Bit(app.readAll()).contains("cannot open shared object"));
    }
}
