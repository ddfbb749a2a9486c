// The loan screen's two writes that touch many rows: a change of interest rate over a 30-year
// monthly loan (360 lines), and the removal of a loan whose 120 repayments were posted, with its
// cashbook rows. Each runs on a file of 100,000 and one of 1,000,000 cashbook rows (the argument),
// many of which name other records by number.
#include "BenchDataFile.h"

#include "documents/LoanPayments.h"
#include "documents/LoanStore.h"
#include "documents/LoanWriter.h"
#include "invoices/ScheduledPayments.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The fixed clock passed to every loan write, so each run dates its rows alike.
const QDateTime Now(QDate(2026, 6, 30), QTime(9, 0));

// Builds the cashbook rows UseBenchFile stores in the file. Row n is dated start + n * 3650 / rows
// days, so at 100,000 rows row 50,000 falls 1,825 days after 1 July 2016. Its reference code
// cycles through the four codes by n % 4.
void writeCashbook(QSqlDatabase db, int rows)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, AmountMultiplier, "
              "Payment, ReferenceCode, ReferenceNumber) VALUES (?, 0, ?, ?, 'Supplies', '4001', 10, -1, 1, ?, ?)");
    static const char* codes[] = {"INV", "LOANPMT", "PAYG", "LOAN"};
    const QDate start(2016, 7, 1);
    for (int n = 1; n <= rows; ++n) {
        const QString date = start.addDays(n * 3650LL / rows).toString(Qt::ISODate);
        q.bindValue(0, n);
        q.bindValue(1, date);
        q.bindValue(2, date);
        q.bindValue(3, codes[n % 4]);
        q.bindValue(4, 100000 + n % 5000); // numbers no loan of the benchmark has
        if (!q.exec()) qFatal("insert failed");
    }
    // Moves the counter named 'Transaction' to rows + 1, the first number after the file's own
    // rows, so rows numbered from it later do not reuse 1..rows.
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'Transaction' COLLATE NOCASE", {rows + 1});
    // The lender that loanOf names.
    Db::exec(db, "INSERT INTO BClients ([Number], [Name]) VALUES ('BANK01', 'Big Bank')");
    tx.commit();
    // Runs after the commit so the planner has statistics for the filled tables.
    Db::exec(db, "ANALYZE").finish();
}

// A loan request that differs only by its count of lines, which also goes into its name.
LoanWriter::Request loanOf(int months)
{
    LoanWriter::Request r;
    r.name = QStringLiteral("Premises %1").arg(months);
    r.lender = "BANK01";
    r.loanType = "Commercial Mortgage";
    r.paymentType = "Direct Debit";
    r.principal = "$500,000.00";
    r.residual = "$0.00";
    r.rate = "6.5";
    r.startDate = "01/07/2016";
    r.number = QString::number(months);
    r.frequency = "1";
    r.unit = 2;
    r.paymentTime = "arrears";
    return r;
}

void BM_RateChangeOf360Lines(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeCashbook);
    QSqlDatabase db = env().Connection();
    // Created once, untimed; each iteration then changes only the rate of this one loan.
    const LoanWriter::Created loan = LoanWriter::Create(db, loanOf(360), env().UserName(), Now);
    LoanStore::RateChangeRequest r;
    r.loan = loan.loan;
    r.effectiveDate = "01/07/2016";
    r.loanType = "Commercial Mortgage";
    r.paymentTime = "arrears";
    r.residual = "$0.00";
    r.unit = "m";
    int i = 0;
    for (auto _ : state) {
        // Alternates 7.25% (odd i) and 6.5 (even i), so each call sets a rate other than the
        // current one. A false return marks the run with an error.
        r.newRate = (++i % 2) ? "7.25%" : "6.5";
        if (!LoanStore::ChangeRate(db, r)) state.SkipWithError("nothing changed");
    }
    state.counters["lines"] = double(loan.lines.size());
}
// Five repetitions, of which only the aggregates are reported.
BENCHMARK(BM_RateChangeOf360Lines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RemoveLoanWith120PostedRepayments(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeCashbook);
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: a new 120-line loan with every line paid in one transaction, so only RemoveLoan
        // is timed.
        const LoanWriter::Created loan = LoanWriter::Create(db, loanOf(120), env().UserName(), Now);
        {
            Transaction tx(db);
            for (qint64 line : loan.lines) LoanPayments::PayLoanScheduleLine(db, line, env().UserName(), Now);
            tx.commit();
        }
        state.ResumeTiming();
        LoanStore::RemoveLoan(db, loan.loan);
    }
}
// A fixed ten iterations, since each one builds and posts a whole loan first.
BENCHMARK(BM_RemoveLoanWith120PostedRepayments)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before any benchmark runs, since the loan writes read env().UserName().
    env().setUserName("Bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
