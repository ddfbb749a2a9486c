// The due scheduled payments run at every start-up: the query must not grow with the books. The
// file holds that many creditor invoice lines of ordinary invoices, ten years of monthly
// instalments of 20 schedules and the repayments of 10 loans, most of them posted.
#include "BenchDataFile.h"

#include "invoices/ScheduledPayments.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Fixed so that the due lines, and which instalments are written as paid, are the same on every
// run.
const QDate Today(2025, 6, 30);

void writeBooks(QSqlDatabase db, int rows)
{
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, [Date], Account, TotalDue, StillDue, TemplateNumber) "
              "VALUES (?, ?, ?, '4008', 110, ?, 0)");
    const QDate start(2015, 7, 1);
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        // Five lines go to each invoice: i = 5 to 9 go to invoice 2, and the first invoice gets
        // only four.
        q.addBindValue(1 + i / 5);
        q.addBindValue(start.addDays(i * 3650LL / rows).toString("yyyy-MM-dd"));
        // One line in seven is still due and the rest are paid.
        q.addBindValue(i % 7 == 0 ? 110.0 : 0.0);
        if (!q.exec()) qFatal("insert failed");
    }
    // Schedule lines are numbered on from the last ordinary line, so no LineNumber repeats.
    qint64 line = rows;
    for (int s = 1; s <= 20; ++s) {
        Db::exec(db, "INSERT INTO CInvoiceSchedules ([Number], PaymentType) VALUES (?, 'Cash')", {s});
        Db::exec(db, "INSERT INTO CInvoiceTemplates ([Number], Description, ScheduleNumber) VALUES (?, ?, ?)",
                 {s, QStringLiteral("Schedule %1").arg(s), s});
        for (int m = 0; m < 120; ++m) {
            // Instalments run monthly from 1 July 2015 to 1 June 2025. Only those before 30 May
            // 2025 are written as paid, so each schedule's last instalment stays due.
            const QDate d = start.addMonths(m);
            Db::exec(db,
                     "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, [Date], Account, TotalDue, StillDue, "
                     "TemplateNumber) VALUES (?, 0, ?, '4008', 110, ?, ?)",
                     {++line, d.toString("yyyy-MM-dd"), d < Today.addMonths(-1) ? 0.0 : 110.0, s});
        }
    }
    for (int l = 1; l <= 10; ++l) {
        Db::exec(db, "INSERT INTO CLoanSchedules ([Number], Description) VALUES (?, ?)", {l, QStringLiteral("Loan %1").arg(l)});
        for (int m = 0; m < 120; ++m) {
            const QDate d = start.addMonths(m);
            // Loan lines are numbered l * 1000 + m, so loan 3's sixth month is 3005. The same paid
            // rule leaves one repayment of 500 due on each loan.
            Db::exec(db,
                     "INSERT INTO CLoanScheduleLines (LineNumber, LoanNumber, [Date], Total, StillDue) VALUES (?, ?, ?, 500, ?)",
                     {l * 1000 + m, l, d.toString("yyyy-MM-dd"), d < Today.addMonths(-1) ? 0.0 : 500.0});
        }
    }
    t.commit();
    // Statistics are gathered after the commit, for SQLite's planner.
    Db::exec(db, "ANALYZE").finish();
}

void BM_DueAtStartup(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeBooks);
    QSqlDatabase db = env().Connection();
    int due = 0;
    for (auto _ : state) {
        due = int(ScheduledPayments::DueLines(db, Today).size());
        benchmark::DoNotOptimize(due);
    }
    state.counters["due"] = due;
}
// Five repetitions at each size, with only the aggregates of the five reported.
BENCHMARK(BM_DueAtStartup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    env().setUserName("Bench");
    // Initialize takes the benchmark flags, such as --benchmark_filter, out of the arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
