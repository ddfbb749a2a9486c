#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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
