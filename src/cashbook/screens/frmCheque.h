#pragma once

#include "cashbook/ChequeStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DataFlexGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The cheque window: a small borderless window drawn like a paper cheque, with the number, the
// issue date, the payee and the amount in boxes on the drawing and three hot areas over the
// drawn buttons: Print Now stores the cheque and prints it, Save... stores it into an open batch
// (or a new one), Cancel closes. It lives for one cheque and closes itself when another window of
// the program takes the activation, except while the payee is looked up in the client form.
class frmCheque : public QWidget {
    Q_OBJECT
public:
    explicit frmCheque(QWidget* parent = nullptr);
    ~frmCheque() override;

    // The one way every caller opens a cheque: a new window for the number, showing the stored
    // cheque of that number when there is one, else the given payee, amount text, today's date
    // and body; shown modeless.
    static frmCheque* OpenCheque(qint64 number, const QString& payee, const QString& amountText, const QString& body);
    // The cashbook's cheque command on the current row of grid: the cheque of a cheque payment
    // (payee its details, its amount as currency, a short body), or the "Function unavailable"
    // message. Nothing without a current row.
    static frmCheque* ForCashbookRow(DataFlexGrid* grid, bool paymentsOnShow);

    QLineEdit* Number = nullptr;
    QLineEdit* Date = nullptr;
    QLineEdit* Payee = nullptr;
    QLineEdit* Amount = nullptr;
    QPlainTextEdit* Body = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdBatch = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdFakeCancel = nullptr;
    QMenu* mnuBatchPopup = nullptr;
    QAction* mnuBatchNew = nullptr;
    QList<QAction*> mnuBatch;
    QPointer<QWidget> Client;

    void setFields(const ChequeStore::Fields& fields);
    ChequeStore::Fields fields() const;

    // Fills the batch list of the pop-up (element 0 "(no open batches)", disabled, when none).
    void FillBatchMenu();
    // Stores the cheque in batch; false when declined or refused (the window stays).
    bool SaveCheque(qint64 batch);
    void cmdPrint_Click();
    void cmdBatch_Click();
    void mnuBatch_Click(int index);
    void mnuBatchNew_Click();
    void cmdCancel_Click();
    void Payee_DblClick();
    void Client_Dismissed();
    bool InLookup() const { return m_lookup; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onClientDismissed() { Client_Dismissed(); }

private:
    void placeControls();
    void Amount_LostFocus();

    bool m_lookup = false;
    bool m_closing = false;
};
