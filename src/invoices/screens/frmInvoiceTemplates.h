#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QPointer>
#include <memory>

class DataFlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RecordNavigator;
class Recordset;
class frmPayment;

// The invoice templates of one ledger, one at a time: the template's name, default client and
// default account at the top (bound to the record navigator over the ledger's templates, in the
// table's own order) and the template's lines in the grid beneath. Each line names its client
// and is filed under that client's template invoice. The opener sets Table ("D" or "C") and
// shows the screen; the menu makes a new screen each time.
class frmInvoiceTemplates : public RecordScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmInvoiceTemplates(QWidget* parent = nullptr);
    ~frmInvoiceTemplates() override;

    QString Table() const { return m_table; }
    void setTable(const QString& letter);

    // Commits the grid's pending edit and, unless GridOnly, writes the template row; false
    // (after a message) when either failed, and the caller does not go on.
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
    QLineEdit* cboAccount = nullptr;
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

public slots:
    void cmdAddNew_Click();
    void cmdActions_Click();
    void cmdPrint_Click();
    void cmdPay_Click();
    void cmdAddLine_Click();
    void cmdDeleteLine_Click();
    void cmdClientDetails_Click();
    void mnuNewSchedule_Click();

protected:
    bool ConfirmClose() override;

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
    void cboClient_Change();
    void cboTemplates_DropDown();
    void cboTemplates_Click();
    frmPayment* PaymentDialog();
    void Payment_ChangeOption(int Index);
    void Payment_Confirmed(bool& Cancel);
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);

    QString m_table;
    QString m_title;
    bool m_skipSave = false;
    bool m_loadLines = true;
    bool m_paying = false; // the payment dialog was opened by this screen's pay command
    std::unique_ptr<Recordset> m_lines;
};
