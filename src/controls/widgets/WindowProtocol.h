#pragma once

#include "controls/SearchQuery.h"
#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// What one window asks of another that it made by name through the window registry. A window of
// a subsystem above its caller (or beside it) is reached through one of these interfaces, which
// the window implements, never by a method's or a property's name: a renamed method no longer
// builds, where a call by name found nothing and read as the user saying no. Each is reached from
// the window with `As<Interface>(window)`, null when the window is none of that kind.

// The client form (the debtors' and creditors' client screen), as the cashbook's client box and
// cheque, the cashbook and the bank statements' look-ups, the document screens, the loan
// schedules and the timesheet use it.
class IClientForm {
public:
    virtual ~IClientForm() = default;
    // Each move below first saves the client being typed (new or changed); when that is refused the
    // form says why and stays on it, and the move answers false (or does not happen).
    // Reads the clients again (a client added since among them).
    virtual void ReadClients() = 0;
    // Stands on the client of that code as stored now (the clients read again, so a form kept and
    // shown again shows what other users stored since); false (and no client shown) when there is
    // none.
    virtual bool MoveToClient(const QString& code) = 0;
    // Stands on the first client whose name contains the text; false when none does.
    virtual bool FindClientByName(const QString& text) = 0;
    // Adds a client and saves it at once, standing on it; false (after a message) when the data
    // file refuses it.
    virtual bool AddClient(const QString& name, const QString& code, bool lender = false) = 0;
    // The code of the client shown now (empty with none).
    virtual QString CurrentNumber() const = 0;
    // The code of the client shown when the form last closed; empty after a delete or with none.
    // A new client given up unsaved (Delete, or a close with nothing typed) reports the client the
    // form was shown on.
    virtual QString ClientNumber() const = 0;
    // False when the form last closed without an answer: another user had given the client it
    // stood on another code, or deleted it, so nothing typed was saved. ClientNumber is empty
    // then, and the owner keeps the client it shows (a client box looks the name it shows up
    // again) rather than taking the empty answer for a deletion.
    virtual bool Answered() const { return true; }
    // Calls heard (in receiver's thread, until receiver goes) each time the form closes.
    virtual QMetaObject::Connection OnDismissed(QObject* receiver, std::function<void()> heard) = 0;
    // Calls heard (in receiver's thread, until receiver goes) each time the form has carried a
    // client's changed code to every stored row that names the client, and each time it finds that
    // another user has done so (or deleted the client) before it closes without an answer: the
    // rows the owner read may name the old code. A form that changes no client's code, and meets
    // no such change, never calls it.
    virtual QMetaObject::Connection OnCodeChanged(QObject*, std::function<void()>) { return {}; }
};

// A screen of one ledger's documents (invoices, templates, quotations, purchase orders, loan
// schedules): its opener says which ledger it shows. A screen whose own rows cannot be left keeps
// the ledger it had; one that holds a single ledger refuses the other with a message.
class ILedgerScreen {
public:
    virtual ~ILedgerScreen() = default;
    virtual void setLedger(InvoiceLedger::Ledger ledger) = 0;
};

// A record the record search found, for the screen that shows records of its type.
struct SearchHit {
    SearchQuery::Type type = SearchQuery::Unknown;
    qint64 number = 0;
    QDate date{};
    qint64 lineNumber = 0;                         // an appointment's slot
    std::optional<InvoiceLedger::Ledger> ledger{}; // invoices and purchase orders
};

// A screen the record search (or another screen) asks to show a record.
class ISearchHitScreen {
public:
    virtual ~ISearchHitScreen() = default;
    // Stands on the record; false when it is not there or the screen could not leave its row
    // (the screen stays where it stopped).
    virtual bool ShowSearchHit(const SearchHit& hit) = 0;
};

// The appointment book, as an invoice made from a day's bills shows the bill behind a line.
class IBillScreen {
public:
    virtual ~IBillScreen() = default;
    // Stands on the sheet's slot in the column the bill is bound to; false when there is none.
    virtual bool ShowBill(qint64 sheet, qint64 slot, int boundColumn) = 0;
};

// A window its opener keeps: the opener hears when the user closes it and may keep it open
// (hidden, to show again), as the timesheet keeps the invoice screen it opened.
class IKeptWindow {
public:
    virtual ~IKeptWindow() = default;
    // Calls heard (in receiver's thread, until receiver goes) as the window is about to close, having
    // saved; setting its Cancel keeps the window open.
    virtual QMetaObject::Connection OnUnloading(QObject* receiver, std::function<void(int& Cancel)> heard) = 0;
};

// The bank statements' screen, as the menu's "import a new statement" starts an import there.
class IStatementImport {
public:
    virtual ~IStatementImport() = default;
    // Imports a statement the user picks; false when the import was cancelled or refused.
    virtual bool Add() = 0;
};

// The popups the cashbook opens over a row's cell (made by name: the depreciation dialogs belong
// to the ledger): it fills one from the row, shows it, and reads it back when it is confirmed.
class IReconcilePopup {
public:
    virtual ~IReconcilePopup() = default;
    virtual void setReconciled(bool value) = 0;
    virtual bool Reconciled() const = 0;
    virtual void setReconciledDate(const QVariant& value) = 0;
    // The date typed when it reads as a date, Null otherwise.
    virtual QVariant ReconciledDate() const = 0;
};

class IAccruePopup {
public:
    virtual ~IAccruePopup() = default;
    virtual void setAccrued(bool value) = 0;
    virtual bool Accrued() const = 0;
    virtual double AmountDaily() const = 0;
};

class IDepreciatePopup {
public:
    virtual ~IDepreciatePopup() = default;
    virtual void setDepreciate(bool value) = 0;
    virtual bool Depreciate() const = 0;
    // The asset the row holds (0: none yet).
    virtual void setAssetNumber(qint64 number) = 0;
};

class IDepreciateSellPopup {
public:
    virtual ~IDepreciateSellPopup() = default;
    virtual void setAssetNumber(qint64 number) = 0;
    virtual qint64 AssetNumber() const = 0;
    virtual bool DepreciateSell() const = 0;
};

// The debit and credit view (the chart's), as the cashbook and the invoice lines show what a row
// does to the books.
class IDebitCreditView {
public:
    virtual ~IDebitCreditView() = default;
    // Lists the postings of the cashbook row of that number, or, given a ledger, of that ledger's
    // invoice line; once, as the view is made.
    virtual void ShowPostings(qint64 number, std::optional<InvoiceLedger::Ledger> invoiceLineOf = std::nullopt) = 0;
};

// The text template editor (the menu's), as a document screen edits its conditions.
class ITemplateEditor {
public:
    virtual ~ITemplateEditor() = default;
    // Opens the text template of that key.
    virtual void setKey(const QString& key) = 0;
};

template <class Interface>
Interface* As(QObject* window)
{
    return dynamic_cast<Interface*>(window);
}

// Asks the window, a client form, to add a client; false when it did not, or is no client form.
inline bool AddToClientForm(QObject* window, const QString& name, const QString& code, bool lender = false)
{
    auto* form = As<IClientForm>(window);
    return form && form->AddClient(name, code, lender);
}
