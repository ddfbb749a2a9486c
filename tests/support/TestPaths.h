#pragma once

#include <QDir>
#include <QString>

// Where tests put files for a person to look at (screenshots, PDFs).
inline QString testOutputDir()
{
    QString dir = qEnvironmentVariable("QV_TEST_OUTPUT", QStringLiteral(QV_TEST_OUTPUT));
    QDir().mkpath(dir);
    return dir;
}

// Where report tests put their PDFs and page pictures.
inline QString reportOutputDir()
{
    const QString dir = QDir(testOutputDir()).filePath(QStringLiteral("reports"));
    QDir().mkpath(dir);
    return dir;
}

inline QString sourceDir() { return QStringLiteral(QV_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(QV_BINARY_DIR); }
