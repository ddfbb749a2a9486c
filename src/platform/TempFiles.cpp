/*
 * Names, creates, writes and clears away the program's temporary files. Each name PathIn makes
 * carries the writing process's number and a fresh UUID, in the form ownName recognises again.
 * IsStale and RemoveStale read that number back to find files whose writer has ended. WriteFile
 * ties these together: it clears stale files beside the destination, writes under a new name and
 * renames that file over the destination.
 */
#include "platform/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace TempFiles {

namespace {

const QRegularExpression& ownName()
{
    // Matches PathIn's form, plus an optional -wal, -shm or -journal suffix, so journals beside a
    // temporary database go with it; the limit of 10 digits keeps the number within toLongLong.
    static const QRegularExpression name(
        QStringLiteral("^\\..+-q(\\d{1,10})-[0-9a-f]{32}\\.tmp(-wal|-shm|-journal)?$"));
    return name;
}

bool running(qint64 pid)
{
    if (pid <= 0) return false;
    if (pid == QCoreApplication::applicationPid()) return true;
    // This process counts as running without a check. Signal 0 only tests whether the process
    // exists, and EPERM means it exists under another user, so its files are kept.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString PathIn(const QString& folder, const QString& purpose)
{
    // A folder "/data" with purpose "books" gives "/data/.books-q1234-<32 hex digits>.tmp" for
    // process 1234.
    return QDir(folder).filePath(QStringLiteral(".%1-q%2-%3.tmp")
                                     .arg(purpose)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QUuid::createUuid().toString(QUuid::Id128)));
}

QString PathFor(const QString& dest)
{
    const QFileInfo info(dest);
    return PathIn(info.absolutePath(), info.fileName());
}

int OpenPrivate(const QString& path, const QString& like)
{
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    // Only the group's and others' read and write bits are copied: a like of 0755 gives 0644, and
    // an unreadable like gives 0600.
    if (!like.isEmpty() && ::stat(QFile::encodeName(like).constData(), &st) == 0)
        mode |= st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    // Set after the creation, where the umask no longer narrows (or the creation widens) it.
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        QFile::remove(path);
        return -1;
    }
    return fd;
}

bool CreatePrivate(const QString& path, const QString& like)
{
    const int fd = OpenPrivate(path, like);
    return fd >= 0 && ::close(fd) == 0;
}

bool GiveUsualPermissions(const QString& path)
{
    // The umask as the kernel reports it, which reading leaves as it is; else taken and put back.
    mode_t mask = 0;
    bool known = false;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) mask = mode_t(line.mid(6).trimmed().toUInt(&known, 8));
    if (!known) {
        mask = ::umask(077);
        ::umask(mask);
    }
    // A umask of 022 gives 0644, the mode a file created with 0666 gets.
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

bool PutInPlace(const QString& temp, const QString& dest)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(dest).toStdString(), ec);
    return !ec;
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    RemoveStale(QFileInfo(path).absolutePath());
    // The temporary name lies in the destination's folder, so the rename stays within one file
    // system and replaces path in one step.
    const QString temp = PathFor(path);
    QFile file(temp);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (error) *error = file.errorString();
    file.close();
    if (written && PutInPlace(temp, path)) return true;
    if (error && written) *error = QStringLiteral("The file cannot be put in place.");
    QFile::remove(temp);
    return false;
}

bool IsStale(const QString& path)
{
    const QRegularExpressionMatch m = ownName().match(QFileInfo(path).fileName());
    return m.hasMatch() && !running(m.captured(1).toLongLong());
}

int RemoveStale(const QString& folder)
{
    // An empty folder would make QDir use the current directory, so it removes nothing.
    if (folder.isEmpty()) return 0;
    int removed = 0;
    const QDir dir(folder);
    // The wildcard only narrows the list, and IsStale's exact pattern decides; Hidden is needed
    // because every such name begins with a dot.
    const QStringList names = dir.entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (IsStale(dir.filePath(name)) && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

} // namespace TempFiles
