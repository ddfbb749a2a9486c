#pragma once

#include "invoices/screens/DocumentScreen.h"
#include "invoices/InvoiceLineRules.h"

#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class Recordset;
namespace InvoicePayment {
struct Cheque;
}
class frmClients;
class frmInvoiceReverse;
class frmPayment;

// The invoice screen of both ledgers: one debtor ("D") or creditor ("C") invoice at a time, its
// header bound to the record navigator over the ledger's invoices and its lines in the grid
// beneath. The opener sets Table (the menu, the cashbook and the record search do it by name) and
// shows the screen; every invoice screen is a window of its own.
//
// The header keeps the client's name in cboClient and its code in the hidden txtClient; the
// delivery address and the special instructions are panels over the screen. The less frequent
// commands are in the Actions, Print and Edit client menus of the strip's buttons.
class frmInvoices : public DocumentScreen, public IKeptWindow {
    Q_OBJECT
public:
    explicit frmInvoices(QWidget* parent = nullptr);
    ~frmInvoices() override;

    // Sets the ledger letter and opens its invoices on the last one; setting it again re-opens
    // the data for the new letter.

    void PrintInvoice(bool Credit, bool Balance);
    // Opens the payment dialog for the current invoice, the whole invoice proposed.
    void PayInvoice();
    // Asks for the client of a new invoice (frmSelectClient) and adds the invoice for it; a client
    // whose code another user changed or deleted meanwhile is refused, and the dialog asks again.
    void NewInvoice();
    void DeleteInvoice();
    void CancelInvoiceChanges() { CancelChanges(); }

    // Controls, by their names in the screen (the shared ones are the document screen's).
    QWidget* NoInvoices = nullptr;
    QLabel* lblNumber = nullptr;
    QLineEdit* txtRefNumber = nullptr;
    QLabel* lblClient = nullptr;
    QPushButton* cmdEditClient = nullptr;
    QPushButton* cmdShowBill = nullptr;
    QPushButton* cmdPay = nullptr;
    QPushButton* cmdReverse = nullptr;
    QLineEdit* txtPurchaseOrder = nullptr;
    QMenu* mnuPrint = nullptr;
    QMenu* mnuEditClient = nullptr;
    QPointer<frmPayment> Payment;
    QPointer<frmInvoiceReverse> Reverse;
    QMenu* mnuPopup = nullptr;
    QAction* mnuShowDebitsCredits = nullptr;
    QAction* mnuAutoDebitsCredits = nullptr;
    // The line grid's state between its events.
    InvoiceLineRules::LineSave LineState;

    QMetaObject::Connection OnUnloading(QObject* receiver, std::function<void(int& Cancel)> heard) override
    {
        return connect(this, &frmInvoices::Unloading, receiver, std::move(heard));
    }

signals:
    // Raised when the screen is about to close and has saved; setting Cancel keeps it open.
    void Unloading(int& Cancel);

public slots:
    void cmdAddNew_Click() override;
    void cmdActions_Click() override;
    void cmdPrint_Click() override;
    void cmdUseDefault_Click() override;
    void cmdEditClient_Click();
    void mnuEditConditions_Click();
    void mnuEditShip_Click() { toggleShip(); }
    void mnuEditDetails_Click();
    void mnuEditFilter_Click();
    void mnuPrintStatement_Click();
    void mnuPrintMedical_Click(bool Balance);
    void cmdDeleteLine_Click() override;
    void cmdPay_Click();
    void cmdReverse_Click();
    void cmdShowBill_Click();
    void mnuShowDebitsCredits_Click();
    void mnuAutoDebitsCredits_Click();

protected:
    void changeLedger(InvoiceLedger::Ledger ledger) override;
    bool ConfirmClose() override;

private:
    void buildBody();
    void buildMenus();
    void bindBoxes() override;
    QString searchKind() const override;
    void adoSource_MoveComplete() override;
    void LoadInvoiceLines();
    void txtClient_Change() override;
    bool addClient(const QString& name) override;
    // An invoice's freight is taxed at its ledger's freight account's rate.
    QString freightTaxRate() const override;
    void wireLines();
    void dgLines_AfterInsert();
    void dgLines_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue);
    void dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_AfterUpdate(Recordset& Row);
    void dgLines_DropDown(int ColIndex);
    void dgLines_MouseUp(int Button, float x, float y);
    void reloadLinesLater();
    void showDebitsCredits(qint64 line);
    frmPayment* PaymentDialog();
    void Payment_ChangeOption(int Index);
    void Payment_Confirmed(bool& Cancel);
    void Reverse_Change();
    void Reverse_Confirmed(bool& Cancel);
    void ShowCheque(const InvoicePayment::Cheque& c);
    bool showBillAvailable() const;

    QAction* mnuEditFilter = nullptr;
    QAction* mnuEditConditions = nullptr;
    qint64 m_reverseLine = 0;
};
