#pragma once

#include "medical/BillRules.h"
#include "medical/BillStore.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class DataFlexGrid;
class QPushButton;
class Recordset;
class frmPicker;

// The bill of the appointment open under the appointment grid: its lines in dgBill (item, its
// description, the billing code, the fee with its Medicare and gap parts, the veterans' amount and
// the line's Subtotal) and the strip SubButtons to add and delete lines, post the bill to the
// debtor invoices and show the patient's invoice. The appointment book opens and closes it.
class BillPanel : public QWidget {
    Q_OBJECT
public:
    BillPanel(QWidget* parent, frmPicker* picker);
    ~BillPanel() override;

    // Shows the lines of that bill for editing. Raises DbError.
    void Load(const BillStore::Bill& bill);
    // Saves the pending line; false (the panel stays open) when the line is refused.
    bool Close();

    void AddBillLine();
    void DeleteBillLine();
    void PostInvoice();
    void ShowInvoice();
    // The current line's Subtotal by the billing code.
    void SetBillLineTotal(const QString& billCode);
    // The shared picker's choice, when it was opened by this grid (Tag "bill").
    void Picker_Change();

    // Set by the appointment book: the day of the posting (the calendar's day) and the showing of
    // an invoice by number.
    std::function<QDate()> Day;
    std::function<void(qint64)> ShowInvoiceNumber;

    DataFlexGrid* dgBill = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QPushButton* cmdPostInvoice = nullptr;
    QPushButton* cmdShowInvoice = nullptr;

    // The open bill.
    qint64 CurrentBillNumber = 0;
    QString CurrentBillClient;
    qint64 CurrentBillInvoiceNumber = 0;
    qint64 CurrentPractitionerNumber = 0;

private:
    BillRules::Line lineOfGrid() const;
    void showAmounts(const BillRules::Line& line, int except = -1);
    void fillFromItem(const BillRules::Line& item);
    void dgBill_BeforeColUpdate(int col, QVariant& newValue, int& Response);
    void dgBill_BeforeUpdate(Recordset& Row, int& Response);
    void dgBill_DropDown(int col);
    int lineCount() const;
    void reload();

    frmPicker* Picker = nullptr;
    std::unique_ptr<Recordset> m_lines;
    bool m_pickerRequest = false;
};
