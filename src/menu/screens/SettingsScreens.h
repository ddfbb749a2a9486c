#pragma once

// Registers the users, application settings, business settings, starting numbers and text
// template screens with the window registry, so the menu opens them by name.
void RegisterSettingsScreens();
