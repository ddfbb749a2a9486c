#include "platform/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace TempFiles {

namespace {

const QRegularExpression& ownName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\..+-q(\\d{1,10})-[0-9a-f]{32}\\.tmp(-wal|-shm|-journal)?$"));
    return name;
}

bool running(qint64 pid)
{
    if (pid <= 0) return false;
    if (pid == QCoreApplication::applicationPid()) return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString PathIn(const QString& folder, const QString& purpose)
{
    return QDir(folder).filePath(QStringLiteral(".%1-q%2-%3.tmp")
                                     .arg(purpose)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QUuid::createUuid().toString(QUuid::Id128)));
}

bool IsStale(const QString& path)
{
    const QRegularExpressionMatch m = ownName().match(QFileInfo(path).fileName());
    return m.hasMatch() && !running(m.captured(1).toLongLong());
}

int RemoveStale(const QString& folder)
{
    if (folder.isEmpty()) return 0;
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (IsStale(dir.filePath(name)) && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

} // namespace TempFiles
