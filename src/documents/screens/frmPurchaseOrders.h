#pragma once

#include "invoices/screens/DocumentScreen.h"

#include <QPointer>
#include <memory>

class ClientBox;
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
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmPurchaseOrders(QWidget* parent = nullptr);
    ~frmPurchaseOrders() override;

    QString Table() const { return m_table; }
    // Sets the ledger letter and opens its purchase orders on the last one.
    void setTable(const QString& letter) override;

    void NewPurchaseOrder();
    void DeletePurchaseOrder();
    void CancelPurchaseOrderChanges() { CancelChanges(); }

    // Controls, by their names in the screen (the shared ones are the document screen's).
    QWidget* NoOrders = nullptr;
    QPointer<frmClients> Client;

public slots:
    void cmdAddNew_Click() override;
    void cmdActions_Click() override;
    void cmdPrint_Click() override;
    void cmdSearch_Click() override;
    void cmdUseDefault_Click() override;
    void cmdClientDetails_Click();
    void cmdShip_Click() { toggleShip(); }
    void mnuEditConditions_Click();
    void cmdDeleteLine_Click() override;

private:
    void buildBody();
    void buildMenus();
    void bindBoxes() override;
    void adoSource_MoveComplete() override;
    void LoadOrderLines();
    void txtClient_Change() override;
    void cboClient_Change() override;
    void cboClient_DropDown();
    bool cboClient_Validate();
    void Client_Dismissed();
    frmClients* ClientForm();
    void focusChanged(QWidget* old, QWidget* now) override;
    void wireLines();
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_DropDown(int ColIndex);

    std::unique_ptr<ClientBox> m_clientBox;
};
