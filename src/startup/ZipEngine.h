#pragma once

#include "base/AppError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// Compression of whole files for the backups: one zlib stream at level 9, read and written in
// chunks so that a data file of any size never sits in memory.
//
// The destination is written beside itself under a temporary name of the program's own pattern
// (TempFiles, so one left by a killed process is swept away later) and put in place only when the
// whole file was written: a failure leaves no partial file and leaves an existing file of that
// name as it was. The destination is open to no more users than the file named for its
// permissions (the source unless said otherwise). Failures raise ZipError with a description.
class ZipError : public AppError {
public:
    explicit ZipError(const QString& description) : AppError(description) {}
};

class ZipEngine {
public:
    static constexpr int Level = 9;

    // What an expansion may write, checked while it is written, so that a file that will not do
    // is stopped early rather than expanded whole first.
    struct Limits {
        static constexpr int HeadSize = 100;
        // Given the first HeadSize bytes expanded (all of them when fewer) as soon as they are
        // there, before more is written; raises ZipError to stop the expansion. Returns the size
        // the head declares for the whole of Dest (-1: none): the expansion writes nothing beyond
        // it and stops there with ZipError(BeyondHead).
        std::function<qint64(const QByteArray& head)> CheckHead;
        QString BeyondHead;
        qint64 MaxBytes = -1; // the most Dest may hold (-1: no limit); beyond it ZipError(TooLarge)
        QString TooLarge;
    };

    // Source compressed into Dest (full file paths).
    void Compress(const QString& Source, const QString& Dest);
    // Source, a stream written by Compress, expanded into Dest, which takes the permissions of
    // PermissionsOf (Source when empty). A damaged or truncated stream, or data after its end,
    // raises ZipError, as does a limit.
    void Decompress(const QString& Source, const QString& Dest, const Limits& limits, const QString& PermissionsOf = QString());
    void Decompress(const QString& Source, const QString& Dest) { Decompress(Source, Dest, Limits()); }
};
