#include "DataFileFixture.h"
#include "cashbook/CashbookRecord.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/modCommon.h"
#include "startup/modFunctions.h"
#include "startup/modUpgrade.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace modCommon;
using namespace modFunctions;

TEST(SharedText, SplitFixedWidth)
{
    EXPECT_EQ(SplitFixedWidth("ABCDEFG", {2, 3, 4}), (QStringList{"AB", "CDE", "FG"}));
    EXPECT_EQ(SplitFixedWidth("ABCDEFG", {5, 5, 5}), (QStringList{"ABCDE", "FG", ""}));
    EXPECT_EQ(SplitFixedWidth("", {1}), (QStringList{""}));
}

TEST(SharedText, CollapseWhitespace)
{
    EXPECT_EQ(CollapseWhitespace("  one\t   \r\ntwo  "), "one two");
    EXPECT_EQ(CollapseWhitespace("a\rb\nc"), "a\rb\nc");
    EXPECT_EQ(CollapseWhitespace("   "), "");
}

using SharedRecords = DataFileFixture;

TEST_F(SharedRecords, DeleteOrphanRecordsOneLevelPerRun)
{
    // 1 top; 2 child of 1; 3 child of missing 99; 4 child of 3; 5 child of missing -8; 6 child of
    // -1; -1 top; 7 with no parent number at all.
    for (const auto& r : QList<QPair<int, QVariant>>{{1, 0}, {2, 1}, {3, 99}, {4, 3}, {5, -8}, {6, -1}, {-1, 0}, {7, QVariant()}})
        Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber) VALUES (?, ?)", {r.first, r.second});
    // 8 marked as having lines, 9 its line; 10 marked too, with none.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (8, 0, 1), (9, 8, 0), (10, 0, 1)");
    Db::exec(db(), "INSERT INTO DInvoices ([Number]) VALUES (10)");
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber) VALUES (1, 10), (2, 11), (3, NULL)");
    Db::exec(db(), "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber) VALUES (1, 5)");

    DeleteOrphanRecords();
    auto numbers = [&](const QString& sql) {
        QList<int> out;
        QSqlQuery q = Db::exec(db(), sql);
        while (q.next()) out << q.value(0).toInt();
        return out;
    };
    EXPECT_EQ(numbers("SELECT [Number] FROM BTransactions ORDER BY 1"), (QList<int>{-1, 1, 2, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(numbers("SELECT LineNumber FROM DInvoiceLines ORDER BY 1"), (QList<int>{1}));
    EXPECT_EQ(numbers("SELECT LineNumber FROM CInvoiceLines"), QList<int>{});
    DeleteOrphanRecords();
    EXPECT_EQ(numbers("SELECT [Number] FROM BTransactions ORDER BY 1"), (QList<int>{-1, 1, 2, 6, 7, 8, 9, 10}));
}

// The cashbook rows whose parent row is not there, read from the whole table.
static QList<int> orphansReadWhole(QSqlDatabase db)
{
    QList<int> out;
    QSqlQuery q = Db::exec(db, "SELECT [Number] FROM BTransactions AS l WHERE l.ParentNumber <> 0 AND NOT EXISTS "
                               "(SELECT 1 FROM BTransactions AS p WHERE p.[Number] = l.ParentNumber) ORDER BY 1");
    while (q.next()) out << q.value(0).toInt();
    return out;
}

static QList<int> cashbookNumbers(QSqlDatabase db)
{
    QList<int> out;
    QSqlQuery q = Db::exec(db, "SELECT [Number] FROM BTransactions ORDER BY 1");
    while (q.next()) out << q.value(0).toInt();
    return out;
}

// Runs the sweep until nothing is left to delete, each run against a reading of the whole
// cashbook: it deletes exactly the rows whose parent is not there, one level per run. Returns the
// numbers the first run deleted.
static QList<int> sweepLikeAWholeReading(QSqlDatabase db, const std::string& name)
{
    QList<int> first;
    for (int run = 0; run < 4; ++run) {
        const QList<int> orphans = orphansReadWhole(db);
        QList<int> expected = cashbookNumbers(db);
        for (int n : orphans) expected.removeAll(n);
        DeleteOrphanRecords();
        EXPECT_EQ(cashbookNumbers(db), expected) << name << ", run " << run;
        if (run == 0) first = orphans;
        if (orphans.isEmpty()) break;
    }
    EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM BParentChecks").toInt(), 0) << name << ": numbers left to check";
    return first;
}

// Every way a row can lose its parent, or come before it, between two logins.
TEST_F(SharedRecords, OrphanSweepDeletesWhatAReadingOfTheWholeCashbookFinds)
{
    struct Case {
        const char* name;
        QStringList writes;
        QList<int> deleted; // by the first run
    };
    const QList<Case> cases = {
        {"nothing changed", {}, {}},
        {"a parent deleted, its lines left", {"DELETE FROM BTransactions WHERE [Number] = 1"}, {2, 3}},
        {"a split deleted whole, parent first", {"DELETE FROM BTransactions WHERE [Number] IN (4, 5, 6)"}, {}},
        {"a split deleted whole, lines first",
         {"DELETE FROM BTransactions WHERE [Number] IN (5, 6)", "DELETE FROM BTransactions WHERE [Number] = 4"}, {}},
        {"a parent not marked as having lines deleted", {"DELETE FROM BTransactions WHERE [Number] = 8"}, {9}},
        {"lines written before their parent",
         {"INSERT INTO BTransactions ([Number], ParentNumber) VALUES (21, 20), (22, 20)",
          "INSERT INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (20, 0, 1)"},
         {}},
        {"a line written for a parent never written", {"INSERT INTO BTransactions ([Number], ParentNumber) VALUES (31, 30)"}, {31}},
        {"a line of a negative parent number", {"INSERT INTO BTransactions ([Number], ParentNumber) VALUES (32, -5)"}, {32}},
        {"a line moved to a missing parent", {"UPDATE BTransactions SET ParentNumber = 99 WHERE [Number] = 3"}, {3}},
        {"a parent renumbered", {"UPDATE BTransactions SET [Number] = 40 WHERE [Number] = 4"}, {5, 6}},
        {"a parent renumbered and back",
         {"UPDATE BTransactions SET [Number] = 40 WHERE [Number] = 4", "UPDATE BTransactions SET [Number] = 4 WHERE [Number] = 40"},
         {}},
        {"a line renumbered to the missing parent its sibling names",
         {"DELETE FROM BTransactions WHERE [Number] = 1", "UPDATE BTransactions SET [Number] = 1, ParentNumber = 0 WHERE [Number] = 2"},
         {}},
        {"a parent deleted and written again",
         {"DELETE FROM BTransactions WHERE [Number] = 1",
          "INSERT INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (1, 0, 1)"},
         {}},
        {"a parent replaced", {"INSERT OR REPLACE INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (4, 0, 1)"}, {}},
        {"a line of a deleted parent made a top row",
         {"DELETE FROM BTransactions WHERE [Number] = 1", "UPDATE BTransactions SET ParentNumber = 0 WHERE [Number] = 2"},
         {3}},
        {"a line that has lines, its parent deleted", {"DELETE FROM BTransactions WHERE [Number] = 10"}, {11}},
        {"the whole cashbook deleted", {"DELETE FROM BTransactions"}, {}},
    };
    for (const Case& c : cases) {
        Db::exec(db(), "DELETE FROM BTransactions");
        DeleteOrphanRecords();
        // 1 and 4 with two lines each; 7 a top row; 8 not marked as having lines, with line 9;
        // 10 with line 11, which has line 12.
        Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (1, 0, 1), (2, 1, 0), "
                       "(3, 1, 0), (4, 0, 1), (5, 4, 0), (6, 4, 0), (7, 0, 0), (8, 0, 0), (9, 8, 0), (10, 0, 1), "
                       "(11, 10, 1), (12, 11, 0)");
        ASSERT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BParentChecks").toInt(), 0) << c.name;
        for (const QString& sql : c.writes) Db::exec(db(), sql);
        EXPECT_EQ(sweepLikeAWholeReading(db(), c.name), c.deleted) << c.name;
    }
}

// Books written by the program's own writers leave nothing for the sweep: a login reads, and
// writes nothing, while another user saves.
TEST_F(SharedRecords, OrphanSweepWithNothingToDeleteWaitsForNoOtherSave)
{
    CashbookRecord::Insert(db(), {{"Number", 1}, {"Date", QDate(2025, 1, 15)}, {"Account", "4001"}, {"Amount", 30.0}, {"HasChildren", true}});
    for (int n : {2, 3})
        CashbookRecord::Insert(db(), {{"Number", n}, {"ParentNumber", 1}, {"Date", QDate(2025, 1, 15)}, {"Account", "4001"}, {"Amount", 15.0}});
    CashbookRecord::Insert(db(), {{"Number", 4}, {"Date", QDate(2025, 1, 16)}, {"Account", "4002"}, {"Amount", 9.0}, {"HasChildren", true}});
    CashbookRecord::Insert(db(), {{"Number", 5}, {"ParentNumber", 4}, {"Date", QDate(2025, 1, 16)}, {"Account", "4002"}, {"Amount", 9.0}});
    CashbookRecord::DeleteRelated(db(), 4);
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = 4");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BParentChecks").toInt(), 0);

    OwnConnection other(db().databaseName(), false);
    Db::exec(other.db(), "BEGIN IMMEDIATE");
    const NoWait noWait(db());
    EXPECT_NO_THROW(DeleteOrphanRecords());
    EXPECT_EQ(cashbookNumbers(db()), (QList<int>{1, 2, 3}));
    Db::exec(other.db(), "ROLLBACK");
    // With an orphan to delete, the sweep waits for the lock: here it fails, and deletes nothing.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber) VALUES (9, 8)");
    Db::exec(other.db(), "BEGIN IMMEDIATE");
    EXPECT_THROW(DeleteOrphanRecords(), DbError);
    EXPECT_EQ(cashbookNumbers(db()), (QList<int>{1, 2, 3, 9}));
    Db::exec(other.db(), "ROLLBACK");
    DeleteOrphanRecords();
    EXPECT_EQ(cashbookNumbers(db()), (QList<int>{1, 2, 3}));
}

// A file of the layout before the sweep's numbers: its upgrade notes the orphans it already holds.
TEST_F(SharedRecords, UpgradedFilesNoteTheOrphansTheyHold)
{
    const QString checks = "name = 'BParentChecks' OR name LIKE 'BTransactions_Lines%'";
    auto definitions = [&] {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT sql FROM sqlite_master WHERE " + checks + " ORDER BY name");
        while (q.next()) out << q.value(0).toString().remove("IF NOT EXISTS ").simplified().remove(QRegularExpression(" ?;$"));
        return out;
    };
    const QStringList created = definitions();
    ASSERT_EQ(created.size(), 4);
    for (const char* drop : {"DROP TRIGGER BTransactions_LinesAdded", "DROP TRIGGER BTransactions_LinesRemoved",
                             "DROP TRIGGER BTransactions_LinesMoved", "DROP TABLE BParentChecks"})
        Db::exec(db(), drop);
    // 3 names missing 99 and 4 names 3; 5 names missing -8; 7 names 6, which is not marked as
    // having lines; 9 names 8, marked.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, HasChildren) VALUES (1, 0, 1), (2, 1, 0), "
                   "(3, 99, 0), (4, 3, 0), (5, -8, 0), (6, 0, 0), (7, 6, 0), (8, 0, 1), (9, 8, 0), (10, 99, 0)");
    env().SaveSetting("VersionRevision", "123");
    ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    EXPECT_EQ(definitions(), created);
    EXPECT_EQ(sweepLikeAWholeReading(db(), "upgraded"), (QList<int>{3, 5, 10}));
    EXPECT_EQ(cashbookNumbers(db()), (QList<int>{1, 2, 6, 7, 8, 9}));
}
