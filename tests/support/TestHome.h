#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A test program's own home: a temporary folder that stands in for the user's home, the desktop's
// folders, the settings of this computer (QUORVEL_SETTINGS) and the temporary folder, for this
// process and every process it starts (a test run again as a child, the spreadsheet program, the
// programs under test, which are given a home of their own on top). Everything in it goes when
// the test program ends, also what a child killed half-way left in its temporary folder: a test
// run leaves nothing in the temporary folder it was given and writes nothing into the user's home.
// Made first thing in main, before the application.
class TestHome {
public:
    TestHome() : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("quorvel-test-XXXXXX")))
    {
        if (!m_dir.isValid()) return;
        const QDir home(m_dir.path());
        const auto put = [&home](const char* variable, const QString& name) {
            QDir().mkpath(home.filePath(name));
            qputenv(variable, QFile::encodeName(home.filePath(name)));
        };
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        put("XDG_CONFIG_HOME", QStringLiteral(".config"));
        put("XDG_DATA_HOME", QStringLiteral(".local/share"));
        put("XDG_CACHE_HOME", QStringLiteral(".cache"));
        put("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        put("TMPDIR", QStringLiteral("tmp"));
        // Others may pass through (not list) the home and its temporary folder, as through the
        // system's: a test that reads a folder as another user (ReadOnlyFolder) still reaches it.
        const QFile::Permissions passable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(m_dir.path(), passable);
        QFile::setPermissions(home.filePath(QStringLiteral("tmp")), passable);
        qputenv("QUORVEL_SETTINGS", QFile::encodeName(home.filePath(QStringLiteral(".config/quorvel-test.ini"))));
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
