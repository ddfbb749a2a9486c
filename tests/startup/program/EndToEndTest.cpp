#include "ProgramSession.h"
#include "platform/Db.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <optional>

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
    EXPECT_TRUE(app.waitForFinished(kPatienceMs)) << "the program did not end after Cancel";
    EXPECT_EQ(app.exitCode(), 0);
}

// The README's steps on a build that has not made the medical program yet: `bash
// scripts/quorvel.sh run` builds and starts the program (closed here once its wizard shows), then
// the README's install line puts both programs into a folder of their own, as `cmake --install
// --prefix` does: each starts from there on a fresh computer with its shared libraries, its upgrade
// scripts and its help found beside it, shows its icon on its window, and comes with a desktop
// entry whose command starts it with a PATH that does not hold the install's bin folder (a desktop
// session started before the install), the prefix holding a blank. The README's uninstall line then
// leaves nothing of the program's own behind. An install the user made from the same build folder
// before the test is still the one the uninstall removes afterwards: the build folder's install
// list is as it was.
TEST_F(EndToEnd, TheInstalledProgramsStartFromAnyFolder)
{
    const QDir build(QStringLiteral(QV_BUILD_DIR));
    const auto cmake = [&](const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QV_CMAKE_COMMAND), arguments);
        if (!p.waitForFinished(120000)) return testing::AssertionFailure() << "cmake did not end";
        if (p.exitCode() != 0) return testing::AssertionFailure() << p.readAll().toStdString();
        return testing::AssertionSuccess();
    };
    const QString manifestPath = build.filePath("install_manifest.txt");
    const auto readManifest = [&] {
        QFile f(manifestPath);
        return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
    };
    // Puts the build folder's install list back as it was, when it goes out of scope.
    const auto keepManifest = [&] {
        return qScopeGuard([manifestPath, kept = readManifest()] {
            QFile::remove(manifestPath);
            QFile f(manifestPath);
            if (kept && f.open(QIODevice::WriteOnly)) f.write(*kept);
        });
    };
    // Whatever the user of this build folder installed last stays listed after the test.
    const auto usersManifest = keepManifest();
    QTemporaryDir earlier(QDir::temp().filePath("Quorvel earlier install-XXXXXX"));
    ASSERT_TRUE(earlier.isValid());
    ASSERT_TRUE(cmake({"--install", build.path(), "--prefix", earlier.path()}));
    const std::optional<QByteArray> earlierManifest = readManifest();
    ASSERT_TRUE(earlierManifest);
    QStringList earlierFiles;
    for (const QByteArray& file : earlierManifest->split('\n'))
        if (!file.isEmpty()) earlierFiles << QString::fromLocal8Bit(file);
    ASSERT_GT(earlierFiles.size(), 10);

    {
        const auto keptManifest = keepManifest();
        const QString medical = build.filePath("bin/quorvel-medical");
        const QString aside = medical + ".aside";
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(medical, aside));
        // The build folder gets its program back whatever the script did.
        const auto restore = qScopeGuard([&] {
            if (QFileInfo::exists(medical)) QFile::remove(aside);
            else QFile::rename(aside, medical);
        });
        {
            QProcessEnvironment e = childEnvironment();
            e.insert("BUILD_DIR", build.path());
            app.setProcessEnvironment(e);
            app.setProcessChannelMode(QProcess::MergedChannels);
            app.start(QStringLiteral("bash"), {sourceDir() + "/scripts/quorvel.sh", "run"});
            ASSERT_TRUE(app.waitForStarted(kPatienceMs));
            // The script builds first: a relink of the programs on a busy machine takes minutes.
            ASSERT_FALSE(waitForWindow(" Quorvel - Configuration Wizard", 600000).isEmpty());
            stop();
        }

        QTemporaryDir prefix(QDir::temp().filePath("Quorvel install-XXXXXX"));
        ASSERT_TRUE(prefix.isValid());
        ASSERT_TRUE(cmake({"--install", build.path(), "--prefix", prefix.path()}));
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
            // The menu entry's command, as a desktop runs it: the value read as the format reads a
            // string (\s a blank, \\ a backslash), %% a per cent sign, then given to the shell, whose
            // double quotes read the blanks and backslashes the format's quoting leaves.
            const QString entry = installed.filePath(QStringLiteral("share/applications/%1.desktop").arg(name));
            if (const QString validate = ProgramTesting::tool("desktop-file-validate"); !validate.isEmpty()) {
                QProcess v;
                v.setProcessChannelMode(QProcess::MergedChannels);
                v.start(validate, {entry});
                ASSERT_TRUE(v.waitForFinished(kPatienceMs));
                EXPECT_EQ(v.exitCode(), 0) << v.readAll().toStdString();
            }
            QFile file(entry);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
            QString exec;
            for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
                if (line.startsWith(QLatin1String("Exec="))) exec = line.mid(5);
            QString command;
            for (qsizetype i = 0; i < exec.size(); ++i) {
                const QChar c = exec.at(i);
                if (c == '\\' && i + 1 < exec.size()) {
                    const QChar e = exec.at(++i);
                    command += e == 's' ? QChar(' ') : e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e;
                } else if (c == '%' && i + 1 < exec.size() && exec.at(i + 1) == '%') {
                    command += c;
                    ++i;
                } else {
                    command += c;
                }
            }
            EXPECT_TRUE(command.contains(installed.filePath("bin"))) << exec.toStdString();
            // A fresh computer for each: an empty home folder.
            QDir(home.path()).removeRecursively();
            QDir().mkpath(home.path());
            QProcessEnvironment session = childEnvironment();
            session.insert("PATH", "/usr/bin:/bin");
            app.setProcessEnvironment(session);
            app.setProcessChannelMode(QProcess::MergedChannels);
            app.start(QStringLiteral("/bin/sh"), {"-c", "exec " + command});
            ASSERT_TRUE(app.waitForStarted(kPatienceMs));
            const QString wizard = waitForWindow(" Quorvel - Configuration Wizard");
            ASSERT_FALSE(wizard.isEmpty());
            screenshot(QStringLiteral("installed_") + name);
            // The window carries the program's icon.
            if (!ProgramTesting::tool("xprop").isEmpty()) {
                QProcess p;
                QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                e.insert("DISPLAY", screen.display);
                p.setProcessEnvironment(e);
                p.start(ProgramTesting::tool("xprop"), {"-id", wizard, "_NET_WM_ICON"});
                p.waitForFinished(kPatienceMs);
                const QString icon = QString::fromLocal8Bit(p.readAllStandardOutput());
                EXPECT_TRUE(icon.contains("Icon (256 x 256)") || icon.contains("_NET_WM_ICON(CARDINAL)"))
                    << icon.left(200).toStdString();
            }
            stop();
            EXPECT_FALSE(QString::fromLocal8Bit(app.readAll()).contains("cannot open shared object"));
        }

        // The README's uninstall line: every file installed goes, and with them the program's own folders.
        ASSERT_TRUE(cmake({"-P", build.filePath("uninstall.cmake")}));
        QFile manifest(build.filePath("install_manifest.txt"));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        for (const QByteArray& file : manifest.readAll().split('\n')) {
            if (!file.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(file))) << file.toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(installed.filePath("share/quorvel"))) << "an empty folder of the program's own is left";
    }

    // The earlier install is still listed, and the uninstall removes all of it.
    EXPECT_EQ(QString::fromLocal8Bit(readManifest().value_or("(none)")), QString::fromLocal8Bit(*earlierManifest))
        << "the build folder's install list was changed";
    for (const QString& file : earlierFiles) ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_TRUE(cmake({"-P", build.filePath("uninstall.cmake")}));
    for (const QString& file : earlierFiles) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}
