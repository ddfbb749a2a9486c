#pragma once

#include "bankimport/StatementImport.h"
#include "controls/ColumnDef.h"
#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"

#include <QList>
#include <QPointer>
#include <memory>

class DataFlexGrid;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class RecordNavigator;
class Recordset;
class cktButton;
class frmImportNewType;
class frmPicker;

// The worksheets screen: the imported bank statements one at a time through the record navigator
// (in the order they were imported, opening on the latest), with the statement's payment lines
// and receipt lines in two grids of which one is shown at a time. New statements are imported from
// here ("Add new") and from the menu, which calls Add by name. There is one such screen; it stays
// loaded, hidden, when an import from the menu is cancelled.
class frmWorksheets : public RecordScreen, public IStatementImport {
    Q_OBJECT
public:
    explicit frmWorksheets(QWidget* parent = nullptr);
    ~frmWorksheets() override;

    // The grid now shown: dgPayments or dgReceipts.
    DataFlexGrid* ActiveGrid = nullptr;

    // Asks for the bank and the file and imports it; the navigator then stands on the last
    // worksheet. False when the user cancelled or the import stored nothing.
    Q_INVOKABLE bool Add() override;
    // Reads one statement file into a new worksheet, asking about unknown payment types.
    bool ImportBankStatement(const QString& Bank, const QString& Filename, bool AutoClassify);

    // The column sets of the two grids.
    static QList<ColumnDef> PaymentColumns();
    static QList<ColumnDef> ReceiptColumns();

    QFrame* Filters = nullptr;
    QRadioButton* optPayments = nullptr;
    QRadioButton* optReceipts = nullptr;
    QPushButton* cmdImport = nullptr;
    QLabel* Label = nullptr;
    QLineEdit* txtRefNumber = nullptr;
    DataFlexGrid* dgPayments = nullptr;
    DataFlexGrid* dgReceipts = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdEditAssociations = nullptr;
    cktButton* cmdPrint = nullptr;
    RecordNavigator* adoSource = nullptr;
    frmPicker* Picker = nullptr;
    QFrame* AssociationsBox = nullptr;
    DataFlexGrid* dgAssociations = nullptr;
    QPushButton* cmdAssociationsDelete = nullptr;
    QPushButton* cmdAssociationsOK = nullptr;

    // The associations of descriptions with accounts, over the screen.
    void cmdEditAssociations_Click();
    // Hides the associations once the pending edit is stored.
    void cmdAssociationsOK_Click();
    void cmdAssociationsDelete_Click();
    // Uploads the worksheet's ticked lines into the cashbook, asking about each that looks like
    // a cashbook row already there.
    void cmdImport_Click();
    // Deletes the worksheet shown, with its lines, after asking.
    void cmdDelete_Click();
    // Prints the worksheet shown: the bank statement report from its import to today, with its lines.
    void cmdPrint_Click();
    static QList<ColumnDef> AssociationColumns();

    // The worksheet shown; 0 with none.
    qint64 CurrentStatement() const;

    // The client form the payee of a payment line opens (made at load when the program has one).
    QPointer<QWidget> Client;
    // The client form closed: its client's name into the payee of the line it was opened from.
    Q_INVOKABLE void Client_Dismissed();

protected:
    bool ConfirmClose() override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onClientDismissed() { Client_Dismissed(); }

private:
    bool CommitActiveGrid();
    void wireLines(DataFlexGrid* grid, bool payment);
    void Grid_DropDown(DataFlexGrid* grid, bool payment, int ColIndex);
    void Grid_CellChange(DataFlexGrid* grid, bool payment);
    void Grid_DblClick(DataFlexGrid* grid);
    void MarkNoChange(DataFlexGrid* grid, int KeyCode);
    void Picker_Change();
    void Picker_Dismissed();
    void EnableCommands();
    void ShowActiveGrid();
    void optView_Click(bool receipts);
    void adoSource_MoveComplete();
    void LoadLines();
    void Requery();

    int CurrentView = 0;
    bool Loaded = false;
    std::unique_ptr<Recordset> m_payments;
    std::unique_ptr<Recordset> m_receipts;
    std::unique_ptr<Recordset> m_associations;
    frmImportNewType* m_newType = nullptr;
    // The tick of the line on entry: a line ticked then and unticked by the user stays unticked.
    bool WillImportOnEntry = false;
    // The picker is shared by every screen: only a pick this screen asked for fills a cell.
    bool m_pickerOurs = false;
    // The payment line whose payee opened the client form.
    qint64 m_clientLine = 0;
};
