#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The question before a manual cashbook entry under the accruals model: "&Yes" (Result 6),
// "&No" (7) or "&Jump to invoices" (4); closing it otherwise leaves Result 0 and stores nothing.
// A button stores the answer as the remembered one when "Never ask me about this again" is
// ticked, "0" otherwise. "&Jump to invoices" is enabled only while the program has an invoice
// screen. Shown modally, made for each question.
class frmConfirm : public QDialog {
    Q_OBJECT
public:
    explicit frmConfirm(QWidget* parent = nullptr);

    int Result = 0;

    QLabel* imgInfo = nullptr;
    QLabel* lblText = nullptr;
    QLabel* lblQuestion = nullptr;
    QCheckBox* CheckAccountingModel = nullptr;
    QPushButton* cmdYes = nullptr;
    QPushButton* cmdNo = nullptr;
    QPushButton* cmdJump = nullptr;

private:
    void SetResult(int value);
};
