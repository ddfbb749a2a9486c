#pragma once

#include <QString>
#include <QStringList>

// The start-up switches of the command line, read from the whole argument text:
//   -open <path>   names the data file; everything after "-open" is the path (blanks around it
//                  removed; a path that begins with a double quote loses its first and last
//                  character)
//   -resetdb       sends the user to the set-up wizard's data file page
// Both are case-sensitive and found anywhere in the text.
namespace CommandLine {

struct OpenSwitch {
    bool given = false; // "-open" followed by a usable path
    QString path;       // as taken from the text
    QString folder;     // with its closing separator, or empty
    QString name;       // base name, cut before the last dot
};

// "-open" with nothing usable after it (an empty path, a lone double quote, a path ending in a
// separator) is ignored: given stays false.
OpenSwitch ParseOpen(const QString& commandLine);
bool HasResetDb(const QString& commandLine);

// The argument text of a program started with these arguments (the program's own name left out).
QString FromArguments(const QStringList& arguments);

} // namespace CommandLine
