#pragma once

#include "controls/widgets/WindowProtocol.h"

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The cashbook's reconciliation popup: whether a row appears on the bank statement, and on which
// date. The cashbook makes one when it loads and reuses it: it sets Reconciled, then
// ReconciledDate, shows it beside the cell, and on Change writes both values into the row. It
// closes on "&OK", Esc, Enter, Alt+Up and when the user clicks another window of the program.
// A ticked box with a text that is not a date keeps it open with a message; clicking elsewhere
// then closes it without a Change.
class frmReconcile : public QWidget, public IReconcilePopup {
    Q_OBJECT
    Q_PROPERTY(bool Reconciled READ Reconciled WRITE setReconciled)
    Q_PROPERTY(QVariant ReconciledDate READ ReconciledDate WRITE setReconciledDate)
public:
    explicit frmReconcile(QWidget* parent = nullptr);

    bool Reconciled() const override;
    // Ticks or clears the box, names it "Yes" or "No" and enables the date; a shown, enabled date
    // box gets the focus with its text selected, otherwise it is emptied.
    void setReconciled(bool value) override;
    // The date text when it reads as a date, Null otherwise (ticked or not).
    QVariant ReconciledDate() const override;
    void setReconciledDate(const QVariant& value) override;

    QLabel* lblReconciled = nullptr;
    QCheckBox* chkReconciled = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QPushButton* cmdHide = nullptr;

signals:
    // The popup has closed; the values are to be applied.
    void Change();

public slots:
    void cmdHide_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Hides the popup and raises Change, unless a ticked box has no valid date (then says so).
    void HideAndNotify();
    bool dateMissing() const;
};
