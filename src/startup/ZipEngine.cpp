/*
 * Compresses and expands whole files with zlib, streaming 256 KiB chunks from a stdio source into
 * a PendingOutput. PendingOutput writes to a temporary path from TempFiles and puts it in place
 * only in finish(), so any failure throws ZipError, and the destructor then removes the partial
 * file. Decompress also passes every expanded piece through the caller's Limits: a head check on
 * the first bytes, the size that head declares, and an overall byte cap.
 */
#include "ZipEngine.h"

#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t ChunkSize = 1 << 18; // 256 KiB

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const QString& path, const char* mode)
{
    return FilePtr(std::fopen(QFile::encodeName(path).constData(), mode));
}

// The temporary file the output goes to until it is complete.
class PendingOutput {
public:
    PendingOutput(const QString& dest, const QString& permissionsOf) : m_dest(dest), m_temp(TempFiles::PathFor(dest))
    {
        const int fd = TempFiles::OpenPrivate(m_temp, permissionsOf);
        if (fd >= 0) {
            m_file.reset(::fdopen(fd, "wb"));
            // If fdopen fails, the descriptor is still open and is closed here.
            if (!m_file) ::close(fd);
        }
        if (!m_file) {
            QFile::remove(m_temp);
            throw ZipError(QStringLiteral("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(dest)));
        }
        // Full buffering of one chunk matches the write sizes of the loops below.
        std::setvbuf(m_file.get(), nullptr, _IOFBF, ChunkSize);
    }
    ~PendingOutput()
    {
        // The stream is closed before the removal; once finish() has released it, this reset does
        // nothing.
        m_file.reset();
        if (!m_done) QFile::remove(m_temp);
    }
    void write(const unsigned char* data, size_t size)
    {
        if (size && std::fwrite(data, 1, size, m_file.get()) != size) fail();
    }
    void finish()
    {
        if (std::fflush(m_file.get()) != 0) fail();
        // release() hands the stream to fclose so that the destructor does not close it a second
        // time, even when fclose reports an error.
        if (std::fclose(m_file.release()) != 0) fail();
        if (!TempFiles::PutInPlace(m_temp, m_dest)) fail();
        m_done = true;
    }
    [[noreturn]] void fail() const
    {
        throw ZipError(QStringLiteral("The file \"%1\" cannot be written (the disk may be full or read only).")
                           .arg(QDir::toNativeSeparators(m_dest)));
    }

private:
    QString m_dest;
    QString m_temp;
    FilePtr m_file;
    bool m_done = false;
};

FilePtr openSource(const QString& source)
{
    FilePtr in = openFile(source, "rb");
    if (!in) throw ZipError(QStringLiteral("The file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(source)));
    return in;
}

size_t readChunk(std::FILE* in, unsigned char* buffer, const QString& source)
{
    const size_t got = std::fread(buffer, 1, ChunkSize, in);
    // A short read is normal at end of file; only a stream error turns it into a failure.
    if (got < ChunkSize && std::ferror(in))
        throw ZipError(QStringLiteral("The file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(source)));
    return got;
}

} // namespace

void ZipEngine::Compress(const QString& Source, const QString& Dest)
{
    FilePtr in = openSource(Source);
    PendingOutput out(Dest, Source);
    std::vector<unsigned char> inBuf(ChunkSize), outBuf(ChunkSize);

    z_stream zs{};
    if (deflateInit(&zs, Level) != Z_OK) throw ZipError(QStringLiteral("The compression could not be started."));
    struct End {
        z_stream* s;
        ~End() { deflateEnd(s); }
    } end{&zs};

    int flush = Z_NO_FLUSH;
    do {
        const size_t got = readChunk(in.get(), inBuf.data(), Source);
        // Once the source is exhausted, the same pass feeds the last chunk with Z_FINISH, so an
        // empty file still produces a complete stream.
        flush = std::feof(in.get()) ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = inBuf.data();
        zs.avail_in = uInt(got);
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = uInt(ChunkSize);
            const int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) throw ZipError(QStringLiteral("The compression failed."));
            // A completely filled output buffer means deflate may have more to give, so the inner
            // loop repeats until some room is left.
            out.write(outBuf.data(), ChunkSize - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    out.finish();
}

void ZipEngine::Decompress(const QString& Source, const QString& Dest, const Limits& limits, const QString& PermissionsOf)
{
    FilePtr in = openSource(Source);
    PendingOutput out(Dest, PermissionsOf.isEmpty() ? Source : PermissionsOf);
    std::vector<unsigned char> inBuf(ChunkSize), outBuf(ChunkSize);
    const QString damaged =
        QStringLiteral("The file \"%1\" is not a compressed backup, or it is damaged.").arg(QDir::toNativeSeparators(Source));

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw ZipError(QStringLiteral("The expansion could not be started."));
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&zs};

    QByteArray head;
    // Without a head check, the head is never collected.
    bool headChecked = !limits.CheckHead;
    qint64 declared = -1; // the size the head declares
    qint64 written = 0;
    // Every piece expanded passes the limits before it is written.
    const auto take = [&](const unsigned char* data, size_t size) {
        if (!headChecked) {
            // Only enough bytes to reach HeadSize are kept. The check runs once, and its returned
            // size, when not negative, caps the output.
            head.append(reinterpret_cast<const char*>(data), qMin<qsizetype>(qsizetype(size), Limits::HeadSize - head.size()));
            if (head.size() >= Limits::HeadSize) {
                headChecked = true;
                declared = limits.CheckHead(head);
            }
        }
        written += qint64(size);
        if (declared >= 0 && written > declared) throw ZipError(limits.BeyondHead);
        // A negative MaxBytes means no overall cap.
        if (limits.MaxBytes >= 0 && written > limits.MaxBytes) throw ZipError(limits.TooLarge);
        out.write(data, size);
    };

    int rc = Z_OK;
    do {
        const size_t got = readChunk(in.get(), inBuf.data(), Source);
        if (got == 0) throw ZipError(damaged); // the stream ends before its end mark: truncated
        zs.next_in = inBuf.data();
        zs.avail_in = uInt(got);
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = uInt(ChunkSize);
            rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR is not listed because, with the input used up, it only means no progress
            // was possible, and the outer loop then reads more.
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                throw ZipError(damaged);
            take(outBuf.data(), ChunkSize - zs.avail_out);
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    } while (rc != Z_STREAM_END);
    // Anything after the end of the stream means this is not one of our backups.
    if (zs.avail_in != 0) throw ZipError(damaged);
    unsigned char probe;
    // One more byte in the file after the stream end also marks the file as damaged.
    if (std::fread(&probe, 1, 1, in.get()) != 0) throw ZipError(damaged);
    // Here the check sees fewer than HeadSize bytes, and its returned size is not used.
    if (!headChecked) limits.CheckHead(head); // a file shorter than the head
    out.finish();
}
