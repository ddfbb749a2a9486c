#pragma once

// Plugs the start-up into the program: its windows as the services' commands "ShowWizard",
// "ShowLogin" and "UnloadWindows", and the users screen by name.
void RegisterStartup();
