#pragma once

#include "controls/widgets/RecordScreen.h"

#include <memory>

class QPushButton;
class Recordset;

// "Schedule of fees": the practice's billable items with their fee, Medicare rebate, gap and
// veterans' amount; every saved row takes the practice's income account.
class frmPrices : public RecordScreen {
    Q_OBJECT
public:
    explicit frmPrices(QWidget* parent = nullptr);
    ~frmPrices() override;

    DataFlexGrid* dgAccounts = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

private:
    void Form_Load();

    std::unique_ptr<Recordset> m_rs;
};
