#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

class ClientBox;
class DataFlexGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecordNavigator;
class Recordset;
class cktButton;
class frmClients;
class frmPicker;

// The purchase order screen: the orders the business sends its suppliers, one at a time. The
// header (number, date, supplier, freight, special instructions, delivery address) is bound to
// the record navigator over the ledger's orders and the lines are edited in the grid beneath. The
// opener sets Table ("C": the menu and the record search do it by name) and shows the screen.
//
// The header keeps the supplier's name in cboClient and its code in the hidden txtClient; the
// delivery address and the special instructions are panels over the screen. An order is printed
// through the "Invoice" report with Table "PurchaseOrder"; it is never posted.
class frmPurchaseOrders : public RecordScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmPurchaseOrders(QWidget* parent = nullptr);
    ~frmPurchaseOrders() override;

    QString Table() const { return m_table; }
    // Sets the ledger letter and opens its purchase orders on the last one.
    void setTable(const QString& letter);

    // The record search's call: the ledger letter from "LedgerLetter", then the order "Number".
    Q_INVOKABLE bool ShowSearchHit(const QVariantMap& hit);

    // Commits the line grid and, unless GridOnly, writes the order's row; false (after a
    // message) when either failed, and the caller does not go on.
    bool SaveCurrentRecord(bool GridOnly);
    void NewPurchaseOrder();
    void DeletePurchaseOrder();
    void CancelPurchaseOrderChanges();
    // Enter moves on to the next box; Backspace and Delete stop the supplier completion once.
    void MoveGridCell(QWidget* Ctl, int KeyCode, int Shift);

    // The number of the current order (0 with none).
    qint64 CurrentNumber() const;

    // Controls, by their names in the screen.
    QWidget* TheLot = nullptr;
    QWidget* NoOrders = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QPushButton* cmdClientDetails = nullptr;
    QPushButton* cmdShip = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QWidget* Freight = nullptr;
    QLineEdit* txtFreight = nullptr;
    QLineEdit* txtFreightTax = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    RecordNavigator* adoSource = nullptr;
    QPushButton* cmdSearch = nullptr;
    cktButton* cmdPrint = nullptr;
    QFrame* Ship = nullptr;
    QLineEdit* txtShip[5] = {};
    QPushButton* cmdUseDefault = nullptr;
    QPushButton* cmdMakeDefault = nullptr;
    QPushButton* cmdShipClose = nullptr;
    QFrame* Notes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QPushButton* cmdNotesClose = nullptr;
    QMenu* mnuActions = nullptr;
    QPointer<frmClients> Client;

public slots:
    void cmdAddNew_Click();
    void cmdActions_Click();
    void cmdPrint_Click();
    void cmdSearch_Click();
    void cmdClientDetails_Click();
    void cmdShip_Click();
    void cboDate_Click();
    void cmdUseDefault_Click();
    void cmdMakeDefault_Click();
    void cmdShipClose_Click();
    void mnuEditNotes_Click();
    void mnuEditConditions_Click();
    void cmdAddLine_Click();
    void cmdDeleteLine_Click();

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* entry(QMenu* menu, const char* name, const char* caption, const std::function<void()>& onClick);
    void buildBody();
    void buildPanels();
    void buildMenus();
    Recordset* rs() const;
    bool onRow() const;
    void openData();
    void adoSource_WillMove(bool& Cancel);
    void adoSource_MoveComplete();
    void ShowUnboundFields();
    bool SaveHeader();
    void LoadLines();
    void txtClient_Change();
    void cboClient_Change();
    void cboClient_DropDown();
    bool cboClient_Validate();
    void Client_Dismissed();
    frmClients* ClientForm();
    void txtFreight_KeyPress();
    void txtFreight_LostFocus();
    frmPicker* connectPicker();
    void Picker_Change();
    void Picker_Dismissed();
    void focusChanged(QWidget* old, QWidget* now);
    void wireLines();
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_DropDown(int ColIndex);

    QString m_table;
    QString m_title;
    std::unique_ptr<ClientBox> m_clientBox;
    std::unique_ptr<Recordset> m_lines;
    QPointer<frmPicker> m_picker;
    bool m_pickerOurs = false;
    bool m_validating = false;
    bool m_skipSave = false;
    bool m_loadLines = true;
};
