/*
 * Splits a path at its last backslash or slash into folder and file name, then cuts the file name
 * at its last dot; split keeps the separator on the folder.
 */
#include "DataFilePath.h"

namespace {
int lastSeparator(const QString& path) { return qMax(path.lastIndexOf('\\'), path.lastIndexOf('/')); }
} // namespace

DataFilePath DataFilePath::split(const QString& path)
{
    DataFilePath p;
    p.folder = folderOf(path, true);
    const QString file = fileNameOf(path);
    const int dot = file.lastIndexOf('.');
    p.name = dot < 0 ? file : file.left(dot);
    return p;
}

QString DataFilePath::folderOf(const QString& path, bool withSeparator)
{
    const int sep = lastSeparator(path);
    if (sep < 0) return QString();
    return path.left(withSeparator ? sep + 1 : sep);
}

QString DataFilePath::fileNameOf(const QString& path) { return path.mid(lastSeparator(path) + 1); }
