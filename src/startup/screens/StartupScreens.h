#pragma once

#include "startup/StartupHost.h"

// The start-up's windows on the screen: the set-up wizard and the login window, and unloading
// windows through the window registry when the data file closes.
class StartupScreens : public StartupHost {
public:
    void showWizard(bool onDataFilePage, const QString& dataFilePath) override;
    void showLogin() override;
    void unloadWindowsExcept(const QStringList& keep) override;

    // Installs the program's instance as the start-up's host.
    static void install();
};
