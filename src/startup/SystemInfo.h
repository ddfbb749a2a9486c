#pragma once

#include <QString>

// Facts about the computer, read once when the object is made: memory in kilobytes, the
// operating system's version and name, the processor and the version of the user interface
// library the program runs on.
//
// On this platform the memory comes from /proc/meminfo (physical: MemAvailable and MemTotal;
// virtual: the commit limit and what of it is not committed), the version numbers from the
// kernel, the processor type from the CPU architecture (x86 processors report 586, as the
// original system query does for every Pentium-class processor), and the library version from Qt.
class SystemInfo {
public:
    // What the operating system reports; the properties are made from it.
    struct Readings {
        double virtualFreeBytes = 0;
        double virtualTotalBytes = 0;
        double physicalFreeBytes = 0;
        double physicalTotalBytes = 0;
        int majorVersion = 0;
        int minorVersion = 0;
        int buildNumber = 0;
        bool versionKnown = false;
        int processorType = 0;
        QString libraryVersion; // "major.minor.build"
    };

    SystemInfo();
    explicit SystemInfo(const Readings& readings);

    qint64 VirtualMemoryFree() const;
    qint64 VirtualMemoryTotal() const;
    qint64 MemoryFree() const;
    qint64 MemoryTotal() const;
    QString WinVersion() const;
    QString WinName() const;
    QString CPUVersion() const;
    QString IEVersion() const;

    // The name tables.
    static QString WinName(int major, int minor);
    static QString CPUVersion(int processorType);

    // The readings of this computer.
    static Readings Read();

private:
    Readings m_r;
};
