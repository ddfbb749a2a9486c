#pragma once

// Plugs the chart of accounts and periods into the program: its commands into the command
// registry ("RequeryAccountRules", "StartNewPeriod") and its screens into the window registry
// ("frmAccounts", "frmAccountRules", "frmOpeningBalances"). Called once at start-up.
void RegisterAccounts();
