#pragma once

#include <QObject>
#include <QString>

// The client form (the debtors' and creditors' client screen) as the windows that add a client
// through it reach it: the cashbook's client box and cheque, the quotations and the timesheet
// open the form from the window registry by name and ask it here, so a changed method is a
// build error rather than a call that silently adds nothing. The form implements it.
class IClientForm {
public:
    virtual ~IClientForm() = default;
    // Adds a client and saves it at once, standing on it; false (after a message) when the data
    // file refuses it.
    virtual bool AddClient(const QString& name, const QString& code, bool lender = false) = 0;
};

// Asks the window, a client form, to add a client; false when it did not, or is no client form.
inline bool AddToClientForm(QObject* window, const QString& name, const QString& code, bool lender = false)
{
    auto* form = dynamic_cast<IClientForm*>(window);
    return form && form->AddClient(name, code, lender);
}
