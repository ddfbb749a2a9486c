#include "ledger/AccountTotals.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsClose.h"
#include "ledger/TotalsCollect.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsRun.h"
#include "platform/Db.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace {

// Every run works its rows out again from the books, so its commits need not wait for the disk
// (RelaxedSync): a power cut can take back only the latest runs' rows.

// Steps 1 to 18 of a run; its rows written unless it only works out a period's closing.
void runSteps(TotalsRun& run, bool save = true)
{
    using namespace TotalsOptions;
    // What the run's period opens with where nothing is typed: worked out before anything here.
    TotalsCarry::Take(run);
    // 1. The user's previous results go; the run's own rows are written once, at the end. A table
    // that holds no one else's rows (the usual case) is emptied whole, which SQLite does without
    // visiting its rows.
    const QByteArray user = run.user.toUtf8();
    if (save)
    for (const char* table : {"ZAccountTotals", "ZAccountTotalsYTD",
             // Files of earlier versions kept a lookup of the accounts with rows here.
             "ZAccountLookup"}) {
        const QLatin1String name(table);
        RawStatement others = run.statement(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE Username IS NULL) OR EXISTS (SELECT 1 FROM %1 "
                           "WHERE Username < ?) OR EXISTS (SELECT 1 FROM %1 WHERE Username > ?)")
                .arg(name));
        others.bind(1, user);
        others.bind(2, user);
        const bool shared = others.step() && others.integer(0) != 0;
        RawStatement q = run.statement(shared ? QStringLiteral("DELETE FROM %1 WHERE Username = ?").arg(name)
                                              : QStringLiteral("DELETE FROM %1").arg(name));
        if (shared) q.bind(1, user);
        q.execute();
    }
    run.prepareWorkTables();

    TotalsCollect::OrdinaryTransactions(run);                        // 2
    // 3 and 4: under the tax forms' timing accrued rows counted whole in 2, and assets by their rows.
    const bool taxForms = run.has(TaxFormTiming);
    if (!taxForms) TotalsCollect::AccruedTransactions(run);                        // 3
    if (!run.has(SkipDerivations) && !taxForms) TotalsCollect::Depreciation(run); // 4
    TotalsCollect::BlankRows(run);                                   // 5: from here on every account has its row
    if (run.accrualsModel || !run.has(SkipOutstandingInvoices)) TotalsCollect::OutstandingInvoices(run); // 6
    // From here on every step reads every row.
    run.settleRows();
    if (!run.has(KeepTaxInclusive)) TotalsDerive::TaxExclusive(run);                                     // 7
    // 8: the statements below read the rows as they stand.
    if (!run.has(SkipDerivations)) TotalsDerive::PostingRules(run);            // 9
    if (!run.has(SkipDerivations)) TotalsDerive::CashTiming(run);              // 9b
    if (!run.has(SkipDerivations)) TotalsDerive::MissingAccounts(run);         // 9c
    if (!run.has(SkipDerivations) && !run.has(KeepTaxInclusive)) {             // 9d
        TotalsCollect::ExtraTax(run);
        TotalsDerive::ExtraTax(run);
    }
    TotalsDerive::InvoiceTax(run);                                             // 10
    if (!run.has(SkipWagesNetting)) TotalsDerive::WagesNetting(run);           // 11a
    if (!run.has(SkipPayrollProvisions)) TotalsDerive::PayrollProvisions(run); // 11b
    TotalsClose::RetainedEarnings(run);                                        // 12
    if (!taxForms) TotalsClose::DepreciationTotals(run);                       // 13
    TotalsDerive::CompanyTax(run);                                             // 14
    // 15 and 16: the tax forms count their range's own rows, never an opening (typed or carried)
    // of an account in their lists.
    if (!taxForms) {
        if (save) TotalsClose::ProprietorsOpeningBalance(run);                 // 15
        TotalsClose::OpeningBalances(run);                                     // 16
    }
    TotalsClose::KeepOwnAmounts(run);                                          // 17
    if (!save) return; // a period's closing: each account's own amounts
    TotalsClose::RollUp(run);                                                  // 18
    run.saveRows();
    TotalsCarry::Settled(run);
}

} // namespace

void TotalsCarry::RunSteps(TotalsRun& run) { runSteps(run, false); }

namespace {

// own: nothing but the run writes in its transaction, so what it works out of the periods before
// is kept beyond it.
void calculate(QSqlDatabase db, const QString& Username, const QDate& YearStart, const QDate& FromDate,
    const QDate& ToDate, int Options, bool own)
{
    RelaxedSync sync(db);
    Transaction tx(db);
    TotalsRun run(db, Username, YearStart, FromDate, ToDate, Options);
    run.ownTransaction = own;
    runSteps(run);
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
    int Options, ReadAheadPart part)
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
        if (!run.has(TotalsOptions::TaxFormTiming)) TotalsCollect::AccruedTransactions(run);
        break;
    case ReadAheadPart::UnpaidInvoiceLines:
        TotalsCollect::BlankRows(run);
        if (run.accrualsModel || !run.has(TotalsOptions::SkipOutstandingInvoices)) TotalsCollect::OutstandingInvoices(run);
        break;
    }
    run.finishStatements();
}

bool TryAccountTotals(QSqlDatabase db, const QString& Username, const QDate& Day, int Options)
{
    if (Db::inTransaction(db)) return false;
    sqlite3* h = RawStatement::handleOf(db);
    if (!h) return false;
    // A statement of the connection part-read (a list a screen reads as it scrolls) could be cut
    // off by the rollback: no run then.
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s)) return false;
    // No wait for another connection's write lock: the busy timeout is off for the moment, and
    // back on every way out.
    QSqlQuery timeout = Db::exec(db, QStringLiteral("PRAGMA busy_timeout"));
    const int waits = timeout.next() ? timeout.value(0).toInt() : 0;
    timeout.finish();
    sqlite3_busy_timeout(h, 0);
    const auto waitAgain = qScopeGuard([h, waits] { sqlite3_busy_timeout(h, waits); });
    try {
        // Never committed: the guard rolls the run back on every way out, an exception included.
        // The transaction is the run's alone, so the closing figures it works out of the periods
        // before are kept for the runs after it.
        Transaction tx(db);
        calculate(db, Username, Day, Day, Day, Options, true);
        return true;
    } catch (const AppError&) { // the lock was taken, or the run failed
        return false;
    }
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
        runSteps(run);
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
