#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class DataFlexGridCore;
class Recordset;

// What the cashbook does around the storing and removing of a row in its grids, for payments
// and receipts at every level: it remembers the amount a row had when the user came to it, opens
// the debit and credit view after a save when the user wants it, recomputes the superannuation
// line of a wages group, writes the audit rows, and on removal refuses a user without the delete
// right, deletes the row's lines and undoes an asset sale, all in one transaction with the removal
// itself. A split row's reconciliation reaches its lines as the row is stored (CashbookSave::StoreRow).
//
// One object serves both kinds and all levels of one cashbook window, as the window's state does.
class CashbookSaveHandler {
public:
    double RememberedAmount = 0;  // the Amount of the current row when the user came to it
    bool IsNewRow = false;        // the row being edited was started since the last save
    qint64 DeletedNumber = 0;     // the row being removed
    QString DeletedAccount;
    qint64 DeletedDepreciation = 0;

    // The debit and credit view for the current row of the deepest grid, shown modally. Empty:
    // nothing is shown.
    std::function<void()> ShowDebitsCredits;
    // While true no view opens after a save, whatever "AutoShowDebitsCredits" holds (the window
    // writing a group of lines itself); the setting is never touched for it.
    bool SuppressAutoView = false;

    // A row was started (after its defaults were set).
    void RowStarted();
    // A started row was dropped before it was ever stored (the row check answered Cancel).
    void RowDiscarded();
    // The grid's current row moved.
    void RowChange(DataFlexGridCore& grid);

    // After the grid stored its current row (rs on it). user names the audit row; autoShow is the
    // local setting "AutoShowDebitsCredits" (the debit and credit view after a save). Failures are
    // shown (the description, the critical icon, the title "Error " and the number) and end the
    // handling.
    void AfterUpdate(QSqlDatabase db, bool payment, DataFlexGridCore& grid, Recordset& rs, const QString& user,
                     bool autoShow);

    // Before the grid removes its current row: true to cancel. A stored row needs the delete
    // right ("Access denied"); a started row may always go.
    bool BeforeDelete(QSqlDatabase db, bool payment, DataFlexGridCore& grid);
    // After the row is gone: the asset sale undone (receipts), the lines deleted, the audit row.
    // A failure is shown and marks the removal failed (RemovalFailed) so RemoveRow rolls back.
    // grid, when given, is the grid that removed the row: the amount of its new current row is
    // remembered afterwards. user names the audit row.
    void AfterDelete(QSqlDatabase db, bool payment, const QString& user, DataFlexGridCore* grid = nullptr);

    // Runs remove (the grid's Delete or DeleteWhere) in one transaction with the handlers it
    // raises: committed when the removal went through, rolled back when a handler failed or
    // remove raised (shown). True when committed.
    bool RemoveRow(QSqlDatabase db, const std::function<void()>& remove);
    bool RemovalFailed() const { return m_removalFailed; }

private:
    void SuperannuationStep(QSqlDatabase db, DataFlexGridCore& grid, Recordset& rs);
    double m_deletedAmount = 0;
    bool m_beforeDeleteSeen = false;
    bool m_removingStarted = false;
    bool m_removalFailed = false;
};

namespace CashbookSave {
// Stores a cashbook row in one transaction: write makes the row's side writes and calls the
// grid's store. A row stored before passes its reconciliation (Reconciled and ReconciledDate as
// it is about to be stored) down to every row beneath it, at any depth, in the same transaction:
// ticking or clearing a split row (a banking's "Bank" row among them) does the same to its lines,
// or nothing is stored (a busy data file included). A top-level cheque payment that is new, or
// whose type or number changed, is first looked at there for another top-level cheque payment of
// its number (its own lines do not count); on a clash the transaction rolls back and the user is
// asked, Yes puts the then next cheque number in the row, No keeps it, and the row is stored.
// write's errors, and the lines', go through.
void StoreRow(int level, Recordset& row, const std::function<void()>& write);
// "(unknown)": the account written for a removed payment that had none.
inline constexpr char UnknownAccount[] = "(unknown)";
} // namespace CashbookSave
