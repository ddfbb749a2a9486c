#pragma once

#include "invoices/screens/DocumentScreen.h"

#include <QPointer>
#include <memory>

class DataFlexGrid;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class Recordset;
class frmPicker;

// The quotation screen of the debtor ledger: one quotation at a time, its header (number, date,
// client) bound to the record navigator over the quotations, its lines in the grid beneath with
// the cost sheet of the current line, the totals panel, the categories panel and the print panel
// with the texts printed above and below the lines. The menu opens a new screen for each command
// and sets Table to "D".
//
// The rules live in core: QuoteStore (the tables), QuoteLineRules and QuoteCostRules (the grids'
// arithmetic and checks), ReplaceTemplateFields and the "Quote" report.
class frmQuotes : public DocumentScreen {
    Q_OBJECT
public:
    explicit frmQuotes(QWidget* parent = nullptr);
    ~frmQuotes() override;

    // Binds the screen to the ledger's quotations and shows the last one.

    // Commits the cost grid, then the lines grid, and unless SkipUpdate writes the quotation row.
    // False when a grid refused its row or the row could not be written (reported critical).
    bool SaveQuote(bool SkipUpdate) { return SaveCurrentRecord(SkipUpdate); }
    // The Profit Margin of the lines grid's current (numbered) line from its cost lines.
    void GetQuoteLineCost();
    // Enter moves on to the next box; Backspace and Delete stop the type-ahead once.
    void MoveGridCell(QWidget* Ctl, int KeyCode, int Shift, int) { DocumentScreen::MoveGridCell(Ctl, KeyCode, Shift); }

    // Controls, by their names in the screen.
    QWidget* NoQuotes = nullptr;
    DataFlexGrid* dgCost = nullptr;
    QWidget* TotalBox = nullptr;
    QLineEdit* totalPrice = nullptr;
    QLineEdit* totalMargin = nullptr;
    QLineEdit* totalPcMargin = nullptr;
    QWidget* TotalButtons = nullptr;
    QPushButton* toggleTotal = nullptr;
    QPushButton* toggleCost = nullptr;
    QPushButton* cmdCategories = nullptr;
    QFrame* CategoryBox = nullptr;
    DataFlexGrid* dgCategories = nullptr;
    QPushButton* cmdCategoryOK = nullptr;
    QFrame* PrintBox = nullptr;
    QWidget* ToolbarBox = nullptr;
    QPlainTextEdit* txtMessage[2] = {};
    QPushButton* cmdStyle[4] = {};
    QPushButton* cmdTag = nullptr;
    QMenu* mnuTagPopup = nullptr;
    QPushButton* cmdEditDefault = nullptr;
    QPushButton* cmdSaveDefault = nullptr;
    QPushButton* cmdCancelDefault = nullptr;
    QPushButton* cmdPrintClose = nullptr;

public slots:
    void cmdAddNew_Click() override;
    void cmdActions_Click() override;
    void cmdPrint_Click() override;
    void cmdPrintClose_Click();
    void cmdClientDetails_Click();
    void cmdAddLine_Click() override;
    void cmdDeleteLine_Click() override;
    void cmdCategories_Click();
    void cmdCategoryOK_Click();
    void cmdUseDefault_Click() override;
    void cmdStyle_Click(int Index);
    void mnuTag_Click(int Index);
    void toggleCost_Click();
    void toggleTotal_Click();
    void mnuActionNew_Click();
    void mnuActionRemove_Click();
    void mnuActionCancel_Click();
    void mnuEditTemplates_Click();

protected:
    void changeLedger(InvoiceLedger::Ledger ledger) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // For which box the client form was opened: its Dismissed counts only for the client box.
    enum class ClientFor { None, Combo, Cost };

    void buildBody();
    void buildPanels();
    void buildMenus();
    void wireLines();
    void wireCost();
    bool costOpen() const;
    void adoSource_MoveComplete() override;
    void LoadQuoteLines();
    // The messages of the current row; with changedOnly, only a box whose text differs from the row's.
    void ShowMessages(bool changedOnly = false);
    bool SaveHeader() override;
    bool CommitOtherGrids() override;
    void ReadOtherGridsAgain() override;
    bool addClient(const QString& name) override;
    void Client_Dismissed() override;
    // The client form for the client box (Combo) or the cost sheet's supplier (Cost), on letter.
    frmClients* ClientForm(ClientFor purpose);
    void ShowUnboundFields() override { ShowMessages(); }
    void Picker_Change() override;
    void pickerChanged();
    QPlainTextEdit* targetBox();
    bool OpenCostSheet();
    bool CloseCostSheet();

    void dgLines_AfterInsert();
    void dgLines_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue, int& Response);
    void dgLines_AfterColUpdate(int ColIndex);
    void dgLines_BeforeUpdate(Recordset& Row, int& Response);
    void dgLines_AfterUpdate(Recordset& Row);
    void dgLines_DropDown(int ColIndex);
    void dgCost_AfterInsert();
    void dgCost_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue, int& Response);
    void dgCost_AfterColUpdate(int ColIndex);
    void dgCost_BeforeUpdate(Recordset& Row, int& Response);
    void dgCost_DblClick();
    void dgCost_DropDown(int ColIndex);
    // A cost row whose save was refused: a supplier's code (taken for the name typed or chosen)
    // that no client has any more is replaced by the code of the name the row shows, looked up
    // again, so the next save stores the supplier as it is now.
    void lookUpGoneSupplier(const Recordset& Row);
    // The current line's margin from the cost sheet, with the current cost row's total T.
    void RefreshMargin(double T);
    // The current line's margin from its cost lines as stored, shown and written: after a cost
    // row was deleted, or its changes given up.
    void StoredCostMargin();
    // Adds (or, with an empty code, finds) a client for the cost sheet through the client form,
    // shown modally; the supplier's code after it closed.
    QString SupplierThroughForm(const QString& name, const QString& code, bool add);

    std::unique_ptr<Recordset> m_cost;
    std::unique_ptr<Recordset> m_categories;
    ClientFor m_clientFor = ClientFor::None;
    bool m_costFormOpen = false;
    qint64 m_deletedLine = 0;
    int m_linesMaxHeight = 0;
};
