#pragma once

#include "controls/widgets/RecordScreen.h"

#include <memory>

class DataFlexGrid;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class RecordNavigator;
class Recordset;
class frmPicker;

// The cheque batch window: the batches one at a time through the record navigator (newest
// first, opening on the oldest), the batch's number, date and description, its cheques in an
// editable grid, and the commands to add, print (close) and remove batches. The batch record is
// written when the navigator moves on, by Print and on closing; a write that fails is reported and
// stops the move, the print or the close.
class frmChequeBatches : public RecordScreen {
    Q_OBJECT
public:
    explicit frmChequeBatches(QWidget* parent = nullptr);
    ~frmChequeBatches() override;

    RecordNavigator* adoSource = nullptr;
    QFrame* Panel = nullptr;
    QLabel* lblEmpty = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QLineEdit* txtName = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QPushButton* cmdAddCheque = nullptr;
    QPushButton* cmdDeleteCheque = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdMore = nullptr;
    QMenu* mnuActions = nullptr;
    QAction* mnuCreate = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuCancelChanges = nullptr;
    frmPicker* Picker = nullptr;

    // Commits the grid's pending cheque; unless Moving, also writes the batch record and reads it
    // again. False when either failed (after its message).
    bool SaveCurrentRecord(bool Moving);
    void NewBatch();
    void RemoveBatch();
    void CancelBatchChanges();
    void PrintBatch();
    // The batch shown; 0 with none.
    qint64 CurrentBatch() const;

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Requery(qint64 standOn);
    void RecordMove();
    void cboDate_DropDown();
    void Picker_Change();
    void Picker_Dismissed();

    std::unique_ptr<Recordset> m_lines;
};
