#pragma once

#include "accounts/screens/AccountTreeScreen.h"

class QCloseEvent;

// "Chart of Accounts": the accounts level by level, with their descriptions, ranges, roles and
// tax codes. Rows are saved by the account save rules (renumbering and the BAS lists included);
// sub-accounts are added and deleted on an open sub-account level. Closing the window brings
// the posting rules in step with the chart.
class frmAccounts : public AccountTreeScreen {
    Q_OBJECT
public:
    explicit frmAccounts(QWidget* parent = nullptr);
    ~frmAccounts() override;

    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    frmPicker* Picker = nullptr;

    // The columns of a level: level 0 with their captions, deeper levels without.
    static QList<ColumnDef> Columns(int level);
    // The back colour of a built-in account below level 0.
    static constexpr quint32 FixedRowColour = 255u + 240u * 256u + 213u * 65536u;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();

protected:
    void LevelsChanged() override;
    void LevelClosing(int index) override;
    void RowMarks(int index, Recordset& Row, QString& MarginText, quint32& BgColour) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void OpenLevel(int index, DataFlexGrid* grid);
    void BeforeUpdate(int index, Recordset& Row, int& Response);
    void AfterInsert(int index);
    void DropDown(int index, int col);
    void Picker_Change();

    int m_pickCol = -1; // the column a picker request of this screen is for
};
