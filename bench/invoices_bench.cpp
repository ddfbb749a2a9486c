// The debtor invoice screen over a large file, on the upgraded layout. The size (the argument) is
// the number of invoice lines: a third as many invoices of three lines each (333,333 at 1,000,000),
// a tenth of them for one large client (ACME), the rest spread over 499 clients (about 600 each),
// and a template's header every 10,000 numbers, which the screen never lists. The cases:
//   FirstOpen     the screen opened on its last invoice as the first screen of a process (the
//                 connection open and the file's layout read, as after a login): each iteration
//                 a process of its own, which times its open and says the time;
//   Open          the same, a later screen of the process (one was opened and closed before);
//   Refresh       the navigator's Refresh: the list read again, standing where it stood;
//   AddNew        New Invoice: the dialog answered with a client and OK, the invoice written, the
//                 list read again and the screen on the new invoice;
//   SearchDisplay the record search's Display of an invoice in the middle of the list;
//   ClientFilter  "Filter by this client" on an invoice of an ordinary client (second argument 0)
//                 or of the large one (1): the client's invoices listed, the screen still on its
//                 invoice (turned off again untimed).
// Goal: every case but FirstOpen under 0.5 s at 1,000,000; FirstOpen is reported.
//
//   invoices_bench --plans=ROWS   prints the list statement's plan and the plans of the statements
//                                 the screen makes of it while it opens, reads again, finds an
//                                 invoice by number and filters by a client, on the file of ROWS.
// Run with QT_QPA_PLATFORM=offscreen (set when not given).

#include "../tests/support/StatementsSent.h"
#include "BenchDataFile.h"
#include "BenchMain.h"
#include "NewInvoiceAnswer.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/WindowProtocol.h"
#include "invoices/InvoiceStore.h"
#include "invoices/screens/RegisterInvoices.h"
#include "invoices/screens/frmInvoices.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kLinesPerInvoice = 3;
constexpr int kClients = 499;        // besides ACME
constexpr int kTemplateEvery = 10000; // numbers between two template headers

qint64 numbers(qint64 rows) { return rows / kLinesPerInvoice; }

bool isTemplate(qint64 number) { return number % kTemplateEvery == kTemplateEvery / 2; }

QString clientOf(qint64 number)
{
    return number % 10 == 0 ? QStringLiteral("ACME") : QStringLiteral("CL%1").arg(number % kClients + 1, 3, 10, QChar('0'));
}

// Rows as the screens' writers leave them: an invoice with its date and client, its lines after it;
// a template's header (its lines are left out) among them; the counters past the last number.
void writeInvoices(QSqlDatabase db, int rows)
{
    Transaction tx(db);
    QSqlQuery client(db), invoice(db), line(db);
    client.prepare("INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)");
    for (int c = 0; c <= kClients; ++c) {
        client.bindValue(0, c == 0 ? QStringLiteral("ACME") : QStringLiteral("CL%1").arg(c, 3, 10, QChar('0')));
        client.bindValue(1, c == 0 ? QStringLiteral("Acme Pty Ltd") : QStringLiteral("Client %1").arg(c, 3, 10, QChar('0')));
        if (!client.exec()) qFatal("insert failed");
    }
    invoice.prepare("INSERT INTO DInvoices ([Number], [Date], Client, ReferenceNumber, TemplateNumber) VALUES (?, ?, ?, ?, ?)");
    line.prepare("INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, Price, "
                 "Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, 'Catering', '1001.1', 1, 100, 0.1, 10, 110, 110)");
    const qint64 n = numbers(rows);
    const QDate start(2015, 7, 1);
    qint64 lineNumber = 0;
    for (qint64 i = 1; i <= n; ++i) {
        const QString date = start.addDays(int(i * 3650 / n)).toString(Qt::ISODate);
        const bool header = isTemplate(i);
        invoice.bindValue(0, i);
        invoice.bindValue(1, date);
        invoice.bindValue(2, clientOf(i));
        invoice.bindValue(3, QString("R%1").arg(i));
        invoice.bindValue(4, header ? i / kTemplateEvery + 1 : 0);
        if (!invoice.exec()) qFatal("insert failed");
        for (int l = 0; l < kLinesPerInvoice && !header; ++l) {
            line.bindValue(0, ++lineNumber);
            line.bindValue(1, i);
            line.bindValue(2, date);
            line.bindValue(3, date);
            if (!line.exec()) qFatal("insert failed");
        }
    }
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DInvoice'", {n + 1});
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DInvoiceLine'", {lineNumber + 1});
    Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'DInvoiceTemplate'", {n / kTemplateEvery + 2});
    tx.commit();
}

void useFile(qint64 rows) { UseBenchFile(int(rows), writeInvoices); }

std::unique_ptr<frmInvoices> openScreen()
{
    auto w = std::make_unique<frmInvoices>();
    w->resize(1000, 700);
    w->setTable("D");
    w->show();
    QApplication::processEvents();
    return w;
}

void closeScreen(std::unique_ptr<frmInvoices>& w)
{
    w.reset();
    QApplication::processEvents();
}

// The invoice listed at or after number (template headers are not listed).
qint64 listed(qint64 number)
{
    while (isTemplate(number)) ++number;
    return number;
}

bool display(frmInvoices& w, qint64 number)
{
    SearchHit hit;
    hit.type = SearchQuery::DebtorInvoice;
    hit.ledger = InvoiceLedger::Ledger::Debtors;
    hit.number = number;
    return w.ShowSearchHit(hit);
}

// ---- the cases ----

// Each iteration a process of this program's own (--first-open), on the file made here.
void BM_FirstOpen(benchmark::State& state)
{
    useFile(state.range(0));
    const QString folder = env().DataPath();
    env().CloseConnection();
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--first-open=" + folder});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        const QString said = QString::fromUtf8(child.readAllStandardOutput()).section("first open:", 1).section('\n', 0, 0);
        bool ok = false;
        const double ms = said.trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the child process said no time");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_Open(benchmark::State& state)
{
    useFile(state.range(0));
    auto first = openScreen();
    closeScreen(first);
    for (auto _ : state) {
        auto w = openScreen();
        benchmark::DoNotOptimize(w->adoSource->Position());
        state.PauseTiming();
        if (w->adoSource->Position() != w->adoSource->RecordCount()) state.SkipWithError("not on the last invoice");
        closeScreen(w);
        state.ResumeTiming();
    }
}

void BM_Refresh(benchmark::State& state)
{
    useFile(state.range(0));
    auto w = openScreen();
    for (auto _ : state)
        if (!w->adoSource->Refresh()) state.SkipWithError("not read again");
}

void BM_AddNew(benchmark::State& state)
{
    useFile(state.range(0));
    auto w = openScreen();
    const NewInvoiceAnswer answer("Acme Pty Ltd");
    for (auto _ : state) {
        w->cmdAddNew_Click();
        state.PauseTiming();
        const qint64 last = Db::scalar(env().Connection(), "SELECT NextNumber - 1 FROM UNumbers WHERE Counter = 'DInvoice'").toLongLong();
        if (w->adoSource->recordset()->Value("Number").toLongLong() != last) state.SkipWithError("not on the invoice added");
        state.ResumeTiming();
    }
}

void BM_SearchDisplay(benchmark::State& state)
{
    useFile(state.range(0));
    auto w = openScreen();
    const qint64 middle = listed(numbers(state.range(0)) / 2), other = listed(middle + 1000);
    qint64 number = middle;
    for (auto _ : state) {
        if (!display(*w, number)) state.SkipWithError("not shown");
        number = number == middle ? other : middle;
    }
}

void BM_ClientFilter(benchmark::State& state)
{
    useFile(state.range(0));
    auto w = openScreen();
    // An invoice in the middle of the list: ACME's (every tenth number) or an ordinary client's.
    qint64 number = numbers(state.range(0)) / 2 / 10 * 10;
    if (state.range(1) == 0) number = listed(number + 1);
    const QString client = clientOf(number);
    const int count = Db::scalar(env().Connection(), "SELECT COUNT(*) FROM DInvoices WHERE Client = ? AND TemplateNumber = 0",
                                 {client}).toInt();
    state.counters["invoices"] = count;
    auto* filter = w->findChild<QAction*>("mnuEditFilter");
    if (!filter || !display(*w, number)) {
        state.SkipWithError("no invoice of the client shown");
        return;
    }
    for (auto _ : state) {
        filter->trigger();
        state.PauseTiming();
        if (!filter->isChecked() || w->adoSource->RecordCount() != count ||
            w->adoSource->recordset()->Value("Number").toLongLong() != number)
            state.SkipWithError("not the client's invoices, on the invoice shown");
        filter->trigger();
        if (filter->isChecked()) state.SkipWithError("the filter stayed on");
        state.ResumeTiming();
    }
}

// ---- the processes of FirstOpen, and the plans ----

// The first screen of this process, on the data file in folder: prints "first open: <ms>".
int firstOpen(const QString& folder)
{
    env().setLocalSettingsFile(folder + "/settings.ini");
    env().setDataPath(folder);
    env().setDataFile("Bench");
    // The login has opened the file and read its layout.
    Db::scalar(env().Connection(), "SELECT COUNT(*) FROM sqlite_master");
    QElapsedTimer timer;
    timer.start();
    auto w = openScreen();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (w->adoSource->Position() < 1) return 1;
    std::printf("first open: %.3f\n", ms);
    closeScreen(w);
    env().CloseConnection();
    return 0;
}

QStringList planOf(const QString& sql)
{
    QStringList lines;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(Db::handleOf(env().Connection()), text.constData(), -1, &st, nullptr) != SQLITE_OK) return {"(not planned)"};
    while (sqlite3_step(st) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

int printPlans(int rows)
{
    useFile(rows);
    const QString list = InvoiceStore::ListSql(InvoiceLedger::Ledger::Debtors);
    std::printf("The list statement (%d lines):\n  %s\n", rows, qPrintable(list));
    for (const QString& line : planOf(list)) std::printf("    %s\n", qPrintable(line));
    std::unique_ptr<frmInvoices> w;
    const qint64 number = listed(numbers(rows) / 2 + 1);
    QStringList sent = StatementsSent(env().Connection(), [&] {
        w = openScreen();
        w->adoSource->Refresh();
        display(*w, number);
        if (auto* filter = w->findChild<QAction*>("mnuEditFilter")) {
            filter->trigger();
            filter->trigger();
        }
    });
    sent.removeDuplicates();
    std::printf("\nThe statements the screen made of it (open, Refresh, Display, Filter by this client on and off):\n");
    for (const QString& sql : std::as_const(sent)) {
        if (!sql.contains("FROM DInvoices") || !sql.contains("TemplateNumber")) continue;
        std::printf("  %s\n", qPrintable(sql));
        for (const QString& line : planOf(sql)) std::printf("    %s\n", qPrintable(line));
    }
    closeScreen(w);
    env().CloseConnection();
    return 0;
}

} // namespace

#define SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)

BENCHMARK(BM_FirstOpen) SIZES->UseManualTime();
BENCHMARK(BM_Open) SIZES;
BENCHMARK(BM_Refresh) SIZES;
BENCHMARK(BM_AddNew) SIZES;
BENCHMARK(BM_SearchDisplay) SIZES;
BENCHMARK(BM_ClientFilter)
    ->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    env().setUserName("Bench");
    RegisterInvoices();
    for (int i = 1; i < argc; ++i) {
        const bool child = std::strncmp(argv[i], "--first-open=", 13) == 0, plans = std::strncmp(argv[i], "--plans=", 8) == 0;
        if (!child && !plans) continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString value = QString::fromLocal8Bit(std::strchr(argv[i], '=') + 1);
        return child ? firstOpen(value) : printPlans(value.toInt());
    }
    return RunWidgetBenchmarks(argc, argv);
}
