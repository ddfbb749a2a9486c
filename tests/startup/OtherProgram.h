#pragma once

#include "Patience.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

// Another program that has a data file open: the SQLite shell (which the build needs anyway),
// fed one statement at a time. Every statement is followed by a marker the shell prints when it
// gets there, so each step waits for the shell to have done it, never for a time.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        const QString shell = QStandardPaths::findExecutable("sqlite3");
        EXPECT_FALSE(shell.isEmpty()) << "the sqlite3 shell is needed";
        m_shell.start(shell, {path});
        EXPECT_TRUE(m_shell.waitForStarted(kPatienceMs));
        run(".timeout 10000");
        // Reading opens the database: from now on the file is in use.
        run("SELECT COUNT(*) FROM UUsers;");
    }
    ~OtherProgram() { quit(); }

    // Runs one statement (or shell command) and gives back what the shell wrote on its output.
    QString run(const QString& statement)
    {
        static const QByteArray marker = "qv-statement-done";
        m_shell.write(statement.toUtf8() + "\n.print " + marker + "\n");
        QByteArray out;
        while (!out.contains(marker)) {
            if (!m_shell.waitForReadyRead(kPatienceMs)) {
                ADD_FAILURE() << "the shell did not answer: " << m_shell.readAllStandardError().toStdString();
                break;
            }
            out += m_shell.readAllStandardOutput();
        }
        m_errors += m_shell.readAllStandardError();
        return QString::fromUtf8(out.left(out.indexOf(marker))).trimmed();
    }
    // What the shell reported as failures so far.
    QString errors()
    {
        m_errors += m_shell.readAllStandardError();
        return QString::fromUtf8(m_errors);
    }
    // Ends the program; the database engine closes the file as it does when a program ends.
    void quit()
    {
        if (m_shell.state() == QProcess::NotRunning) return;
        m_shell.write(".quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(kPatienceMs)) m_shell.kill();
    }

private:
    QProcess m_shell;
    QByteArray m_errors;
};
