/*
 * Gathers memory, kernel version, processor architecture and Qt version once, when the object is
 * built, into a Readings value that the accessors only convert for display. Read does the
 * querying, while the constructor taking Readings skips it, so the conversions and the static name
 * tables can be fed fixed numbers. Memory is kept in bytes and given out in kilobytes, and the
 * version and processor numbers become names through the two static tables.
 */
#include "SystemInfo.h"

#include "platform/Vb.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtGlobal>

namespace {

// Readings hold bytes and the accessors report kilobytes, so a MemTotal line of 2048 kB, stored as
// 2097152 bytes, comes back as 2048.
qint64 kilobytes(double bytes) { return vb::CLng(bytes / 1024.0); }

} // namespace

SystemInfo::SystemInfo() : m_r(Read()) {}

SystemInfo::SystemInfo(const Readings& readings) : m_r(readings) {}

qint64 SystemInfo::VirtualMemoryFree() const { return kilobytes(m_r.virtualFreeBytes); }
qint64 SystemInfo::VirtualMemoryTotal() const { return kilobytes(m_r.virtualTotalBytes); }
qint64 SystemInfo::MemoryFree() const { return kilobytes(m_r.physicalFreeBytes); }
qint64 SystemInfo::MemoryTotal() const { return kilobytes(m_r.physicalTotalBytes); }

QString SystemInfo::WinVersion() const
{
    // Formats the three kernel numbers: a release of "6.1" with no third part reads "6.1 (Build
    // 0)", and a failed match gives "0.0 (Build 0)".
    return QStringLiteral("%1.%2 (Build %3)").arg(m_r.majorVersion).arg(m_r.minorVersion).arg(m_r.buildNumber);
}

QString SystemInfo::WinName() const { return WinName(m_r.majorVersion, m_r.minorVersion); }

QString SystemInfo::CPUVersion() const { return CPUVersion(m_r.processorType); }

QString SystemInfo::IEVersion() const { return m_r.libraryVersion; }

QString SystemInfo::WinName(int major, int minor)
{
    switch (major) {
    case 3: return minor == 5 ? QStringLiteral("Windows NT") : QStringLiteral("Windows");
    case 4:
        if (minor == 0) return QStringLiteral("Windows NT");
        if (minor == 1) return QStringLiteral("Windows 98");
        return QStringLiteral("Windows ME");
    // Under major 5 only minor 1 gives "Windows XP"; any other minor gives "Windows 2000".
    case 5: return minor == 1 ? QStringLiteral("Windows XP") : QStringLiteral("Windows 2000");
    default: return QStringLiteral("Windows Unknown Version");
    }
}

QString SystemInfo::CPUVersion(int processorType)
{
    switch (processorType) {
    case 386: return QStringLiteral("Intel 386");
    case 486: return QStringLiteral("Intel 486");
    case 586: return QStringLiteral("Intel Pentium");
    case 4000: return QStringLiteral("MIPS R4000");
    case 21064: return QStringLiteral("DEC Alpha 21064");
    // Architectures that Read does not map leave processorType at 0 and land here.
    default: return QStringLiteral("(unknown)");
    }
}

SystemInfo::Readings SystemInfo::Read()
{
    Readings r;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        double total = 0, available = 0, free = 0, commitLimit = 0, committed = 0;
        bool haveAvailable = false;
        static const QRegularExpression line(QStringLiteral("^(\\w+):\\s+(\\d+)"));
        for (const QByteArray& raw : meminfo.readAll().split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromLatin1(raw));
            if (!m.hasMatch()) continue;
            // /proc/meminfo gives its values in kilobytes, so each one is scaled to bytes here;
            // lines without a number after the colon were skipped by the match above.
            const double bytes = m.captured(2).toDouble() * 1024.0;
            const QString key = m.captured(1);
            if (key == "MemTotal") total = bytes;
            else if (key == "MemAvailable") { available = bytes; haveAvailable = true; }
            else if (key == "MemFree") free = bytes;
            else if (key == "CommitLimit") commitLimit = bytes;
            else if (key == "Committed_AS") committed = bytes;
        }
        r.physicalTotalBytes = total;
        // When the kernel lists MemAvailable it is used, since it also counts reclaimable memory;
        // otherwise MemFree is used.
        r.physicalFreeBytes = haveAvailable ? available : free;
        r.virtualTotalBytes = commitLimit;
        // The free part of virtual memory is what the commit limit leaves uncommitted, clamped at
        // 0 because Committed_AS can exceed CommitLimit.
        r.virtualFreeBytes = qMax(0.0, commitLimit - committed);
    }

    // A failing version query is ignored: the numbers stay 0.
    static const QRegularExpression version(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    // A kernel release such as "6.1.12-custom" gives major 6, minor 1 and build 12; when the
    // optional third group is absent, the build reads 0.
    const QRegularExpressionMatch v = version.match(QSysInfo::kernelVersion());
    if (v.hasMatch()) {
        r.majorVersion = v.captured(1).toInt();
        r.minorVersion = v.captured(2).toInt();
        r.buildNumber = v.captured(3).toInt();
        r.versionKnown = true;
    }

    const QString arch = QSysInfo::currentCpuArchitecture();
    // Every x86 processor the program can run on is of the Pentium class.
    if (arch == "x86_64" || arch == "i386") r.processorType = 586;
    else if (arch.startsWith("mips")) r.processorType = 4000;
    else if (arch.startsWith("alpha")) r.processorType = 21064;

    r.libraryVersion = QString::fromLatin1(qVersion());
    return r;
}
