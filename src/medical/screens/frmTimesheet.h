#pragma once

#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"
#include "medical/BillPosting.h"
#include "medical/PractitionerColumns.h"
#include "medical/ProcedureNotes.h"
#include "medical/Practitioners.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <memory>
#include <optional>

class CashDrawerPanel;
class BillPanel;
class DataFlexGrid;
class QAction;
class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecordNavigator;
class ReportOptions;
class Recordset;
class frmPicker;

// The appointment book ("Appointments"): one day sheet at a time through the record navigator
// (by date), the month calendar and "Go >" to reach a day (its sheet is created when missing),
// and the appointment grid: the slot times and one column per active practitioner, where a
// patient's name typed at a slot books that patient. The practitioners panel over the sheet adds,
// renames, marks active and deletes practitioners. With no sheet the book says how to begin.
//
// The record search and the invoice screen make it by name through the window registry and reach
// it as ISearchHitScreen and IBillScreen.
class frmTimesheet : public RecordScreen, public ISearchHitScreen, public IBillScreen {
    Q_OBJECT
public:
    explicit frmTimesheet(QWidget* parent = nullptr);
    ~frmTimesheet() override;

    // Moves to the hit's sheet (its number) and its slot (its line number); false when either is gone.
    bool ShowSearchHit(const SearchHit& hit) override;
    // Moves to the sheet, the slot and the column of the practitioner of boundColumn; false when
    // the sheet or the slot is gone or that practitioner has no column (inactive or deleted).
    bool ShowBill(qint64 sheet, qint64 slot, int boundColumn) override;

    // Goes to the sheet of day, creating it when there is none; nothing when it is shown already.
    void ShowDateSheet(const QDate& day);
    // Creates a sheet for day (today when invalid) and shows it.
    void CreateTimesheet(const QDate& day = QDate());
    // Asks, then deletes the current sheet (not one holding bills or procedure notes).
    void DeleteTimesheet();
    // Commits the grid's pending edit; unless NoUpdate, shows the sheet again. False when the grid
    // refused its edit.
    bool CommitChanges(bool NoUpdate);
    // The sheet shown (0 with none) and its day.
    qint64 CurrentSheet() const;
    QDate CurrentDate() const;
    // The day that a bill, the day's invoices, the drawer, its banking and the daybook act on: the
    // day of the sheet shown (the calendar's selection only when no sheet is), never a day the
    // calendar was moved to with its keys to look ahead.
    QDate TheDay() const;
    const PractitionerColumns& Columns() const { return m_columns; }

    // The bill panel under the appointment ("&Bill"): opened on a patient's appointment, closed
    // once its pending line is saved; the toggle springs back when either cannot be done.
    void toggleBill_Click(bool pressed);
    // The debtor invoice screen of the book, on that invoice; the day's bulk-bill invoice of the
    // payer (made when missing).
    void ShowInvoiceNumber(qint64 number);
    void ShowDayInvoice(BillPosting::Payer payer);
    QWidget* InvoiceForm() const { return m_invoiceForm; }

    // The procedure panel ("Proced&ure") of the current appointment: pressed, it opens the row of
    // the slot and the column's practitioner (made when missing); released, it stores what was
    // typed and closes. On the time column, or with no slot or sheet, it springs back.
    void toggleProc_Click(bool pressed);
    void ProcOK_Click();
    // The appointment search: the hits of the typed words, and going to one of them.
    void txtSearch_Change();
    void listSearch_Click(QListWidgetItem* item);

    // The practitioners panel.
    void OpenOperators();
    void cmdOperAdd_Click();
    void cmdOperDelete_Click();
    void cmdOperOK_Click();

    // The cash drawer panel (opened and closed by toggleTrx) and the print menu.
    void toggleTrx_Click();
    void cmdPrint_Click();
    void mnuPrintAppointments_Click();
    void mnuPrintOverdueInvoices_Click();
    void mnuPrintDaybook_Click();

    QWidget* TheLot = nullptr;
    QCalendarWidget* calDate = nullptr;
    QPushButton* cmdGoToDate = nullptr;
    QLineEdit* txtSearch = nullptr;
    QListWidget* listSearch = nullptr;
    QListWidget* listCustSearch = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QLabel* lblNoPractitioners = nullptr;
    QLabel* lblNoPractitionersHint = nullptr;
    QPushButton* toggleProc = nullptr;
    QPushButton* cmdInvoice = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* toggleTrx = nullptr;
    QPushButton* toggleBill = nullptr;
    QPushButton* cmdOperators = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    RecordNavigator* adoSource = nullptr;
    QLabel* lblPatient = nullptr;
    QMenu* mnuActions = nullptr;
    QAction* mnuActionOperators = nullptr;
    QAction* mnuActionNew = nullptr;
    QAction* mnuActionRemove = nullptr;
    QFrame* Operators = nullptr;
    QLabel* OperLabel = nullptr;
    QTreeWidget* OperList = nullptr;
    QPushButton* cmdOperAdd = nullptr;
    QPushButton* cmdOperDelete = nullptr;
    QPushButton* cmdOperOK = nullptr;
    frmPicker* Picker = nullptr;
    QFrame* Trx = nullptr;
    CashDrawerPanel* CashDrawer = nullptr;
    QMenu* mnuPrint = nullptr;
    QAction* mnuPrintAppointments = nullptr;
    QAction* mnuPrintOverdueInvoices = nullptr;
    QAction* mnuPrintDaybook = nullptr;
    QFrame* Proc = nullptr;
    QComboBox* cboProcedure = nullptr;
    QPlainTextEdit* txtProcedureNotes = nullptr;
    QPushButton* ProcOK = nullptr;
    BillPanel* Bill = nullptr;
    DataFlexGrid* dgBill = nullptr;
    QMenu* mnuShowInvoice = nullptr;
    QAction* mnuMedicareInvoice = nullptr;
    QAction* mnuRepatInvoice = nullptr;
    bool IgnoreNextBillToggle = false;

public slots:
    // The invoice screen is closing: while the book is open it is hidden instead.
    void InvoiceForm_Unloading(int& Cancel);
    // The patient card opened from the grid closed: without a client the cell's name goes.
    void Client_Dismissed();

protected:
    bool ConfirmClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createDrawerAndPrints();
    void ShowSheet();
    bool moveToSheet(qint64 sheet);
    int rowOfSlot(qint64 lineNumber) const;
    qint64 currentSlot() const;
    void HandleGridKeyDown(int& KeyCode, int& Shift);
    void dgLines_CellChange();
    void dgLines_BeforeColUpdate(int col, const QVariant& oldValue, const QVariant& newValue, int& Response);
    void dgLines_AfterColUpdate(int col, const QVariant& newValue);
    void dgLines_DblClick();
    void showMatchingPatients();
    void chooseMatchingPatient(const QString& text);
    void Picker_Change();
    QWidget* clientForm();
    void fillOperators();
    QTreeWidgetItem* addOperatorItem(const Practitioners::Entry& p);
    void OperList_ItemChanged(QTreeWidgetItem* item);
    void openBill();
    bool closeBill();
    void setBillToggle(bool pressed);
    void showBilledAppointment(bool billed);
    QWidget* invoiceForm();
    void refreshProcedureList();
    void repaintSlot(qint64 lineNumber);

    PractitionerColumns m_columns;
    std::unique_ptr<Recordset> m_slots;
    QList<qint64> m_slotNumbers;
    QSet<qint64> m_slotsWithProcedures;
    QPointer<QWidget> Client;
    bool NameListActive = false;
    int LastRow = -1;
    bool m_pickerRequest = false;
    bool m_fillingOperators = false;
    std::shared_ptr<ReportOptions> m_printOptions;
    QPointer<QWidget> m_invoiceForm;
    bool Closing = false;
    std::optional<ProcedureNotes::Note> m_note;
};
