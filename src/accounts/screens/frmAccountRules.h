#pragma once

#include "accounts/screens/AccountTreeScreen.h"

// "Account Rules": the posting rule of every account, level by level down the account tree; the
// user chooses the debit and credit target accounts from the picker. Rules are not added here
// (every account gets its rule when the rules are brought in step with the chart); a deleted
// rule is derived again from its parent's at the next such run.
class frmAccountRules : public AccountTreeScreen {
    Q_OBJECT
public:
    explicit frmAccountRules(QWidget* parent = nullptr);
    ~frmAccountRules() override;

    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    frmPicker* Picker = nullptr;

    static QList<ColumnDef> Columns(int level);

public slots:
    void cmdDelete_Click();

private:
    void OpenLevel(int index, DataFlexGrid* grid);
    void DropDown(int index, int col);
    void Picker_Change();

    bool m_picking = false; // a picker request of this screen is open
};
