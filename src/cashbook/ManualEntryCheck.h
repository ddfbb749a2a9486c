#pragma once

#include "platform/InvoiceLedger.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Under the accruals accounting model income and expenses are meant to come in through invoices:
// before a row is added to a cashbook grid the user is asked whether a manual entry is really
// meant, and may jump to the invoices instead. The answer can be remembered on this computer
// (local setting "CheckAccountingModel": "0" or missing ask, "6" yes, "7" no, "4" jump).
namespace ManualEntryCheck {

inline constexpr char SettingName[] = "CheckAccountingModel";

// The dialog's answers (its Result): closed otherwise, jump to invoices, yes, no.
enum Answer { Closed = 0, JumpToInvoices = 4, Yes = 6, No = 7 };

struct Decision {
    int Cancel = 0;         // 1 refuses the new row
    bool OpenInvoices = false;
    std::optional<InvoiceLedger::Ledger> Ledger; // the invoices to open: creditors' beside payments, debtors' beside receipts
};

// The check before a new row. Under any model but "Accruals Accounting" the row goes ahead.
// Otherwise the remembered answer (remembered: the local setting's text) holds; without one ask()
// shows the dialog and gives its Result. Yes (and a closed dialog) lets the row go ahead, No refuses it; a jump refuses it and
// asks for the invoices of the kind on view, unless invoicesAvailable is false, when the row is
// refused without anything opening. Raises DbError (reading the model).
Decision ConfirmManualEntry(QSqlDatabase db, bool paymentsOnView, bool invoicesAvailable, const QString& remembered,
    const std::function<int()>& ask);

// The text the local setting stores for the dialog's answer: the answer when "Never ask me about
// this again" is ticked, "0" otherwise.
QString RememberedText(int answer, bool neverAskAgain);

} // namespace ManualEntryCheck
