#pragma once

#include "documents/LoanWriter.h"

#include <QSqlDatabase>
#include <QWidget>

class ClientBox;
class DropDownCombo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmPicker;

// " Loan payments wizard": one page that enters a new loan, its receipt in the cashbook and its
// repayment schedule. Its owner (the loan schedules screen) sets cn and shows it without blocking;
// Done checks the page, writes everything in one transaction, raises Confirmed and closes; Cancel
// raises Abandoned and closes; the close box closes without either.
class wizLoan : public QWidget {
    Q_OBJECT
public:
    explicit wizLoan(QWidget* parent = nullptr);

    // The connection the wizard writes the loan on (the environment's by default).
    QSqlDatabase cn;

    // The page as typed.
    LoanWriter::Request Page() const;

    QLabel* imgSidebar = nullptr;
    QLineEdit* txtName = nullptr;
    DropDownCombo* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QComboBox* cboType = nullptr;
    DropDownCombo* cboPayment = nullptr;
    QLineEdit* txtPrincipal = nullptr;
    QLineEdit* txtResidual = nullptr;
    QLineEdit* txtRate = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtFreq = nullptr;
    QComboBox* cboFreqUnits = nullptr;
    QComboBox* cboPaymentTime = nullptr;
    QWidget* Buttons = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    ClientBox* Lender = nullptr;

signals:
    void Confirmed();
    void Abandoned();

public slots:
    void cmdClose_Click();
    void cmdCancel_Click();

private:
    void focusChanged(QWidget* old, QWidget* now);

    frmPicker* Picker = nullptr;
    bool m_checking = false;
};
