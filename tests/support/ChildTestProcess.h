#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Starts this test program again as a child that runs the one test `test` ("Suite.Name"), with the
// given variables added to this process's environment. The child runs that test whatever share of
// the program's tests this process was given: the sharding variables are not passed on.
inline QProcess* startChildTest(const QString& test, const QProcessEnvironment& variables)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        e.remove(QString::fromLatin1(name));
    e.insert(variables);
    auto* p = new QProcess;
    p->setProcessEnvironment(e);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return p;
}

// In a child of runChildTests: waits for the moment all children begin together.
inline void waitForChildStart()
{
    const qint64 start = qEnvironmentVariable("QV_CHILD_START").toLongLong();
    const qint64 wait = start - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
}

// Runs the child test `test` once for each role at the same time on the data file `file`, each
// told its role (QV_CHILD_ROLE) and an output file in `folder` (QV_CHILD_OUT), and returns what
// each wrote there, by role ("" for a child that wrote nothing). A child that fails or does not
// end within the timeout is reported as a test failure.
inline QStringList runChildTests(const QString& test, const QString& file, const QStringList& roles, const QString& folder,
                                 int timeoutMs = 600000)
{
    QList<QProcess*> children;
    // Time enough for every child to start and open the file, so that their work overlaps.
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 800);
    for (int i = 0; i < roles.size(); ++i) {
        QProcessEnvironment e;
        e.insert(QStringLiteral("QV_CHILD_START"), start);
        e.insert(QStringLiteral("QV_CHILD_DATAFILE"), file);
        e.insert(QStringLiteral("QV_CHILD_ROLE"), roles[i]);
        e.insert(QStringLiteral("QV_CHILD_OUT"), folder + QStringLiteral("/child-%1.txt").arg(i));
        children << startChildTest(test, e);
    }
    QStringList outputs;
    for (int i = 0; i < children.size(); ++i) {
        QProcess* child = children[i];
        EXPECT_TRUE(child->waitForFinished(timeoutMs)) << roles[i].toStdString();
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
        QFile out(folder + QStringLiteral("/child-%1.txt").arg(i));
        outputs << (out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString());
        delete child;
    }
    return outputs;
}
