#pragma once

// The documents subsystem (quotations, purchase orders, loans) plugs its screens, commands and
// report builders into the program from here.
void RegisterDocuments();
