/*
 * Tests PeriodService: working out a period's end from its start, choosing the active period the
 * way each reader does, and starting a new accounting period after a Yes/No confirmation. The
 * fixture seeds UPeriods rows and moves the Period counter in UNumbers along with them. It answers
 * the confirmation through the scripted prompt and checks that the new period is the only active
 * one, with one zero opening-balance row per account dated on its first day. Declined and failed
 * starts are checked by comparing dumps of UPeriods, BOpeningBalances and UNumbers taken before
 * and after.
 */
#include "DataFileFixture.h"
#include "TableDump.h"

#include "accounts/PeriodService.h"
#include "accounts/screens/RegisterAccounts.h"
#include "platform/Db.h"
#include "platform/Services.h"

#include <functional>

using PeriodService::Outcome;

namespace {
// A fixed "today" is passed to StartNewPeriod so that results never depend on the clock.
// WithoutAnActivePeriodItStartsToday expects a new period to begin on it when no period is active.
const QDate kToday(2027, 3, 15);
}

TEST(PeriodEndTest, AYearOnLessADay)
{
    // Each expected end is a year on from the start, less one day: 2024-07-01 gives 2025-06-30.
    // The leap-day start expects 2025-02-27, because a year on lands on 28 February and one day is
    // then taken off.
    const QDate cases[][2] = {
        {{2024, 7, 1}, {2025, 6, 30}},  {{2024, 2, 29}, {2025, 2, 27}}, {{2025, 1, 1}, {2025, 12, 31}},
        {{2023, 3, 1}, {2024, 2, 29}},  {{2023, 2, 28}, {2024, 2, 27}},
    };
    // The start date is streamed so a failure names the case that broke.
    for (const auto& c : cases) EXPECT_EQ(PeriodService::PeriodEnd(c[0]), c[1]) << c[0].toString(Qt::ISODate).toStdString();
}

class PeriodServiceTest : public DataFileFixture {
protected:
    // Moves the counter past the number just inserted, so the next period started takes number +
    // 1. Adding periods 4, 5 and 6 leaves NextNumber at 7, because only the last call counts.
    void addPeriod(qint64 number, const QString& start, const QString& end, bool active)
    {
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, ?)",
                 {number, start, end, active ? 1 : 0});
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'Period'", {number + 1});
    }
    // Number|PeriodStart|PeriodEnd|Active of every period.
    QStringList periods() { return DumpTable(db(), "UPeriods"); }
    // Snapshot of the three tables a period start writes to, compared whole before and after
    // declined or failed starts.
    QStringList both() { return DumpTables(db(), {"UPeriods", "BOpeningBalances", "UNumbers"}); }
    // Queues one answer for the confirmation question; with the default Yes the start goes ahead.
    Outcome start(int answer = MsgBox::Yes)
    {
        prompt.answers = {answer};
        return PeriodService::StartNewPeriod(db(), kToday);
    }
    // The period started last, and that its opening rows are one zero row per account on its first day.
    void expectNewPeriod(const QString& first, const QString& last)
    {
        // Sorted by number descending, so the first row is the highest number, which is the period
        // the counter just handed out.
        QSqlQuery q = Db::exec(db(), "SELECT [Number], PeriodStart, PeriodEnd, Active FROM UPeriods ORDER BY [Number] DESC");
        ASSERT_TRUE(q.next());
        const qint64 n = q.value(0).toLongLong();
        EXPECT_EQ(q.value(1).toString(), first);
        EXPECT_EQ(q.value(2).toString(), last);
        EXPECT_EQ(q.value(3).toInt(), 1);
        // Exactly one active row afterwards shows that every previously active period was closed.
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods WHERE Active <> 0").toInt(), 1);
        // The plain count and the filtered count must both equal the number of accounts. Every row
        // for the period is therefore a zero, dated on the first day, and belongs to an existing
        // account.
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ?", {n}).toInt(),
                  Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt());
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND OpeningAmount = 0 "
                                   "AND OpeningDate = ? AND Account IN (SELECT Account FROM BAccounts)", {n, first})
                      .toInt(),
                  Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt());
    }
};

TEST_F(PeriodServiceTest, TheNewPeriodFollowsTheActiveOne)
{
    // The new period starts the day after the active one ends, whether that end is before or after
    // kToday. In the second case the active period ends 2024-02-28, so the new one runs from
    // 2024-02-29 to 2025-02-27.
    struct Case {
        const char* activeStart;
        const char* activeEnd;
        const char* first;
        const char* last;
    } const cases[] = {
        {"2024-07-01", "2025-06-30", "2025-07-01", "2026-06-30"}, // however long ago it ended
        {"2023-03-01", "2024-02-28", "2024-02-29", "2025-02-27"},
        {"2027-07-01", "2028-06-30", "2028-07-01", "2029-06-30"}, // or however far ahead
    };
    for (const Case& c : cases) {
        Db::exec(db(), "DELETE FROM UPeriods");
        Db::exec(db(), "DELETE FROM BOpeningBalances");
        addPeriod(1, "2020-07-01", "2021-06-30", false);
        addPeriod(2, c.activeStart, c.activeEnd, true);
        EXPECT_EQ(start(), Outcome::Started);
        expectNewPeriod(c.first, c.last);
        EXPECT_EQ(Db::scalar(db(), "SELECT [Number] FROM UPeriods WHERE Active <> 0").toInt(), 3);
    }
    // Messages pile up across the three cases, and three starts give three messages. So only the
    // confirmations are shown and nothing else on success.
    ASSERT_FALSE(prompt.messages.isEmpty());
    const ScriptedPrompt::Message& m = prompt.messages.first();
    EXPECT_EQ(m.text, "Are you sure you want to close the current accounting period and begin a new one ?..");
    EXPECT_EQ(m.title, "Confirmation");
    // A Yes/No question whose default is the second button, No.
    EXPECT_EQ(m.flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(prompt.messages.size(), 3); // the questions only
}

TEST_F(PeriodServiceTest, WithoutAnActivePeriodItStartsToday)
{
    // With no active period the start falls back to kToday, giving 2027-03-15 to 2028-03-14.
    addPeriod(1, "2020-07-01", "2021-06-30", false);
    EXPECT_EQ(start(), Outcome::Started);
    expectNewPeriod("2027-03-15", "2028-03-14");
}

TEST_F(PeriodServiceTest, SeveralActivePeriodsAreReadAsEachReaderSaysAndAllClosed)
{
    // Periods 4 and 5 are both active, and their start order runs against their numbers so the
    // readers disagree. CashbookActivePeriod takes the latest start (4), ReportActivePeriod the
    // highest number (5), and PeriodToFollow the lowest number (4).
    addPeriod(4, "2024-07-01", "2025-06-30", true);
    addPeriod(5, "2022-07-01", "2023-06-30", true);
    addPeriod(6, "2023-07-01", "2024-06-30", false);
    EXPECT_EQ(PeriodService::CashbookActivePeriod(db())->Number, 4); // latest start
    EXPECT_EQ(PeriodService::ReportActivePeriod(db())->Number, 5);   // highest number
    EXPECT_EQ(PeriodService::PeriodToFollow(db())->Number, 4);       // lowest number
    EXPECT_EQ(PeriodService::ReportActivePeriod(db())->PeriodEnd, QDate(2023, 6, 30));

    // The new period follows period 4's end, as PeriodToFollow chose. The single-active check in
    // expectNewPeriod shows that both 4 and 5 were closed.
    EXPECT_EQ(start(), Outcome::Started);
    expectNewPeriod("2025-07-01", "2026-06-30");
}

TEST_F(PeriodServiceTest, NoActivePeriodIsAnAnswer)
{
    // No active period gives an empty optional, both on an empty table and with only an inactive
    // row.
    EXPECT_FALSE(PeriodService::CashbookActivePeriod(db()).has_value());
    EXPECT_FALSE(PeriodService::ReportActivePeriod(db()).has_value());
    addPeriod(1, "2020-07-01", "2021-06-30", false);
    EXPECT_FALSE(PeriodService::CashbookActivePeriod(db()).has_value());
    EXPECT_FALSE(PeriodService::PeriodToFollow(db()).has_value());
}

TEST_F(PeriodServiceTest, NoChangesNothing)
{
    addPeriod(1, "2024-07-01", "2025-06-30", true);
    const QStringList before = both();
    // Answering No returns Declined before anything is written.
    EXPECT_EQ(start(MsgBox::No), Outcome::Declined);
    EXPECT_EQ(both(), before);
}

TEST_F(PeriodServiceTest, AFailureRollsEverythingBackAndIsShown)
{
    addPeriod(1, "2024-07-01", "2025-06-30", true);
    // An existing opening row for period 1 makes any change to the balances visible in the
    // snapshot.
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) VALUES ('1001', 1, "
                   "'2024-07-01', 250)");
    // The counter gives a number that is taken: the period row, written last, is refused.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 1 WHERE Counter = 'Period'");
    const QStringList before = both();

    // NextNumber 1 collides with the existing period's number, so the start reports Failed. The
    // unchanged tables show that the period closing and zero rows written before the refusal were
    // undone.
    EXPECT_EQ(start(), Outcome::Failed);

    EXPECT_EQ(both(), before);
    // Two messages: the confirmation, then the error.
    ASSERT_EQ(prompt.messages.size(), 2);
    const ScriptedPrompt::Message& m = prompt.messages.last();
    EXPECT_EQ(m.flags, MsgBox::Critical);
    EXPECT_TRUE(m.text.contains("UNIQUE", Qt::CaseInsensitive)) << m.text.toStdString();
    // The title is "Error " followed by a nonzero code, and the text carries the database's UNIQUE
    // complaint.
    EXPECT_TRUE(QRegularExpression("^Error \\d+$").match(m.title).hasMatch()) << m.title.toStdString();
    EXPECT_NE(m.title, "Error 0");
}

TEST_F(PeriodServiceTest, ANewPeriodKeepsOpeningRowsAlreadyThere)
{
    // A row for the number the counter gives next is left as it is; every other account gets its zero row.
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) VALUES ('1001', 7, "
                   "'2025-07-01', 250)");
    // The counter is set to the period of the row inserted just above, so CreatePeriod writes into
    // that period.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 7 WHERE Counter = 'Period'");
    // CreatePeriod asks nothing and returns the number it took from the counter.
    EXPECT_EQ(PeriodService::CreatePeriod(db(), QDate(2025, 7, 1)), 7);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '1001' AND Period = 7")
                         .toDouble(),
                     250.0);
    // The count equals the number of accounts, so 1001 kept its single 250 row and every other
    // account got one new row.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = 7").toInt(),
              Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt());
    // The new row's end comes from the same year-less-a-day rule, and the row is active.
    EXPECT_EQ(periods(), QStringList{"7|2025-07-01|2026-06-30|1"});
}

TEST_F(PeriodServiceTest, TheCommandsAreRegistered)
{
    // Registers the account commands into services.commands. StartNewPeriod then runs through the
    // same confirmation, so one Yes is queued.
    RegisterAccounts();
    EXPECT_TRUE(services.commands.has(CommandKeys::RequeryAccountRules));
    addPeriod(1, "2024-07-01", "2025-06-30", true);
    prompt.answers = {MsgBox::Yes};
    EXPECT_TRUE(services.commands.run(CommandKeys::StartNewPeriod));
    EXPECT_EQ(Db::scalar(db(), "SELECT PeriodStart FROM UPeriods WHERE Active <> 0").toString(), "2025-07-01");
    // A new top-level account with no rule yet; RequeryAccountRules derives one whose DebitAccount
    // is the account's own code.
    Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, [Level]) VALUES ('8000', '0', 0)");
    EXPECT_TRUE(services.commands.run(CommandKeys::RequeryAccountRules));
    EXPECT_EQ(Db::scalar(db(), "SELECT DebitAccount FROM BAccountRules WHERE Account = '8000'").toString(), "8000");
}
