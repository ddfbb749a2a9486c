#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QVariant>
#include <memory>

class DataFlexGrid;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class Recordset;
class frmPicker;

// "BAS and IAS account selection": the rules of the "BAS" form in two grids, the account-list
// boxes (each with a button that opens the account selection panel) and the computed boxes with
// their formulas. The panel shows the accounts a rule yields and lets the user move single
// accounts out of the box (and back); Save stores that choice in the rule's UserExceptions.
class frmTaxformRules : public RecordScreen {
    Q_OBJECT
public:
    explicit frmTaxformRules(QWidget* parent = nullptr);
    ~frmTaxformRules() override;

    // Control arrays of one grid each.
    DataFlexGrid* dgAccounts[1] = {nullptr};
    DataFlexGrid* dgFormula[1] = {nullptr};
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;

    // The account selection panel.
    QFrame* SelectAccounts = nullptr;
    QLabel* Label[3] = {nullptr, nullptr, nullptr};
    QTreeWidget* AccountList = nullptr;
    QTreeWidget* ExceptList = nullptr;
    QPushButton* SelectOne = nullptr;
    QPushButton* DeselectOne = nullptr;
    QPushButton* SelectOK = nullptr;

    // Asks both grids to save their pending edits; true when both did.
    bool CommitGrids();
    // Fills a list with the accounts of a list text that exist, in the data file's order.
    void FillAccountList(QTreeWidget* list, const QString& listText);

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();
    void SelectOne_Click();
    void DeselectOne_Click();
    void SelectOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void OpenPanel(Recordset& Row);
    // The row validation of both grids: formulaCol is the formula's column in that grid.
    void ValidateRow(DataFlexGrid* grid, Recordset& Row, int& Response, int formulaCol);
    void moveEntry(QTreeWidget* from, QTreeWidget* to, int position);

    std::unique_ptr<Recordset> m_rsAccounts;
    std::unique_ptr<Recordset> m_rsFormula;
    QVariant m_panelRow; // the bookmark of the rule the panel is open for
    frmPicker* Picker = nullptr;
};
