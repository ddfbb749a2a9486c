#include "startup/ZipEngine.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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

    for (const QByteArray& bad : {packed.left(packed.size() - 3), QByteArray("garbage garbage"), QByteArray(),
                                  packed + "x"}) {
        writeAll(dir.filePath("bad"), bad);
        EXPECT_THROW(ZipEngine().Decompress(dir.filePath("bad"), dir.filePath("out")), ZipError);
        EXPECT_EQ(readAll(dir.filePath("out")), "previous content");
    }
    EXPECT_THROW(ZipEngine().Compress(dir.filePath("missing"), dir.filePath("x")), ZipError);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_THROW(ZipEngine().Compress(dir.filePath("in"), dir.filePath("no/such/folder/x")), ZipError);
    // No partial files anywhere.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}
