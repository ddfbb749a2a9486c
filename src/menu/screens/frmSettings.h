#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Business Settings": names, contact details, identifiers, bank details, tax rates, business
// type, accounting model and activity statement frequency. Closing without Save (Esc, the close
// box) asks first when a setting was changed: Yes saves, No discards, Cancel keeps the window.
class frmSettings : public RecordScreen {
    Q_OBJECT
public:
    explicit frmSettings(QWidget* parent = nullptr);

    // txtField(0..19): QLineEdit, or QPlainTextEdit for the multi-line fields; the Tag property
    // holds the setting's key.
    QWidget* txtField[20] = {};
    QComboBox* cboType = nullptr;
    QComboBox* cboMethod = nullptr;
    QComboBox* cboBAS = nullptr;
    QComboBox* cboIAS = nullptr;
    QPushButton* chkTax = nullptr;
    QPushButton* chkBank = nullptr;
    QPushButton* cmdSave = nullptr;
    QWidget* TaxDetails = nullptr;
    QWidget* BankDetails = nullptr;
    // In the medical practitioners' edition: the clients of the day's bulk-bill invoices.
    QLineEdit* txtMedicareClient = nullptr;
    QLineEdit* txtRepatClient = nullptr;

    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);

public slots:
    void cmdSave_Click();
    void chkTax_Click();
    void chkBank_Click();

protected:
    bool ConfirmClose() override;

private:
    // Stores what the screen shows; true when it was stored (a refusal or failure is shown).
    bool Save();
    // Every value the screen shows, in one list, to tell whether the user changed any.
    QStringList shownValues() const;
    void createFields();
    QWidget* mainFields();
    QWidget* taxPanel();
    QWidget* bankPanel();
    void Form_Load();
    void showLowerPart();

    QStackedWidget* m_lower = nullptr;
    QStringList m_loaded; // shownValues() when the settings were loaded or saved
};
