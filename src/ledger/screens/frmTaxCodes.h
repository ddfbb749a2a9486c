#pragma once

#include "controls/widgets/RecordScreen.h"

#include <memory>

class QPushButton;
class Recordset;

// "Tax Codes": the codes the accounts carry, each with its description and rate.
class frmTaxCodes : public RecordScreen {
    Q_OBJECT
public:
    explicit frmTaxCodes(QWidget* parent = nullptr);
    ~frmTaxCodes() override;

    DataFlexGrid* dgLines = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

private:
    void Form_Load();

    std::unique_ptr<Recordset> m_rs;
};
