/*
 * Declares the Tax Rates screen, a RecordScreen with the company rate box, the brackets grid and
 * two buttons; eventFilter is overridden so the box can react to losing focus and to Enter.
 */
#pragma once

#include "controls/widgets/RecordScreen.h"

#include <memory>

class QLineEdit;
class QPushButton;
class Recordset;

// "Tax Rates": the company tax rate and the sole trader tax table's brackets.
class frmTaxRates : public RecordScreen {
    Q_OBJECT
public:
    explicit frmTaxRates(QWidget* parent = nullptr);
    ~frmTaxRates() override;

    QLineEdit* txtCompany = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void txtCompany_Change();
    void showCompanyRate();

    std::unique_ptr<Recordset> m_rs;
};
