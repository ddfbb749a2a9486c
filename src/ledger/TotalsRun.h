#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <limits>
#include <vector>

struct sqlite3;

// One scratch row of ZAccountTotals as a run holds it from step 7 on, with what the chart says of
// its account. A Null amount is held as NaN: it stays Null through arithmetic, as in SQL, and
// is written back as Null.
struct TotalsRow {
    qint64 rid = 0; // 0: a row the run adds, written when the rows are saved
    QByteArray account, key, parent, parentKey; // key: the code as NOCASE compares it
    bool nullAccount = false, nullParent = false;
    QVariant level;
    double amount = 0, ytd = 0, accrualsAmount = 0, accrualsYTD = 0, credit = 0, debit = 0, realAmount = 0, realYTD = 0;
    // The account in the chart, its tax code known (the account view), and the tax rate.
    bool inChart = false, taxKnown = false;
    double rate = 0;
    QByteArray reportRole, specialRole; // as stored; reportRole Null when nullReportRole
    bool nullReportRole = true;
    // Its posting rule.
    bool hasRule = false;
    QByteArray debitAccount, creditAccount, taxAction; // taxAction upper case
    bool nullDebitAccount = true, nullCreditAccount = true;
    double creditMultiplier = 0, debitMultiplier = 0;
    // Step 7's figures, as SQL rounds them: the amounts to the cent (the gross) and their parts
    // without GST to the cent (Amount, YTD, AccrualsAmount, AccrualsYTD).
    double gross[4] = {0, 0, 0, 0};
    double net[4] = {0, 0, 0, 0};
    double stored[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // the figures as loaded
};

// Null-aware arithmetic of the in-memory steps, as SQL does it on the rows' values.
namespace TotalsSql {
inline const double kNull = std::numeric_limits<double>::quiet_NaN();
inline bool isNull(double v) { return std::isnan(v); }
inline double coalesce(double v, double otherwise = 0) { return isNull(v) ? otherwise : v; }
// TOTAL() and SUM() add what is not Null; SUM of only Nulls is Null, TOTAL 0.
struct Sum {
    double value = 0;
    bool any = false;
    void add(double v)
    {
        if (isNull(v)) return;
        value += v;
        any = true;
    }
    double total() const { return value; }
    double sum() const { return any ? value : kNull; }
};
// The code as a NOCASE comparison sees it: ASCII letters folded.
QByteArray key(const QByteArray& code);
// round(x, 2) as SQL gives it, where that can be told without asking the database: halves go
// away from zero, and SQL judges a value within a few units of the last place of a half by its
// printed digits, so those (and amounts of 20 million or more) are left to it: false then.
bool roundCents(double x, double* rounded);
} // namespace TotalsSql

// What one account totals run settles at its start and hands from step to step: the connection
// and the user whose scratch rows it writes, the dates in their stored form, the option bits,
// the accounting model, the accounts of the special roles and the invoice sums of the unpaid
// lines. Its helpers find an account's row the way every step finds it: the user's row of that
// account with the smallest rowid.
class TotalsRun {
public:
    TotalsRun(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& fromDate, const QDate& toDate,
        int options);
    ~TotalsRun();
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

    // From step 7 on the user's rows are held in memory (rows(), in no set order): the steps work
    // on them and saveRows() writes what changed, in one prepared statement. The rows an account
    // is found by are those of the last refreshFound(). read, update, add and set work on them.
    void loadRows();
    void saveRows();
    std::vector<TotalsRow>& rows() { return m_rows; }
    // Notes every held row's gross (TotalsRow::gross) by rowid in temp.TotalsGross.
    void noteGross();
    // round(x, 2) exactly as SQL gives it (see TotalsSql::roundCents); Null stays Null.
    double cents(double x) const;
    // The held rows in the order the chart's codes sort (NOCASE), then by rowid (a row the run
    // added last): the order SQL reads the user's rows in through their (Username, Account)
    // index, so the in-memory steps add their sums in the order the statements did.
    const std::vector<TotalsRow*>& inAccountOrder();
    // The found row of an account, null when it has none.
    TotalsRow* found(const QString& account);
    TotalsRow* foundByKey(const QByteArray& key);
    // A row the run adds: user, account, level, Amount and YTD, the rest 0 (ParentAccount Null).
    void appendRow(const QString& account, int level, double amount, double ytd);

    // The found row's Amount and YTD; false when the account has no row.
    bool read(const QString& account, double* amount, double* ytd) const;
    // Changes the found row: assignments is the SET list with its values; nothing when the
    // account has no row. Held rows are written first and the changed row is read back.
    void update(const QString& account, const QString& assignments, const QVariantList& values);
    // Adds to, or sets, the found row's Amount and YTD.
    void add(const QString& account, double amount, double ytd);
    void set(const QString& account, double amount, double ytd);

    // The eight invoice sums of the unpaid lines (step 6), for the period and the year.
    struct InvoiceSums {
        double debtor = 0, creditor = 0, debtorTax = 0, creditorTax = 0;
    };
    InvoiceSums period;
    InvoiceSums year;

private:
    sqlite3* handle() const;
    QHash<QString, QString> m_roles;
    bool m_loaded = false;
    std::vector<TotalsRow> m_rows;
    std::vector<TotalsRow*> m_order; // inAccountOrder(), empty until asked
    QHash<QByteArray, qint64> m_found; // key → rid
    QHash<qint64, int> m_index;        // rid → index in m_rows
};
