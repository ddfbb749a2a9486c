#pragma once

// Makes every screen of the program known to the window registry by its name, so the menu, the
// record search and the other screens open them by name. Called once when the program starts.
void RegisterScreens();
