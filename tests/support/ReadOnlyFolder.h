#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

// A folder that cannot be written while this object lives, for tests of what the program does
// when it cannot write where it wants to. Root may write anywhere, so a test run as root checks
// file access as an ordinary user meanwhile (this thread only), and the folder's parent lets
// others pass so that user still reaches what it may read.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_folder(folder), m_parent(QFileInfo(folder).absolutePath()), m_folderPermissions(QFile::permissions(folder)),
          m_parentPermissions(QFile::permissions(m_parent))
    {
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(m_folder, readable);
        const QFile::Permissions passable = QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther;
        m_parentChanged = (m_parentPermissions & passable) != passable;
        if (m_parentChanged) QFile::setPermissions(m_parent, m_parentPermissions | passable);
        if (geteuid() == 0) {
            m_asOther = true;
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_asOther) {
            setfsuid(0);
            setfsgid(0);
        }
        QFile::setPermissions(m_folder, m_folderPermissions);
        if (m_parentChanged) QFile::setPermissions(m_parent, m_parentPermissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString m_folder;
    QString m_parent;
    QFile::Permissions m_folderPermissions;
    QFile::Permissions m_parentPermissions;
    bool m_parentChanged = false;
    bool m_asOther = false;
};
