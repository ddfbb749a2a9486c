#pragma once

#include "controls/ColumnDef.h"
#include "controls/widgets/RecordScreen.h"

#include <QList>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class Recordset;
class RecordNavigator;
class ReportOptions;
class frmPicker;

// "Budget": the budget sheet. One budget at a time: its header (number, name, start date), a
// grid of the shown accounts with the forecast, actual and variance of each month (two months
// in view), the month totals and cash flow, the fill panel, and sub-detail levels stacked under
// the line they detail. Levels are the elements of dgLines; the highest is the active one.
class frmBudget : public RecordScreen {
    Q_OBJECT
public:
    explicit frmBudget(QWidget* parent = nullptr);
    ~frmBudget() override;

    // Header
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QLabel* lblDesc = nullptr;
    QWidget* TheLot = nullptr;
    QWidget* NoBudgets = nullptr;
    // The sheet
    QList<DataFlexGrid*> dgLines;
    QList<QLineEdit*> Total;
    QList<QLineEdit*> Flow;
    QPushButton* cmdFill = nullptr;
    QPushButton* cmdLessDetail = nullptr;
    QPushButton* cmdMoreDetail = nullptr;
    QPushButton* cmdPrevCol = nullptr;
    QPushButton* cmdRecalculate = nullptr;
    QPushButton* cmdNextCol = nullptr;
    // The fill panel
    QFrame* Fill = nullptr;
    QLabel* FillLabel = nullptr;
    QList<QCheckBox*> chkFillMonth;
    QPushButton* cmdFillOK = nullptr;
    QPushButton* cmdFillCancel = nullptr;
    // Budgets
    QPushButton* cmdDelete = nullptr;
    QComboBox* cboSwitch = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    RecordNavigator* adoSource = nullptr;
    QMenu* mnuActions = nullptr;
    QMenu* mnuPrint = nullptr;

    int Offset() const { return m_offset; }
    DataFlexGrid* activeGrid() const { return dgLines.isEmpty() ? nullptr : dgLines.last(); }

    bool SaveSheet(bool NoHeaderUpdate);
    void ShowMonths(int offset);
    bool LessDetail();
    bool CloseSubDetails(int level);

public slots:
    void cmdMoreDetail_Click();
    void cmdFill_Click();
    void cmdFillOK_Click();
    void cmdPrevCol_Click();
    void cmdNextCol_Click();
    void cmdRecalculate_Click();
    void cmdAddNew_Click();
    void cmdDelete_Click();
    void mnuActionCancel_Click();
    void mnuPrintSheet_Click();
    void mnuPrintChart_Click();
    void cboDate_Click();

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Level {
        std::unique_ptr<Recordset> rs;
        QString parent;     // the account the level details ("" for the top level)
        QVariant parentRow; // the bookmark of that line in the level below
        int height = 0; // the grid's height before the level above was opened
    };
    void Form_Load();
    void showBudget();
    DataFlexGrid* newGrid(int index);
    QList<ColumnDef> columns(int level) const;
    qint64 budgetNumber() const;
    QDate startDate() const;
    void closeLevel();
    bool headerDateOk();
    void print(bool chart);
    void refillChooser();

    std::vector<Level> m_levels;
    int m_offset = 0;
    QVBoxLayout* m_gridBox = nullptr;
    std::shared_ptr<ReportOptions> m_options;
    frmPicker* Picker = nullptr;
};
