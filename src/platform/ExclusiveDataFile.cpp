#include "ExclusiveDataFile.h"

#include "Db.h"
#include "OwnConnection.h"
#include "TempFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <unistd.h>

namespace {

// The database answered that someone else holds the file (busy or locked).
bool heldElsewhere(const DbError& e)
{
    const int n = Db::Error::primary(e.number());
    return n == Db::Error::Busy || n == Db::Error::Locked;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString ExclusiveDataFile::InUseText()
{
    return QStringLiteral("The data file is in use by another program or user. Close it there and try again.");
}

ExclusiveDataFile::ExclusiveDataFile(const QString& path)
    : m_path(path), m_name("quorvel-exclusive-" + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!QFileInfo(path).isFile())
        throw DbError(Db::Error::CannotOpen, QStringLiteral("The data file \"%1\" does not exist.").arg(native(path)));
    m_db = Db::open(m_name, path);
    try {
        // Without waiting: a connection of anybody else means the file is in use. In exclusive
        // locking mode the first access takes the file for this connection alone (in the log
        // mode too, where every open connection keeps a shared hold on the file), and keeps it
        // until the connection closes. The connection is this object's own, and with the file
        // held it has nobody to wait for: its wait is not put back.
        Db::exec(m_db, "PRAGMA busy_timeout=0").finish();
        Db::exec(m_db, "PRAGMA locking_mode=EXCLUSIVE").finish();
        Db::exec(m_db, "BEGIN EXCLUSIVE").finish();
        Db::exec(m_db, "COMMIT").finish();
    } catch (const DbError& e) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        if (heldElsewhere(e)) throw DbError(InUseNumber, InUseText());
        throw;
    }
}

ExclusiveDataFile::~ExclusiveDataFile()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_reader.reset();
}

void ExclusiveDataFile::copyTo(const QString& dest)
{
    // Everything in the log goes into the file first, so the file's bytes are the database.
    Db::exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)").finish();
    if (!m_reader) {
        m_reader = std::make_unique<QFile>(m_path);
        if (!m_reader->open(QIODevice::ReadOnly))
            throw DbError(-1, QStringLiteral("The data file \"%1\" cannot be read.").arg(native(m_path)));
    }
    m_reader->seek(0);
    const QString temp = TempFiles::PathFor(dest);
    auto fail = [&] {
        QFile::remove(temp);
        throw DbError(-1, QStringLiteral("\"%1\" cannot be copied to \"%2\".").arg(native(m_path), native(dest)));
    };
    {
        // The copy is open to no more users than the data file.
        const int fd = TempFiles::OpenPrivate(temp, m_path);
        if (fd < 0) fail();
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail();
        }
        while (!m_reader->atEnd()) {
            const QByteArray chunk = m_reader->read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) fail();
        }
        if (!out.flush()) fail();
    }
    if (!TempFiles::PutInPlace(temp, dest)) fail();
}

void ExclusiveDataFile::compact() { Db::exec(m_db, "VACUUM").finish(); }

void ExclusiveDataFile::replaceWith(const QString& source)
{
    OwnConnection from(source, true);
    // Out of the log mode, so a source of another page size can be taken as well.
    Db::exec(m_db, "PRAGMA journal_mode=DELETE").finish();
    Db::copyDatabase(from.db(), m_db);
}
