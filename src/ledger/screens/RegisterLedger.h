#pragma once

// Plugs the ledger subsystem into the program: its screens into the window registry.
void RegisterLedger();
