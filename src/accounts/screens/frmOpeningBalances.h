#pragma once

#include "accounts/screens/AccountTreeScreen.h"

#include <QDate>

class QLabel;
class QLineEdit;
class RecordNavigator;

// "Opening Balances": the accounting periods, one at a time through the record navigator, with
// the opening date and amount of every account in the shown period, level by level down the
// account tree. Showing a period first gives every account its opening row there and removes
// the rows of accounts that no longer exist. A new period starts today; the shown period can be
// made the current one.
class frmOpeningBalances : public AccountTreeScreen {
    Q_OBJECT
public:
    explicit frmOpeningBalances(QWidget* parent = nullptr);
    ~frmOpeningBalances() override;

    QLineEdit* txtStart = nullptr;
    QLineEdit* txtEnd = nullptr;
    QLabel* CurrentLabel = nullptr;
    QLabel* lblSigns = nullptr; // the sign each kind of account takes
    RecordNavigator* adoSource = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdCurrent = nullptr;
    QPushButton* cmdClose = nullptr;
    frmPicker* Picker = nullptr;

    static QList<ColumnDef> Columns(int level);

    // Reads the periods again and shows the active one, else the last.
    void Requery();

public slots:
    void cmdAddNew_Click();
    void cmdCurrent_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLevel(int index, DataFlexGrid* grid);
    void RecordMove();
    // A start typed in the box and not saved yet is saved, the period's openings moved with it
    // (on leaving the box, before the navigator leaves the period, on closing); false when that
    // failed (shown).
    bool SaveStart();
    bool ConfirmClose() override;
    QDate storedStart() const; // the shown period's start as stored
    QDate shownStart() const;  // the shown period's start as its box was shown it
    qint64 shownPeriod() const;

    bool m_picking = false;
    bool m_savingStart = false;
};
