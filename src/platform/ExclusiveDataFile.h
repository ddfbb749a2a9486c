#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// A data file held by one command that rewrites it as a whole: the compaction, the restore and
// the overwrite of a file by a new one. Several users may have the file open on this computer;
// such a command must not pull the file from under them, or their later writes go into a file
// that is no longer there. So the hold is taken only when no other connection, of this program
// or of another one, has the file open (otherwise DbError InUseNumber with InUseText()), and
// from then until the object goes nobody else can read or write the file. The content is
// changed in place, never by putting another file under the name: a program that opens the file
// meanwhile waits for the hold and then finds the new content. Nothing here deletes a log file;
// the database engine folds and removes it itself.
class ExclusiveDataFile {
public:
    // Raises DbError: InUseNumber when another connection has the file open, the database's
    // own failure otherwise. The file must exist.
    explicit ExclusiveDataFile(const QString& path);
    ~ExclusiveDataFile();
    ExclusiveDataFile(const ExclusiveDataFile&) = delete;
    ExclusiveDataFile& operator=(const ExclusiveDataFile&) = delete;

    // A byte copy of the whole file as it is now, put at dest in one step (an old dest stays
    // until the copy is complete).
    void copyTo(const QString& dest);
    // Compacts the file where it is.
    void compact();
    // Makes the file's content that of the complete database file at source, in one
    // transaction.
    void replaceWith(const QString& source);

    static constexpr int InUseNumber = 5; // the database's own number for "busy"
    static QString InUseText();

private:
    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    // Kept open until the database connection has let go of the file: closing any handle of a
    // file would drop the locks this process holds on it.
    std::unique_ptr<QFile> m_reader;
};
