#pragma once

#include "accounts/PeriodService.h"
#include "cashbook/CashbookSaveHandler.h"
#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <memory>
#include "cashbook/DepreciationEntry.h"

#include <optional>
#include <vector>

class DataFlexGrid;
class DrillDownGrids;
class ReportOptions;
class cktButton;
class QAction;
class QCheckBox;
class QMenu;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class Recordset;

namespace CashbookRowRules {
struct Context;
}

// The cashbook window: the payments and the receipts of one month, each kind in its own grid,
// one kind on view at a time, with the month and year lists, the account filter and the button
// strip. The grids' events go to the row rules (defaults, cell and row checks), to the save
// handler (audit, reconciliation, superannuation, removal) and to the look-ups (drop-downs,
// completion, row marks, client look-up); a row's sub-detail lines open in a grid below it
// (» and «), checked against the row when they are left. The window only wires them.
class frmTransactions : public RecordScreen, public ISearchHitScreen {
    Q_OBJECT
public:
    explicit frmTransactions(QWidget* parent = nullptr);
    ~frmTransactions() override;

    // The kind on view: dgPayments or dgReceipts; the last element is the deepest level. The
    // lists follow the grid stacks (element 0 the month grid, element k the lines of the current
    // row of element k - 1).
    QList<DataFlexGrid*>* ActiveGrid = nullptr;
    QList<DataFlexGrid*> dgPayments;
    QList<DataFlexGrid*> dgReceipts;
    DrillDownGrids* PaymentsStack = nullptr;
    DrillDownGrids* ReceiptsStack = nullptr;
    DataFlexGrid* DeepestGrid() const;
    DrillDownGrids* ActiveStack() const;

    // "Continuous data entry": its check follows the deepest grid.
    QAction* mnuContinuous = nullptr;
    // The grids' popup menu (a right click): the row commands, the debit and credit view, its
    // automatic switch, continuous entry and the print menu (also the print button's).
    QMenu* mnuPopup = nullptr;
    QAction *mnuAdd = nullptr, *mnuReverse = nullptr, *mnuDelete = nullptr, *mnuShowDebitsCredits = nullptr;
    QAction* mnuAutoDebitsCredits = nullptr;
    QMenu* mnuPrint = nullptr;
    QAction *mnuPrintCashbook = nullptr, *mnuPrintBank = nullptr, *mnuPrintPLBS = nullptr, *mnuPrintBAS = nullptr;
    // "... cheque": payments only; enabled while the cheque window is registered.
    QAction* mnuPrintCheque = nullptr;
    // The tax button's menu: the entries by their menu array index (tags: system roles).
    QMenu* mnuTaxPopup = nullptr;
    QMap<int, QAction*> mnuTax;
    int ShowReceipts = 0;

    QFrame* Filters = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* optPayments = nullptr;
    QRadioButton* optReceipts = nullptr;
    QCheckBox* optFilter = nullptr;
    QComboBox* cboFilter = nullptr;
    QComboBox* cboYear = nullptr;
    QComboBox* cboMonth = nullptr;
    QRadioButton* optWizard = nullptr;

    QPushButton* cmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdReverse = nullptr;
    QPushButton* cmdAddTax = nullptr;
    QPushButton* cmdMoreDetail = nullptr;
    QPushButton* cmdLessDetail = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdConsolidate = nullptr;
    cktButton* cmdPrint = nullptr;
    QPushButton* cmdCheque = nullptr;
    cktButton* cmdHelp = nullptr;

    // The dialogs made at load, by their registered names; null while a name is not registered.
    QPointer<QWidget> Recon, Accrue, Depreciate, DepSell, Client;
    // The invoice screen a jump from the accruals-model question opened, while it is open.
    QPointer<QWidget> OtherForm;

    QDate LastPaymentDate, LastReceiptDate;
    std::optional<PeriodService::Period> ActivePeriod;

    // The state of saving and removing rows.
    CashbookSaveHandler Save;

    // Asked before a row is started (the accruals model's confirmation); Cancel non-zero stops
    // it. By default the command "ConfirmManualEntry" (void(int& Cancel)) when registered.
    std::function<void(int& Cancel)> ConfirmManualEntry;

    // (Re)loads the month grid of the kind on view; the number of loads so far.
    void LoadMonth();
    int MonthLoads() const { return m_monthLoads; }
    // Commits the deepest grid's pending row: true when nothing was pending or it was stored.
    void CommitActiveRow(bool& Ok);
    // Opens the lines of the deepest grid's current row in a grid below it.
    void cmdMoreDetail_Click();
    // Leaves the deepest level of lines (CloseSubDetail, its answer ignored).
    void cmdLessDetail_Click();
    // Closes the deepest sub-detail level after the lines' sum check; Ok is true when a level
    // closed. The month level stays.
    void CloseSubDetail(bool& Ok);
    // Narrows the month view to the account of cboFilter (rows without lines, any level); off,
    // the plain month view.
    void ApplyFilter(bool FilterOn);
    // Deletes the lines beneath a removed row, with what they paid on invoices.
    void DeleteRelated(qint64 Number);
    // The debit and credit view of the deepest grid's current row, modal.
    void mnuShowDebitsCredits_Click();

    // The row commands of the button strip and the popup menu, on the deepest grid of the kind
    // on view. Add writes a wages group under a wages or withholding parent; Reverse and Delete
    // take the rest of a wages group with the row.
    void cmdNew_Click();
    void cmdReverse_Click();
    void cmdDelete_Click();
    // The tax, print, help and search buttons.
    void cmdAddTax_Click();
    void cmdPrint_Click();
    void cmdHelp_Click();
    void cmdSearch_Click();
    // A tax office entry of the tax menu, by its index: a new row to or from the tax office.
    void mnuTax_Click(int Index);
    // A print entry ("mnuPrintCashbook" ...): the report of the month on view.
    void mnuPrint_Click(const QString& entry);
    // Where a menu popped up beside a button opens: right of the button, level with its top (one
    // pixel above), or below it while the window is maximised.
    static QPoint MenuBeside(const QRect& buttonOnScreen, bool maximised);
    // The choices of the latest print dialog.
    std::shared_ptr<ReportOptions> PrintOptions;
    // Places a popup against the current cell of grid (its left already set relative to this
    // window) and shows it: below the cell, or above it near the bottom of the screen.
    void ShowPopupAtCell(QWidget* popup, DataFlexGrid* grid, bool modal);

    // The record search's hand-back: a payment or a receipt by its number. Shows the month of the
    // row's SortDate and makes the row current; false when it is not found.
    bool ShowSearchHit(const SearchHit& hit) override;

    // The reconciliation popup closed: its Reconciled and ReconciledDate go into the current row
    // of the deepest grid.
    Q_INVOKABLE void Recon_Change();
    // The accrual dialog confirmed: its Accrued, its range (its boxes Range_0 and Range_1) and
    // AmountDaily go into the current row of the deepest grid. Never cancels.
    Q_INVOKABLE void Accrue_Confirmed(bool& Cancel);
    // The depreciation dialog confirmed: the asset row written, the link cells set; a refused
    // entry cancels (the dialog stays).
    Q_INVOKABLE void Depreciate_Confirmed(bool& Cancel);
    // The asset sale dialog confirmed: the asset's sale date, the link cells.
    Q_INVOKABLE void DepSell_Confirmed(bool& Cancel);
    // The client form closed: its client's name into the payee cell of the deepest payments grid.
    Q_INVOKABLE void Client_Dismissed();

    // The month on view (first day).
    QDate MonthOnView() const;

protected:
    bool ConfirmClose() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onReconChange() { Recon_Change(); }
    void onAccrueConfirmed(bool& Cancel) { Accrue_Confirmed(Cancel); }
    void onDepreciateConfirmed(bool& Cancel) { Depreciate_Confirmed(Cancel); }
    void onDepSellConfirmed(bool& Cancel) { DepSell_Confirmed(Cancel); }
    void onClientDismissed() { Client_Dismissed(); }

private:
    void Form_Load();
    void placeFilterCombo();
    void optKind_Click(bool receipts);
    void ShowGrid();
    void cboMonthYear_Click(QComboBox* list);
    void optFilter_Click();
    void cboFilter_DropDown();
    void optWizard_Click();
    void Picker_Change();
    void Picker_Dismissed();
    void makeMenus();
    void refreshMenus();
    void popupBeside(QMenu* menu, QWidget* button);
    void requeryDeepest();
    void wireGrid(DataFlexGrid* grid, bool payment, int level);
    void wireLookups(DataFlexGrid* grid, bool payment);
    void makeStack(DrillDownGrids*& stack, QList<DataFlexGrid*>& grids, bool payment);
    void OpenLevel(bool payment, int Index, DataFlexGrid* grid);
    bool LeavingLevel(bool payment, int Index);
    // Reads every open level again from the data file, each on the row it stood on (after a
    // removal that was rolled back, when the grids no longer show what is stored).
    void ReloadLevels();
    void LevelsChanged();
    bool CloseLevels();
    void Grid_DropDown(bool payment, DataFlexGrid* grid, int ColIndex);
    void Grid_CellChange(bool payment, DataFlexGrid* grid);
    void Grid_DblClick(DataFlexGrid* grid);
    void Grid_KeyDown(DataFlexGrid* grid, int& KeyCode, int& Shift);
    void Grid_MouseUp(DataFlexGrid* grid, int Button, float x, float y);
    CashbookRowRules::Context context(bool payment, int level) const;
    void bind(DataFlexGrid* grid, std::unique_ptr<Recordset>& holder, std::unique_ptr<Recordset> rs);

    std::unique_ptr<Recordset> PaymentsRecordset, ReceiptsRecordset, m_filterRecordset;
    // The recordsets of the open sub-detail levels (index = level; 0 unused), by kind.
    std::vector<std::unique_ptr<Recordset>> m_lines[2];
    // The accounts of each side, read once per fill of a grid (row colours).
    QSet<QString> m_side[2];
    QDate m_monthShown;
    int m_monthLoads = 0;
    bool m_levelsStale = false; // closing levels whose parent is gone: nothing is written back
    // The asset write a confirmed depreciation or sale dialog holds for one row until it is stored.
    struct HeldAsset {
        DataFlexGrid* grid = nullptr;
        int row = 0;
        DepreciationEntry::AssetChange change;
    };
    std::optional<HeldAsset> m_heldAsset;
    void HoldAsset(DataFlexGrid* grid, const DepreciationEntry::AssetChange& change);
    int m_rowsStarted = 0; // rows started so far (a refused insert starts none)
    bool m_loaded = false;
};
