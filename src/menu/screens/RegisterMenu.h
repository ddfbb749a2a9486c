#pragma once

// Plugs the main menu into the program: the menu window and the settings screens by name (the
// login opens "frmMenu"; the menu's entries open the others).
void RegisterMenu();
