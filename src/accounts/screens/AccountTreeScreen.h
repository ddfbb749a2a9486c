#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QVariantList>
#include <memory>
#include <vector>

class DataFlexGrid;
class DrillDownGrids;
class QPushButton;
class Recordset;
class frmPicker;

// What the screens that walk down the account tree level by level share (chart of accounts,
// posting rules, opening balances): the grid stack "dgAccounts" with one recordset per level,
// the « "Details" » buttons, "+" on rows with sub-accounts, a click on such a row opening its
// level, and closing every level before the window closes.
class AccountTreeScreen : public RecordScreen {
    Q_OBJECT
public:
    AccountTreeScreen(const QString& name, const QString& title, QWidget* parent = nullptr);
    ~AccountTreeScreen() override;

    DrillDownGrids* dgAccounts = nullptr;
    QPushButton* cmdLessDetail = nullptr;
    QPushButton* cmdDetailLevel = nullptr;
    QPushButton* cmdMoreDetail = nullptr;

    // The recordset of a level (nullptr when it is not open).
    Recordset* Level(int index) const;

protected:
    // Places « "Details" » on the strip (after the screen's own buttons).
    void addDetailButtons(bool right = false);
    // Opens the rows of a level on the data file's connection, binds them to the grid, gives it
    // the columns and fills it; rows with sub-accounts get "+". A failure is shown.
    void bindLevel(int index, DataFlexGrid* grid, const QString& sql, const QVariantList& values,
                   const QList<struct ColumnDef>& columns);
    // The current row's value of a field at a level (invalid when the level has no current row).
    QVariant current(int index, const QString& field) const;
    // Shows the picker under the current cell of the grid, its right edge on the cell's.
    void showPickerAtCell(frmPicker* picker, DataFlexGrid* grid);

    // The level buttons' state changed.
    virtual void LevelsChanged();
    // Before level index (>= 1) closes, its pending edit committed.
    virtual void LevelClosing(int index) { Q_UNUSED(index); }
    // The marks of a row while a grid fills: "+" when it has sub-accounts.
    virtual void RowMarks(int index, Recordset& Row, QString& MarginText, quint32& BgColour);
    bool ConfirmClose() override;

    std::vector<std::unique_ptr<Recordset>> m_levels;
};
