// Login to menu: from the press of the login window's "Login" to the menu's first paint, on a
// data file set up as the wizard leaves it with a cashbook of one row, 100,000 and 1,000,000 rows
// (the benchmark's argument). Every tenth row is a split payment whose two lines follow it.
// Goal: under 60 ms at 1,000,000 rows. Run it as the end-to-end test runs the program, on a
// real X server, e.g.:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/login_bench
// (QT_QPA_PLATFORM=offscreen runs it without one). Each login opens the data file again, as a
// start of the program does.

#include "BenchDataFile.h"
#include "platform/Services.h"
#include "platform/widgets/QtPrompt.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/WizardFinish.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

void RegisterLedger();
void RegisterAccounts();
void RegisterCashbook();
void RegisterStartup();
void RegisterBankimport();
void RegisterInvoices();
void RegisterDocuments();
void RegisterMenu();

namespace {

// The data file's set-up as the wizard's Finish writes it, then rows 1..rows over ten years.
void writeBooks(QSqlDatabase db, int rows)
{
    WizardChoices c;
    c.fields[3] = QStringLiteral("Bench Pty Ltd");
    c.start = QStringLiteral("2025-07-01");
    c.end = QStringLiteral("2026-06-30");
    WizardFinish::WriteFirstSetup(c);
    Transaction tx(db);
    Db::exec(db,
             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?), "
             "d(n, k, day) AS (SELECT n, n % 10, date('2016-01-01', '+' || (n * 3650 / ?) || ' days') FROM r) "
             "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, Details, "
             "Account, Amount, AmountMultiplier, Payment, HasChildren, Reconciled, ReconciledDate) "
             "SELECT n, CASE WHEN k IN (2, 3) THEN n - k + 1 ELSE 0 END, day, day, 'Cheque', CAST(n % 5000 AS TEXT), "
             "'Payee ' || (n % 97), CASE WHEN k BETWEEN 4 AND 6 THEN '4003' ELSE CAST(4004 + n % 18 AS TEXT) END, "
             "n % 5000 + 0.25, -1, CASE WHEN k IN (1, 2, 3) OR n % 3 <> 0 THEN 1 ELSE 0 END, k = 1, n % 2, "
             "CASE WHEN n % 2 = 1 THEN date(day, '+3 days') END FROM d",
             {rows, rows});
    tx.commit();
}

// Processes events until done() or ten seconds have passed.
template <class Done> bool waitFor(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Notes the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void BM_LoginToMenu(benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeBooks);
    WindowRegistry& windows = WindowRegistry::instance();
    for (auto _ : state) {
        state.PauseTiming();
        env().CloseConnection();
        services().commands.get(CommandKeys::ShowLogin)();
        QWidget* login = windows.find(QStringLiteral("frmLogin"));
        if (!login || !waitFor([&] { return login->isVisible(); })) {
            state.SkipWithError("no login window");
            break;
        }
        login->findChild<QLineEdit*>(QStringLiteral("txtUsername"))->setText(QStringLiteral("Administrator"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->clear();
        QPushButton* button = login->findChild<QPushButton*>(QStringLiteral("cmdContinue"));
        FirstPaint paint;
        QWidget* menu = nullptr;
        state.ResumeTiming();

        button->click();
        const bool shown = waitFor([&] {
            if (!menu && (menu = windows.find(QStringLiteral("frmMenu")))) menu->installEventFilter(&paint);
            return paint.painted;
        });

        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the menu was not shown");
            break;
        }
        menu->removeEventFilter(&paint);
        windows.unloadAllExcept({});
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LoginToMenu)->Arg(1)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setOrganizationName("Quorvel");
    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompt prompt;
    WindowRegistry windows;
    Services services;
    services.prompt = &prompt;
    services.reportEngine = &QtReportEngine::instance();
    services.windows = &windows;
    ServicesScope installed(services);
    RegisterLedger();
    RegisterAccounts();
    RegisterCashbook();
    RegisterStartup();
    RegisterBankimport();
    RegisterInvoices();
    RegisterDocuments();
    RegisterMenu();

    return RunBenchmarks(argc, argv);
}
