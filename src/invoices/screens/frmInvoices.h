#pragma once

#include "controls/widgets/RecordScreen.h"
#include "invoices/InvoiceLineRules.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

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
namespace InvoicePayment {
struct Cheque;
}
class frmClients;
class frmInvoiceReverse;
class frmPayment;
class frmPicker;

// The invoice screen of both ledgers: one debtor ("D") or creditor ("C") invoice at a time, its
// header bound to the record navigator over the ledger's invoices and its lines in the grid
// beneath. The opener sets Table (the menu, the cashbook and the record search do it by name) and
// shows the screen; every invoice screen is a window of its own.
//
// The header keeps the client's name in cboClient and its code in the hidden txtClient; the
// delivery address and the special instructions are panels over the screen. The less frequent
// commands are in the Actions, Print and Edit client menus of the strip's buttons.
class frmInvoices : public RecordScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmInvoices(QWidget* parent = nullptr);
    ~frmInvoices() override;

    QString Table() const { return m_table; }
    // Sets the ledger letter and opens its invoices on the last one; setting it again re-opens
    // the data for the new letter.
    void setTable(const QString& letter);

    // The record search's call: the ledger letter from "LedgerLetter", then the invoice "Number".
    Q_INVOKABLE bool ShowSearchHit(const QVariantMap& hit);

    // Commits the line grid and, unless GridOnly, writes the header; false (after a message)
    // when either failed, and the caller does not go on.
    bool SaveCurrentRecord(bool GridOnly);
    // Enter moves on to the next box; Backspace and Delete stop the client completion once.
    void MoveGridCell(QWidget* Ctl, int KeyCode, int Shift);
    void PrintInvoice(bool Credit, bool Balance);
    // Opens the payment dialog for the current invoice, the whole invoice proposed.
    void PayInvoice();
    void NewInvoice();
    void DeleteInvoice();
    void CancelInvoiceChanges();

    // The number of the current invoice (0 with none).
    qint64 CurrentNumber() const;
    bool LoadLines = true;

    // Controls, by their names in the screen.
    QWidget* TheLot = nullptr;
    QWidget* NoInvoices = nullptr;
    QLabel* lblNumber = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtRefNumber = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QLabel* lblClient = nullptr;
    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QPushButton* cmdEditClient = nullptr;
    QPushButton* cmdClientDetails = nullptr;
    QPushButton* cmdShip = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdShowBill = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QPushButton* cmdPay = nullptr;
    QPushButton* cmdReverse = nullptr;
    QWidget* Freight = nullptr;
    QLineEdit* txtFreight = nullptr;
    QLineEdit* txtFreightTax = nullptr;
    QLineEdit* txtPurchaseOrder = nullptr;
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
    QMenu* mnuPrint = nullptr;
    QMenu* mnuEditClient = nullptr;
    QPointer<frmClients> Client;
    QPointer<frmPayment> Payment;
    QPointer<frmInvoiceReverse> Reverse;
    QMenu* mnuPopup = nullptr;
    QAction* mnuShowDebitsCredits = nullptr;
    QAction* mnuAutoDebitsCredits = nullptr;
    // The line grid's state between its events.
    InvoiceLineRules::LineSave LineState;

signals:
    // Raised when the screen is about to close and has saved; setting Cancel keeps it open.
    void Unloading(int& Cancel);

public slots:
    void cmdAddNew_Click();
    void cmdActions_Click();
    void cmdPrint_Click();
    void cmdSearch_Click();
    void cmdEditClient_Click();
    void cboDate_Click();
    void cmdUseDefault_Click();
    void cmdMakeDefault_Click();
    void cmdShipClose_Click();
    void mnuEditNotes_Click();
    void mnuEditConditions_Click();
    void mnuEditShip_Click();
    void mnuEditDetails_Click();
    void mnuEditFilter_Click();
    void mnuPrintStatement_Click();
    void mnuPrintMedical_Click(bool Balance);
    void cmdAddLine_Click();
    void cmdDeleteLine_Click();
    void cmdPay_Click();
    void cmdReverse_Click();
    void cmdShowBill_Click();
    void mnuShowDebitsCredits_Click();
    void mnuAutoDebitsCredits_Click();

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
    void adoSource_WillMove(bool& Cancel);
    void adoSource_MoveComplete();
    bool SaveHeader();
    void ShowUnboundFields();
    void LoadInvoiceLines();
    void txtClient_Change();
    void cboClient_Change();
    void cboClient_DropDown();
    bool cboClient_Validate();
    void Client_Dismissed();
    frmClients* ClientForm();
    void txtFreight_KeyPress();
    void txtFreight_LostFocus();
    void txtNotes_LostFocus();
    frmPicker* connectPicker();
    void Picker_Change();
    void Picker_Dismissed();
    void focusChanged(QWidget* old, QWidget* now);
    void popup(QMenu* menu, QWidget* button, bool rightAligned);
    void openData();
    void wireLines();
    void dgLines_AfterInsert();
    void dgLines_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue);
    void dgLines_AfterColUpdate(int ColIndex);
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

    QString m_table;
    QString m_title;
    std::unique_ptr<Recordset> m_lines;
    QPointer<frmPicker> m_picker;
    QAction* mnuEditFilter = nullptr;
    QAction* mnuEditConditions = nullptr;
    bool m_pickerOurs = false;
    bool m_validating = false;
    bool m_skipSave = false;
    qint64 m_reverseLine = 0;
};
