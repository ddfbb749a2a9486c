#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// The running test as "<Suite>/<Test>", or the suite alone outside a test body (a suite's set-up),
// so every test leaves its files under a folder of its own and two tests run side by side never
// write, or read back, each other's files.
inline QString currentTestFolder()
{
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (const auto* info = unit->current_test_info())
        return QStringLiteral("%1/%2").arg(QString::fromUtf8(info->test_suite_name()),
                                           QString::fromUtf8(info->name()))
            .replace(QLatin1Char('\\'), QLatin1Char('-'));
    if (const auto* suite = unit->current_test_suite())
        return QString::fromUtf8(suite->name());
    return QStringLiteral("shared");
}

// Where the running test puts files for a person to look at (screenshots, PDFs):
// test-output/<Suite>/<Test>/.
inline QString testOutputDir()
{
    const QString root = qEnvironmentVariable("QV_TEST_OUTPUT", QStringLiteral(QV_TEST_OUTPUT));
    const QString dir = QDir(root).filePath(currentTestFolder());
    QDir().mkpath(dir);
    return dir;
}

// Where the running test puts its report PDFs and page pictures:
// test-output/reports/<Suite>/<Test>/.
inline QString reportOutputDir()
{
    const QString root = qEnvironmentVariable("QV_TEST_OUTPUT", QStringLiteral(QV_TEST_OUTPUT));
    const QString dir = QDir(root).filePath(QStringLiteral("reports/") + currentTestFolder());
    QDir().mkpath(dir);
    return dir;
}

inline QString sourceDir() { return QStringLiteral(QV_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(QV_BINARY_DIR); }
