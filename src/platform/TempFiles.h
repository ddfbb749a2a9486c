#pragma once

#include <QString>

// The program's own temporary files beside a data file: the copies a compaction, a restore, a
// backup or a new data file write before they take their place. Each name carries the number of
// the process writing it, so a file left behind by a process that ended half-way (killed, power
// lost) is known as stale and removed, with its journal, at the next start of any of these
// commands and at login; a file whose process still runs is left alone.
namespace TempFiles {

// A new name in folder for work in progress: ".<purpose>-q<process>-<unique>.tmp".
QString PathIn(const QString& folder, const QString& purpose);

// True when path is one of the program's own temporary files (or a journal, log or index of
// one) whose process no longer runs.
bool IsStale(const QString& path);

// Removes the stale temporary files in folder; the number removed.
int RemoveStale(const QString& folder);

} // namespace TempFiles
