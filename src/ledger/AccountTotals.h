#pragma once

#include "ledger/TotalsCarry.h"
#include "ledger/TotalsOptions.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The account totals engine. For one user it writes a row per account of the chart into the
// scratch table ZAccountTotals: the account's amount for a period (FromDate to ToDate, both
// counted in full) and for the year to its end (YearStart to ToDate), from the cashbook, the
// accruals, the unpaid invoice lines and the opening balances, with the postings derived
// through the posting rules, tax, payroll and depreciation, and each account's amount rolled
// up into its parents. Callers read the rows afterwards (the budget reads Amount,
// the BAS RealAmount).
//
// A run is one transaction (joining the caller's): when a statement fails the run rolls back
// and raises DbError, so the user's previous results stay whole. Every statement keeps to the
// user's own scratch rows; besides them a run writes the proprietors' opening amount of the period
// it reads (TotalsClose, step 15: only when it changed) and, unless SkipDerivations, the user's
// depreciation totals. The asset and liability accounts open the period a run reads at what is
// typed for them or at what they held the day before it starts (ledger/TotalsCarry.h).
//
// Rows whose account is Null, empty or not in the chart count in one row of their own, under the
// empty code (kMissingAccount, ledger/TotalsOptions.h).
void CalculateAccountTotals(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options);

// The GST paid beyond what the accounts' rates give (prepaid GST) that a run of these dates and
// options counts in its period: what the statements move from the accounts to "TaxPaid", and
// what the BAS adds to 1B.
double ExtraTaxOfPeriod(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options);

// The account totals of consecutive months of a year in one run: month k runs from the day after
// month k - 1 ends (month 0 from YearStart) to MonthEnds[k]. The cashbook's ordinary rows, its
// accruals and the unpaid invoice lines are read once for all the months and summed by account
// and month; each month then takes the other steps as a run of that month alone
// (CalculateAccountTotals with the same YearStart and Options) takes them, and its figures are
// that run's (the same rows summed, in another order). Each month's rows are kept in the
// connection's temp.TotalsMonths (Month, Account, Amount, YTD: the account's first row) until the
// next run; ZAccountTotals holds the last month's. One transaction, as a run.
void CalculateMonthlyAccountTotals(QSqlDatabase db, const QString& Username, const QDate& YearStart,
    const QList<QDate>& MonthEnds, int Options);

// The parts of a run ReadAheadAccountTotals reads: the cashbook's ordinary rows dated in the range,
// the accrued rows that run into it, or the unpaid invoice lines dated in it.
enum class ReadAheadPart { OrdinaryRows, AccruedRows, UnpaidInvoiceLines };

// What a run of a year reads, read ahead a part at a time: the pages it needs come into the
// connection's cache and its statements are prepared, so the user's first run finds them there.
// One part of the rows of FromDate to ToDate, read by the statements of a run of the year
// starting at FromDate. Reads the data file and writes only the connection's own work tables (no
// transaction, no write lock): the user's results and the books stay as they were. Raises
// DbError.
// The accrued rows may be read for a part of the chart alone: the accounts whose rows (rowid) are
// from FirstAccountRow to before EndAccountRow (every account when EndAccountRow is 0).
void ReadAheadAccountTotals(QSqlDatabase db, const QString& Username, const QDate& FromDate, const QDate& ToDate,
    int Options, ReadAheadPart part, qint64 FirstAccountRow = 0, qint64 EndAccountRow = 0);

// A run of one day (Day to Day, the year starting that day) in a transaction rolled back at once:
// the steps a read-ahead does not reach are paged in and their statements prepared, and nothing
// is kept. It holds the data file's write lock for that moment alone (a short run: a day's rows),
// and not at all when another connection holds it (no wait: false). Outside a
// transaction only, and with no statement of the connection part-read (false).
bool TryAccountTotals(QSqlDatabase db, const QString& Username, const QDate& Day, int Options);

// The derivation of a closing the carry gathered in parts (TotalsCarry::Parts::Derive), in a
// transaction rolled back at once, as TryAccountTotals runs its day: false when the write lock is
// held elsewhere, the connection is in a transaction or part-reads a statement, or it failed.
bool TryCarriedClosing(QSqlDatabase db, TotalsCarry::Parts& parts);
