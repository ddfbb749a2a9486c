// Posting a patient bill (BillPosting) on a practice whose Medicare and veterans' day invoices
// already hold 10,000, 100,000 or 1,000,000 lines (the argument), on the upgraded layout: the day
// invoices of two years, one per payer and day, written through the invoice posting with the
// references the bills' lines give them. A case opens a bill of four lines on a day of those
// invoices (Medicare, the gap, the veterans' and the patient's account) and times its first Post,
// or its re-post as the bill panel asks it (the refusal first, then the posting).
//
// --plan prints, for the file of 100,000 lines, the query plan of every statement a first post, a
// re-post, the invoice shown for a bill and a bill line's deletion run on the invoice lines (taken
// from the connection as they run), and ends there.

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "PatientsData.h"
#include "StatementPlans.h"
#include "cashbook/InvoicePosting.h"
#include "medical/BillPosting.h"
#include "medical/BillRules.h"
#include "medical/BillStore.h"
#include "medical/PractitionerColumns.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"

#include <QApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kFirstDay(2024, 1, 1);
constexpr int kDays = 730;
constexpr int kPatients = 200;

// The payers' day invoices of two years, lineCount lines spread evenly over them, each line
// referring to a bill line number of its own as a posted bill's line does.
void writeDayLines(QSqlDatabase db, int lineCount)
{
    Transaction tx(db);
    WritePayers(db);
    const Practitioners::Added a = Practitioners::Add(db);
    if (a.Outcome != Practitioners::AddOutcome::Added) qFatal("practitioner not added");
    Practitioners::Rename(db, a.Practitioner.Number, QStringLiteral("Dr A"));
    const QString account = BillStore::PractitionerAccount(db, a.Practitioner.Number);
    WritePatients(db, kPatients);

    InvoicePosting posting(db, InvoicePosting::Ledger::Debtors, QString());
    const qint64 firstReference = Counters::Reserve(db, CounterName::BillLine, lineCount);
    qint64 written = 0;
    for (int d = 0; d < kDays; ++d) {
        const QDate day = kFirstDay.addDays(d);
        // Medicare's invoice of the day takes three of its lines in four.
        const qint64 dayEnd = qint64(lineCount) * (d + 1) / kDays;
        const qint64 medicareEnd = written + (dayEnd - written) * 3 / 4;
        for (const auto& [payer, end] : {std::pair{"MEDI", medicareEnd}, {"DVA", dayEnd}}) {
            const qint64 invoice = posting.AddInvoice({.Date = day, .Client = QString::fromLatin1(payer)});
            for (; written < end; ++written) {
                InvoiceLineRow line;
                line.Date = day;
                line.Description = QStringLiteral("Item 23 (Patient %1)").arg(written % kPatients);
                line.Account = account;
                line.TotalDue = line.StillDue = line.Price = 38.75;
                line.Tax = 0.0;
                line.ReferenceNumber = QString::number(firstReference + written);
                posting.AddLine(invoice, line);
            }
        }
    }
    posting.Commit();
    tx.commit();
}

void useFile(int lines) { UseBenchFile(lines, writeDayLines); }

// A new bill of four lines on a day of the file (a slot of its own), as the bill panel stores it.
qint64 newBill(QSqlDatabase db, QDate* day)
{
    static int opened = 0;
    const int slotCount = int(Timesheets::SlotTimes().size());
    *day = kFirstDay.addDays(kDays / 2 + opened / slotCount);
    const qint64 sheet = Timesheets::SheetFor(db, *day);
    const qint64 slot =
        Db::scalar(db, "SELECT LineNumber FROM MTimesheetLines WHERE SheetNumber = ? ORDER BY [Time] LIMIT 1 OFFSET ?",
                   {sheet, opened % slotCount})
            .toLongLong();
    ++opened;
    const PractitionerColumns columns = PractitionerColumns::Read(db);
    const std::optional<BillStore::Bill> bill =
        BillStore::Open(db, sheet, slot, &columns.columns()[0], QStringLiteral("Patient %1").arg(opened % kPatients));
    if (!bill) qFatal("bill not opened");
    const QString account = BillStore::PractitionerAccount(db, columns.columns()[0].Number);
    Transaction tx(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, Description, BillCode, Fee, Medicare, Gap, Repat, "
              "Total, Account) VALUES (?, ?, '23', 'Consultation', ?, ?, ?, ?, ?, ?, ?)");
    for (const char* code : {"BB - Medicare", "PP - Gap", "BB - Repat", "PP - Account"}) {
        BillRules::Line l;
        l.BillCode = QString::fromLatin1(code);
        l.Fee = 55;
        l.Medicare = 38.75;
        l.Gap = l.Fee - l.Medicare;
        l.Repat = 45;
        BillRules::SetBillLineTotal(l, l.BillCode);
        const QVariantList values{bill->Number, Counters::Next(db, CounterName::BillLine), l.BillCode, l.Fee, l.Medicare,
                                  l.Gap, l.Repat, l.Total, account};
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) qFatal("bill line failed: %s", qPrintable(q.lastError().text()));
    }
    tx.commit();
    return bill->Number;
}

// The re-post as the bill panel runs it: the refusal asked first, then the posting.
BillPosting::Result repost(QSqlDatabase db, qint64 bill, qint64 invoice, const QDate& day)
{
    const QString refusal = BillPosting::RepostRefusal(db, bill, invoice, day);
    if (!refusal.isEmpty()) qFatal("re-post refused: %s", qPrintable(refusal));
    return BillPosting::Post(db, bill, invoice, day);
}

// A bill's first posting.
void BM_PostBill(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        state.PauseTiming();
        QDate day;
        const qint64 bill = newBill(db, &day);
        state.ResumeTiming();
        const BillPosting::Result r = BillPosting::Post(db, bill, 0, day);
        if (!r.Ok) state.SkipWithError(qPrintable(r.Error));
    }
}

// The same bill posted again.
void BM_RepostBill(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    QDate day;
    const qint64 bill = newBill(db, &day);
    BillPosting::Result r = BillPosting::Post(db, bill, 0, day);
    for (auto _ : state) {
        if (!r.Ok) {
            state.SkipWithError(qPrintable(r.Error));
            break;
        }
        r = repost(db, bill, r.InvoiceNumber, day);
    }
}

BENCHMARK(BM_PostBill)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepostBill)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void printPlans()
{
    useFile(100000);
    QSqlDatabase db = env().Connection();
    QDate day;
    const qint64 bill = newBill(db, &day);
    qint64 invoice = 0;
    const qint64 line = Db::scalar(db, "SELECT MIN(LineNumber) FROM MBillLines WHERE BillNumber = ?", {bill}).toLongLong();
    const struct {
        const char* what;
        std::function<void()> work;
    } steps[] = {
        {"Post", [&] { invoice = BillPosting::Post(db, bill, 0, day).InvoiceNumber; }},
        {"Re-post", [&] { invoice = repost(db, bill, invoice, day).InvoiceNumber; }},
        {"InvoiceToShow", [&] { BillPosting::InvoiceToShow(db, bill, 0); }},
        {"DeleteBillLine", [&] { BillPosting::DeleteBillLine(db, line); }},
    };
    for (const auto& step : steps) {
        const QStringList statements = StatementsNaming(db, QStringLiteral("DInvoiceLines"), step.work);
        std::printf("== %s\n", step.what);
        PrintPlans(db, statements);
    }
}

} // namespace

int main(int argc, char** argv) { return RunPlansOrBenchmarks(argc, argv, printPlans); }
