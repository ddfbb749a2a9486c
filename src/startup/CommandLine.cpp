/*
 * Reads the start-up switches from the whole argument text. ParseOpen takes everything after the
 * first "-open" as the data file's path and splits it, HasResetDb only searches for its switch,
 * and FromArguments joins the arguments into that text.
 */
#include "CommandLine.h"

#include "DataFilePath.h"

namespace CommandLine {

OpenSwitch ParseOpen(const QString& commandLine)
{
    OpenSwitch s;
    const QString key = QStringLiteral("-open");
    const int at = commandLine.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0) return s;
    QString path = commandLine.mid(at + key.size()).trimmed();
    // "\"C:\\d.db\"" becomes C:\d.db. A lone quote becomes empty, so the split finds no name and
    // the switch is ignored.
    if (path.startsWith('"')) path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
    const DataFilePath parts = DataFilePath::split(path);
    if (parts.name.isEmpty()) return s;
    s.given = true;
    s.path = path;
    s.folder = parts.folder;
    s.name = parts.name;
    return s;
}

bool HasResetDb(const QString& commandLine) { return commandLine.contains(QStringLiteral("-resetdb"), Qt::CaseSensitive); }

QString FromArguments(const QStringList& arguments) { return arguments.mid(1).join(' '); }

} // namespace CommandLine
