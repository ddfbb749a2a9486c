/*
 * Checks ZipEngine on files in a temporary folder: Compress packs one file into another, and
 * Decompress restores it, optionally under Limits whose head check, size cap or declared size
 * stops an expansion with a ZipError. Each test writes its input with writeAll, runs the engine,
 * then judges the outcome by reading files back with readAll and by listing the folder, so a throw
 * must leave earlier destinations untouched and no stray files behind.
 */
#include "startup/ZipEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing output compares equal only to
// empty data.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(ZipEngineTest, RoundTripsFilesOfEverySizeAroundTheChunk)
{
    QTemporaryDir dir;
    // The sizes sit around a 262144-byte chunk: empty, one byte, exactly one chunk, one byte over,
    // and three chunks plus 17.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(262144), qsizetype(262145),
                                 qsizetype(3 * 262144 + 17)}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            data[i] = i % 3 == 0 ? char(QRandomGenerator::global()->bounded(256)) : char('a' + i % 7);
        writeAll(dir.filePath("in"), data);
        ZipEngine().Compress(dir.filePath("in"), dir.filePath("packed"));
        ZipEngine().Decompress(dir.filePath("packed"), dir.filePath("out"));
        EXPECT_EQ(readAll(dir.filePath("out")), data);
    }
}

TEST(ZipEngineTest, ABadStreamRaisesAndLeavesTheDestinationAsItWas)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("in"), QByteArray(500000, 'x'));
    ZipEngine().Compress(dir.filePath("in"), dir.filePath("packed"));
    const QByteArray packed = readAll(dir.filePath("packed"));
    writeAll(dir.filePath("out"), "previous content");

    // There are four bad inputs: the stream cut short by three bytes, text that is no stream, an
    // empty file, and the stream with one byte added after it.
    for (const QByteArray& bad : {packed.left(packed.size() - 3), QByteArray("garbage garbage"), QByteArray(),
                                  packed + "x"}) {
        writeAll(dir.filePath("bad"), bad);
        EXPECT_THROW(ZipEngine().Decompress(dir.filePath("bad"), dir.filePath("out")), ZipError);
        EXPECT_EQ(readAll(dir.filePath("out")), "previous content");
    }
    EXPECT_THROW(ZipEngine().Compress(dir.filePath("missing"), dir.filePath("x")), ZipError);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    // After these calls, the folder should hold only in, packed, out and bad, the four files the
    // test wrote itself.
    EXPECT_THROW(ZipEngine().Compress(dir.filePath("in"), dir.filePath("no/such/folder/x")), ZipError);
    // No partial files anywhere.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// An expansion is checked while it is written: its first bytes before anything reaches the disk,
// its size against the limit; either stops it, and it leaves no file behind. The output is open
// to no more users than the file named for its permissions, whatever the umask.
TEST(ZipEngineTest, AnExpansionStopsAtItsLimitsAndLeavesNothing)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("in"), QByteArray(8 << 20, '\0'));
    ZipEngine().Compress(dir.filePath("in"), dir.filePath("packed"));
    // Subtracts in and packed, so any leftover output or temporary file makes the count nonzero.
    const auto hidden = [&] { return QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden).size() - 2; };

    QByteArray seen;
    qint64 onDiskAtHead = -1;
    ZipEngine::Limits refuseHead;
    refuseHead.CheckHead = [&](const QByteArray& head) -> qint64 {
        seen = head;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (f.fileName().startsWith('.')) onDiskAtHead = f.size();
        throw ZipError("not a database");
    };
    ZipEngine::Limits tooLarge;
    tooLarge.MaxBytes = 1 << 20;
    tooLarge.TooLarge = "too large";
    // A head declaring a size: nothing beyond it is expanded.
    ZipEngine::Limits declared;
    declared.CheckHead = [](const QByteArray&) -> qint64 { return 4096; };
    declared.BeyondHead = "longer than its head says";
    struct Case {
        const char* name;
        ZipEngine::Limits limits;
        const char* error;
    } cases[] = {{"head", refuseHead, "not a database"}, {"size", tooLarge, "too large"},
                 {"declared size", declared, "longer than its head says"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ZipEngine().Decompress(dir.filePath("packed"), dir.filePath("out"), c.limits);
            ADD_FAILURE() << "not stopped";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.description(), c.error);
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("out")));
        EXPECT_EQ(hidden(), 0);
    }
    EXPECT_EQ(seen, QByteArray(ZipEngine::Limits::HeadSize, '\0'));
    // The value 0 means the temporary file already existed but was still empty at the check, where
    // -1 would mean that no such file was found.
    EXPECT_EQ(onDiskAtHead, 0);

    // Within the limits, and private as the file it takes its permissions from.
    const mode_t old = ::umask(0);
    ::chmod(QFile::encodeName(dir.filePath("in")).constData(), 0600);
    tooLarge.MaxBytes = 8 << 20;
    // The umask is 0 here and the cap equals the 8388608-byte output, so this expansion succeeds,
    // and the 0600 checked below can come only from in, the file named last.
    ZipEngine().Decompress(dir.filePath("packed"), dir.filePath("out"), tooLarge, dir.filePath("in"));
    ZipEngine().Compress(dir.filePath("in"), dir.filePath("packed2"));
    ::umask(old);
    EXPECT_EQ(QFileInfo(dir.filePath("out")).size(), 8 << 20);
    for (const char* name : {"out", "packed2"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}
