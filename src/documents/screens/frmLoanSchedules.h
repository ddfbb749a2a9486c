#pragma once

#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"
#include "documents/LoanStore.h"
#include "platform/InvoiceLedger.h"

#include <QPointer>
#include <memory>
#include <optional>

class ClientBox;
class DataFlexGrid;
class DropDownCombo;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class RecordNavigator;
class Recordset;
class cktButton;
class frmPicker;

// The loan schedules of the creditor ledger: one loan at a time with its lender and name, its
// repayment lines in the grid, and on request the panel of its terms with the change of interest
// rate. The menu opens a new screen for each command and sets Table to "C". New loans come from
// the loan wizard ("&Add new"); the popup menu renames and deletes the loan on show and adds an
// empty creditor invoice template.
//
// The rules live in core: LoanStore (the lines, the rate change, the removal) and the "Loan"
// report; repayments are posted by LoanPayments::PayLoanScheduleLine.
class frmLoanSchedules : public RecordScreen, public ILedgerScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    explicit frmLoanSchedules(QWidget* parent = nullptr);
    ~frmLoanSchedules() override;

    QString Table() const { return InvoiceLedger::PrefixOrEmpty(m_ledger); }
    // Opens the loans and shows the last one (of the creditors' ledger, whichever the opener names).
    void setTable(const QString& letter);
    void setLedger(InvoiceLedger::Ledger ledger) override;

    // Commits the grid's pending line, then writes the loan's fields and shows the loan again.
    // False when the grid refused its line or the loan could not be written (reported). A lender
    // the box took for a name typed is checked again as the loan is written, and refused when no
    // client has its code any more; the box then looks the name up again.
    bool CommitChanges();

    // The number of the loan on show (0 with none).
    qint64 CurrentNumber() const;

    // Controls, by their names in the screen.
    QWidget* TheLot = nullptr;
    QWidget* NoLoans = nullptr;
    DropDownCombo* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QPushButton* cmdClientDetails = nullptr;
    DropDownCombo* cboTemplates = nullptr;
    QPushButton* cmdLoanDetails = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdPay = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QFrame* Loan = nullptr;
    QComboBox* cboPaymentTime = nullptr;
    QLineEdit* txtFreq = nullptr;
    QLineEdit* txtFreqUnit = nullptr;
    QComboBox* cboFreqUnits = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtPrincipal = nullptr;
    DropDownCombo* cboPayment = nullptr;
    QLineEdit* txtResidual = nullptr;
    QComboBox* cboType = nullptr;
    QLineEdit* txtRate = nullptr;
    QCheckBox* chkChangeRate = nullptr;
    QWidget* LoanChange = nullptr;
    QLineEdit* txtChangeRate[2] = {};
    QLineEdit* txtChangeDate = nullptr;
    QPushButton* cmdLoanClose = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    RecordNavigator* adoSource = nullptr;
    cktButton* cmdPrint = nullptr;
    QMenu* mnuActions = nullptr;
    QPointer<QWidget> Client;
    QPointer<QWidget> Sched;

public slots:
    void cmdAddNew_Click();
    void cmdActions_Click();
    void cmdPrint_Click();
    void cmdPay_Click();
    void cmdAddLine_Click();
    void cmdDeleteLine_Click();
    void cmdLoanDetails_Click();
    void chkChangeRate_Click();
    void cmdLoanClose_Click();
    void cmdClientDetails_Click();
    void mnuActionNew_Click();
    void mnuActionRename_Click();
    void mnuActionRemove_Click();

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Client_Dismissed();
    void Sched_Confirmed();

private:
    // A box of the loan details panel and the loan's field it shows.
    struct Bound {
        QWidget* box;
        const char* field;
        LoanStore::FieldKind kind;
    };

    void buildBody();
    void buildLoanPanel();
    void buildMenus();
    void wireLines();
    Recordset* rs() const;
    bool onRow() const;
    QString boxText(const QWidget* box) const;
    void showLoan();
    bool SaveLoan();
    // Reads the loans again and shows the last one (or the "no loans" state).
    void ShowLastLoan();
    void adoSource_WillMove(bool& Cancel);
    void adoSource_MoveComplete();
    void LoadLines();
    void EnablePay();
    void txtClient_Change();
    void txtFreqUnit_Change();
    void cboClient_Change();
    void cboClient_DropDown();
    void cboClient_LostFocus();
    void cboTemplates_DropDown();
    void cboTemplates_Click(int index);
    QWidget* ClientForm();
    frmPicker* connectPicker();
    void Picker_Change();
    void Picker_Dismissed();
    void focusChanged(QWidget* old, QWidget* now);
    void dgLines_AfterInsert();
    void dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_DropDown(int ColIndex);

    std::optional<InvoiceLedger::Ledger> m_ledger;
    QList<Bound> m_bound;
    std::unique_ptr<ClientBox> m_clientBox;
    std::unique_ptr<Recordset> m_lines;
    QPointer<frmPicker> m_picker;
    bool m_pickerOurs = false;
    bool m_validating = false;
    bool m_skipSave = false;
};
