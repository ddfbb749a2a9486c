#pragma once

#include "controls/widgets/RecordScreen.h"

#include <memory>

class DataFlexGrid;
class QPushButton;
class Recordset;
class frmPicker;

// "Starting Numbers": the next numbers of the counters the data file marks as configurable.
class frmNumbers : public RecordScreen {
    Q_OBJECT
public:
    explicit frmNumbers(QWidget* parent = nullptr);
    ~frmNumbers() override;

    DataFlexGrid* dgLines = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

private:
    void Form_Load();

    std::unique_ptr<Recordset> m_rs;
    frmPicker* Picker = nullptr;
};
