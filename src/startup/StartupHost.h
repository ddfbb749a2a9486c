#pragma once

#include <QString>
#include <QStringList>

// What the start-up needs from the windowing side of the program: showing its first windows and
// unloading windows when the data file closes. The program installs the Qt implementation
// (StartupScreens); without one nothing is shown.
class StartupHost {
public:
    virtual ~StartupHost() = default;

    // A new set-up wizard, shown without blocking: on its opening page, or moved on to its data
    // file page with "connect to an existing database" chosen, dataFilePath in its path box and
    // Previous disabled.
    virtual void showWizard(bool onDataFilePage, const QString& dataFilePath) = 0;
    // The login window (one instance), shown without blocking.
    virtual void showLogin() = 0;
    // Unloads every loaded window whose name is not in keep; the shared picker is dropped with
    // them, so the next request creates a new one.
    virtual void unloadWindowsExcept(const QStringList& keep) = 0;
};
