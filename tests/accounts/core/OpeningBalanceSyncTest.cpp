#include "ChartFixture.h"
#include "TableDump.h"

#include "accounts/OpeningBalanceSync.h"
#include "accounts/PeriodService.h"
#include "platform/OwnConnection.h"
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

// A period never ends before it starts: a start after the end as stored, or an end before the
// start as stored, is refused with a message naming the day and the box to change first, and
// nothing moves. The stored dates are read inside the save's own transaction, so a date another
// connection moved meanwhile counts. Moving the end first and then the start (or the reverse)
// moves a whole period later (or earlier).
TEST_F(OpeningBalanceSyncTest, APeriodNeverEndsBeforeItStarts)
{
    chart({{"1000", "0", 1000, 1000}, {"1001", "1000", 1001, 1001}});
    const qint64 period = PeriodService::CreatePeriod(db(), QDate(2026, 7, 1)); // to 30/06/2027
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    const auto dates = [&] {
        QSqlQuery q = Db::exec(db(), "SELECT PeriodStart || ' ' || PeriodEnd FROM UPeriods WHERE [Number] = ?", {period});
        q.next();
        return q.value(0).toString();
    };
    const auto openingsOn = [&](const char* day) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND OpeningDate = ?", {period, day})
            .toInt();
    };
    const QString startRefused = "The accounting period cannot start after its end, %1, so its start stays %2. To move "
                                 "the whole period later, change its end first, then its start.";
    const QString endRefused = "The accounting period cannot end before its start, %1, so its end stays %2. To move "
                               "the whole period earlier, change its start first, then its end.";

    enum class Box { Start, End };
    const struct {
        const char* name;
        const char* other; // another connection's change of the period before the save, or nullptr
        Box box;
        QDate shown, typed;
        QString refusal; // empty: saved
        const char* after;
    } cases[] = {
        {"a start after the end (a year's slip)", nullptr, Box::Start, QDate(2026, 7, 1), QDate(2027, 8, 1),
         startRefused.arg("30/06/2027", "01/07/2026"), "2026-07-01 2027-06-30"},
        {"an end before the start", nullptr, Box::End, QDate(2027, 6, 30), QDate(2026, 6, 30),
         endRefused.arg("01/07/2026", "30/06/2027"), "2026-07-01 2027-06-30"},
        {"the end moved earlier by another connection meanwhile", "UPDATE UPeriods SET PeriodEnd = '2026-12-31'",
         Box::Start, QDate(2026, 7, 1), QDate(2027, 1, 1), startRefused.arg("31/12/2026", "01/07/2026"),
         "2026-07-01 2026-12-31"},
        {"the start moved later by another connection meanwhile", "UPDATE UPeriods SET PeriodStart = '2026-10-01'",
         Box::End, QDate(2026, 12, 31), QDate(2026, 9, 30), endRefused.arg("01/10/2026", "31/12/2026"),
         "2026-10-01 2026-12-31"},
        {"a one-day period: the start on the end", nullptr, Box::Start, QDate(2026, 10, 1), QDate(2026, 12, 31), {},
         "2026-12-31 2026-12-31"},
        // A whole year later: the end first, then the start; and back: the start first, then the end.
        {"later, the end first", nullptr, Box::End, QDate(2026, 12, 31), QDate(2028, 6, 30), {}, "2026-12-31 2028-06-30"},
        {"later, then the start", nullptr, Box::Start, QDate(2026, 12, 31), QDate(2027, 7, 1), {}, "2027-07-01 2028-06-30"},
        {"earlier, the start first", nullptr, Box::Start, QDate(2027, 7, 1), QDate(2025, 7, 1), {}, "2025-07-01 2028-06-30"},
        {"earlier, then the end", nullptr, Box::End, QDate(2028, 6, 30), QDate(2026, 6, 30), {}, "2025-07-01 2026-06-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other) {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), QString::fromLatin1(c.other));
            // The other user's screen moved the openings with the start.
            Db::exec(other.db(), "UPDATE BOpeningBalances SET OpeningDate = (SELECT PeriodStart FROM UPeriods)");
        }
        const QStringList before = DumpTables(db(), tables);
        try {
            if (c.box == Box::Start) OpeningBalanceSync::MoveStart(db(), period, c.shown, c.typed);
            else OpeningBalanceSync::MoveEnd(db(), period, c.shown, c.typed);
            EXPECT_TRUE(c.refusal.isEmpty()) << "saved";
        } catch (const DbError& e) {
            ADD_FAILURE() << e.description().toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), c.refusal);
            EXPECT_EQ(DumpTables(db(), tables), before);
        }
        EXPECT_EQ(dates(), c.after);
        EXPECT_EQ(openingsOn(qPrintable(QString(c.after).left(10))), 2) << "every opening on the period's start";
        EXPECT_FALSE(Db::inTransaction(db()));
    }

    // The screen's check and the save's say the same.
    EXPECT_EQ(OpeningBalanceSync::StartRefusal(QDate(2026, 7, 1), QDate(2027, 6, 30), QDate(2027, 8, 1)),
              startRefused.arg("30/06/2027", "01/07/2026"));
    EXPECT_EQ(OpeningBalanceSync::EndRefusal(QDate(2026, 7, 1), QDate(2027, 6, 30), QDate(2027, 6, 30)), QString());

    // An end another connection changed since it was shown is not written over, as a start is not.
    try {
        OpeningBalanceSync::MoveEnd(db(), period, QDate(2027, 6, 30), QDate(2026, 12, 31));
        ADD_FAILURE() << "moved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), Recordset::RowChangedError);
    }
    EXPECT_EQ(dates(), "2025-07-01 2026-06-30");
}

// A period always has both its days: a start or an end that is no date (an emptied box) is
// refused by the save itself, inside its transaction, and the stored date and the openings stay.
// A period a damaged file holds without one of its days takes a date typed over the empty box.
TEST_F(OpeningBalanceSyncTest, APeriodsStartOrEndIsNeverSavedAsNoDate)
{
    chart({{"1000", "0", 1000, 1000}, {"1001", "1000", 1001, 1001}});
    const qint64 period = PeriodService::CreatePeriod(db(), QDate(2026, 7, 1)); // to 30/06/2027
    const QStringList tables = {"UPeriods", "BOpeningBalances"};
    const QString invalid = "The date you have entered is invalid. Please check the value and try again.";
    const auto dates = [&] {
        QSqlQuery q = Db::exec(db(), "SELECT IFNULL(PeriodStart, 'null') || ' ' || IFNULL(PeriodEnd, 'null') "
                                     "FROM UPeriods WHERE [Number] = ?",
                               {period});
        q.next();
        return q.value(0).toString();
    };
    const auto openingsOn = [&](const char* day) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND OpeningDate = ?", {period, day})
            .toInt();
    };
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "the start" : "the end");
        const QStringList before = DumpTables(db(), tables);
        try {
            if (start) OpeningBalanceSync::MoveStart(db(), period, QDate(2026, 7, 1), QDate());
            else OpeningBalanceSync::MoveEnd(db(), period, QDate(2027, 6, 30), QDate());
            ADD_FAILURE() << "saved as " << dates().toStdString();
        } catch (const DbError& e) {
            ADD_FAILURE() << e.description().toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), invalid);
        }
        EXPECT_EQ(DumpTables(db(), tables), before);
        EXPECT_FALSE(Db::inTransaction(db()));
        // The screen's check says the same before the save is tried.
        EXPECT_EQ(start ? OpeningBalanceSync::StartRefusal(QDate(2026, 7, 1), QDate(2027, 6, 30), QDate())
                        : OpeningBalanceSync::EndRefusal(QDate(2026, 7, 1), QDate(2027, 6, 30), QDate()),
                  invalid);
    }
    EXPECT_EQ(dates(), "2026-07-01 2027-06-30");
    EXPECT_EQ(openingsOn("2026-07-01"), 2);

    // A damaged file's period without a start, then without an end: the date typed over the empty
    // box (shown as no date) is saved, a start with the openings.
    Db::exec(db(), "UPDATE UPeriods SET PeriodStart = NULL WHERE [Number] = ?", {period});
    ASSERT_EQ(dates(), "null 2027-06-30");
    OpeningBalanceSync::MoveStart(db(), period, QDate(), QDate(2026, 8, 1));
    EXPECT_EQ(dates(), "2026-08-01 2027-06-30");
    EXPECT_EQ(openingsOn("2026-08-01"), 2);
    Db::exec(db(), "UPDATE UPeriods SET PeriodEnd = NULL WHERE [Number] = ?", {period});
    EXPECT_EQ(OpeningBalanceSync::EndRefusal(QDate(2026, 8, 1), QDate(), QDate(2027, 7, 31)), QString());
    OpeningBalanceSync::MoveEnd(db(), period, QDate(), QDate(2027, 7, 31));
    EXPECT_EQ(dates(), "2026-08-01 2027-07-31");
}
