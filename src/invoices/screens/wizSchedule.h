#pragma once

#include "invoices/ScheduledPayments.h"

#include <QSqlDatabase>
#include <QWidget>

class ClientBox;
class DropDownCombo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmPicker;

// " Scheduled payments wizard": one page that makes a scheduled payment to a supplier, a
// schedule with its creditor template, one invoice under it and a dated line per instalment.
// Its owner sets cn and shows it without blocking; Done checks the page, writes everything in one
// transaction, raises Confirmed and closes; Cancel raises Abandoned and closes; the close box
// closes without either.
class wizSchedule : public QWidget {
    Q_OBJECT
public:
    explicit wizSchedule(QWidget* parent = nullptr);

    // The connection the wizard looks suppliers up on and writes to (the environment's by default).
    QSqlDatabase cn;

    // The page as typed.
    ScheduledPayments::Schedule Page() const;

    QLabel* imgSidebar = nullptr;
    QLineEdit* txtName = nullptr;
    DropDownCombo* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    DropDownCombo* cboAccount = nullptr;
    DropDownCombo* cboPayment = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtFreq = nullptr;
    QComboBox* cboFreqUnits = nullptr;
    QCheckBox* chkPrepay = nullptr;
    QWidget* Buttons = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    ClientBox* Supplier = nullptr;

signals:
    void Confirmed();
    void Abandoned();

public slots:
    void cmdClose_Click();
    void cmdCancel_Click();
    void cboAccount_DropDown();

private:
    void Picker_Change();
    void Picker_Dismissed();

    frmPicker* Picker = nullptr;
    bool m_pickerOurs = false;
};
