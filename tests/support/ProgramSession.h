#pragma once

#include "Patience.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// A program under test on a real X server (Xvfb), driven by synthetic keys (xdotool).
namespace ProgramTesting {

inline QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// An Xvfb server on a display number of its own, stopped when it goes. The first free number from
// a fixed start, taken from the lock files in /tmp, was taken at the same moment by another test's
// server on this machine: the loser's programs then ran on the winner's screen (and lost it when
// that test ended). Here the number is drawn at random, and the server must still be there and
// answer a client before the screen is used.
class VirtualScreen {
public:
    bool start()
    {
        // A server that has announced its number can still go at once (an older server of that
        // number, ending just then, holds its lock): it is checked by a client, and another is
        // started in its place.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (startServer() && answers()) return true;
            stopServer();
        }
        display.clear();
        return false;
    }
    ~VirtualScreen() { stopServer(); }
    QString display;

private:
    bool startServer()
    {
        // A number drawn from a wide range, where no desktop and no other test is likely to be, nor
        // a server of the same number that is only now ending (whose clean-up would take this
        // server's socket and lock with it); the server takes it only when free, and writes it
        // once it takes connections.
        int number = 0;
        do number = 200 + static_cast<int>(QRandomGenerator::global()->bounded(1800));
        while (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
               QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));
        // What the server reports goes nowhere: a pipe no one reads would stop it once full.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // -noreset: by default the server starts over whenever its last client leaves, which here
        // is each xdotool run and each program the test stops; a program connecting while the
        // server starts over is turned away, ends at once, and showed no window.
        m_server.start(tool("Xvfb"), {QStringLiteral(":%1").arg(number), "-displayfd", "1", "-noreset", "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(kPatienceMs)) return false;
        QByteArray written;
        QElapsedTimer t;
        t.start();
        // A busy machine has been seen to take seconds to start the server (it compiles its keymap).
        while (t.elapsed() < 120000 && !written.contains('\n')) {
            if (!m_server.waitForReadyRead(1000) && m_server.state() != QProcess::Running) return false;
            written += m_server.readAllStandardOutput();
        }
        bool ok = false;
        if (written.trimmed().toInt(&ok) != number || !ok) return false;
        display = QStringLiteral(":%1").arg(number);
        return true;
    }
    // The server is still there and a client gets an answer from it.
    bool answers()
    {
        QProcess probe;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display);
        probe.setProcessEnvironment(e);
        probe.start(tool("xdotool"), {"getdisplaygeometry"});
        const bool answered = probe.waitForFinished(kPatienceMs) && probe.exitCode() == 0;
        m_server.waitForFinished(0); // takes in an end of the server not yet seen
        return answered && m_server.state() == QProcess::Running;
    }
    void stopServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(kPatienceMs)) m_server.kill();
            m_server.waitForFinished(kPatienceMs);
        }
    }

    QProcess m_server;
};

// The fixture of a test that starts one of the programs (build/bin/<program>) with a home folder
// of its own on a virtual screen; screenshots go to the test output folder as <prefix>_<name>.png.
class ProgramSession : public ::testing::Test {
protected:
    ProgramSession(const QString& programName, const QString& shotPrefix) : m_programName(programName), m_shotPrefix(shotPrefix) {}

    void SetUp() override
    {
        if (tool("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        if (tool("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(screen.start()) << "no X display could be started";
        program = QCoreApplication::applicationDirPath() + "/" + m_programName;
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    }
    void TearDown() override { stop(); }

    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"QUORVEL_SETTINGS", "QUORVEL_SHORTDATE", "QUORVEL_LOCALE", "LC_ALL", "LC_TIME", "LANGUAGE"})
            e.remove(v);
        const QDir h(home.path());
        e.insert("HOME", h.path());
        e.insert("XDG_CONFIG_HOME", h.filePath(".config"));
        e.insert("XDG_DATA_HOME", h.filePath(".local/share"));
        e.insert("XDG_RUNTIME_DIR", h.filePath("runtime"));
        QDir().mkpath(h.filePath("runtime"));
        QFile::setPermissions(h.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        e.insert("DISPLAY", screen.display);
        e.insert("QT_QPA_PLATFORM", "xcb");
        e.insert("LANG", "en_AU.UTF-8"); // day-first short dates: no date question
        return e;
    }

    void startProgram()
    {
        app.setProcessEnvironment(childEnvironment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {});
        ASSERT_TRUE(app.waitForStarted(kPatienceMs));
    }
    // Ends the program as a session's end does, and waits until it has (what it writes as it ends
    // is there afterwards); one that does not end is killed.
    void stop()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(kPatienceMs)) app.kill();
            app.waitForFinished(kPatienceMs);
        }
    }

    QString xdotool(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", screen.display);
        p.setProcessEnvironment(e);
        p.start(tool("xdotool"), args);
        p.waitForFinished(kPatienceMs);
        QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        while (out.endsWith('\n')) out.chop(1); // window titles may begin with a blank: keep it
        return out;
    }

    // The id of the window whose title is exactly title, waiting for it to appear (a start on a
    // busy machine has been seen to take over twenty seconds).
    QString waitForWindow(const QString& title, int timeoutMs = kPatienceMs)
    {
        const QString id = findWindow(title, timeoutMs);
        if (id.isEmpty())
            ADD_FAILURE() << "no window \"" << title.toStdString() << "\" after " << timeoutMs / 1000 << " s ("
                          << (app.state() == QProcess::NotRunning ? "the program had ended" : "the program was running")
                          << "); program output: " << app.readAll().toStdString();
        return id;
    }
    // The same without failing the test: empty when no such window appeared in time.
    QString findWindow(const QString& title, int timeoutMs = kPatienceMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QStringList ids = xdotool({"search", "--onlyvisible", "--name", title.trimmed()}).split('\n', Qt::SkipEmptyParts);
            for (const QString& id : ids)
                if (xdotool({"getwindowname", id}) == title) return id;
            // Waiting on the program itself takes in what it writes (a program whose output is
            // never read stops once the pipe is full) and sees at once when it has ended.
            if (app.state() == QProcess::NotRunning || app.waitForFinished(200)) break;
        }
        return QString();
    }

    // Resizes the window and waits until the screen shows it at that size.
    bool resizeWindow(const QString& window, int width, int height)
    {
        xdotool({"windowsize", window, QString::number(width), QString::number(height)});
        const QString size = QStringLiteral("Geometry: %1x%2").arg(width).arg(height);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kPatienceMs) {
            if (xdotool({"getwindowgeometry", window}).contains(size)) return true;
            if (app.state() == QProcess::NotRunning || app.waitForFinished(100)) break;
        }
        return false;
    }

    // The keys typed into the window in turn, at a typist's pace: the window system hands them
    // to the program in order, and what a test needs from them it waits for afterwards (the
    // window they lead to, the data file they write).
    void keys(const QString& window, const QStringList& sequence)
    {
        xdotool({"windowfocus", "--sync", window});
        for (const QString& k : sequence) {
            if (k.startsWith("type:"))
                xdotool({"type", "--delay", "30", k.mid(5)});
            else
                xdotool({"key", k});
            QThread::msleep(500);
        }
    }

    // A picture of the screen, a moment after the last key (for the eye: no test reads it).
    void screenshot(const QString& name)
    {
        QThread::msleep(300);
        const QString file = testOutputDir() + "/" + m_shotPrefix + "_" + name + ".png";
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", screen.display);
        p.setProcessEnvironment(e);
        if (!tool("import").isEmpty()) {
            p.start(tool("import"), {"-window", "root", file});
            p.waitForFinished(kPatienceMs);
        } else if (!tool("xwd").isEmpty() && !tool("convert").isEmpty()) {
            p.start("sh", {"-c", QStringLiteral("xwd -root -silent | convert xwd:- '%1'").arg(file)});
            p.waitForFinished(kPatienceMs);
        }
    }

    QTemporaryDir home;
    VirtualScreen screen;
    QString program;
    QProcess app;

private:
    QString m_programName;
    QString m_shotPrefix;
};

} // namespace ProgramTesting
