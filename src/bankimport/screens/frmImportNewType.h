#pragma once

#include "controls/widgets/RecordDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The new payment type dialog: a payment-type word of the bank's that the business does not know
// yet, and what to do about it: nothing, create a payment type of that (or another) name, or
// translate it into an existing payment type. "&OK" refuses a choice without a name;
// "&Cancel" takes no action. The dialog only hides itself; its owner reuses or deletes it.
class frmImportNewType : public RecordDialog {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(QString Action READ Action)
public:
    explicit frmImportNewType(QWidget* parent = nullptr);

    // Writing gives the unrecognised word: the caption, the proposed name and the list of payment
    // types are set from it, and "Take no action" is selected. Reading gives the name for the
    // chosen action (empty for no action).
    QString Value() const;
    void setValue(const QString& word);
    // "ignore", "create" or "map" after the option chosen; "ignore" after "&Cancel".
    QString Action() const;

    QLabel* LabelResult = nullptr;
    QRadioButton* optionIgnore = nullptr;
    QRadioButton* optionCreate = nullptr;
    QLineEdit* txtCreate = nullptr;
    QRadioButton* optionMap = nullptr;
    QComboBox* cboMap = nullptr;
    QWidget* Buttons = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void Confirmed(bool& Cancel);
    void Dismissed();

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();

protected:
    void reject() override { cmdCancel_Click(); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_cancelled = false;
};
