#pragma once

// The start-up's windows on the screen: the set-up wizard and the login window, and unloading
// windows through the window registry when the data file closes. Registered as the services'
// commands "ShowWizard", "ShowLogin" and "UnloadWindows" by the start-up's Register function.
namespace StartupScreens {
void Register();
}
