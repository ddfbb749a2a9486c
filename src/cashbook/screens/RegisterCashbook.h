#pragma once

// Plugs the cashbook into the program: its window into the window registry ("frmTransactions",
// the menu's shared window, which the record search also opens). Called once at start-up.
void RegisterCashbook();
