#include "ChartFixture.h"
#include "TableDump.h"

#include "accounts/OpeningBalanceSync.h"
#include "accounts/PeriodService.h"
#include "platform/Recordset.h"

class OpeningBalanceSyncTest : public ChartFixture {};

TEST_F(OpeningBalanceSyncTest, EveryAccountGetsARowAndRowsOfLostAccountsGo)
{
    chart({{"1000", "0", 1000, 1000}, {"1001", "1000", 1001, 1001}});
    const qint64 first = PeriodService::CreatePeriod(db(), QDate(2024, 7, 1));
    const qint64 second = PeriodService::CreatePeriod(db(), QDate(2025, 7, 1));
    Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = 12.5 WHERE Account = '1001'");

    // A period whose rows all exist: nothing changes.
    const QStringList before = DumpTable(db(), "BOpeningBalances");
    OpeningBalanceSync::Sync(db(), first, QDate(2024, 7, 1));
    EXPECT_EQ(DumpTable(db(), "BOpeningBalances"), before);

    // An account added later gets a zero row in the period shown; a lost account's rows go from
    // every period.
    Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, [Level]) VALUES ('1002', '1000', 1)");
    Db::exec(db(), "DELETE FROM BAccounts WHERE Account = '1001'");
    OpeningBalanceSync::Sync(db(), second, QDate(2025, 7, 1));
    QSqlQuery q = Db::exec(db(), "SELECT Account, Period, OpeningDate, OpeningAmount FROM BOpeningBalances "
                                 "ORDER BY Period, Account");
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                  q.value(3).toString());
    EXPECT_EQ(rows, QStringList({QStringLiteral("1000 %1 2024-07-01 0").arg(first),
                                 QStringLiteral("1000 %1 2025-07-01 0").arg(second),
                                 QStringLiteral("1002 %1 2025-07-01 0").arg(second)}));
}

TEST_F(OpeningBalanceSyncTest, MakingAPeriodCurrentLeavesOneActiveAndOpeningDatesMoveTogether)
{
    chart({{"1000", "0", 1000, 1000}, {"1001", "1000", 1001, 1001}});
    const qint64 first = PeriodService::CreatePeriod(db(), QDate(2024, 7, 1));
    PeriodService::CreatePeriod(db(), QDate(2025, 7, 1));
    Db::exec(db(), "UPDATE UPeriods SET Active = 1"); // two active rows by hand
    OpeningBalanceSync::MakeCurrent(db(), first);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods WHERE Active <> 0").toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Number] FROM UPeriods WHERE Active <> 0").toLongLong(), first);

    // A failure part-way changes nothing.
    const QStringList before = DumpTable(db(), "UPeriods");
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE UPDATE OF Active ON main.UPeriods WHEN NEW.Active <> 0 "
                   "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(OpeningBalanceSync::MakeCurrent(db(), first + 1), DbError);
    Db::exec(db(), "DROP TRIGGER temp.fail");
    EXPECT_EQ(DumpTable(db(), "UPeriods"), before);

    // The period's start moves with every opening of the period, the other period's staying.
    OpeningBalanceSync::MoveStart(db(), first, QDate(2024, 7, 1), QDate(2024, 8, 1));
    EXPECT_EQ(Db::scalar(db(), "SELECT PeriodStart FROM UPeriods WHERE [Number] = ?", {first}).toString(), "2024-08-01");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND OpeningDate = '2024-08-01'",
                         {first})
                  .toInt(),
              2);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE OpeningDate = '2024-08-01'").toInt(), 2);
    // Or neither moves.
    const QStringList moved = DumpTables(db(), {"UPeriods", "BOpeningBalances"});
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE UPDATE OF OpeningDate ON main.BOpeningBalances "
                   "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(OpeningBalanceSync::MoveStart(db(), first, QDate(2024, 8, 1), QDate(2024, 9, 1)), DbError);
    Db::exec(db(), "DROP TRIGGER temp.fail");
    EXPECT_EQ(DumpTables(db(), {"UPeriods", "BOpeningBalances"}), moved);

    // Only from the start shown: a start another user moved since, or a period deleted since,
    // stays as stored.
    const struct {
        const char* name;
        qint64 period;
        QDate shown;
        int error;
    } refused[] = {{"a start moved since", first, QDate(2024, 7, 1), Recordset::RowChangedError},
                   {"a period deleted since", first + 99, QDate(2024, 8, 1), Recordset::RowGoneError}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            OpeningBalanceSync::MoveStart(db(), c.period, c.shown, QDate(2024, 9, 1));
            ADD_FAILURE() << "moved";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_EQ(e.description(), c.error == Recordset::RowChangedError ? Recordset::RowChangedText : Recordset::RowGoneText);
        }
        EXPECT_EQ(DumpTables(db(), {"UPeriods", "BOpeningBalances"}), moved);
    }
}

// An opening counts from its period's first day: any other day, or none, is refused with a
// message naming that day.
TEST_F(OpeningBalanceSyncTest, AnOpeningDatedAnotherDayThanItsPeriodsStartIsRefused)
{
    const QDate start(2025, 7, 1);
    const QString refusal = "Every opening balance of this period counts from its first day, 01/07/2025: an opening "
                            "cannot be dated another day.";
    const struct {
        QVariant date;
        bool refused;
    } cases[] = {{QDate(2025, 7, 1), false},
                 {QString("2025-07-01"), false},
                 {QDateTime(QDate(2025, 7, 1), QTime(0, 0)), false},
                 {QDate(2025, 8, 15), true},
                 {QDate(2025, 6, 30), true},
                 {QVariant(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        EXPECT_EQ(OpeningBalanceSync::DateRefusal(start, c.date), c.refused ? refusal : QString());
    }
}
