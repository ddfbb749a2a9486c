// The "Practitioner Income" report of the medical edition (MedicalBilling) at scale, on the
// upgraded layout: eight practitioners' day sheets over a year, with bills opened, given their
// lines and posted as the bill panel does it, 100,000 and 1,000,000 bill lines (the argument) in
// all, nine bills in ten posted. The report's model is built as the report command builds it (the
// registered builder's Stream) and every row read, for a month and for the year, listed by line
// (detail) and summed by practitioner (summary).
//
// --plan prints, for the file of 100,000 lines, the query plan of every statement the builder runs
// on the bill lines (taken from the connection as the builder runs them), and ends there.

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "PatientsData.h"
#include "StatementPlans.h"
#include "medical/BillPosting.h"
#include "medical/BillRules.h"
#include "medical/BillStore.h"
#include "medical/MedicalReports.h"
#include "medical/PractitionerColumns.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/ReportBuilder.h"

#include <QApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kFirstDay(2025, 1, 1);
constexpr int kDays = 365;
constexpr int kPatients = 500;

// The billing codes of the lines, in the mix of a practice: mostly the patient's account, then
// Medicare bulk-billing, the gap, veterans' affairs and cash.
const char* codeOf(qint64 n)
{
    static const char* const codes[] = {"PP - Account", "BB - Medicare", "PP - Account", "BB - Medicare", "PP - Gap",
                                        "PP - Account", "BB - Medicare", "BB - Repat",   "PP - Cash",     "PP - Account"};
    return codes[n % 10];
}

void writePractice(QSqlDatabase db, int lineCount)
{
    Transaction tx(db);
    WritePayers(db);
    for (int i = 0; i < 8; ++i) {
        const Practitioners::Added a = Practitioners::Add(db);
        if (a.Outcome != Practitioners::AddOutcome::Added) qFatal("practitioner not added");
        Practitioners::Rename(db, a.Practitioner.Number, QStringLiteral("Dr %1").arg(QChar('A' + i)));
    }
    const PractitionerColumns columns = PractitionerColumns::Read(db);
    const int practitioners = columns.count();
    QList<QString> accounts;
    for (const PractitionerColumns::Column& c : columns.columns()) accounts << BillStore::PractitionerAccount(db, c.Number);

    WritePatients(db, kPatients);

    // The year's sheets with their slots, each slot's line number by day.
    const int slotCount = int(Timesheets::SlotTimes().size());
    QList<qint64> sheets;
    QList<QList<qint64>> slotLines;
    for (int d = 0; d < kDays; ++d) {
        const qint64 sheet = Timesheets::CreateTimesheet(db, kFirstDay.addDays(d));
        sheets << sheet;
        QList<qint64> lines;
        QSqlQuery q = Db::exec(db, "SELECT LineNumber FROM MTimesheetLines WHERE SheetNumber = ? ORDER BY [Time]", {sheet});
        while (q.next()) lines << q.value(0).toLongLong();
        if (lines.size() != slotCount) qFatal("a sheet without its slots");
        slotLines << lines;
    }

    // The bills, spread evenly over the year's appointments, each with its lines as the panel
    // stores them (the Total as the code charges it, the practitioner's income account).
    const int perBill = lineCount > 200000 ? 8 : 4;
    const qint64 bills = lineCount / perBill;
    const qint64 spots = qint64(kDays) * slotCount * practitioners;
    if (bills > spots) qFatal("more bills than appointments");
    QSqlQuery line(db);
    line.prepare("INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, Description, BillCode, Fee, Medicare, Gap, Repat, "
                 "Total, Account) VALUES (?, ?, ?, 'Consultation', ?, ?, ?, ?, ?, ?, ?)");
    qint64 written = 0;
    for (qint64 b = 0; b < bills; ++b) {
        const qint64 spot = b * spots / bills;
        const int day = int(spot / (qint64(slotCount) * practitioners));
        const int slot = int(spot / practitioners % slotCount);
        const int column = int(spot % practitioners);
        const std::optional<BillStore::Bill> bill =
            BillStore::Open(db, sheets[day], slotLines[day][slot], &columns.columns()[column],
                            QStringLiteral("Patient %1").arg(b % kPatients));
        if (!bill) qFatal("bill not opened");
        for (int i = 0; i < perBill; ++i, ++written) {
            BillRules::Line l;
            l.BillCode = QString::fromLatin1(codeOf(written));
            l.Fee = 45 + written % 7 * 5;
            l.Medicare = 30 + written % 5;
            l.Gap = l.Fee - l.Medicare;
            l.Repat = 40;
            BillRules::SetBillLineTotal(l, l.BillCode);
            line.bindValue(0, bill->Number);
            line.bindValue(1, Counters::Next(db, CounterName::BillLine));
            line.bindValue(2, QString::number(23 + i));
            line.bindValue(3, l.BillCode);
            line.bindValue(4, l.Fee);
            line.bindValue(5, l.Medicare);
            line.bindValue(6, l.Gap);
            line.bindValue(7, l.Repat);
            line.bindValue(8, l.Total);
            line.bindValue(9, accounts[column]);
            if (!line.exec()) qFatal("bill line failed: %s", qPrintable(line.lastError().text()));
        }
        if (b % (bills / 10) == 0) std::fprintf(stderr, "%lld of %lld bills\n", static_cast<long long>(b), static_cast<long long>(bills));
        if (b % 10 != 9) {
            const BillPosting::Result r = BillPosting::Post(db, bill->Number, 0, kFirstDay.addDays(day));
            if (!r.Ok) qFatal("bill not posted: %s", qPrintable(r.Error));
        }
    }
    tx.commit();
}

void useFile(int lines) { UseBenchFile(lines, writePractice); }

std::shared_ptr<const ReportBuilder> builder()
{
    static ReportBuilderRegistry registry;
    if (!registry.has("MedicalBilling")) MedicalReports::Register(registry);
    return registry.find("MedicalBilling");
}

ReportParameters parameters(bool year, bool detail)
{
    ReportParameters p;
    p.set("StartDate", year ? "01/01/2025" : "01/06/2025");
    p.set("EndDate", year ? "31/12/2025" : "30/06/2025");
    p.set("Detail", detail ? "1" : "0");
    return p;
}

// Builds the model and reads every row of it; answers the rows read.
qint64 readReport(const ReportParameters& p, QSqlDatabase db)
{
    const ReportModel model = builder()->Stream(p, db);
    qint64 rows = 0;
    for (const Report::Section& section : model.sections) {
        const Report::RowReader read = section.read();
        for (Report::Row row; read(row);) ++rows;
    }
    return rows;
}

// Arguments: bill lines, the year (1) or a month (0), detail (1) or summary (0).
void BM_PractitionerIncome(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    const ReportParameters p = parameters(state.range(1) != 0, state.range(2) != 0);
    qint64 rows = 0;
    for (auto _ : state) rows = readReport(p, db);
    if (rows == 0) state.SkipWithError("the report is empty");
    state.SetLabel(std::string(state.range(1) ? "year" : "month") + (state.range(2) ? " detail" : " summary"));
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_PractitionerIncome)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void printPlans()
{
    useFile(100000);
    QSqlDatabase db = env().Connection();
    for (const bool detail : {true, false}) {
        qint64 rows = 0;
        const QStringList statements =
            StatementsNaming(db, QStringLiteral("MBillLines"), [&] { rows = readReport(parameters(true, detail), db); });
        std::printf("== %s, the year: %lld rows\n", detail ? "Detail" : "Summary", static_cast<long long>(rows));
        PrintPlans(db, statements);
    }
}

} // namespace

int main(int argc, char** argv) { return RunPlansOrBenchmarks(argc, argv, printPlans); }
