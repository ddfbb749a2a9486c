#pragma once

#include "controls/widgets/RecordDialog.h"
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The bank format dialog: which bank the statement file comes from (the bank chosen last is
// preselected) and whether the lines are to take the accounts of earlier uploads. "&Import"
// stores the choice as the database setting "BankVersion"; it is enabled once a bank is chosen.
// The dialog only hides itself; its owner reads it and deletes it.
class frmImportBank : public RecordDialog {
    Q_OBJECT
    Q_PROPERTY(bool Cancelled MEMBER Cancelled)
    Q_PROPERTY(QString Value READ Value)
    Q_PROPERTY(bool AutoClassify READ AutoClassify)
public:
    explicit frmImportBank(QWidget* parent = nullptr);

    // True after "&Cancel" (or Esc, or the window frame), false after "&Import".
    bool Cancelled = true;
    // The code of the chosen bank; empty with none chosen.
    QString Value() const;
    bool AutoClassify() const;

    QLabel* LabelResult = nullptr;
    QComboBox* cboBank = nullptr;
    QCheckBox* checkAutoClassify = nullptr;
    QWidget* Buttons = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    // Raised by "&Import" before anything is stored; a handler that sets Cancel keeps the dialog open.
    void Confirmed(bool& Cancel);
    void Dismissed();

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();

protected:
    void reject() override { cmdCancel_Click(); }
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_codes;
};
