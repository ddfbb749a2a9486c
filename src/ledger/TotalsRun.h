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

class RawStatement;
struct sqlite3;

// One account of the chart as a run reads it (BAccounts, once per run), with its codes as the
// NOCASE comparisons see them.
struct TotalsAccount {
    QByteArray account, key, parent;
    bool nullParent = true;
    QVariant level;
    bool nullReportRole = true;
    QByteArray reportRole, specialRole, specialKey;
    bool nullTaxCode = true;
    QByteArray taxKey;
    // An asset or liability account (report role A or L).
    bool assetOrLiability() const
    {
        const QByteArray role = reportRole.toLower();
        return !nullReportRole && (role == "a" || role == "l");
    }
};

// One scratch row of ZAccountTotals as a run holds it, with what the chart says of its account.
// A Null amount is held as NaN: it stays Null through arithmetic, as in SQL, and is written as
// Null.
struct TotalsRow {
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
    // The accrued shares in Amount and YTD, and their parts without GST, each row's share to the
    // cent by its running totals (AccruedSpread): step 7 takes the part without GST of the rest of
    // the account's gross and adds these, so the parts of an accrual's shares add up to its own.
    double accruedGross[2] = {0, 0};
    double accruedNet[2] = {0, 0};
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
} // namespace TotalsSql

// What one account totals run settles at its start and hands from step to step: the connection
// and the user whose scratch rows it writes, the dates in their stored form, the option bits,
// the accounting model, the accounts of the special roles and the invoice sums of the unpaid
// lines. Its helpers find an account's row the way every step finds it: the first row the run
// made for that account.
namespace TotalsCollect {
struct Gathered;
}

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
    // In a run that works out a period's closing from what the read-ahead gathered a part at a
    // time (TotalsCarry::Parts): its cashbook and invoice sums come from there; null otherwise.
    const TotalsCollect::Gathered* gathered = nullptr;

    bool has(int bit) const { return (options & bit) != 0; }
    // Ordinary rows are selected by ReconciledDate, and only reconciled rows count.
    bool reconciledOnly() const;

    // The conditions every cashbook query of the collecting steps adds for the row alias t:
    // no split parents, the reconciled condition and, under the accruals model, no invoice
    // payment rows (by reference code, or named by an invoice payment).
    QString transactionFilter() const;

    // The period the run reads: the latest that starts on or before FromDate, whichever period is
    // active; its start (as stored, yyyy-MM-dd) is where its openings stand. Invalid and "" when no
    // period starts that early.
    QVariant periodNumber;
    QString periodFrom;

    // Where the cumulative accounts start counting rows: the start of the run's period when it
    // has opening balances (earlier rows are in its openings), otherwise "" (every row).
    QString cumulativeFrom() const;

    // What the asset and liability accounts held at the end of the day before the run's period
    // starts, as a run of the period before it works that out (TotalsCarry), by account key; and
    // the written-down values step 13 worked out for that day. Empty until TotalsCarry::Take.
    bool ownTransaction = false; // the run is not part of its caller's transaction
    bool carried = false;      // the run takes the carried openings
    bool followsPeriod = false; // an earlier period stands before the run's period
    QHash<QByteArray, double> carry;
    QHash<QByteArray, double> writtenDownBefore;
    // The written-down values step 13 set in this run, by account key.
    QHash<QByteArray, double> writtenDown;

    // The account of a special role ("" when no account holds it), asked once per run.
    QString role(const QString& name);

    // Creates (once per connection) and empties the connection's own work tables of a run.
    void prepareWorkTables();

    // Runs one statement with its values bound; raises DbError. The statement stays prepared for
    // the connection's next run, and the query returned is good until it runs again.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    void run(const QString& sql, const QVariantList& values = {}) const;
    // The same kept statement, bound and stepped through SQLite itself (no QVariant for each
    // value): good until the statement is asked for again.
    RawStatement statement(const QString& sql) const;
    // Lets go of every kept statement's rows, so none holds the data file's snapshot once the run ends.
    void finishStatements() const;

    // The chart in the order of its rows, read at the first ask; an account by its key.
    const std::vector<TotalsAccount>& chart();
    const TotalsAccount* chartAccount(const QByteArray& key);

    // The user's rows are held in memory (rows(), in the order the run made them) and written
    // once, by saveRows(), after the user's old rows have gone. The collecting steps add them
    // (addRow; the staging rows of ZAccountTotalsYTD by stage); an account's row, the one the
    // steps find it by, is its first. settleRows() notes each row's place in the chart, tax code,
    // posting rule and step 7's roundings, for the steps from 7 on.
    void addRow(const TotalsAccount& account, double amount, double ytd);
    void stage(const TotalsAccount& account, double amount);
    void settleRows();
    void saveRows();
    std::vector<TotalsRow>& rows() { return m_rows; }
    // 1 and the tax rate of an account's tax code, by which its gross divides into the part
    // without GST; 1 when its code has no rate, and 1 under KeepTaxInclusive when keepTax.
    double taxDivisor(const TotalsAccount& account, bool keepTax = false);
    // round(x, 2) exactly as SQL gives it (Money::CentsAsSql, SQL where that cannot tell); Null stays Null.
    double cents(double x) const;
    // The held rows in the order the chart's codes sort (NOCASE), then in the order they were
    // made: the order SQL reads the user's rows in through their (Username, Account) index, so
    // the in-memory steps add their sums in the order the statements did.
    const std::vector<TotalsRow*>& inAccountOrder();
    // The found row of an account, null when it has none.
    TotalsRow* found(const QString& account);
    TotalsRow* foundByKey(const QByteArray& key);
    // A row the run adds: user, account, level, Amount and YTD, the rest 0 (ParentAccount Null).
    void appendRow(const QString& account, int level, double amount, double ytd);

    // The found row's Amount and YTD; false when the account has no row.
    bool read(const QString& account, double* amount, double* ytd);
    // Adds to, or sets, the found row's Amount and YTD; nothing when the account has no row.
    void add(const QString& account, double amount, double ytd);
    void set(const QString& account, double amount, double ytd);

    // The extra GST of the payments and creditor lines the run counts (TotalsCollect::ExtraTax).
    struct ExtraTax {
        QByteArray account;
        double period, year;
    };
    std::vector<ExtraTax> extraTax;

    // The eight invoice sums of the unpaid lines (step 6), for the period and the year.
    struct InvoiceSums {
        double debtor = 0, creditor = 0, debtorTax = 0, creditorTax = 0;
    };
    InvoiceSums period;
    InvoiceSums year;

private:
    sqlite3* handle() const;
    QSqlQuery* prepared(const QString& sql) const;
    void appendAndNote(TotalsRow&& row);
    const QHash<QByteArray, double>& taxRates();
    QHash<QString, QString> m_roles;
    bool m_ratesRead = false;
    QHash<QByteArray, double> m_rates; // tax code key → rate
    bool m_chartRead = false;
    std::vector<TotalsAccount> m_chart;
    QHash<QByteArray, int> m_chartIndex; // key → index in m_chart
    std::vector<TotalsRow> m_rows;
    struct Staged {
        int account; // index in m_chart
        double amount;
    };
    std::vector<Staged> m_staged;
    std::vector<TotalsRow*> m_order; // inAccountOrder(), empty until asked
    QHash<QByteArray, int> m_found;  // key → index in m_rows
};
