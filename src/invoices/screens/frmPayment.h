#pragma once

#include "invoices/PaymentRules.h"
#include "controls/widgets/RecordDialog.h"

#include <QString>

class QCheckBox;
class QRect;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The payment dialog: the particulars of one payment or receipt against invoice lines (the whole
// invoice or the ticked lines, the date, the payment type, the reference or cheque number, the
// cheque particulars and the amount). It posts nothing: its owner fills it, answers ChangeOption
// by filling Lines, Amount and Account, and posts when Confirmed arrives, reading the fields.
class frmPayment : public RecordDialog {
    Q_OBJECT
    Q_PROPERTY(int PaymentOption READ PaymentOption WRITE setPaymentOption)
    Q_PROPERTY(QString Table READ Table WRITE setTable)
    Q_PROPERTY(QString PaymentDetails MEMBER PaymentDetails)
    Q_PROPERTY(QString Account MEMBER Account)
public:
    explicit frmPayment(QWidget* parent = nullptr);
    ~frmPayment() override;

    QString PaymentDetails;
    QString Account;

    // 1 unless "... selected line(s) only" is chosen; setting a non-zero value chooses the whole
    // invoice, zero the selected lines.
    int PaymentOption() const { return m_rules.PaymentOption(); }
    void setPaymentOption(int option) { chooseOption(option != 0 ? 1 : 0); }
    QString Table() const { return InvoiceLedger::PrefixOrEmpty(m_ledger); }
    void setTable(const QString& letter);
    void setLedger(InvoiceLedger::Ledger ledger);

    QRadioButton* optionPayment[2] = {nullptr, nullptr};
    QTreeWidget* Lines = nullptr;
    QFrame* Details = nullptr;
    QFrame* Buttons = nullptr;
    QLineEdit* PaymentDate = nullptr;
    QComboBox* PaymentType = nullptr;
    QLineEdit* PaymentNumber = nullptr;
    QLineEdit* ChequeName = nullptr;
    QComboBox* ChequeBank = nullptr;
    QLineEdit* ChequeBSB = nullptr;
    QLineEdit* ChequeAccount = nullptr;
    QLineEdit* Amount = nullptr;
    QCheckBox* chkCheque = nullptr;
    QPushButton* cmdExplain = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label3 = nullptr; // the explanation
    QLabel* Label5 = nullptr; // "Note"
    QLabel* Label6 = nullptr; // the number's caption

signals:
    void ChangeOption(int Index);
    void Confirmed(bool& Cancel);
    void Cleared();

public slots:
    void ConfirmPayment();
    void ResetPaymentDialog();
    // Refills the payment types (the list does it before it opens).
    void PaymentType_DropDown();
    void cmdExplain_Click(bool down);

protected:
    void reject() override { ResetPaymentDialog(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void chooseOption(int index);
    void layOut(const QRect& was);
    void PaymentType_Click();
    void setChequeFields(bool enabled);
    void ChequeName_Change();
    void ChequeName_LostFocus();
    void Lines_ItemCheck(QTreeWidgetItem* item);

    PaymentRules m_rules;
    std::optional<InvoiceLedger::Ledger> m_ledger;
};
