#pragma once

#include <QWidget>
#include <memory>

class DataFlexGrid;
class QFrame;
class QPushButton;
class Recordset;
class aFormHeader;
class frmPicker;

// "Starting Numbers": the next numbers of the counters the data file marks as configurable.
class frmNumbers : public QWidget {
    Q_OBJECT
public:
    explicit frmNumbers(QWidget* parent = nullptr);
    ~frmNumbers() override;

    aFormHeader* Header = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* Buttons = nullptr;
    QFrame* fra3D = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    bool commitGrid();

    std::unique_ptr<Recordset> m_rs;
    frmPicker* Picker = nullptr;
};
