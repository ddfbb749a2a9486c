#pragma once

// Plugs the invoices subsystem into the program: the client form, the client selection, the
// payment and the line credit dialogs into the window registry. Called once at start-up.
void RegisterInvoices();
