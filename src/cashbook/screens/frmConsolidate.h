#pragma once

#include "cashbook/ReceiptGrouping.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Recordset;
class frmPicker;

// The grouping dialog: the receipts of the shown cashbook level with a check box each, the date
// banked and the total of the ticked ones, a search panel, and Confirm. Modeless and made anew
// for every use; it reports Confirmed to its owner, which may keep it open, and resets itself
// after the owner has read its values, on Cancel and when another window of the program takes
// the activation (except while the account picker is open).
class frmConsolidate : public QDialog {
    Q_OBJECT
public:
    explicit frmConsolidate(QWidget* parent = nullptr);

    // The cashbook's "Consolidate": a new dialog over the receipts of rs, the shown level of the
    // cashbook owner, whose rows stand under parent (0 at the month level). Its confirmation writes
    // the bank row under parent, then calls written, by which the cashbook shows it. Earlier
    // dialogs of owner stop reporting to it.
    static frmConsolidate* ForCashbook(QWidget* owner, Recordset& rs, qint64 parent, std::function<void()> written);

    void setLines(const QList<ReceiptGrouping::Line>& lines);
    // The keys of the ticked lines, in list order.
    QStringList TickedKeys() const;

    QString Account;
    QLabel* LabelResult = nullptr;
    QTreeWidget* Lines = nullptr;
    QLineEdit* PaymentDate = nullptr;
    QLineEdit* Amount = nullptr;
    QCheckBox* optFilter = nullptr;
    QFrame* Filter = nullptr;
    QComboBox* cboFilterAccount = nullptr;
    QLineEdit* cboFilterDate = nullptr;
    QLineEdit* txtFilterPayee = nullptr;
    QLineEdit* txtFilterInvoice = nullptr;
    QPushButton* cmdFilterClose = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdConfirm_Click();
    void cmdFilterClose_Click();
    void ResetAndHide();

signals:
    void Confirmed(bool& Cancel);
    void Reset();

protected:
    void reject() override { ResetAndHide(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void optFilter_Click();
    void sortBy(int column);
    void itemChanged(QTreeWidgetItem* item);
    void pickAccount();

    QList<ReceiptGrouping::Line> m_lines;
    frmPicker* Picker = nullptr;
    bool m_picking = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
