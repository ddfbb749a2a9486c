#pragma once

#include "invoices/screens/DocumentScreen.h"

#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class frmClients;

// The purchase order screen: the orders the business sends its suppliers, one at a time. The
// header (number, date, supplier, freight, special instructions, delivery address) is bound to
// the record navigator over the ledger's orders and the lines are edited in the grid beneath. The
// opener sets Table ("C": the menu and the record search do it by name) and shows the screen.
//
// The header keeps the supplier's name in cboClient and its code in the hidden txtClient; the
// delivery address and the special instructions are panels over the screen. An order is printed
// through the "Invoice" report with Table "PurchaseOrder"; it is never posted.
class frmPurchaseOrders : public DocumentScreen {
    Q_OBJECT
public:
    explicit frmPurchaseOrders(QWidget* parent = nullptr);
    ~frmPurchaseOrders() override;

    // Sets the ledger letter and opens its purchase orders on the last one.

    void NewPurchaseOrder();
    void DeletePurchaseOrder();
    void CancelPurchaseOrderChanges() { CancelChanges(); }

    // Controls, by their names in the screen (the shared ones are the document screen's).
    QWidget* NoOrders = nullptr;

public slots:
    void cmdAddNew_Click() override;
    void cmdActions_Click() override;
    void cmdPrint_Click() override;
    void cmdUseDefault_Click() override;
    void cmdClientDetails_Click();
    void cmdShip_Click() { toggleShip(); }
    void mnuEditConditions_Click();
    void cmdDeleteLine_Click() override;

protected:
    void changeLedger(InvoiceLedger::Ledger ledger) override;

private:
    void buildBody();
    void buildMenus();
    void adoSource_MoveComplete() override;
    QString searchKind() const override;
    void LoadOrderLines();
    void txtClient_Change() override;
    bool addClient(const QString& name) override;
    void wireLines();
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_DropDown(int ColIndex);
};
