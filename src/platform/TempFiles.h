#pragma once

#include <QString>

// The program's own temporary files: the copies a compaction, a restore, a backup or a new data
// file write beside the data file, the compressed backup and the exported files written beside
// their destination, each before it takes its place. Each name carries the number of the process
// writing it, so a file left behind by a process that ended half-way (killed, power lost) is
// known as stale and removed, with its journal, at the next start of any of these commands in
// that folder (the data folder at login too); a file whose process still runs is left alone.
namespace TempFiles {

// A new name in folder for work in progress: ".<purpose>-q<process>-<unique>.tmp".
QString PathIn(const QString& folder, const QString& purpose);
// A new name for the file that becomes dest once it is complete, beside dest.
QString PathFor(const QString& dest);

// Creates path (which must not exist) for writing, open to no more users than the file `like`
// (its group's and others' read and write bits, none when like cannot be read; the owner may
// always read and write it); the open file
// descriptor, -1 when it cannot be created. Copies of the books take the data file's own
// permissions this way, whatever the process's umask.
int OpenPrivate(const QString& path, const QString& like);
// The same, closed again at once: an empty file for another writer to fill.
bool CreatePrivate(const QString& path, const QString& like);

// Writes bytes to path through a temporary file put in place when complete; false with the
// reason in *error when it cannot (path is then as it was).
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Gives path the rights of a file the user creates: read and write for those the process's umask
// leaves them to, as the files WriteFile writes have; false when it cannot.
bool GiveUsualPermissions(const QString& path);

// Puts the complete file temp in place of dest, replacing a file of that name; false when it
// cannot (temp is then left for the caller to remove).
bool PutInPlace(const QString& temp, const QString& dest);

// True when path is one of the program's own temporary files (or a journal, log or index of
// one) whose process no longer runs.
bool IsStale(const QString& path);

// Removes the stale temporary files in folder; the number removed.
int RemoveStale(const QString& folder);

} // namespace TempFiles
