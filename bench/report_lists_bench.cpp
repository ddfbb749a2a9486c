// The cashbook's long lists from the data file to a PDF: the audit trail, the cheque payment
// summary and the wages report. Goals as the Cashbook report's: a 1,000,000-row list under 200 MB,
// 100,000 rows to PDF under 4 s. Range 0 is the list, range 1 the data file's rows (cashbook rows
// and audit rows alike), range 2 the way the model is made: 0 kept on its statement for the pages
// (Stream), 1 held whole (Build). Peak memory is reported as "peak_MB" (the process's high-water
// mark after the case, so run one case per process with --benchmark_filter to read it for that
// case alone).
#include "BenchDataFile.h"
#include "cashbook/CashbookReports.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ReportRenderer.h"
#include "platform/Vb.h"
#include "platform/widgets/ReportPainter.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

const QStringList Accounts{"4001", "4002", "4003", "4004", "4005", "4006", "4007", "4008", "4009", "4010", "1001", "1002"};

// A data file of `rows` top cashbook rows over one year (two in three payments by cheque over ten
// expense accounts, the third a receipt; half of them presented) and as many audit rows.
void writeDataFile(QSqlDatabase db, int rows)
{
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, Details, "
              "Account, Amount, AmountMultiplier, Payment, HasChildren, Reconciled, ReconciledDate) "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?,?)");
    QSqlQuery a(db);
    a.prepare("INSERT INTO UAudit (AuditNumber, AuditTime, AuditUser, AuditAction, Account, AuditAmount, AuditArea, "
              "AuditRecord, PreviousTotal, NewTotal, RecordKind) VALUES (?,?,?,?,?,?,?,?,0,?,0)");
    const QDate start(2024, 7, 1);
    double total = 0;
    for (int i = 1; i <= rows; ++i) {
        const bool payment = i % 3 != 0;
        const QDate day = start.addDays(qint64(i - 1) * 365 / rows);
        const QString account = payment ? Accounts[i % 10] : Accounts[10 + i % 2];
        const double amount = double(i % 1000) + 0.25;
        const bool presented = i % 2 == 0;
        for (const QVariant& v : QVariantList{i, 0, vb::SqlDate(day), vb::SqlDate(day), payment ? "Cheque" : "Deposit",
                                              payment ? QVariant(QString::number(100000 + i)) : QVariant(),
                                              QStringLiteral("Company %1, Pty Ltd").arg(i % 500), account, amount,
                                              payment ? -1 : 1, payment ? 1 : 0, presented ? 1 : 0,
                                              presented ? QVariant(vb::SqlDate(day.addDays(3))) : QVariant()})
            q.addBindValue(v);
        if (!q.exec()) throw DbError(0, q.lastError().text());
        total += payment ? -amount : amount;
        for (const QVariant& v : QVariantList{i, QDateTime(day, QTime(8, 0).addSecs(i % 36000)).toString("yyyy-MM-dd HH:mm:ss"),
                                              i % 7 ? "Owner" : "Clerk", "added", account, amount,
                                              payment ? "transactions (payments)" : "transactions (receipts)", i, total})
            a.addBindValue(v);
        if (!a.exec()) throw DbError(0, a.lastError().text());
    }
    t.commit();
}

ReportParameters parameters(int list)
{
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", "30/06/2025");
    p.set("Account", QString());
    p.set("User", QString());
    p.set("Detail", 0);
    if (list == 1)
        p.set("Type", "Cheque");
    if (list == 2)
        p.set("Account", QStringList(Accounts.mid(0, 10)).join(';') + ';'); // every expense account: ten groups
    return p;
}

const char* const Lists[] = {"Audit", "PaymentSummary", "Wages"};

// The list's builder on the data file of that many rows, the peak counted from here.
std::shared_ptr<const ReportBuilder> builderOf(const benchmark::State& state)
{
    UseBenchFile(int(state.range(1)), writeDataFile);
    ReportBuilderRegistry registry;
    CashbookReports::Register(registry);
    env().Connection();
    RestartPeak();
    return registry.find(QString::fromLatin1(Lists[state.range(0)]));
}

// The whole way: builder on the data file, renderer, painter to a PDF file.
void BM_ListToPdf(benchmark::State& state)
{
    const auto builder = builderOf(state);
    const QString name = QString::fromLatin1(Lists[state.range(0)]);
    const ReportParameters p = parameters(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    int pages = 0;
    for (auto _ : state) {
        const ReportModel model = state.range(2) ? builder->Build(p, db) : builder->Stream(p, db);
        RenderedReport page = ReportRenderer::Render(name, model, ReportRenderer::OptionsFor(db, p, QDate(2025, 7, 1)));
        pages = ReportPainter(std::move(page)).PrintToPdf(g_dir->filePath("list.pdf"));
    }
    state.SetLabel(name.toStdString() + (state.range(2) ? " held" : " streamed"));
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ListToPdf)
    ->ArgsProduct({{0, 1, 2}, {100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The builder alone: every row of the list read from the model, kept on its statement or held.
void BM_ListRows(benchmark::State& state)
{
    const auto builder = builderOf(state);
    const ReportParameters p = parameters(int(state.range(0)));
    QSqlDatabase db = env().Connection();
    qint64 rows = 0;
    for (auto _ : state) {
        const ReportModel model = state.range(2) ? builder->Build(p, db) : builder->Stream(p, db);
        rows = 0;
        const Report::Section section = model.sections.value(0);
        const Report::RowReader read = section.read();
        for (Report::Row row; read(row);)
            ++rows;
    }
    state.SetLabel(std::string(Lists[state.range(0)]) + (state.range(2) ? " held" : " streamed"));
    state.counters["rows"] = double(rows);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ListRows)
    ->ArgsProduct({{0, 1, 2}, {100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    return RunBenchmarks(argc, argv);
}
