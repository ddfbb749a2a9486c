#pragma once

// Offers the bank statement import's screens to the rest of the program.
void RegisterBankimport();
