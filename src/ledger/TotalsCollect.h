#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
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

// Sums kept under the names of an enum (Name, whose last name Count counts the others) in one
// array: two parts' are added element by element, so no sum, one added later too, is left out of
// the adding. Value is what each is summed in (TotalsSql::Sum while rows are read, then totals).
template <typename Name, typename Value = double>
struct NamedSums {
    std::array<Value, size_t(Name::Count)> of{};

    Value& operator[](Name name) { return of[size_t(name)]; }
    const Value& operator[](Name name) const { return of[size_t(name)]; }
    NamedSums& operator+=(const NamedSums& part)
    {
        for (size_t i = 0; i < of.size(); ++i) of[i] += part.of[i];
        return *this;
    }
    // The totals of sums read row by row (TotalsSql::Sum): a sum of nothing but Nulls is 0.
    NamedSums<Name> totals() const
    {
        NamedSums<Name> t;
        for (size_t i = 0; i < of.size(); ++i) t.of[i] = of[i].total();
        return t;
    }
};

// What steps 2, 3, 6 and 9b of a run read, gathered a part at a time (some accounts' ordinary and
// accrued rows, the accrued rows reaching some days, some days of the invoice lines), for a run of
// the whole range (TotalsRun::gathered) that takes them in place of reading the books: a period's
// closing, gathered by the read-ahead (TotalsCarry::Parts) and worked out by it or by the run that
// needs it first. Each account's sums by its key, in the order of the keys (the order the
// statements give them); the invoice lines' sums as each part's statements gave them. Whatever
// the parts' sizes, what is gathered is what one part of the whole would hold: each kind of part
// says once what it holds and how two of it are added (operator+=, its sums a NamedSums, every
// member named there).
struct Gathered {
    // An account's sums of one kind of row.
    struct Sums {
        // The year's and the period's, and their parts without GST (the accrued rows' shares,
        // AccruedTransactions; none for the ordinary rows).
        enum Name { Ytd, Amount, YtdNet, AmountNet, Count };
        NamedSums<Name> of;
        bool inPeriod = false; // any row falls in the period

        Sums& operator+=(const Sums& part)
        {
            // Every member named: one added to Sums stops the build here until it is added too.
            const auto& [sums, any] = part;
            of += sums;
            inPeriod = inPeriod || any;
            return *this;
        }
    };
    std::map<QByteArray, Sums> ordinary;   // the accounts that are not cumulative
    std::map<QByteArray, Sums> cumulative; // under CumulativeBalances, the cumulative ones
    std::map<QByteArray, Sums> accrued;
    // Step 9b's groups of accrued rows (TotalsDerive::DeferredAccrualsSql), in the order of their
    // accounts' keys, direction and rate, each group's sums added over the parts it was read in;
    // read once every part is.
    struct Deferred {
        // The rows' whole amounts dated in the year and the period, the shares the rules moved the
        // bank by, and the parts without GST of both, each row's to the cent.
        enum Name { WholeYear, WholePeriod, ShareYear, SharePeriod, WholeNetYear, WholeNetPeriod, ShareNetYear, ShareNetPeriod, Count };
        // The group: its direction, rate and account.
        bool payment;
        double rate;
        QByteArray account;
        NamedSums<Name> of;

        // Adds a part of the same group (its key is this one's).
        Deferred& operator+=(const Deferred& part)
        {
            // Every member named: one added to Deferred stops the build here until it is added too.
            [[maybe_unused]] const auto& [samePayment, sameRate, sameAccount, sums] = part;
            of += sums;
            return *this;
        }
    };
    std::vector<Deferred> deferred;
    bool deferredRead = false;
    // An account's unpaid invoice lines of one ledger, as a part's statement gives them (never
    // added: each part's are taken as they stand).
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
