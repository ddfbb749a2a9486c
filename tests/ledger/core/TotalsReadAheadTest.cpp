#include "AnotherUserSaving.h"
#include "LedgerFixture.h"

#include "ledger/TotalsCarry.h"
#include "ledger/TotalsReadAhead.h"
#include "ledger/TotalsOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

// The read-ahead a login starts: it reads the year a part at a time from the event loop, and
// only reads.
class TotalsReadAheadTest : public LedgerFixture {
public:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        for (int month = 0; month < 12; ++month) {
            const QString day = QDate(2024, 7, 10).addMonths(month).toString(Qt::ISODate);
            row(day, "1001", 100 + month);
            row(day, "4001", 40 + month, -1);
        }
        accrual("4001", "2024-08-01", "2025-01-31", 2.5, -1);
        line("D", "2024-09-05", "1001", 110, 50, 0.1);
        line("C", "2025-02-05", "4001", 55, 55, 0.1);
    }
    void TearDown() override
    {
        TotalsReadAhead::Stop();
        TotalsReadAhead::SetTurnBudget(35);
        LedgerFixture::TearDown();
    }
    // The user's report of the year equals, figure by figure, a new connection's worked out from
    // the rows alone.
    void sameAsFresh()
    {
        totals("2024-07-01", "2025-06-30", 0);
        {
            QSqlDatabase fresh = Db::open("AheadFresh", env().ConnectionString());
            forgetStoredClosings(fresh);
            CalculateAccountTotals(fresh, "Fresh", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
            fresh.close();
        }
        QSqlDatabase::removeDatabase("AheadFresh");
        EXPECT_EQ(figures("Tester"), figures("Fresh"));
    }
    // The books and the user's results as they stand.
    QStringList state()
    {
        QStringList all = dump("ZAccountTotals") + dump("ZDepreciationTotals");
        QSqlQuery q = Db::exec(db(), "SELECT [Number], Amount, ParentNumber FROM BTransactions ORDER BY [Number]");
        while (q.next()) all << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
        return all;
    }
};

// Another user holds the data file's write lock all the while, and this connection does not wait
// for it: a read-ahead of the months that wrote to the file, or began a transaction that would,
// fails here. The short run it ends with takes the lock only when it is free, and keeps nothing.
TEST_F(TotalsReadAheadTest, ReadsWhileAnotherUserHoldsTheWriteLockAndChangesNothing)
{
    struct Case {
        const char* model;
        int options;
    };
    for (const Case& c : {Case{"Cash Accounting", 0}, Case{"Accruals Accounting", 0},
             Case{"Cash Accounting", TotalsOptions::TaxFormTiming | TotalsOptions::KeepTaxInclusive}}) {
        SCOPED_TRACE(c.model + std::to_string(c.options));
        model(c.model);
        totals("2024-07-01", "2025-06-30", c.options); // the user's results of an earlier report
        const QStringList before = state();
        {
            QSqlDatabase other = Db::open("TotalsReadAheadOther", env().ConnectionString());
            Db::exec(other, "BEGIN IMMEDIATE").finish();
            const NoWait noWait(db());
            for (QDate month(2024, 7, 1); month <= QDate(2025, 6, 1); month = month.addMonths(1))
                EXPECT_NO_THROW(ReadAheadAccountTotals(
                    db(), "Tester", month, month.addMonths(1).addDays(-1), c.options, ReadAheadPart::OrdinaryRows))
                    << month.toString(Qt::ISODate).toStdString();
            for (const ReadAheadPart part : {ReadAheadPart::AccruedRows, ReadAheadPart::UnpaidInvoiceLines})
                EXPECT_NO_THROW(ReadAheadAccountTotals(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30), c.options, part));
            EXPECT_FALSE(Db::inTransaction(db()));
            // The short run the read-ahead ends with needs the lock: without it, no run and no wait.
            EXPECT_FALSE(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), c.options));
            Db::exec(other, "ROLLBACK").finish();
            {
                // Nor while a list on the connection is part-read: the rollback could cut it off.
                QSqlQuery list = Db::exec(db(), "SELECT [Number] FROM BTransactions ORDER BY [Number]");
                ASSERT_TRUE(list.next());
                EXPECT_FALSE(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), c.options));
                EXPECT_TRUE(list.next());
            }
            EXPECT_TRUE(TryAccountTotals(db(), "Tester", QDate(2024, 7, 1), c.options));
            EXPECT_FALSE(Db::inTransaction(db()));
            other.close();
        }
        QSqlDatabase::removeDatabase("TotalsReadAheadOther");
        EXPECT_EQ(state(), before);
    }
}

// Each turn of the event loop reads one part: a week of the cashbook, the year's accruals, a
// month of the invoice lines, then the run of the last day. A click that comes in just after
// the login is answered with the rest of the year still to read. A connection inside a
// transaction (a report or a posting at work, here or in a window it opened) stops the
// read-ahead rather than running the run's statements in the middle of another.
TEST_F(TotalsReadAheadTest, ReadsAPartATurnAndGivesWayToTheUserAndToTransactions)
{
    {
        // Another user's posting between any two turns takes the write lock at once.
        QSqlDatabase other = Db::open("TotalsReadAheadOther", env().ConnectionString());
        const NoWait otherWaitsNot(other);
        TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        // 53 weeks, the accruals, 12 months of invoice lines and the last day.
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 67);
        int leftWhenAnswered = -1, turns = 0, lockRefused = 0;
        // The click, answered at the first turn of the loop; its timer ends with this block.
        const QObject clickOwner;
        QTimer::singleShot(0, &clickOwner, [&] { leftWhenAnswered = TotalsReadAhead::TurnsLeft(); });
        for (; TotalsReadAhead::TurnsLeft() > 0 && turns < 100; ++turns) {
            QCoreApplication::processEvents();
            QSqlQuery begin(other);
            if (!begin.exec("BEGIN IMMEDIATE")) ++lockRefused;
            else Db::exec(other, "ROLLBACK").finish();
        }
        EXPECT_GE(leftWhenAnswered, 65);
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
        EXPECT_GE(turns, 2);
        EXPECT_EQ(lockRefused, 0);
        EXPECT_FALSE(Db::inTransaction(db()));
        other.close();
    }
    QSqlDatabase::removeDatabase("TotalsReadAheadOther");

    TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
    {
        Transaction tx(db());
        QCoreApplication::processEvents();
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
    }
}

// Whatever the read-ahead of a login ran on the connection (to its end, or given up under another
// user's save), and each of the short runs it is made of and the storing of the closings kept, run
// or refused by a busy file, each on a connection just opened: this user's save and report wait for another user's save of a moment
// and go through, as they do before any of it. What the read-ahead runs never waits: under a save
// that holds the file it gives up at once, and the menu goes on.
TEST_F(TotalsReadAheadTest, ASaveAndAReportWaitForAnotherUsersSaveWhateverTheReadAheadRan)
{
    threeYearsOfBooks();
    const QString file = db().databaseName();
    // A write: what is kept of the closings is set aside, so there is a closing to work out again.
    const auto setAside = [&] { Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish(); };
    const auto readAhead = [&] {
        TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000; ++turns) QCoreApplication::processEvents();
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
    };
    // The closings gathered a part at a time, and the first to be worked out worked out: whether it was.
    const auto closing = [&] {
        TotalsCarry::Parts parts("Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        for (int turns = 0; !parts.Done() && turns < 1000; ++turns)
            if (!parts.Gather(db(), 35) && !parts.Done()) return TryCarriedClosing(db(), parts);
        ADD_FAILURE() << "no closing left to work out";
        return false;
    };
    const auto lastDay = [&] { return TryAccountTotals(db(), "Tester", QDate(2025, 6, 30), 0); };
    // Another user's save holds the file all the while the step runs, and the step does not wait.
    const auto whileAnotherUserSaves = [&](const std::function<void()>& step) {
        OwnConnection holder(file, false);
        Db::exec(holder.db(), "BEGIN IMMEDIATE").finish();
        QElapsedTimer took;
        took.start();
        step();
        EXPECT_LT(took.elapsed(), services.waits.busyTimeoutMs / 2) << "it waited for the other user's save";
        Db::exec(holder.db(), "ROLLBACK").finish();
    };
    const struct {
        const char* what;
        std::function<void()> ran;
    } cases[] = {
        {"nothing yet", [] {}},
        {"the read-ahead, to its end", [&] { setAside(); readAhead(); }},
        {"the read-ahead, under another user's save", [&] { setAside(); whileAnotherUserSaves(readAhead); }},
        {"the last day's run", [&] { EXPECT_TRUE(lastDay()); }},
        {"the last day's run, refused by a busy file", [&] { whileAnotherUserSaves([&] { EXPECT_FALSE(lastDay()); }); }},
        {"a closing worked out", [&] { setAside(); EXPECT_TRUE(closing()); }},
        {"a closing, refused by a busy file", [&] { setAside(); whileAnotherUserSaves([&] { EXPECT_FALSE(closing()); }); }},
        {"the closings kept, stored", [&] {
             setAside();
             totals("2024-07-01", "2025-06-30", 0);
             TotalsCarry::StoreKept(db());
         }},
        {"the closings kept, not stored under a busy file", [&] {
             setAside();
             totals("2024-07-01", "2025-06-30", 0);
             whileAnotherUserSaves([&] { TotalsCarry::StoreKept(db()); });
         }},
    };
    qint64 number = 9000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env().CloseConnection(); // each step on the file as it is opened at a login
        c.ran();
        ASSERT_FALSE(Db::inTransaction(db()));
        // Another user's save of a few hundred milliseconds, and this user's save meanwhile.
        EXPECT_TRUE(SavesWhileAnotherUserSaves(db()));
        // And a report while another user saves a row of the year: it waits, and is the year's as
        // the rows now give it.
        {
            AnotherUserSaving other(file, [&](QSqlDatabase theirs) {
                Db::exec(theirs, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier) "
                                 "VALUES (?, '2025-03-03', '2025-03-03', '4001', 5, -1)",
                    {++number});
            }, std::chrono::milliseconds(300));
            EXPECT_NO_THROW(totals("2024-07-01", "2025-06-30", 0));
            EXPECT_TRUE(other.join());
        }
    }
    sameAsFresh();
}

// A part that outlasts its turn's budget is cut off, its statement interrupted, and the next
// part of its kind is smaller (the part split, not read again whole); one as small as a part gets,
// cut off a few turns in a row, is left to the user's first run: no turn reads past its budget,
// and the read-ahead ends outside any transaction with nothing changed. Here a part outlasts a
// budget of nothing as soon as its statements are at work a moment, so a week is split into days.
TEST_F(TotalsReadAheadTest, APartCutOffAtItsBudgetIsTakenAgainUntilTheYearIsRead)
{
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(m);
        model(m);
        totals("2024-07-01", "2025-06-30", 0);
        const QStringList before = state();
        TotalsReadAhead::SetTurnBudget(0);
        TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        const int parts = TotalsReadAhead::TurnsLeft();
        int turns = 0, cutOff = 0, most = parts;
        for (int left = parts; left > 0 && turns < 100 * parts; ++turns) {
            QCoreApplication::processEvents();
            const int now = TotalsReadAhead::TurnsLeft();
            if (now >= left) ++cutOff;
            most = std::max(most, now);
            left = now;
        }
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
        EXPECT_GT(cutOff, 0);
        // The year's weeks were split into days.
        EXPECT_GT(most, parts);
        EXPECT_FALSE(Db::inTransaction(db()));
        EXPECT_EQ(state(), before);
        TotalsReadAhead::SetTurnBudget(35);
    }
}

// A year whose period follows others opens with the closing of the period before, itself opened
// with the closing of the one before it. The read-ahead works those closings out a part at a turn
// (days of the cashbook, the accruals, days of the invoice lines, then the closing itself),
// from the first period on, and keeps them: the user's first report takes them as they stand,
// with the figures a report on a connection without the read-ahead gives, in either model. The
// first period has its openings typed, the second none (its cumulative accounts count every row);
// a line of the first period is paid in the second, and one of the year before it is due.
TEST_F(TotalsReadAheadTest, TheClosingsOfThePeriodsBeforeAreWorkedOutAPartATurn)
{
    threeYearsOfBooks();

    QStringList sent;
    sqlite3* h = Db::handleOf(db());
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(m);
        model(m);
        // A report with the closings worked out by the run itself.
        totals("2024-07-01", "2025-06-30", 0);
        const QStringList whole = dump("ZAccountTotals");
        // The books change (the closings kept are set aside), and a login reads ahead.
        Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish();
        TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        const int before = TotalsReadAhead::TurnsLeft();
        int most = before, turns = 0;
        for (; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000; ++turns) {
            QCoreApplication::processEvents();
            most = std::max(most, TotalsReadAhead::TurnsLeft());
        }
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
        // The two closings' parts and derivations took turns of their own, beside the year's parts.
        EXPECT_GT(most, before);
        EXPECT_FALSE(Db::inTransaction(db()));
        // The user's first report: no closing worked out again.
        sent.clear();
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, [](unsigned, void* context, void* statement, void*) -> int {
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
            return 0;
        }, &sent);
        totals("2024-07-01", "2025-06-30", 0);
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        // (The statement's placeholder is as the driver sends it, so the text is matched before it.)
        EXPECT_EQ(sent.filter("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart <").size(), 0)
            << sent.join('\n').toStdString();
        EXPECT_EQ(dump("ZAccountTotals"), whole);
    }

    // Statements of turns cut off at a budget of a millisecond, plans of a closing's parts among
    // them: each part is split or taken again, what is left is the first run's, and the closings
    // come out the same.
    TotalsReadAhead::SetTurnBudget(1);
    Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish();
    TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
    for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 100000; ++turns) QCoreApplication::processEvents();
    EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
    TotalsReadAhead::SetTurnBudget(35);
    totals("2024-07-01", "2025-06-30", 0); // under the accruals model
    const QStringList accruals = dump("ZAccountTotals");
    Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish();
    totals("2024-07-01", "2025-06-30", 0); // worked out by the run itself
    EXPECT_EQ(dump("ZAccountTotals"), accruals);

    // The accounting model changed while the read-ahead gathers a closing (the settings are no
    // part of the books): what was gathered under the other is set aside.
    model("Cash Accounting");
    Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish();
    TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
    for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000; ++turns) {
        QCoreApplication::processEvents();
        if (turns == 2) model("Accruals Accounting"); // among the first closing's parts
    }
    totals("2024-07-01", "2025-06-30", 0);
    EXPECT_EQ(dump("ZAccountTotals"), accruals);

    // Changed and changed back while a closing is gathered, some of its parts read under the other
    // (the first year's rows, a payment's among them, which only the cash model counts): no closing
    // is worked out of parts read under two models.
    paidLine("2022-08-10", "2022-09-20", 75);
    totals("2024-07-01", "2025-06-30", 0); // worked out by the run itself
    const QStringList withPayment = dump("ZAccountTotals");
    // The carry's parts driven a part at a time: the first year's closing planned under accruals
    // (once the closing before it, of nothing, is worked out), then two of its parts under cash.
    Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3").finish();
    TotalsCarry::Parts parts("Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
    while (parts.Gather(db(), 35)) {
    }
    EXPECT_TRUE(TryCarriedClosing(db(), parts));
    EXPECT_TRUE(parts.Gather(db(), 35)); // planned
    model("Cash Accounting");
    for (int i = 0; i < 3; ++i) parts.Gather(db(), 35);
    model("Accruals Accounting");
    for (int turns = 0; !parts.Done() && turns < 1000; ++turns)
        if (!parts.Gather(db(), 35) && !parts.Done()) {
            EXPECT_TRUE(TryCarriedClosing(db(), parts));
        }
    EXPECT_TRUE(parts.Done());
    totals("2024-07-01", "2025-06-30", 0);
    EXPECT_EQ(dump("ZAccountTotals"), withPayment);
}

// A report asked for, or a save made, while the read-ahead is still at work: the report takes what
// was gathered of a closing or a sum and reads the rest itself; a save sets aside what it can
// change of what was gathered (a row of the year nothing, a row of the first year or a payment of
// an earlier year's line the closings after it and the sums over the payments, another user's
// commit everything). Either way the report, and the one after the read-ahead is done, are what
// a connection that kept nothing gives, figure by figure, in both models.
TEST_F(TotalsReadAheadTest, AReportOrASaveWhileTheReadAheadIsAtWorkIsAFreshConnections)
{
    threeYearsOfBooks();
    const qint64 earlierLine = line("D", "2023-10-05", "1001", 330, 330, 0.1);
    qint64 next = 9000;
    const auto insert = [&](QSqlDatabase on, const QString& day) {
        Db::exec(on, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier) VALUES "
                     "(?, ?, ?, '4001', 12.5, -1)",
            {++next, day, day});
    };
    const struct {
        const char* what;
        std::function<void(QSqlDatabase)> save; // none: a report asked for
        bool another;
    } cases[] = {
        {"a report asked for", nullptr, false},
        {"a row of the year", [&](QSqlDatabase on) { insert(on, "2025-02-02"); }, false},
        {"a row of the first year", [&](QSqlDatabase on) { insert(on, "2022-11-11"); }, false},
        {"a payment in the year of a line of the year before",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier, "
                             "ReferenceCode) VALUES (?, '2024-09-09', '2024-09-09', '1001', 30, 1, 'DINVLINE')",
                    {++next});
                Db::exec(on, "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                             "VALUES (?, ?, 1, 30)",
                    {earlierLine, next});
                Db::exec(on, "UPDATE DInvoiceLines SET StillDue = StillDue - 30 WHERE LineNumber = ?", {earlierLine});
            },
            false},
        {"another user's row of the year", [&](QSqlDatabase on) { insert(on, "2025-03-03"); }, true},
    };
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        model(m);
        // Early in the first closing, in the second, and among the year's sums or parts.
        for (const int at : {2, 8, 20}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(m) + ": " + c.what + " at turn " + std::to_string(at));
                Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3"); // nothing kept
                TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
                for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < at; ++turns) QCoreApplication::processEvents();
                if (!c.save) {
                    sameAsFresh();
                } else if (c.another) {
                    {
                        QSqlDatabase other = Db::open("AheadOther", env().ConnectionString());
                        c.save(other);
                        other.close();
                    }
                    QSqlDatabase::removeDatabase("AheadOther");
                } else {
                    c.save(db());
                }
                for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 10000; ++turns) QCoreApplication::processEvents();
                EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
                sameAsFresh();
            }
        }
    }
}

// Another user holds the write lock while the read-ahead works: no closing can be worked out in a
// turn (that takes the lock for a moment), so each is left, gathered whole, to the user's first
// run, and the parts of the closings after it are gathered on. The first report reads no part of
// them again, and gives what a connection that kept nothing gives.
TEST_F(TotalsReadAheadTest, ClosingsItCannotWorkOutAreLeftGatheredToTheFirstReport)
{
    threeYearsOfBooks();
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(m);
        model(m);
        Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3"); // nothing kept
        {
            QSqlDatabase other = Db::open("AheadLock", env().ConnectionString());
            Db::exec(other, "BEGIN IMMEDIATE");
            TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
            for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 10000; ++turns) QCoreApplication::processEvents();
            EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
            Db::exec(other, "ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase("AheadLock");
        const QStringList sent = statementsSent(db(), [&] { totals("2024-07-01", "2025-06-30", 0); }, true);
        // Each closing worked out by the report (the first period's, of nothing, with them), from
        // their parts alone.
        EXPECT_EQ(sent.filter("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart <").size(), 3);
        EXPECT_TRUE(sent.filter("a.rowid >=").isEmpty()) << sent.filter("a.rowid >=").join('\n').toStdString();
        // No cashbook row of the years before is read: their closings' ordinary rows are gathered.
        const QStringList ordinary = sent.filter("SUM(t.Amount * t.AmountMultiplier)");
        EXPECT_FALSE(ordinary.isEmpty());
        for (const char* end : {"< '2023-07-01'", "< '2024-07-01'"})
            EXPECT_TRUE(ordinary.filter(end).isEmpty()) << ordinary.filter(end).join('\n').toStdString();
        const QStringList mine = dump("ZAccountTotals");
        {
            QSqlDatabase fresh = Db::open("AheadFresh", env().ConnectionString());
            forgetStoredClosings(fresh);
            CalculateAccountTotals(fresh, "Tester", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
            fresh.close();
        }
        QSqlDatabase::removeDatabase("AheadFresh");
        EXPECT_EQ(dump("ZAccountTotals"), mine);
    }
}

// A login after the program ran before: the read-ahead takes the closings the file keeps and goes
// straight to the year's own parts; after a write to the rows of the year before by another
// connection it works them out again. Either way the first report is a fresh connection's.
TEST_F(TotalsReadAheadTest, ALoginTakesTheClosingsTheFileKeepsBeforeWorkingOneOut)
{
    Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2023-07-01', '2024-06-30', 0), "
                   "(2, '2024-07-01', '2025-06-30', 1)");
    rule("1001", "1001", "5001", "D");
    rule("4001", "5001", "4001", "C");
    for (int month = 0; month < 12; ++month) {
        const QString day = QDate(2023, 7, 20).addMonths(month).toString(Qt::ISODate);
        row(day, "1001", 200.35 + month);
        row(day, "4001", 70.1 + month, -1);
    }
    line("D", "2023-11-05", "1001", 330, 110, 0.1);
    // A login's read-ahead on a connection opened afresh (the program started again): how many
    // closings it set out to work out (each begins by finding the period before).
    const auto login = [&] {
        env().CloseConnection();
        const QStringList sent = statementsSent(db(), [&] {
            TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
            for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000; ++turns) QCoreApplication::processEvents();
        });
        EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
        return closingsWorkedOut(sent);
    };
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(m);
        model(m);
        totals("2024-07-01", "2025-06-30", 0); // keeps the closings in the file
        EXPECT_EQ(login(), 0);
        sameAsFresh();
        {
            QSqlDatabase other = Db::open("AheadOther", env().ConnectionString());
            Db::exec(other, "UPDATE BTransactions SET Amount = Amount + 3 WHERE [Date] = '2023-09-20' AND Account = '1001'");
            other.close();
        }
        QSqlDatabase::removeDatabase("AheadOther");
        EXPECT_GT(login(), 0);
        sameAsFresh();
    }
}
