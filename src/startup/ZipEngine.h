#pragma once

#include "base/AppError.h"

#include <QString>
#include <stdexcept>

// Compression of whole files for the backups: one zlib stream at level 9, read and written in
// chunks so that a data file of any size never sits in memory.
//
// The destination is written beside itself under a temporary name and put in place only when
// the whole file was written: a failure leaves no partial file and leaves an existing file of
// that name as it was. Failures raise ZipError with a description.
class ZipError : public AppError {
public:
    explicit ZipError(const QString& description) : AppError(description) {}
};

class ZipEngine {
public:
    static constexpr int Level = 9;

    // Source compressed into Dest (full file paths).
    void Compress(const QString& Source, const QString& Dest);
    // Source, a stream written by Compress, expanded into Dest. A damaged or truncated stream,
    // or data after its end, raises ZipError.
    void Decompress(const QString& Source, const QString& Dest);
};
