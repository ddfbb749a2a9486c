#pragma once

#include "cashbook/SimilarRows.h"
#include "controls/widgets/RecordDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The possible-duplicate dialog: one transaction about to be entered beside the cashbook rows that
// look like it. It decides nothing: its opener asks it a SimilarRows::Request (the texts of its
// explanation and its two buttons, the four boxes and the rows, nearest date first) and reads the
// answer, a SimilarRows::Result. It only hides itself; the opener deletes it when done.
class frmSimilar : public RecordDialog, public SimilarRows::Dialog {
    Q_OBJECT
    Q_PROPERTY(bool Cancelled MEMBER Cancelled)
    Q_PROPERTY(qint64 SelectedItem READ SelectedItem)
public:
    explicit frmSimilar(QWidget* parent = nullptr);

    // Fills the dialog from the request, shows it modally and gives the user's choice.
    SimilarRows::Result Ask(const SimilarRows::Request& request) override;

    // True after the cancel button (or Esc), false after the confirm button; the owner may
    // preset it.
    bool Cancelled = true;
    // The number at the start of the selected entry's key (the cashbook row's Number); 0 with
    // no entry selected.
    qint64 SelectedItem() const;

    // When set, the confirm button is enabled only while an entry is selected (an owner that
    // acts on the selected entry sets it).
    void setConfirmNeedsSelection(bool needs);

    // Adds one entry: key "<Number>:", the row's date, details, amount in the currency format,
    // amount as sortable text ("000000000000.00"), account, invoice and days from the date.
    QTreeWidgetItem* AddEntry(const QString& key, const QString& date, const QString& details, double amount,
                              const QString& account, const QString& invoice, int sortOrder);
    // The list sorted by a column's texts, as a click on its heading does: the amount column
    // sorts by the hidden sortable amount; a second click on the same column reverses the order.
    void Lines_ColumnClick(int column);

    QLabel* LabelCaption = nullptr;
    QLabel* LabelInfoCaption = nullptr;
    QWidget* DetailsBox = nullptr;
    QLineEdit* Account = nullptr;
    QLineEdit* Details = nullptr;
    QLineEdit* PaymentDate = nullptr;
    QLineEdit* Amount = nullptr;
    QLabel* LabelInfo = nullptr;
    QTreeWidget* Lines = nullptr;
    QWidget* Buttons = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();

protected:
    void reject() override { cmdCancel_Click(); }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    void updateConfirm();

    int m_sortColumn = 6;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    bool m_needsSelection = false;
};
