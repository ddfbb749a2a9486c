// The banking of the cash drawer at scale, on the upgraded layout: a cashbook of 100,000 and one
// of 1,000,000 rows (the argument) over ten years, a tenth of them drawer takings and a tenth
// payments of invoices a patient bill was posted to (each a parent with its child and allocation),
// nearly all banked long ago; the last day has its drawer takings still to bank. Goals, each under
// 100 ms: "Consolidate" (the candidates and the totals) and "Bank" (the whole banking, rolled back
// each time so every run starts from the same file). "BankDrawer" banks a day of many drawer rows
// (the second argument: 10,000 and 50,000) on the book of 100,000: the time grows with the rows,
// no faster (goal: 50,000 rows within 10 times the time of 10,000).

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "ledger/AccountAmount.h"
#include "medical/Banking.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const QDate kFirstDay(2015, 1, 1);
constexpr int kDays = 3653;
const QDate kLastDay = kFirstDay.addDays(kDays - 1);

void writeBook(QSqlDatabase db, qint64 rows)
{
    Transaction tx(db);
    QSqlQuery row(db), paid(db), bill(db);
    row.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, Amount, "
                "AmountMultiplier, Payment, CashDraw, BankedCashDraw, BankedDate, ReferenceCode, ReferenceNumber, HasChildren) "
                "VALUES (?, ?, ?, ?, ?, ?, '1004', ?, 1, 0, ?, ?, ?, ?, ?, ?)");
    paid.prepare("INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (?, ?, ?, ?)");
    bill.prepare("INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client, InvoiceNumber, Posted) "
                 "VALUES (?, 1, 1, 0, 'Patient', ?, 1)");
    auto add = [&row](qint64 number, qint64 parent, const QString& date, const QString& type, double amount, bool drawer,
                      bool banked, const QVariant& code, qint64 reference, bool children) {
        const QVariantList values{number, parent, date, date, type, QStringLiteral("Row %1").arg(number), amount, drawer ? 1 : 0,
                                  banked ? 1 : 0, banked ? QVariant(date) : QVariant(), code, reference, children ? 1 : 0};
        for (int i = 0; i < values.size(); ++i) row.bindValue(i, values[i]);
        if (!row.exec()) qFatal("row failed");
    };
    const char* const types[] = {"Cash", "Cheque", "EFT"};
    qint64 invoice = 0;
    for (qint64 n = 1; n <= rows; ++n) {
        const QDate day = kFirstDay.addDays(int((n - 1) * kDays / rows));
        const QString date = day.toString(Qt::ISODate);
        const bool today = day == kLastDay;
        const double amount = double(n % 300) + 0.5;
        if (n % 10 == 0) {
            add(n, 0, date, n % 20 == 0 ? "Cash" : "Cheque", amount, true, !today, QVariant(), 0, false);
        } else if (n % 10 == 5 && n < rows) {
            // A bill's invoice paid: the parent, its child and the allocation; a few cheques never banked.
            ++invoice;
            const QString type = QString::fromLatin1(types[invoice % 3]);
            const bool banked = type != QLatin1String("EFT") && !today && n % 10000 != 5;
            add(n, 0, date, type, amount, false, banked, QStringLiteral("DINV"), invoice, true);
            add(n + 1, n, date, type, amount, false, false, QStringLiteral("DINVLINE"), invoice, false);
            const QVariantList p{invoice, n + 1, invoice, amount}, b{invoice, invoice};
            for (int i = 0; i < p.size(); ++i) paid.bindValue(i, p[i]);
            for (int i = 0; i < b.size(); ++i) bill.bindValue(i, b[i]);
            if (!paid.exec() || !bill.exec()) qFatal("payment failed");
            ++n;
        } else {
            add(n, 0, date, n % 3 ? "EFT" : "Cash", amount, false, false, QVariant(), 0, false);
        }
    }
    Db::exec(db, "INSERT INTO MTimesheets ([Number], [Date], OpeningCash, IntroducedCash) VALUES (1, ?, 100, 10)",
             {kLastDay.toString(Qt::ISODate)});
    Db::exec(db, "INSERT OR REPLACE INTO UNumbers (Counter, NextNumber) VALUES ('Transaction', ?), ('bill', ?)",
             {rows + 10, invoice + 10});
    tx.commit();
}

void useFile(int rows) { UseBenchFile(rows, [](QSqlDatabase db, int n) { writeBook(db, n); }); }

// The book of bookRows with drawer more takings on its last day, half in cash and half in cheques,
// none banked yet.
void useDrawerFile(int bookRows, int drawer)
{
    UseBenchFile(
        drawer,
        [bookRows](QSqlDatabase db, int n) {
            writeBook(db, bookRows);
            Transaction tx(db);
            QSqlQuery row(db);
            row.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, "
                        "Amount, AmountMultiplier, Payment, CashDraw, BankedCashDraw, HasChildren) "
                        "VALUES (?, 0, ?, ?, ?, ?, '1004', ?, 1, 0, 1, 0, 0)");
            const QString day = kLastDay.toString(Qt::ISODate);
            const qint64 first = bookRows + 100;
            for (qint64 i = 0; i < n; ++i) {
                const QVariantList values{first + i, day, day, i % 2 ? "Cheque" : "Cash", QStringLiteral("Taking %1").arg(i),
                                          double(i % 200) + 0.25};
                for (int k = 0; k < values.size(); ++k) row.bindValue(k, values[k]);
                if (!row.exec()) qFatal("drawer row failed");
            }
            Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'Transaction'", {first + n + 10});
            tx.commit();
        },
        {}, QStringLiteral("-drawer-%1").arg(bookRows));
}

void BM_Consolidate(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    Banking::View v;
    for (auto _ : state) benchmark::DoNotOptimize(v = Banking::Consolidate(db, kLastDay, 100, 10));
    if (v.TotalCash <= 110) state.SkipWithError("the day's cash was not found");
    state.counters["lines"] = double(v.Lines.size());
}

// The banking of the last day with every listed line ticked, rolled back each time.
void bankLastDay(benchmark::State& state, QSqlDatabase db)
{
    const Banking::View v = Banking::Consolidate(db, kLastDay, 100, 10);
    Banking::Request r;
    r.day = kLastDay;
    r.sheet = 1;
    r.openingCash = 100;
    r.pettyCash = 10;
    r.bankedCash = v.BankedCash - 50;
    for (const Banking::Line& l : v.Lines) r.lines << qMakePair(l.Number, true);
    qint64 banked = 0;
    for (auto _ : state) {
        Transaction outer(db);
        const Banking::Result result = Banking::Bank(db, r, env().UserName(), QDateTime(kLastDay, QTime(17, 0)));
        if (!result.ok) state.SkipWithError(qPrintable(result.error));
        state.PauseTiming();
        banked = Db::scalar(db, "SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = ?", {result.bankRow}).toLongLong();
        state.ResumeTiming();
        outer.rollback();
    }
    state.counters["banked"] = double(banked);
}

void bankKeptMonths(benchmark::State& state, QSqlDatabase db)
{
    // The months of the file's accounts summed and kept once, as the first audit row after the
    // upgrade does for its account: each banking below is rolled back, and would sum them all again.
    {
        QStringList accounts;
        QSqlQuery q = Db::exec(db, "SELECT DISTINCT Account FROM BAccountMonths WHERE Amount IS NULL");
        while (q.next()) accounts << q.value(0).toString();
        q.finish();
        for (const QString& account : accounts) GetAccountTotal(db, account, kLastDay);
    }
    bankLastDay(state, db);
}

void BM_Bank(benchmark::State& state)
{
    useFile(int(state.range(0)));
    bankKeptMonths(state, env().Connection());
}

void BM_BankDrawer(benchmark::State& state)
{
    useDrawerFile(int(state.range(0)), int(state.range(1)));
    bankKeptMonths(state, env().Connection());
}

BENCHMARK(BM_Consolidate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Bank)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BankDrawer)->Args({100000, 10000})->Args({100000, 50000})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
