// Reversing an invoice payment of many lines beside paying it: the reversal within twice the
// payment's time at each size. The file holds 100,000 cashbook rows over ten years (the first
// argument) on accounts of their own; each case pays, or reverses a payment of, a debtor invoice
// of 1,000, 3,000 or 10,000 lines of $10 with $11 of freight (the second argument), everything it
// writes rolled back after it.

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "cashbook/Reversal.h"
#include "invoices/InvoicePayment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Fixed times for the payment and its reversal, sixteen days apart, so every iteration writes the
// same rows.
const QDateTime kPaid(QDate(2025, 3, 4), QTime(9, 30));
const QDateTime kReversed(QDate(2025, 3, 20), QTime(10, 0));
// The one debtor invoice each case writes, pays and reverses; the payment's invoice text and the
// check after the reversal both use this number.
constexpr qint64 kInvoice = 7;

// Rows are numbered 1 to rows: two in three are payments on 4008 and every third is a receipt on
// 1002, all committed in one transaction.
void writeRows(QSqlDatabase db, int rows)
{
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, "
              "Amount, AmountMultiplier, Payment, ReferenceNumber) VALUES (?, 0, ?, ?, 'EFT', 'Rent and sales', ?, ?, ?, ?, 0)");
    const QDate start(2015, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        // Dates are scattered over ten years rather than written in order: i = 1 gives 7919 % 3650
        // = 619 days after 1 January 2015.
        const QString date = start.addDays(int((qint64(i) * 7919) % 3650)).toString("yyyy-MM-dd");
        const bool payment = i % 3 != 0;
        q.addBindValue(i);
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(payment ? "4008" : "1002");
        q.addBindValue(double(i % 500) + 0.5);
        q.addBindValue(payment ? -1 : 1);
        q.addBindValue(payment ? 1 : 0);
        if (!q.exec()) qFatal("insert failed");
    }
    tx.commit();
    // The Transaction counter carries on after the last Number written, at rows + 1.
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'Transaction'", {rows + 1});
    // ANALYZE runs after the commit so SQLite's planner has statistics on the full table.
    Db::exec(db, "ANALYZE").finish();
}

// The invoice of that many lines of $10, all due, and $11 of freight.
void writeInvoice(QSqlDatabase db, int lines)
{
    // Freight 10 with FreightTax 1 makes the $11 of freight, so an invoice of 1,000 lines owes
    // 10,011.
    Db::exec(db, "INSERT INTO DInvoices ([Number], [Date], Client, Freight, FreightTax) VALUES (?, '2025-03-01', 'ACME', 10, 1)",
             {kInvoice});
    QSqlQuery q(db);
    q.prepare("INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, TotalDue, "
              "StillDue) VALUES (?, ?, '2025-03-01', '2025-03-01', 'Widget', '1001', 10, 10)");
    for (int i = 1; i <= lines; ++i) {
        q.addBindValue(i);
        q.addBindValue(kInvoice);
        if (!q.exec()) qFatal("insert failed");
    }
}

// Posts one EFT payment of the whole amount from account 1001, dated kPaid. On any other outcome
// the case is marked with the result's text, but the parent number is still returned.
qint64 pay(benchmark::State& state, QSqlDatabase db, int lines)
{
    InvoicePayment::Request r;
    r.ledger = InvoiceLedger::Ledger::Debtors;
    r.invoiceNumber = kInvoice;
    r.invoiceText = QString::number(kInvoice);
    r.amountText = QString::number(lines * 10 + 11);
    r.dateText = "04/03/2025";
    r.type = "EFT";
    r.details = "Acme (invoice 7";
    r.account = "1001";
    r.option = 1;
    const InvoicePayment::Result res = InvoicePayment::Post(db, r, 0, env().UserName(), kPaid);
    if (res.outcome != InvoicePayment::Outcome::Posted) state.SkipWithError(qPrintable(res.text));
    return res.parent;
}

void useFile(int rows) { UseBenchFile(rows, writeRows); }

void BM_PayInvoice(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const int lines = int(state.range(1));
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        // Only the payment is timed: opening the outer transaction and writing the invoice happen
        // while timing is paused.
        state.PauseTiming();
        Transaction outer(db);
        writeInvoice(db, lines);
        state.ResumeTiming();
        pay(state, db, lines);
        state.PauseTiming();
        // The rollback undoes both the invoice and the payment, so each iteration starts from the
        // file as written.
        outer.rollback();
        state.ResumeTiming();
    }
}

void BM_ReverseInvoicePayment(benchmark::State& state)
{
    useFile(int(state.range(0)));
    const int lines = int(state.range(1));
    QSqlDatabase db = env().Connection();
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Transaction outer(db);
        writeInvoice(db, lines);
        // The payment is written untimed, and only Reversal::Reverse is measured.
        const qint64 payment = pay(state, db, lines);
        state.ResumeTiming();
        written = Reversal::Reverse(db, payment, false, env().UserName(), kReversed).size();
        state.PauseTiming();
        // The reversal must leave every line due again: 1,000 lines total 10,000, with the freight
        // not counted.
        if (Db::scalar(db, "SELECT TOTAL(StillDue) FROM DInvoiceLines WHERE InvoiceNumber = ?", {kInvoice}).toDouble() != lines * 10)
            state.SkipWithError("the lines are not due again");
        outer.rollback();
        state.ResumeTiming();
    }
    // The count of what the last reversal returned.
    state.counters["rows"] = double(written);
}

// One pass each on the 100,000-row file, at 1,000, 3,000 and 10,000 lines.
BENCHMARK(BM_PayInvoice)->Args({100000, 1000})->Args({100000, 3000})->Args({100000, 10000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReverseInvoicePayment)->Args({100000, 1000})->Args({100000, 3000})->Args({100000, 10000})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
