// One whole process of the account totals, as a user's first report after starting meets it: it
// starts, opens the data file in the folder given, reads the year ahead as a login does
// (TotalsReadAhead, from the event loop, until it is done; --read-ahead=0 leaves it out), runs the
// totals of the year as many times as asked, closes the file and prints the read-ahead's time and
// its longest turn (the longest the menu waits), each run's time and the process's own peak
// memory. It links the ledger's core alone, so it loads what a process that computes needs and
// nothing of the screens. totals_bench --processes starts it.
//
//   totals_process --open=DIR --runs=N --model=MODEL --year=YYYY-MM-DD --to=YYYY-MM-DD [--options=N]
//                  [--read-ahead=0]
// TOTALS_TRACE=1 prints each statement's time and the pages it read to standard error, and the
// time of each read-ahead turn after its statements.
#include "ledger/AccountTotals.h"
#include "ledger/TotalsReadAhead.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

const char* argument(int argc, char** argv, const char* name)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return nullptr;
}

// The peak resident memory of this program since it started, in KB: the kernel's high-water mark
// of the process's own memory (the resource usage would also count the parent's memory before the
// program replaced it).
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void traceStatements()
{
    sqlite3* h = Db::handleOf(env().Connection());
    sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, [](unsigned, void* ctx, void* p, void* x) -> int {
        int cur = 0, hi = 0;
        sqlite3_db_status(static_cast<sqlite3*>(ctx), SQLITE_DBSTATUS_CACHE_MISS, &cur, &hi, 1);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        std::fprintf(stderr, "TRACE %8.2f ms %6d misses  %s\n", *static_cast<sqlite3_int64*>(x) / 1e6, cur, sql);
        return 0;
    }, h);
}

} // namespace

int main(int argc, char** argv)
{
    const char* dir = argument(argc, argv, "--open");
    const char* runs = argument(argc, argv, "--runs");
    const char* model = argument(argc, argv, "--model");
    const char* year = argument(argc, argv, "--year");
    const char* to = argument(argc, argv, "--to");
    const char* options = argument(argc, argv, "--options");
    const char* readAhead = argument(argc, argv, "--read-ahead");
    if (!dir || !runs || !model || !year || !to) {
        std::fprintf(stderr, "usage: totals_process --open=DIR --runs=N --model=MODEL --year=YYYY-MM-DD "
                             "--to=YYYY-MM-DD [--options=N] [--read-ahead=0]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString user = QStringLiteral("Bench");
    const QDate yearStart = QDate::fromString(QString::fromLatin1(year), Qt::ISODate);
    const QDate end = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    const QString folder = QString::fromLocal8Bit(dir);
    env().setLocalSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    env().setUserName(user);
    env().setDataPath(folder);
    env().setDataFile(QStringLiteral("Bench"));
    env().SaveSetting(QStringLiteral("AccountingModel"), QString::fromLatin1(model));
    const bool traced = qEnvironmentVariableIsSet("TOTALS_TRACE");
    if (traced) traceStatements();
    std::string times = "runs:";
    const int count = std::atoi(runs);
    if (count > 0 && !(readAhead && std::strcmp(readAhead, "0") == 0)) {
        // The login's read-ahead, with nothing else for the event loop to do.
        QElapsedTimer t;
        t.start();
        TotalsReadAhead::Start(env().Connection(), user, yearStart, end, options ? std::atoi(options) : 0);
        double longest = 0;
        while (TotalsReadAhead::TurnsLeft() > 0) {
            QElapsedTimer turn;
            turn.start();
            const int left = TotalsReadAhead::TurnsLeft();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            if (traced) std::fprintf(stderr, "TURN %8.2f ms, %d parts left before it\n", turn.nsecsElapsed() / 1e6, left);
        }
        // The last turn (the run of a day) ends with nothing left: it is the last call's.
        std::printf("read ahead: %.2f\nlongest turn: %.2f\n", t.nsecsElapsed() / 1e6, longest);
    }
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        CalculateAccountTotals(env().Connection(), user, yearStart, yearStart, end, options ? std::atoi(options) : 0);
        times += " " + std::to_string(t.nsecsElapsed() / 1e6);
    }
    env().CloseConnection();
    std::printf("%s\npeak: %ld\n", times.c_str(), peakKb());
    return 0;
}
