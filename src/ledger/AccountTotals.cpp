#include "ledger/AccountTotals.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsRun.h"
#include "ledger/TotalsSteps.h"
#include "platform/Db.h"

#include <QScopeGuard>
#include <functional>
#include <sqlite3.h>

namespace {

// Every run works its rows out again from the books, so its commits need not wait for the disk
// (RelaxedSync): a power cut can take back only the latest runs' rows.

// own: nothing but the run writes in its transaction, so what it works out of the periods before
// is kept beyond it.
void calculate(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options, bool own)
{
    RelaxedSync sync(db);
    Transaction tx(db);
    TotalsRun run(db, Username, YearStart, FromDate, ToDate, Options);
    run.ownTransaction = own;
    TotalsSteps::Run(run);
    run.finishStatements();
    tx.commit();
}

} // namespace

void CalculateAccountTotals(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options)
{
    calculate(db, Username, YearStart, FromDate, ToDate, Options, !Db::inTransaction(db));
}

void ReadAheadAccountTotals(QSqlDatabase db, const QString& Username, const QDate& FromDate, const QDate& ToDate,
    int Options, ReadAheadPart part, qint64 FirstAccountRow, qint64 EndAccountRow)
{
    // A run of this part alone reads its rows by the same statements as a run of the whole year
    // (the year starting at FromDate).
    TotalsRun run(db, Username, FromDate, FromDate, ToDate, Options);
    run.prepareWorkTables();
    switch (part) {
    case ReadAheadPart::OrdinaryRows:
        TotalsCollect::OrdinaryTransactions(run);
        break;
    case ReadAheadPart::AccruedRows:
        if (run.has(TotalsOptions::TaxFormTiming)) break;
        if (EndAccountRow > 0) {
            // The same rows as step 3 reads, account by account, for a part of the chart.
            TotalsCollect::Gathered read;
            TotalsCollect::GatherAccrued(run, FirstAccountRow, EndAccountRow, read);
        } else {
            TotalsCollect::AccruedTransactions(run);
        }
        break;
    case ReadAheadPart::UnpaidInvoiceLines:
        TotalsCollect::BlankRows(run);
        if (run.accrualsModel || !run.has(TotalsOptions::SkipOutstandingInvoices)) TotalsCollect::OutstandingInvoices(run);
        break;
    }
    run.finishStatements();
}

namespace {

// Does work in a transaction of its own that is never committed: the guard rolls it back on every
// way out, an exception included. The transaction is the work's alone, so the closing figures it
// works out of the periods before are kept for the runs after it. It holds the data file's write
// lock for that moment alone, and not at all when another connection holds it (false, no wait).
// Outside a transaction only, and with no statement of the connection part-read (false).
bool rolledBack(QSqlDatabase db, const std::function<void()>& work)
{
    if (Db::inTransaction(db)) return false;
    sqlite3* h = RawStatement::handleOf(db);
    if (!h) return false;
    // A statement of the connection part-read (a list a screen reads as it scrolls) could be cut
    // off by the rollback: no run then.
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s)) return false;
    // No wait for another connection's write lock, and the connection's own wait back after.
    const NoWait noWait(db);
    // However the work ends, none of its statements is left part-read (none was before it): one
    // would hold the file as it was when it was read, and the connection's next save would be
    // refused at once as soon as another user had saved.
    const auto resetStatements = qScopeGuard([h] {
        for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
            if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
    });
    try {
        Transaction tx(db);
        work();
        return true;
    } catch (const AppError&) { // the lock was taken, or the work failed
        return false;
    }
}

} // namespace

bool TryAccountTotals(QSqlDatabase db, const QString& Username, const QDate& Day, int Options)
{
    return rolledBack(db, [&] { calculate(db, Username, Day, Day, Day, Options, true); });
}

bool TryCarriedClosing(QSqlDatabase db, TotalsCarry::Parts& parts)
{
    return rolledBack(db, [&] { parts.Derive(db); });
}

double ExtraTaxOfPeriod(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options)
{
    TotalsRun run(db, Username, YearStart, FromDate, ToDate, Options);
    TotalsCollect::ExtraTax(run);
    TotalsSql::Sum sum;
    for (const TotalsRun::ExtraTax& e : run.extraTax) sum.add(e.period);
    run.finishStatements();
    return sum.total();
}

void CalculateMonthlyAccountTotals(QSqlDatabase db, const QString& Username, const QDate& YearStart,
    const QList<QDate>& MonthEnds, int Options)
{
    RelaxedSync sync(db);
    Transaction tx(db);
    {
        TotalsRun whole(db, Username, YearStart, YearStart, MonthEnds.isEmpty() ? YearStart : MonthEnds.last(), Options);
        TotalsCollect::MonthSums(whole, MonthEnds);
        whole.run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsMonths (Month INTEGER, Account TEXT COLLATE NOCASE, "
                                 "Amount REAL, YTD REAL, PRIMARY KEY (Month, Account)) WITHOUT ROWID"));
        whole.run(QStringLiteral("DELETE FROM temp.TotalsMonths"));
    }
    QDate from = YearStart;
    for (int k = 0; k < MonthEnds.size(); ++k) {
        TotalsRun run(db, Username, YearStart, from, MonthEnds[k], Options);
        run.month = k;
        TotalsSteps::Run(run);
        // Each account's first row, read in one pass over the user's rows by account: with MIN(),
        // the other columns are the ones of that row.
        run.run(QStringLiteral("INSERT INTO temp.TotalsMonths (Month, Account, Amount, YTD) SELECT ?, Account, Amount, YTD "
                               "FROM (SELECT Account, Amount, YTD, MIN(rowid) FROM ZAccountTotals WHERE Username = ? "
                               "AND Account IS NOT NULL GROUP BY Account)"),
            {k, run.user});
        from = MonthEnds[k].addDays(1);
    }
    tx.commit();
}
