#pragma once

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

// Makes the benchmark's data file of that many rows the current data file: a new file on the
// upgraded layout, set up by prepare (when given) and filled by write the first time a size is
// asked for, kept for the rest of the run.
inline void UseBenchFile(int rows, const std::function<void(QSqlDatabase, int)>& write,
                         const std::function<void(QSqlDatabase)>& prepare = {})
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> files; // by rows
    static int current = 0;
    if (current == rows) return;
    env().CloseConnection();
    if (!files.count(rows)) {
        auto dir = std::make_unique<QTemporaryDir>();
        env().setLocalSettingsFile(dir->filePath("settings.ini"));
        env().CreateDatabase(dir->path(), "Bench", false);
        if (!modUpgrade::UpgradeDataFile(nullptr, true)) qFatal("upgrade failed");
        if (prepare) prepare(env().Connection());
        write(env().Connection(), rows);
        Db::exec(env().Connection(), "PRAGMA wal_checkpoint(TRUNCATE)").finish();
        files[rows] = std::move(dir);
    }
    env().CloseConnection();
    env().setLocalSettingsFile(files[rows]->filePath("settings.ini"));
    env().setDataPath(files[rows]->path());
    env().setDataFile("Bench");
    current = rows;
}
