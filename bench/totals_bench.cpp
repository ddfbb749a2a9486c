// The account totals run over a large cashbook, timed beside a bare per-account sum of the same
// rows: 500 accounts with GST tax codes and posting rules, accruals, split rows, invoice payments,
// debtor and creditor invoice lines, depreciable assets and opening balances. The run covers one
// financial year of a three-year cashbook. Goal: a full run within 3 times the bare scan.
//
//   totals_bench [--rows=N] [--periods=N] [--layout=upgraded|lean] [--analyze] [--side-by-side=0] [benchmark options]
//   totals_bench [--rows=N] [--periods=N] --processes[=K] [--read-ahead=0] [--saves=KIND,...] [--ask-after=MS]
//                [--posts=N [--posts-store]] [--after-save] [--compare=PATH]
// --processes times K whole processes of totals_process (beside this program) on the file made:
// start, open, the read-ahead of a login, the totals of the year, close; with the first run of a
// process beside its later ones. --read-ahead=0 leaves the read-ahead out. --saves: after its runs
// each process saves each kind in turn (see totals_process) and times the first run after it.
// --ask-after: a process of its own per round asks for its first run that many milliseconds after
// the login, the read-ahead done or not. --posts: after its runs each process posts that many
// cashbook rows through the program's own writer, each timed (the median of them all is printed);
// --posts-store stores the closings kept after each (see totals_process).
// --after-save: each round, a process logs in, posts one row dated in the year and quits (the end
// of a day's data entry); the next logs in and asks for its first run --ask-after milliseconds
// later (1,000 by default), beside its later runs. --compare: another build's totals_process, run in
// the same rounds, turn about with this build's, and printed beside it; on a copy of its own of the
// data file kept in QV_BENCH_CACHE, as that build left it (not brought to this build's revision).
// --rows: cashbook rows (100000 by default; 1000000 for ten years of a busy business). --layout=lean drops the cashbook's secondary indexes
// of a new file and of revision 101 and puts one (Date, Account, Amount) index in their place, a
// stand-in for a leaner index set that serves the bare scan; the totals' own indexes (revision
// 103) stay. --analyze gathers the planner's statistics first (the program itself never does).
// --periods=N spreads the rows over N financial years, each a period of its own (nothing typed
// but the first's bank and funds), the last one active and run: one period of a million rows
// against two or three periods of the same rows, whose openings are carried from the years before.
#include "ledger/AccountAmount.h"
#include "ledger/AccountTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"
#include "TotalsData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace totalsdata;

bool g_readAhead = true; // the child processes read ahead as a login does

// The bare scan: each account's sum over the run's rows.
double bareScan()
{
    QSqlQuery q = Db::exec(env().Connection(),
        "SELECT Account, SUM(Amount) FROM BTransactions WHERE [Date] >= ? AND [Date] < ? GROUP BY Account",
        {kYearStart.toString(Qt::ISODate), kYearEnd.addDays(1).toString(Qt::ISODate)});
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    return sum;
}

// The same sum read through the account index alone: the ordinary rows (no split parents, no
// accruals), as the totals read them.
double coveringSum()
{
    QSqlQuery q = Db::exec(env().Connection(),
        "SELECT Account, SUM(Amount) FROM BTransactions INDEXED BY BTransactions_AccountDate WHERE HasChildren = 0 "
        "AND Accrued = 0 AND [Date] >= ? AND [Date] < ? GROUP BY Account",
        {kYearStart.toString(Qt::ISODate), kYearEnd.addDays(1).toString(Qt::ISODate)});
    double sum = 0;
    while (q.next()) sum += q.value(1).toDouble();
    return sum;
}

void run(int options, const char* model = "Cash Accounting")
{
    env().SaveSetting("AccountingModel", QString::fromLatin1(model));
    CalculateAccountTotals(env().Connection(), kUser, kYearStart, kYearStart, kYearEnd, options);
}

void BM_BareScan(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(bareScan());
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions0(benchmark::State& state)
{
    for (auto _ : state) run(0);
}
BENCHMARK(BM_TotalsOptions0)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions3(benchmark::State& state)
{
    for (auto _ : state) run(3);
}
BENCHMARK(BM_TotalsOptions3)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions0Accruals(benchmark::State& state)
{
    for (auto _ : state) run(0, "Accruals Accounting");
}
BENCHMARK(BM_TotalsOptions0Accruals)->Unit(benchmark::kMillisecond);

void BM_TotalsOptions45(benchmark::State& state)
{
    for (auto _ : state) run(45);
}
BENCHMARK(BM_TotalsOptions45)->Unit(benchmark::kMillisecond);

// The audit row's total: a busy account from 1900 to the end.
void BM_AccountAmount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAccountAmount(env().Connection(), g_expense[0], QDate(1900, 1, 1), kYearEnd));
}
BENCHMARK(BM_AccountAmount)->Unit(benchmark::kMillisecond);

double medianMs(const std::function<void()>& f, std::vector<double>& samples)
{
    QElapsedTimer t;
    t.start();
    f();
    samples.push_back(t.nsecsElapsed() / 1e6);
    std::vector<double> s = samples;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// The figures for the closing note: the three timed in turn, five rounds, medians.
void sideBySide()
{
    std::vector<double> bare, covering, o0, o3;
    double mb = 0, mc = 0, m0 = 0, m3 = 0;
    for (int i = 0; i < 5; ++i) {
        mb = medianMs([] { bareScan(); }, bare);
        mc = medianMs([] { coveringSum(); }, covering);
        m0 = medianMs([] { run(0); }, o0);
        m3 = medianMs([] { run(3); }, o3);
    }
    std::printf("\nSide by side (%d rows, %s layout%s, %d period(s), medians of 5):\n", g_rows, g_lean ? "lean" : "upgraded",
        g_analyze ? ", with statistics" : "", std::max(1, g_periods));
    std::printf("  bare scan          %9.1f ms\n", mb);
    std::printf("  covering-index sum %9.1f ms\n", mc);
    std::printf("  totals, Options 0  %9.1f ms   ratio %.2f   to the covering-index sum %.2f\n", m0, m0 / mb, m0 / mc);
    std::printf("  totals, Options 3  %9.1f ms   ratio %.2f   to the covering-index sum %.2f\n", m3, m3 / mb, m3 / mc);
}

// The figures of one child process: its wall time (start to end), its peak memory and the times of
// its runs as it printed them.
struct Child {
    double wallMs = 0, peakMb = 0, readAheadMs = 0, longestTurnMs = 0, savedMs = 0, closedMs = 0;
    std::vector<double> runs, posts;
    std::map<std::string, double> saves; // the first run after each save
};

// What the child processes are asked for beyond their runs: the saves after them (--saves) and,
// in a process of their own, a first run asked for that long after the login (--ask-after).
std::string g_saves;
int g_askAfterMs = -1;
// Another build's totals_process, timed beside this build's in the same rounds (--compare), on a
// data file of its own.
std::string g_compare;
QTemporaryDir* g_compareDir = nullptr;
// Rows posted after the runs (--posts), and the rounds of a save and quit before a login (--after-save).
int g_posts = 0;
bool g_postsStore = false, g_afterSave = false;

Child runChild(const char* program, const QString& dir, int runs, const char* model, const std::vector<std::string>& extra = {})
{
    const std::string open = "--open=" + dir.toStdString(), count = "--runs=" + std::to_string(runs),
                      accounting = std::string("--model=") + model,
                      year = "--year=" + kYearStart.toString(Qt::ISODate).toStdString(),
                      to = "--to=" + kYearEnd.toString(Qt::ISODate).toStdString();
    const std::string ahead = g_readAhead ? "--read-ahead=1" : "--read-ahead=0";
    std::vector<char*> args = {const_cast<char*>(program), const_cast<char*>(open.c_str()), const_cast<char*>(count.c_str()),
        const_cast<char*>(accounting.c_str()), const_cast<char*>(year.c_str()), const_cast<char*>(to.c_str()),
        const_cast<char*>(ahead.c_str())};
    for (const std::string& e : extra)
        if (!e.empty()) args.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) qFatal("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, args.data(), environ) != 0) qFatal("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Child c;
    c.wallMs = timer.nsecsElapsed() / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) qFatal("the child process failed: %s", text.c_str());
    const QString printed = QString::fromStdString(text);
    for (const QString& v : printed.section("runs:", 1).section('\n', 0, 0).split(' ', Qt::SkipEmptyParts))
        c.runs.push_back(v.toDouble());
    // The child's own high-water mark: the resource usage of a spawned process also counts this
    // program's memory from before the child replaced it.
    c.peakMb = printed.section("peak:", 1).trimmed().toDouble() / 1024.0;
    c.readAheadMs = printed.section("read ahead:", 1).section('\n', 0, 0).trimmed().toDouble();
    c.longestTurnMs = printed.section("longest turn:", 1).section('\n', 0, 0).trimmed().toDouble();
    for (const QString& line : printed.split('\n'))
        if (line.startsWith("save "))
            c.saves[line.mid(5).section(':', 0, 0).toStdString()] = line.section(':', 1).trimmed().toDouble();
    for (const QString& v : printed.section("posts:", 1).section('\n', 0, 0).split(' ', Qt::SkipEmptyParts))
        c.posts.push_back(v.toDouble());
    c.savedMs = printed.section("saved:", 1).section('\n', 0, 0).trimmed().toDouble();
    c.closedMs = printed.section("closed:", 1).section('\n', 0, 0).trimmed().toDouble();
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The figures of one build over the rounds, each a list of one value a round.
struct Figures {
    std::vector<double> wall, peak, first, later, ratio, ahead, turn, asked, askedRatio, posts, saved, closed;
    std::map<std::string, std::vector<double>> saves, saveRatios;
};

// One round of a build's processes in a model: the runs and the saves after them, and the first
// run asked for before the read-ahead is done.
void round(const char* program, const char* model, Figures& f)
{
    const QString dir = program == g_compare && g_compareDir ? g_compareDir->path() : g_dir->path();
    if (g_afterSave) {
        // The day's data entry ends: a login, a row posted, the program closed. Then the next login.
        const Child saved = runChild(program, dir, 0, model, {"--save-and-quit"});
        f.saved.push_back(saved.savedMs);
        f.closed.push_back(saved.closedMs);
        const Child asked = runChild(program, dir, 4, model, {"--ask-after=" + std::to_string(g_askAfterMs < 0 ? 1000 : g_askAfterMs)});
        if (asked.runs.size() != 4) qFatal("four runs expected");
        const double later = median({asked.runs[1], asked.runs[2], asked.runs[3]});
        f.asked.push_back(asked.runs[0]);
        f.later.push_back(later);
        f.askedRatio.push_back(asked.runs[0] / later);
        f.turn.push_back(asked.longestTurnMs);
        f.peak.push_back(asked.peakMb);
        return;
    }
    const Child four = runChild(program, dir, 4, model,
        {g_saves.empty() ? std::string() : "--saves=" + g_saves, g_posts > 0 ? "--posts=" + std::to_string(g_posts) : std::string(),
            g_postsStore && program != g_compare ? "--posts-store" : std::string()});
    if (four.runs.size() != 4) qFatal("four runs expected");
    const double rest = median({four.runs[1], four.runs[2], four.runs[3]});
    f.wall.push_back(four.wallMs);
    f.peak.push_back(four.peakMb);
    f.first.push_back(four.runs[0]);
    f.ahead.push_back(four.readAheadMs);
    f.turn.push_back(four.longestTurnMs);
    f.later.push_back(rest);
    f.ratio.push_back(four.runs[0] / rest);
    for (const auto& [name, ms] : four.saves) {
        f.saves[name].push_back(ms);
        f.saveRatios[name].push_back(ms / rest);
    }
    f.posts.insert(f.posts.end(), four.posts.begin(), four.posts.end());
    if (g_askAfterMs >= 0) {
        const Child asked = runChild(program, dir, 4, model, {"--ask-after=" + std::to_string(g_askAfterMs)});
        if (asked.runs.size() != 4) qFatal("four runs expected");
        const double laterAsked = median({asked.runs[1], asked.runs[2], asked.runs[3]});
        f.asked.push_back(asked.runs[0]);
        f.askedRatio.push_back(asked.runs[0] / laterAsked);
        f.turn.back() = std::max(f.turn.back(), asked.longestTurnMs);
    }
}

void print(const char* model, const char* build, const Figures& f)
{
    if (g_afterSave) {
        std::printf("  %-19s %-5s after a save and quit: first run asked %d ms after the login %7.1f ms, later runs %7.1f "
                    "ms, ratio %.2f; longest turn %.1f ms; the save %.1f ms, the close %.1f ms; peak %.1f MB\n",
            model, build, g_askAfterMs < 0 ? 1000 : g_askAfterMs, median(f.asked), median(f.later), median(f.askedRatio),
            *std::max_element(f.turn.begin(), f.turn.end()), median(f.saved), median(f.closed), median(f.peak));
        return;
    }
    std::printf("  %-19s %-5s first run %7.1f ms, later runs %7.1f ms, ratio %.2f; read-ahead %.1f ms, longest turn %.1f "
                "ms; peak %.1f MB\n",
        model, build, median(f.first), median(f.later), median(f.ratio), median(f.ahead),
        *std::max_element(f.turn.begin(), f.turn.end()), median(f.peak));
    if (!f.asked.empty())
        std::printf("  %-25s first run asked %d ms after the login %7.1f ms, ratio %.2f\n", "", g_askAfterMs, median(f.asked),
            median(f.askedRatio));
    for (const auto& [name, ms] : f.saves)
        std::printf("  %-25s first run after a save (%s) %7.1f ms, ratio %.2f\n", "", name.c_str(), median(ms),
            median(f.saveRatios.at(name)));
    if (!f.posts.empty())
        std::printf("  %-25s a cashbook row posted %7.2f ms (median of %d)\n", "", median(f.posts), int(f.posts.size()));
}

// The whole processes on the data file made (see --processes above), in both models.
void processes(const char* program, int rounds)
{
    env().CloseConnection();
    std::printf("\nWhole processes (%d rows, %s layout, %d period(s), %s, medians of %d):\n", g_rows,
        g_lean ? "lean" : "upgraded", std::max(1, g_periods), g_readAhead ? "with the read-ahead of a login" : "no read-ahead",
        rounds);
    if (g_compare.empty() && !g_afterSave) {
        std::vector<double> wall, peak;
        for (int i = 0; i < rounds; ++i) {
            const Child bare = runChild(program, g_dir->path(), 0, "Cash Accounting");
            wall.push_back(bare.wallMs);
            peak.push_back(bare.peakMb);
        }
        std::printf("  %-19s whole process %7.1f ms, peak %6.1f MB (start, open and close, no totals)\n", "Start alone",
            median(wall), median(peak));
    }
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        Figures mine, other;
        // The two builds alternate within each round, so both meet the machine as it is then.
        for (int i = 0; i < rounds; ++i) {
            if (!g_compare.empty()) round(g_compare.c_str(), model, other);
            round(program, model, mine);
        }
        if (!g_compare.empty()) print(model, "base", other);
        print(model, g_compare.empty() ? "" : "this", mine);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--processes", 11) == 0) {
            rounds = argv[i][11] == '=' ? std::atoi(argv[i] + 12) : 5;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    for (int i = 1; i < argc;) {
        const std::string a = argv[i];
        if (a == "--read-ahead=0") g_readAhead = false;
        else if (a.rfind("--saves=", 0) == 0) g_saves = a.substr(8);
        else if (a.rfind("--ask-after=", 0) == 0) g_askAfterMs = std::atoi(a.c_str() + 12);
        else if (a.rfind("--compare=", 0) == 0) g_compare = a.substr(10);
        else if (a.rfind("--posts=", 0) == 0) g_posts = std::atoi(a.c_str() + 8);
        else if (a == "--after-save") g_afterSave = true;
        else if (a == "--posts-store") g_postsStore = true;
        else {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
    }
    std::vector<char*> rest = readArguments(argc, argv);
    int restCount = int(rest.size());
    QCoreApplication app(argc, argv);
    makeFile();
    if (rounds > 0 && !g_compare.empty()) {
        // The other build's own copy of the data file, as it left it.
        g_compareDir = new QTemporaryDir;
        if (!benchcache::restore(fileKey(), g_compareDir->path())) {
            delete g_compareDir;
            g_compareDir = nullptr;
            std::printf("(no kept data file: the other build works on this build's)\n");
        }
    }
    if (rounds > 0) {
        const QByteArray program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("totals_process")).toLocal8Bit();
        processes(program.constData(), rounds);
        delete g_compareDir;
        delete g_dir;
        return 0;
    }
    run(0); // warm the cache
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_sideBySide) sideBySide();
    env().CloseConnection();
    delete g_dir;
    return 0;
}
