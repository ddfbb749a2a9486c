#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// What one account totals run settles at its start and hands from step to step: the connection
// and the user whose scratch rows it writes, the dates in their stored form, the option bits,
// the accounting model, the accounts of the special roles and the invoice sums of the unpaid
// lines. Its helpers find an account's row the way every step finds it: the user's row of that
// account with the smallest rowid.
class TotalsRun {
public:
    TotalsRun(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& fromDate, const QDate& toDate,
        int options);
    ~TotalsRun() { finishStatements(); }
    TotalsRun(const TotalsRun&) = delete;
    TotalsRun& operator=(const TotalsRun&) = delete;

    QSqlDatabase db;
    QString user;
    QDate periodStart; // FromDate and ToDate
    QDate periodEnd;
    QString yearStart; // the dates as stored: yyyy-MM-dd
    QString fromDate;
    QString toDate;
    QString dayAfter; // the day after toDate: the exclusive upper bound of every range
    int options = 0;
    bool accrualsModel = false;
    bool cashModel = false;
    // In a run of consecutive months (CalculateMonthlyAccountTotals) the month this run totals:
    // its cashbook sums come from what the run collected once for all the months
    // (TotalsCollect::MonthSums); -1 in a run of its own.
    int month = -1;

    bool has(int bit) const { return (options & bit) != 0; }
    // Ordinary rows are selected by ReconciledDate, and only reconciled rows count.
    bool reconciledOnly() const;

    // The conditions every cashbook query of the collecting steps adds for the row alias t:
    // no split parents, the reconciled condition and, under the accruals model, no invoice
    // payment rows (by reference code, or named by an invoice payment).
    QString transactionFilter() const;

    // Where the cumulative accounts start counting rows: the start of the latest active period
    // with opening balances when it is on or before FromDate (earlier rows are in its openings),
    // otherwise "" (every row).
    QString cumulativeFrom() const;

    // The account of a special role ("" when no account holds it), asked once per run.
    QString role(const QString& name);

    // Creates (once per connection) and empties the connection's own work tables of a run.
    void prepareWorkTables();

    // Runs one statement with its values bound; raises DbError. The statement stays prepared for
    // the connection's next run, and the query returned is good until it runs again.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    void run(const QString& sql, const QVariantList& values = {}) const;
    // Lets go of every kept statement's rows, so none holds the data file's snapshot once the run ends.
    void finishStatements() const;

    // Notes every account's found row, (Account, rid), in the work table temp.TotalsFound, which
    // the set-based statements and the helpers below join: the refresh of the totals cursor,
    // made when the steps have inserted rows (before step 3 and once every account has a row).
    void refreshFound();

    // The found row's Amount and YTD; false when the account has no row.
    bool read(const QString& account, double* amount, double* ytd) const;
    // Changes the found row: assignments is the SET list with its values; nothing when the
    // account has no row.
    void update(const QString& account, const QString& assignments, const QVariantList& values) const;
    // Adds to, or sets, the found row's Amount and YTD.
    void add(const QString& account, double amount, double ytd) const;
    void set(const QString& account, double amount, double ytd) const;

    // The eight invoice sums of the unpaid lines (step 6), for the period and the year.
    struct InvoiceSums {
        double debtor = 0, creditor = 0, debtorTax = 0, creditorTax = 0;
    };
    InvoiceSums period;
    InvoiceSums year;

private:
    QHash<QString, QString> m_roles;
};
