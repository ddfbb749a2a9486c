#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The debit and credit view: a small modal window listing what one cashbook row or invoice line
// does to the books, one account per line with its Debit, Credit and basis. The caller makes it
// by name, sets TransactionType (invoice lines only, "DINV" or "CINV"), then transaction, which
// fills the list at once, and shows it modally. It changes nothing.
class frmDebitCredit : public QDialog {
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
