#include "ScreenCatalogue.h"

#include "SettingsScreens.h"

// Each part of the program that has screens registers them here, by the names its screens go by
// (frmTransactions, frmAccounts, frmInvoices, ...). A menu entry whose screen is not registered
// stays disabled.
void RegisterScreens()
{
    RegisterSettingsScreens();
}
