#pragma once

#include "platform/Services.h"
#include "startup/modMain.h"

#include <QStringList>

// Stands in for the start-up's windows: registers the commands "ShowWizard", "ShowLogin" and
// "UnloadWindows" on the given services and records what they were asked to do.
class RecordingStartupWindows {
public:
    explicit RecordingStartupWindows(Services& services)
    {
        services.commands.add(CommandKeys::ShowWizard, [this](bool onDataFilePage, QString file) {
            shown << (onDataFilePage ? "wizard:datafile" : "wizard:opening");
            path = file;
        });
        services.commands.add(CommandKeys::ShowLogin, [this] {
            shown << "login";
            ++logins;
        });
        services.commands.add(CommandKeys::UnloadWindows, [this](QStringList keep) { kept = keep; });
    }

    QStringList shown; // "wizard:opening", "wizard:datafile", "login" in order
    QString path;      // the data file path the last wizard was given
    QStringList kept;  // the windows the last unload kept
    int logins = 0;
};
