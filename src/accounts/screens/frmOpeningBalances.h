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
    // A date typed in the start or the end box and not saved yet is saved, a start with the
    // period's openings moved to it (on leaving the box, before the navigator leaves the period,
    // before a new period or "Make current", on closing). A text that is no date (an emptied box
    // too), a start after the period's end, or an end before its start, is refused: the box shows
    // the stored date again before the message says so. False when the save was refused or
    // failed (shown).
    bool SaveDate(QLineEdit* box);
    bool SavePeriod(); // both boxes
    bool ConfirmClose() override;
    QDate stored(const char* field) const; // the shown period's PeriodStart or PeriodEnd as stored
    QDate storedStart() const { return stored("PeriodStart"); }
    qint64 shownPeriod() const;

    bool m_picking = false;
    bool m_savingDate = false;
};
