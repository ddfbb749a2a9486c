#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class BankingPanel;
class DataFlexGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class Recordset;
class RecordNavigator;
class frmPicker;

// The cash drawer of the appointment book: the day's drawer receipts or payments in a grid
// (dgCash), the day sheet's opening figures and petty cash, and "&Consolidate", which shows the
// banking view in place of the grid. It lies on the screen's panel Trx.
class CashDrawerPanel : public QWidget {
    Q_OBJECT
public:
    // What the drawer takes from the screen: the calendar's day, the day sheet record (for the
    // bound figures), the shared picker, and how it runs a step that may fail.
    struct Host {
        std::function<QDate()> day;
        std::function<qint64()> sheet;
        RecordNavigator* sheetRecord = nullptr;
        frmPicker* picker = nullptr;
        std::function<bool(const std::function<void()>&)> guarded;
    };
    CashDrawerPanel(Host host, QWidget* parent = nullptr);
    ~CashDrawerPanel() override;

    // Loads the calendar day's drawer rows of the kind chosen into the grid.
    void LoadCashDrawer();
    // Shows the receipts (the panel always opens on them) and loads them.
    void ShowReceipts();
    // Saves the grid's pending row, then the day sheet's figures typed below it; false when the row
    // or a figure was refused.
    bool Commit();
    // The opening cash and the petty cash typed over the day sheet's: false, after the refusal,
    // when one of them is below nil (the box takes the focus and keeps what was typed).
    bool CheckTypedCash();
    // Shows the grid again in place of the banking view.
    void CloseBankView();

    void TrxAdd_Click();
    void TrxDelete_Click();
    void TrxOK_Click();
    void TrxBank_Click();

    QRadioButton* optReceipts = nullptr;
    QRadioButton* optPayments = nullptr;
    DataFlexGrid* dgCash = nullptr;
    QPushButton* TrxAdd = nullptr;
    QPushButton* TrxDelete = nullptr;
    QPushButton* TrxOK = nullptr;
    QPushButton* TrxBank = nullptr;
    QLineEdit* TrxOpeningBalance[3] = {nullptr, nullptr, nullptr};
    QLineEdit* TrxPettyCash = nullptr;
    BankingPanel* Bank = nullptr;
    QStackedWidget* Pages = nullptr;

signals:
    // "&OK" after the grid saved its row: the screen releases its toggle.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropDown(int column);
    void Picker_Change();
    // The refusal of the box's figure when the box is the opening cash or the petty cash and its
    // figure is below nil; with typedOnly, only of a figure other than the day sheet's stored one.
    QString cashRefusal(QLineEdit* box, bool typedOnly) const;
    void refuseCash(QLineEdit* box, const QString& message);
    // The first refusal of the two figures (cashRefusal) shown; false when there was one.
    bool checkCash(bool typedOnly);
    // The day sheet's stored figure of the box (the opening cash or the petty cash).
    double storedCash(QLineEdit* box) const;

    Host m_host;
    std::unique_ptr<Recordset> m_rows;
    bool m_pickerRequest = false;
    bool m_refusingCash = false;
};
