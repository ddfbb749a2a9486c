#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// What a spreadsheet program shows of a file: the file opened by LibreOffice headless (a CSV file
// read with separator ",", spaces trimmed and formulas evaluated, as someone opening it to look
// at it would), every formula calculated, and saved again as CSV, one line per row. Nothing when
// LibreOffice is not installed (the caller skips, or fails where spreadsheetRequired()); a failed
// conversion gives an empty list.
inline std::optional<QStringList> asASpreadsheetShowsIt(const QString& file)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) return std::nullopt;
    QTemporaryDir work;
    const QStringList input =
        file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
            ? QStringList{QStringLiteral("--infilter=CSV:44,34,76,1,,3081,false,false,false,false,true,-1,true")}
            : QStringList{};
    QProcess p;
    p.start(office, QStringList{QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                                QStringLiteral("--headless"), QStringLiteral("--norestore")}
                        + input
                        + QStringList{QStringLiteral("--convert-to"),
                                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false"),
                                      QStringLiteral("--outdir"), work.filePath(QStringLiteral("out")), file});
    if (!p.waitForFinished(300000)) return QStringList{};
    QFile out(QDir(work.filePath(QStringLiteral("out"))).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv")));
    if (!out.open(QIODevice::ReadOnly)) return QStringList{};
    QString text = QString::fromUtf8(out.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Whether a missing LibreOffice fails the check rather than skipping it: the test run's own check
// of the exports (QV_REQUIRE_LIBREOFFICE, tests/CMakeLists.txt) sets it, so it never passes unseen.
inline bool spreadsheetRequired() { return qEnvironmentVariableIsSet("QV_REQUIRE_LIBREOFFICE"); }
