// The appointment book at scale, on the upgraded layout: ten years of day sheets (with four
// practitioners, bookings, bills and procedure notes) beside a cashbook of 100,000 and one of
// 1,000,000 rows (the argument), a tenth of them cash and cheque takings of the cash drawer.
// Goals, each under 100 ms: a day's sheet shown with its grid filled, a day's sheet created
// with its look-up of the previous day's takings (QDaybook), and the appointment search over all
// the sheets (about 160,000 slots, four practitioners' columns filled). Under 5 s: importing
// 10,000 patient records, half of them new, into a file holding 10,000 patients.

#include "BenchDataFile.h"
#include "BenchMain.h"
#include "PatientsData.h"
#include "controls/widgets/DataFlexGrid.h"
#include "medical/AppointmentSearch.h"
#include "medical/Practitioners.h"
#include "medical/modMD.h"
#include "medical/Timesheets.h"
#include "medical/screens/frmTimesheet.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ILog.h"
#include "platform/IProgress.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const QDate kFirstDay(2015, 1, 1);
constexpr int kDays = 3653; // ten years of sheets
constexpr int kSlots = 44;
constexpr int kPatients = 10000;

void writeCashbook(QSqlDatabase db, qint64 rows)
{
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, Amount, "
              "AmountMultiplier, Payment, CashDraw, BankedCashDraw, BankedDate) VALUES (?, 0, ?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?)");
    for (qint64 n = 0; n < rows; ++n) {
        const QString date = kFirstDay.addDays(int(n * kDays / rows)).toString(Qt::ISODate);
        const bool drawer = n % 10 == 0; // the cash drawer's takings
        const QString type = drawer ? (n % 20 == 0 ? "Cash" : "Cheque") : (n % 3 == 0 ? "Cash" : "EFT");
        q.bindValue(0, n + 1);
        q.bindValue(1, date);
        q.bindValue(2, date);
        q.bindValue(3, type);
        q.bindValue(4, drawer ? "Consultation" : "Supplies");
        q.bindValue(5, double(n % 300) + 0.5);
        q.bindValue(6, 1);
        q.bindValue(7, 0);
        q.bindValue(8, drawer ? 1 : 0);
        q.bindValue(9, drawer ? 1 : 0);
        q.bindValue(10, drawer ? QVariant(date) : QVariant());
        if (!q.exec()) qFatal("insert failed");
    }
}

void writeBook(QSqlDatabase db, qint64 cashbookRows)
{
    Transaction tx(db);
    writeCashbook(db, cashbookRows);
    for (int i = 0; i < 4; ++i) {
        const Practitioners::Added a = Practitioners::Add(db);
        Practitioners::Rename(db, a.Practitioner.Number, QStringLiteral("Dr %1").arg(QChar('A' + i)));
    }
    QSqlQuery sheet(db), slot(db), bill(db), note(db);
    sheet.prepare("INSERT INTO MTimesheets ([Number], [Date], OpeningCash) VALUES (?, ?, 100)");
    slot.prepare("INSERT INTO MTimesheetLines (LineNumber, SheetNumber, [Time], Client_0, Client_1, Client_2, Client_3) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)");
    bill.prepare("INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, ?, 1, 'Patient')");
    note.prepare("INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator, [Procedure]) VALUES (?, ?, ?, 1, 'Suture')");
    const QStringList times = Timesheets::SlotTimes();
    qint64 line = 0;
    for (int d = 0; d < kDays; ++d) {
        const qint64 number = d + 1;
        sheet.bindValue(0, number);
        sheet.bindValue(1, kFirstDay.addDays(d).toString(Qt::ISODate));
        if (!sheet.exec()) qFatal("sheet failed");
        for (int s = 0; s < kSlots; ++s) {
            ++line;
            slot.bindValue(0, line);
            slot.bindValue(1, number);
            slot.bindValue(2, times[s]);
            slot.bindValue(3, s % 2 ? QVariant(QStringLiteral("Patient %1").arg(line % 997)) : QVariant());
            slot.bindValue(4, s % 3 ? QVariant(QStringLiteral("Patient %1").arg(line % 991)) : QVariant());
            slot.bindValue(5, s % 4 ? QVariant(QStringLiteral("Patient %1 Smith").arg(line % 983)) : QVariant());
            slot.bindValue(6, s % 5 ? QVariant(QStringLiteral("Jones %1").arg(line % 977)) : QVariant());
            if (!slot.exec()) qFatal("slot failed");
            if (s % 6 == 1) {
                bill.bindValue(0, line);
                bill.bindValue(1, number);
                bill.bindValue(2, line);
                if (!bill.exec()) qFatal("bill failed");
            }
            if (s % 11 == 3) {
                note.bindValue(0, line);
                note.bindValue(1, number);
                note.bindValue(2, line);
                if (!note.exec()) qFatal("note failed");
            }
        }
    }
    // The practice's patients: clients with their patient rows.
    WritePatients(db, kPatients);
    Db::exec(db, "INSERT OR REPLACE INTO UNumbers (Counter, NextNumber) VALUES ('Timesheet', 100000000), ('TimesheetLine', 100000000)");
    tx.commit();
}

void useFile(int rows) { UseBenchFile(rows, [](QSqlDatabase db, int n) { writeBook(db, n); }); }

// A day's sheet shown: the sheet found, its columns built and its 44 slots filled and painted.
void BM_DaySheetShown(benchmark::State& state)
{
    useFile(int(state.range(0)));
    frmTimesheet form;
    form.resize(1100, 760);
    form.show();
    QApplication::processEvents();
    const QDate days[] = {kFirstDay.addDays(kDays / 2), kFirstDay.addDays(kDays / 2 + 1)};
    int n = 0;
    for (auto _ : state) {
        form.ShowDateSheet(days[n++ % 2]);
        benchmark::DoNotOptimize(form.dgLines->grab());
    }
    if (form.CurrentDate() != days[(n - 1) % 2]) state.SkipWithError("the day's sheet was not shown");
}

// A day's sheet created after the last one, with the previous day's takings from the day book
// (rolled back each time, so every run starts from the same file).
void BM_DaySheetCreated(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    const QDate day = kFirstDay.addDays(kDays + 1);
    for (auto _ : state) {
        Transaction outer(db);
        benchmark::DoNotOptimize(Timesheets::CreateTimesheet(db, day));
        outer.rollback();
    }
}

// The search of every sheet's sixteen name fields for two words.
void BM_AppointmentSearch(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    qsizetype hits = 0;
    for (auto _ : state) hits = AppointmentSearch::Find(db, QStringLiteral("smith 97"))->size();
    if (hits == 0) state.SkipWithError("nothing was found");
    state.counters["hits"] = double(hits);
}

struct QuietLog : ILog {
    QString last;
    void Log(const QString& text) override { last = text; }
};
struct QuietProgress : IProgress {
    double value = 0;
    QString label;
    double Progress() const override { return value; }
    void setProgress(double f) override { value = f; }
    QString Label() const override { return label; }
    void setLabel(const QString& t) override { label = t; }
};

// 10,000 patient records, every second one new ("A"), the others updating a known patient
// (rolled back each time, so every run starts from the same file).
void BM_PatientImport(benchmark::State& state)
{
    useFile(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("Patients.in");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the patient file");
        for (int p = 0; p < kPatients; ++p) {
            const bool added = p % 2 == 0;
            const QStringList values = {added ? QStringLiteral("N%1").arg(p, 5, 10, QLatin1Char('0'))
                                              : QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0')),
                                        "MR", "PATIENT", QString::number(p), "2 LOW ST", "RYDE", "2112", "1/02/1970"};
            QString line;
            for (int i = 0; i < 21; ++i) {
                const QString v = i < values.size() ? values[i] : i == 19 && added ? QStringLiteral("A") : QString();
                line += v.leftJustified(modMD::Widths()[i], QLatin1Char(' '), true);
            }
            f.write(line.toLatin1() + "\r\n");
        }
    }
    QSqlDatabase db = env().Connection();
    QuietLog log;
    QuietProgress progress;
    for (auto _ : state) {
        Transaction outer(db);
        modMD::ImportMDPatients(db, path, &progress, &log);
        outer.rollback();
    }
    if (!log.last.startsWith(QStringLiteral("Successfully imported 10000/10000"))) state.SkipWithError(qPrintable(log.last));
}

BENCHMARK(BM_AppointmentSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PatientImport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DaySheetShown)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DaySheetCreated)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
