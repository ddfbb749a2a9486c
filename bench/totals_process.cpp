// One whole process of the account totals, as a user's first report after starting meets it: it
// starts, opens the data file in the folder given, reads the year ahead as a login does
// (TotalsReadAhead, from the event loop; --read-ahead=0 leaves it out), runs the totals of the
// year as many times as asked, closes the file and prints the read-ahead's time and its longest
// turn (the longest the menu waits), each run's time and the process's own peak memory. It links
// the ledger's core (and the cashbook's, for the program's own save), so it loads what a process
// that computes needs and nothing of the screens. totals_bench --processes starts it.
//
//   totals_process --open=DIR --runs=N --model=MODEL --year=YYYY-MM-DD --to=YYYY-MM-DD [--options=N]
//                  [--read-ahead=0] [--ask-after=MS] [--saves=KIND,KIND...] [--posts=N [--posts-store]]
//                  [--save-and-quit]
// --ask-after: the first run is asked for MS milliseconds after the read-ahead started, whether it
// has finished or not (the rest of it is read after that run, before the later ones).
// --saves: after the runs, each save in turn, the run after it timed, then the save undone and a
// run to settle: insert, change and delete (a cashbook row dated in the year), details (the
// Details text of a row of the first year of the file), backdated (a row dated in the first year
// of the file), opening (the bank's opening typed in the year's period), taxcode (an account's tax
// code), rule (an account's posting rule), model (the accounting model changed and changed back),
// other (another connection's commit of a row dated in the year). Each prints "save KIND: MS".
// --posts: after the runs (and saves), that many payments of one cashbook row dated in the year,
// each posted through the program's own writer (CashbookPosting, its audit row with it) and
// timed: "posts: MS MS ...", then how many of them were refused with the file busy (another user's
// save held it longer than the program waits): "refused: N". --posts-store: each of them followed at once by storing the closings
// kept, as the file's closing stores them (the cost a save would pay were they stored at every save).
// --save-and-quit: the end of a day's data entry: after the read-ahead of the login (and the runs,
// if any), one such payment, and the file closed as the program closes it at its end (what it
// keeps for the next process stored then): "saved: MS" and "closed: MS".
// A run refused with the file busy is counted, not timed apart: "runs refused: N" at the end.
// TOTALS_TRACE=1 prints each statement's time and the pages it read to standard error, and the
// time of each read-ahead turn after its statements.
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookPosting.h"
#include "ledger/AccountTotals.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsReadAhead.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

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

// The read-ahead's turns, each timed (the longest is what the menu waits at most), until it is
// done or, with a limit, until that many milliseconds have passed since `since` started.
struct Turns {
    bool traced = false;
    double longest = 0;
    void run(const QElapsedTimer& since, qint64 limitMs = -1)
    {
        while (TotalsReadAhead::TurnsLeft() > 0 && (limitMs < 0 || since.elapsed() < limitMs)) {
            QElapsedTimer turn;
            turn.start();
            const int left = TotalsReadAhead::TurnsLeft();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            if (traced) std::fprintf(stderr, "TURN %8.2f ms, %d parts left before it\n", turn.nsecsElapsed() / 1e6, left);
        }
    }
};

// A save of one kind and what undoes it, written on the user's connection (or, for another
// user's commit, on a connection of its own).
struct Save {
    std::string name;
    std::function<void()> write, undo;
};

std::vector<Save> saves(QSqlDatabase db, const QDate& yearStart, const QString& model)
{
    const QString mid = yearStart.addDays(100).toString(Qt::ISODate);
    const QDate firstDay = QDate::fromString(Db::scalar(db, "SELECT MIN([Date]) FROM BTransactions").toString().left(10), Qt::ISODate);
    const QString early = firstDay.addDays(30).toString(Qt::ISODate);
    const auto number = [db] { return Db::scalar(db, "SELECT MAX([Number]) + 1 FROM BTransactions").toLongLong(); };
    const auto insert = [](QSqlDatabase on, qint64 n, const QString& date) {
        Db::exec(on, "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, "
                     "Amount, AmountMultiplier, Payment) VALUES (?, 0, ?, ?, 'Cash', 'Bench save', '4003.300', 12.34, -1, 1)",
            {n, date, date});
    };
    // A top-level ordinary row of the year, and one of the first year of the file.
    const qint64 current = Db::scalar(db, "SELECT [Number] FROM BTransactions WHERE [Date] >= ? AND ParentNumber = 0 "
                                          "AND HasChildren = 0 AND Accrued = 0 AND Depreciation = 0 ORDER BY [Date] LIMIT 1",
        {mid}).toLongLong();
    const qint64 old = Db::scalar(db, "SELECT [Number] FROM BTransactions WHERE [Date] >= ? AND ParentNumber = 0 "
                                      "AND HasChildren = 0 ORDER BY [Date] LIMIT 1",
        {early}).toLongLong();
    const QVariant period = Db::scalar(db, "SELECT [Number] FROM UPeriods WHERE PeriodStart <= ? ORDER BY PeriodStart DESC LIMIT 1",
        {yearStart.toString(Qt::ISODate)});
    auto inserted = std::make_shared<qint64>(0);
    auto deleted = std::make_shared<QSqlRecord>();
    const QString otherModel = model == QLatin1String("Cash Accounting") ? QStringLiteral("Accruals Accounting")
                                                                        : QStringLiteral("Cash Accounting");
    return {
        {"insert", [=] { insert(db, *inserted = number(), mid); },
            [=] { Db::exec(db, "DELETE FROM BTransactions WHERE [Number] = ?", {*inserted}); }},
        {"change", [=] { Db::exec(db, "UPDATE BTransactions SET Amount = Amount + 1 WHERE [Number] = ?", {current}); },
            [=] { Db::exec(db, "UPDATE BTransactions SET Amount = Amount - 1 WHERE [Number] = ?", {current}); }},
        {"delete",
            [=] {
                QSqlQuery q = Db::exec(db, "SELECT * FROM BTransactions WHERE [Number] = ?", {current});
                q.next();
                *deleted = q.record();
                q.finish();
                Db::exec(db, "DELETE FROM BTransactions WHERE [Number] = ?", {current});
            },
            [=] {
                QStringList names, marks;
                QVariantList values;
                for (int i = 0; i < deleted->count(); ++i) {
                    names << Db::identifier(deleted->fieldName(i));
                    marks << "?";
                    values << deleted->value(i);
                }
                Db::exec(db, QStringLiteral("INSERT INTO BTransactions (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")),
                    values);
            }},
        {"details", [=] { Db::exec(db, "UPDATE BTransactions SET Details = 'Bench details' WHERE [Number] = ?", {old}); },
            [=] { Db::exec(db, "UPDATE BTransactions SET Details = 'Bench' WHERE [Number] = ?", {old}); }},
        {"backdated", [=] { insert(db, *inserted = number(), early); },
            [=] { Db::exec(db, "DELETE FROM BTransactions WHERE [Number] = ?", {*inserted}); }},
        {"opening",
            [=] { Db::exec(db, "UPDATE BOpeningBalances SET OpeningAmount = OpeningAmount + 100 WHERE Account = '5001' AND [Period] = ?", {period}); },
            [=] { Db::exec(db, "UPDATE BOpeningBalances SET OpeningAmount = OpeningAmount - 100 WHERE Account = '5001' AND [Period] = ?", {period}); }},
        {"taxcode", [=] { Db::exec(db, "UPDATE BAccounts SET TaxCode = 'FRE' WHERE Account = '4003.300'"); },
            [=] { Db::exec(db, "UPDATE BAccounts SET TaxCode = 'GST' WHERE Account = '4003.300'"); }},
        {"rule", [=] { Db::exec(db, "UPDATE BAccountRules SET DebitMultiplier = 2 WHERE Account = '4003.300'"); },
            [=] { Db::exec(db, "UPDATE BAccountRules SET DebitMultiplier = 1 WHERE Account = '4003.300'"); }},
        {"model",
            [=] {
                env().SaveSetting(QStringLiteral("AccountingModel"), otherModel);
                env().SaveSetting(QStringLiteral("AccountingModel"), model);
            },
            [] {}},
        {"other",
            [=] {
                QSqlDatabase other = Db::open(QStringLiteral("BenchOther"), env().ConnectionString());
                insert(other, *inserted = number(), mid);
                other.close();
            },
            [=] {
                {
                    QSqlDatabase other = QSqlDatabase::database(QStringLiteral("BenchOther"));
                    other.open();
                    Db::exec(other, "DELETE FROM BTransactions WHERE [Number] = ?", {*inserted});
                    other.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("BenchOther"));
            }},
    };
}

// A payment of one cashbook row dated day, posted as the cashbook's save posts it (with its
// audit row, which reads the account's total); its time in milliseconds.
double post(const QString& user, const QDate& day)
{
    QElapsedTimer t;
    t.start();
    CashbookRow row;
    row.Date = day;
    row.PaymentType = QStringLiteral("Cash");
    row.Details = QStringLiteral("Bench post");
    row.Account = QStringLiteral("4003.300");
    row.Amount = 12.34;
    row.AmountMultiplier = -1;
    row.Payment = true;
    CashbookPosting::Post(env().Connection(), user,
        {row, AuditWriter::Entry{AuditWriter::Added, row.Account, row.Amount, AuditWriter::CashbookArea(true), 0, {}, 0}});
    return t.nsecsElapsed() / 1e6;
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
    const char* askAfter = argument(argc, argv, "--ask-after");
    const char* saveList = argument(argc, argv, "--saves");
    const char* posts = argument(argc, argv, "--posts");
    bool saveAndQuit = false, postsStore = false;
    for (int i = 1; i < argc; ++i) {
        saveAndQuit = saveAndQuit || std::strcmp(argv[i], "--save-and-quit") == 0;
        postsStore = postsStore || std::strcmp(argv[i], "--posts-store") == 0;
    }
    if (!dir || !runs || !model || !year || !to) {
        std::fprintf(stderr, "usage: totals_process --open=DIR --runs=N --model=MODEL --year=YYYY-MM-DD "
                             "--to=YYYY-MM-DD [--options=N] [--read-ahead=0] [--ask-after=MS] [--saves=KIND,...]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    // As the program registers it: the closings kept are stored as the file closes.
    services().commands.add(CommandKeys::DataFileClosing, TotalsCarry::StoreKept);
    const QString user = QStringLiteral("Bench");
    const QDate yearStart = QDate::fromString(QString::fromLatin1(year), Qt::ISODate);
    const QDate end = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    const int optionBits = options ? std::atoi(options) : 0;
    const QString folder = QString::fromLocal8Bit(dir);
    env().setLocalSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    env().setUserName(user);
    env().setDataPath(folder);
    env().setDataFile(QStringLiteral("Bench"));
    env().SaveSetting(QStringLiteral("AccountingModel"), QString::fromLatin1(model));
    Turns turns;
    turns.traced = qEnvironmentVariableIsSet("TOTALS_TRACE");
    if (turns.traced) traceStatements();
    int runsRefused = 0;
    const auto totals = [&] {
        QElapsedTimer t;
        t.start();
        try {
            CalculateAccountTotals(env().Connection(), user, yearStart, yearStart, end, optionBits);
        } catch (const BusyError&) {
            ++runsRefused;
        }
        return t.nsecsElapsed() / 1e6;
    };
    std::string times = "runs:";
    const int count = std::atoi(runs);
    const bool ahead = (count > 0 || saveAndQuit) && !(readAhead && std::strcmp(readAhead, "0") == 0);
    QElapsedTimer since;
    since.start();
    if (ahead) {
        // The login's read-ahead, with nothing else for the event loop to do.
        TotalsReadAhead::Start(env().Connection(), user, yearStart, end, optionBits);
        turns.run(since, askAfter ? std::atoll(askAfter) : -1);
        if (askAfter) std::printf("asked at: %.1f ms, %d parts left\n", since.nsecsElapsed() / 1e6, TotalsReadAhead::TurnsLeft());
    }
    for (int i = 0; i < count; ++i) {
        times += " " + std::to_string(totals());
        if (i == 0 && ahead && askAfter) {
            // The rest of the read-ahead, as the event loop goes on after the report.
            turns.run(since);
        }
    }
    if (ahead) {
        // The last turn (the run of a day) ends with nothing left: it is the last call's.
        std::printf("read ahead: %.2f\nlongest turn: %.2f\n", since.nsecsElapsed() / 1e6, turns.longest);
    }
    if (saveList && count > 0) {
        const QStringList wanted = QString::fromLatin1(saveList).split(',', Qt::SkipEmptyParts);
        for (const Save& s : saves(env().Connection(), yearStart, QString::fromLatin1(model))) {
            if (!wanted.contains(QString::fromStdString(s.name))) continue;
            s.write();
            const double first = totals();
            s.undo();
            totals(); // settles what the undo set aside
            std::printf("save %s: %.2f\n", s.name.c_str(), first);
        }
    }
    const QDate inYear = yearStart.addDays(100);
    if (posts) {
        std::string postTimes = "posts:";
        int refused = 0;
        for (int i = 0, n = std::atoi(posts); i < n; ++i) {
            QElapsedTimer t;
            t.start();
            try {
                post(user, inYear);
            } catch (const BusyError&) {
                ++refused;
            }
            if (postsStore) TotalsCarry::StoreKept(env().Connection());
            postTimes += " " + std::to_string(t.nsecsElapsed() / 1e6);
        }
        std::printf("%s\nrefused: %d\n", postTimes.c_str(), refused);
    }
    if (saveAndQuit) std::printf("saved: %.2f\n", post(user, inYear));
    QElapsedTimer closing;
    closing.start();
    env().CloseConnection();
    if (saveAndQuit) std::printf("closed: %.2f\n", closing.nsecsElapsed() / 1e6);
    std::printf("%s\npeak: %ld\n", times.c_str(), peakKb());
    if (runsRefused > 0) std::printf("runs refused: %d\n", runsRefused);
    return 0;
}
