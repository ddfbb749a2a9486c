#pragma once

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

// Data files kept between runs of the benchmark programs. QV_BENCH_CACHE names a folder that
// holds, under a name of the program's choosing (its own name and the size), a copy of every data
// file a benchmark made; a later run copies the kept files into its own temporary folder before it
// opens them, so nothing a case writes reaches the kept copy. Empty the folder when the writers or
// the layout change. QV_BENCH_PREPARE=1 makes (or finds) the data file and ends the program there:
// the files are made before anything is timed.
namespace benchcache {

inline QString folder()
{
    return qEnvironmentVariable("QV_BENCH_CACHE");
}

inline bool preparing() { return !folder().isEmpty() && qEnvironmentVariableIsSet("QV_BENCH_PREPARE"); }

// The program's own name with the rest of the key.
inline QString key(const QString& rest) { return QCoreApplication::applicationName() + "-" + rest; }

// Copies the kept files of key into dir; false when nothing is kept under it.
inline bool restore(const QString& key, const QString& dir)
{
    if (folder().isEmpty()) return false;
    const QDir kept(QDir(folder()).filePath(key));
    if (!kept.exists()) return false;
    for (const QString& name : kept.entryList(QDir::Files)) {
        QFile::remove(QDir(dir).filePath(name));
        if (!QFile::copy(kept.filePath(name), QDir(dir).filePath(name))) qFatal("kept data file not copied");
    }
    std::printf("Data file %s taken from %s\n", qPrintable(key), qPrintable(folder()));
    return true;
}

// Keeps a copy of the files of dir (closed, or checkpointed and idle) under key. Two programs
// keeping the same key at once: the first one's copy stays.
inline void keep(const QString& key, const QString& dir)
{
    if (folder().isEmpty()) return;
    QDir(folder()).mkpath(".");
    const QString target = QDir(folder()).filePath(key);
    if (QFileInfo::exists(target)) return;
    const QString part = target + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QDir(part).removeRecursively();
    QDir().mkpath(part);
    const QDir from(dir);
    for (const QString& name : from.entryList(QDir::Files)) {
        if (name.endsWith("-shm") || (name.endsWith("-wal") && QFileInfo(from.filePath(name)).size() == 0)) continue;
        if (!QFile::copy(from.filePath(name), QDir(part).filePath(name))) qFatal("data file not kept");
    }
    if (!QDir().rename(part, target)) QDir(part).removeRecursively();
}

// Ends the program at once, its files made: what is left to tear down (connections, the
// application) belongs to a run that never began.
[[noreturn]] inline void stop()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace benchcache

// Makes the benchmark's data file of that many rows the current data file: a new file on the
// upgraded layout, set up by prepare (when given) and filled by write the first time a size is
// asked for, kept for the rest of the run (and in QV_BENCH_CACHE for later runs; variant tells
// files of the same size apart there).
inline void UseBenchFile(int rows, const std::function<void(QSqlDatabase, int)>& write,
                         const std::function<void(QSqlDatabase)>& prepare = {}, const QString& variant = {})
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> files; // by rows
    static int current = 0;
    if (current == rows) return;
    env().CloseConnection();
    if (!files.count(rows)) {
        auto dir = std::make_unique<QTemporaryDir>();
        const QString key = benchcache::key(QString::number(rows) + variant);
        if (!benchcache::restore(key, dir->path())) {
            env().setLocalSettingsFile(dir->filePath("settings.ini"));
            env().CreateDatabase(dir->path(), "Bench", false);
            if (!modUpgrade::UpgradeDataFile(nullptr, true)) qFatal("upgrade failed");
            if (prepare) prepare(env().Connection());
            write(env().Connection(), rows);
            Db::exec(env().Connection(), "PRAGMA wal_checkpoint(TRUNCATE)").finish();
            env().CloseConnection();
            benchcache::keep(key, dir->path());
        }
        files[rows] = std::move(dir);
        if (benchcache::preparing()) {
            files.clear();
            benchcache::stop();
        }
    }
    env().CloseConnection();
    env().setLocalSettingsFile(files[rows]->filePath("settings.ini"));
    env().setDataPath(files[rows]->path());
    env().setDataFile("Bench");
    current = rows;
}

// The process's resident high-water mark in MB since the last RestartPeak (since its start when
// the system cannot restart it).
inline double PeakMegabytes()
{
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Starts the high-water mark again from what is resident now, so that writing the data file and
// the cases run before do not count towards a case's peak.
inline void RestartPeak()
{
    malloc_trim(0); // what an earlier case freed goes back to the system first
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the cases the command line names, then closes the data file. The application object is the
// caller's.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env().CloseConnection();
    return 0;
}
