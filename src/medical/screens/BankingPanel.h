#pragma once

#include "medical/Banking.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QFrame;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The banking view of the cash drawer: the list of cheques and cards to tick (BankLines) over the
// banking frame (BankFrame) with "Total cash", "Cash banked" and "Total amount banked", "&Bank"
// and "&Cancel". The drawer panel shows it in place of its grid from "&Consolidate" on.
class BankingPanel : public QWidget {
    Q_OBJECT
public:
    // What the banking takes from the screen: the day, the day sheet and the drawer's figures
    // (a request without lines or cash banked), how it runs a step that may fail, and what it
    // does once a banking is recorded (the day sheet's figures are read again).
    struct Host {
        std::function<Banking::Request()> figures;
        std::function<bool(const std::function<void()>&)> guarded;
        std::function<void()> banked;
    };
    BankingPanel(Host host, QWidget* parent = nullptr);

    // Fills the view for the figures' day (Consolidate); false when the candidates could not be
    // read (the failure is shown).
    bool Fill();
    // Records the banking; on success asks for the bank summary slip and closes the view.
    void TrxOKBank_Click();

    QTreeWidget* BankLines = nullptr;
    QFrame* BankFrame = nullptr;
    QLineEdit* TrxTotalCash = nullptr;
    QLineEdit* TrxBankedCash = nullptr;
    QLineEdit* TrxBankTotal = nullptr;
    QPushButton* TrxOKBank = nullptr;
    QPushButton* TrxCancelBank = nullptr;

signals:
    // "&Cancel", or the end of a banking: the drawer shows its grid again.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BankLines_ItemCheck(QTreeWidgetItem* item);
    void TrxBankedCash_LostFocus();
    void addTotal(double change);

    Host m_host;
    bool FillingBankList = false;
    double BankedCashOnEntry = 0;
};
