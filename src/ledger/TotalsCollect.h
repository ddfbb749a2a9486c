#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <map>
#include <tuple>
#include <vector>

class TotalsRun;

// Steps 2 to 6 of an account totals run: every account's base amounts. Each step is a few
// set-based statements over the user's scratch rows; an account's row is the one its run found
// first (smallest rowid).
namespace TotalsCollect {

// Step 2: the ordinary cashbook rows, for the year (YTD) and the period (Amount), with the sign
// of asset and liability accounts turned round.
void OrdinaryTransactions(TotalsRun& run);

// Step 3: the days of each accrual that fall in the period and in the year, times its daily
// amount; added to the accounts that have a row, new rows for the others.
void AccruedTransactions(TotalsRun& run);

// Step 4: the profit and loss on sale rows, the depreciation of the period and to date, and
// the depreciation account's row.
void Depreciation(TotalsRun& run);

// Step 5: a row with no amounts for every account that has none yet.
void BlankRows(TotalsRun& run);

// Step 6: the unpaid invoice lines, and the invoice sums that steps 9 and 10 use.
void OutstandingInvoices(TotalsRun& run);

// The GST paid beyond what the accounts' rates give (a scheduled payment's prepaid GST, and
// what later instalments paid without GST give back), per account, for the period and the year:
// of the payments the run counts, by the date it counts them by, and under the accruals model
// of the creditor invoice lines, by their date, in place of their payments. Kept in the run's
// extraTax.
void ExtraTax(TotalsRun& run);

// Steps 2, 3 and 6 read once for consecutive months from YearStart, month k ending on ends[k]:
// each account's ordinary rows, its accruals' shares and its unpaid invoice lines by month, kept
// in the connection's temp.TotalsMonthSums and temp.TotalsMonthInvoices, which a month's run
// (TotalsRun::month) totals in those steps in place of reading the books again.
void MonthSums(TotalsRun& run, const QList<QDate>& ends);

// What steps 2, 3, 6 and 9b of a run read, gathered a part at a time (some accounts' ordinary and
// accrued rows, the accrued rows reaching some days, some days of the invoice lines), for a run of
// the whole range (TotalsRun::gathered) that takes them in place of reading the books: a period's
// closing, gathered by the read-ahead (TotalsCarry::Parts) and worked out by it or by the run that
// needs it first. Each account's sums by its key, in the order of the keys (the order the
// statements give them); the invoice lines' sums as each part's statements gave them.
struct Gathered {
    struct Sums {
        double ytd = 0, amount = 0;
        double ytdNet = 0, amountNet = 0; // the accrued rows' shares without GST (AccruedTransactions)
        bool inPeriod = false;
    };
    std::map<QByteArray, Sums> ordinary;   // the accounts that are not cumulative
    std::map<QByteArray, Sums> cumulative; // under CumulativeBalances, the cumulative ones
    std::map<QByteArray, Sums> accrued;
    // Step 9b's groups of accrued rows (TotalsDerive::DeferredAccrualsSql), in the order of their
    // accounts' keys, direction and rate, each group's sums added over the parts it was read in;
    // read once every part is.
    struct Deferred {
        bool payment;
        double rate, wholeYear, wholePeriod, shareYear, sharePeriod;
        // Their parts without GST, each row's to the cent.
        double wholeNetYear, wholeNetPeriod, shareNetYear, shareNetPeriod;
        QByteArray account;
    };
    std::vector<Deferred> deferred;
    bool deferredRead = false;
    struct Lines {
        QByteArray key;
        bool debtor;
        double amount, due, tax, amountYTD, dueYTD, taxYTD;
    };
    std::vector<Lines> lines;

    // Adds a part's sums gathered on their own.
    void add(const Gathered& part);
};

// The ordinary rows of the run of the whole range (step 2 as a run of one range reads them), of the
// accounts whose rows of the chart (rowid) are from firstRow to before endRow: each account's rows
// in one part, summed as that run sums them.
void GatherOrdinary(TotalsRun& whole, qint64 firstRow, qint64 endRow, Gathered& into);

// The accrued rows of the run of the whole range (step 3 as it reads them), of the accounts whose
// rows of the chart (rowid) are from firstRow to before endRow.
void GatherAccrued(TotalsRun& whole, qint64 firstRow, qint64 endRow, Gathered& into);

// Adds the unpaid invoice lines of part's range (one range), still due as at the start of
// dueAfter (the day after the whole range's end), to into.
void GatherUnpaidLines(TotalsRun& part, const QString& dueAfter, Gathered& into);

} // namespace TotalsCollect
