#pragma once

#include "controls/widgets/RecordDialog.h"


class QLabel;
class QLineEdit;
class QPushButton;

// The credit dialog of an invoice line: the quantity and the amount (tax included) to credit.
// Its owner, the invoice screen, sets MaxQuantity and MaxAmount and the proposed entries, shows
// it modally, explains the consequence in Info on every Change, and posts the credit when
// Confirmed arrives (InvoiceLineCredit). It resets and hides after a confirmation, on Cancel and
// when another window of the program takes the activation.
class frmInvoiceReverse : public RecordDialog {
    Q_OBJECT
    Q_PROPERTY(double MaxAmount MEMBER MaxAmount)
    Q_PROPERTY(double MaxQuantity MEMBER MaxQuantity)
public:
    explicit frmInvoiceReverse(QWidget* parent = nullptr);
    ~frmInvoiceReverse() override;

    double MaxAmount = 0;
    double MaxQuantity = 0;

    QLineEdit* Quantity = nullptr;
    QLineEdit* Amount = nullptr;
    QLineEdit* CreditAmount = nullptr;
    QLabel* Info = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void Cleared();
    void Confirmed(bool& Cancel);
    void Change();

public slots:
    void ConfirmCredit();
    void ResetCreditDialog();

protected:
    void reject() override { ResetCreditDialog(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_messageOpen = false;
};
