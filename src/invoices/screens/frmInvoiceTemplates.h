#pragma once

#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"
#include "platform/InvoiceLedger.h"

#include <QPointer>
#include <memory>
#include <optional>

class ClientBox;
class DataFlexGrid;
class DropDownCombo;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RecordNavigator;
class Recordset;
class Transaction;
class frmClients;
class frmPayment;
class frmPicker;

// The invoice templates of one ledger, one at a time: the template's name, default client and
// default account at the top (bound to the record navigator over the ledger's templates, in the
// table's own order) and the template's lines in the grid beneath. Each line names its client
// and is filed under that client's template invoice. The opener sets Table ("D" or "C") and
// shows the screen; the menu makes a new screen each time.
class frmInvoiceTemplates : public RecordScreen, public ILedgerScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmInvoiceTemplates(QWidget* parent = nullptr);
    ~frmInvoiceTemplates() override;

    // The ledger letter ("D" or "C"), read here once; a text of no ledger is refused with a message.
    QString Table() const { return InvoiceLedger::PrefixOrEmpty(m_ledger); }
    void setTable(const QString& letter);
    void setLedger(InvoiceLedger::Ledger ledger) override;
    // The ledger shown; "No ledger was given." before the opener set one.
    InvoiceLedger::Ledger ledger() const { return InvoiceLedger::Of(m_ledger); }

    // Commits the grid's pending edit and, unless GridOnly, writes the template row; false
    // (after a message) when either failed, and the caller does not go on. A client code the
    // default client box or a line took since the template was read is checked again as it is
    // written, and refused when no client has it any more; the box then looks its name up again.
    bool SaveCurrentRecord(bool GridOnly);
    void NewTemplate();
    void RenameTemplate();
    void DeleteTemplate();
    void PayTemplate();

    qint64 CurrentNumber() const;
    bool IsScheduled() const;

    QWidget* TheLot = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cboTemplates = nullptr;
    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    DropDownCombo* cboAccount = nullptr;
    QLabel* lblClient = nullptr;
    QPushButton* cmdClientDetails = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdPay = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    QPushButton* cmdPrint = nullptr;
    RecordNavigator* adoSource = nullptr;
    QMenu* mnuActions = nullptr;
    QMenu* mnuNew = nullptr;
    QPointer<frmPayment> Payment;
    QPointer<frmClients> Client;
    ::ClientBox* ClientBox = nullptr; // the default client box: look-up, type-ahead, the add question
    // True while the client form opened from the grid's client column shows: its closing does not
    // change the template's default client.
    bool ClientFormOpen = false;

public slots:
    void cmdAddNew_Click();
    void cmdActions_Click();
    void cmdPrint_Click();
    void cmdPay_Click();
    void cmdAddLine_Click();
    void cmdDeleteLine_Click();
    void cmdClientDetails_Click();
    void mnuNewSchedule_Click();
    void cboAccount_DropDown();
    void dgLines_DropDown(int ColIndex);
    void dgLines_DblClick();

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Recordset* rs() const;
    bool onRow() const;
    void buildBody();
    void wireLines();
    void refreshTo(qint64 number);
    void adoSource_WillMove(bool& Cancel);
    void adoSource_MoveComplete();
    void LoadLines();
    void txtClient_Change();
    frmClients* ClientForm();
    void Client_Dismissed();
    // The grid's client cell: a code of no client may be added through the client form, shown
    // modally; the code it closes on is the cell's. False when the user declined.
    bool AddGridClient(const QString& name, QString* code);
    QString ShowGridClient();
    void placeClientForm(QWidget* form);
    frmPicker* connectPicker();
    void Picker_Change();
    void Picker_Dismissed();
    void cboTemplates_DropDown();
    void cboTemplates_Click();
    frmPayment* PaymentDialog();
    void Payment_ChangeOption(int Index);
    void Payment_Confirmed(bool& Cancel);
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);

    std::optional<InvoiceLedger::Ledger> m_ledger;
    QString m_title;
    bool m_skipSave = false;
    bool m_nameTyped = false; // "Template Name" was typed into since the template was shown
    bool m_loadLines = true;
    bool m_paying = false; // the payment dialog was opened by this screen's pay command
    bool m_pickerOurs = false; // the shared picker was opened by this screen
    QPointer<frmPicker> m_picker;
    std::unique_ptr<Recordset> m_lines;
    // The transaction of the line being written, from its checks (BeforeUpdate) to its write.
    std::unique_ptr<Transaction> m_lineWrite;
    // The client a new line was given as it was added (the template's default client).
    QString m_newLineClient;
};
