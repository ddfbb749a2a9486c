#pragma once

#include "controls/widgets/WindowProtocol.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The debit and credit view: a small modal window listing what one cashbook row or invoice line
// does to the books, one account per line with its Debit, Credit and basis. The caller makes it
// by name, hands it the row (ShowPostings: an invoice line with its ledger), which fills the list
// at once, and shows it modally. It changes nothing. Its properties say the same as text
// (TransactionType "DINV" or "CINV" for an invoice line, then transaction).
class frmDebitCredit : public QDialog, public IDebitCreditView {
    Q_OBJECT
    Q_PROPERTY(QString TransactionType READ TransactionType WRITE setTransactionType)
    Q_PROPERTY(qint64 transaction READ transaction WRITE setTransaction)
public:
    explicit frmDebitCredit(QWidget* parent = nullptr);

    QString TransactionType() const { return m_type; }
    void setTransactionType(const QString& type) { m_type = type; }
    qint64 transaction() const { return m_number; }
    // Adds the transaction's postings to Lines (the list is never cleared: set it once).
    void setTransaction(qint64 number);
    void ShowPostings(qint64 number, std::optional<InvoiceLedger::Ledger> invoiceLineOf = std::nullopt) override;

    QLabel* LabelResult = nullptr;
    QTreeWidget* Lines = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutColumns();

    QString m_type;
    qint64 m_number = 0;
};
