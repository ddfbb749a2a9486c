#include "DataFileFixture.h"
#include "StatementsSent.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A data file with a table of every field type and a few users and cashbook rows.
class RecordsetTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "CREATE TABLE TTypes (L LONG, D DOUBLE, C CURRENCY, T DATETIME, B YESNO, "
                       "S TEXT(10) COLLATE NOCASE, M MEMO TEXT)");
        Db::exec(db(), "DELETE FROM UUsers");
        for (const char* name : {"Admin", "Bob", "Carol"})
            Db::exec(db(), "INSERT INTO UUsers (Username, AccessLevel) VALUES (?, 10)", {name});
    }

    void addTransaction(int number, const QString& date, const QVariant& details, double amount, bool payment,
                        const QString& account = "1-1000")
    {
        Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Amount, Payment, Account) "
                       "VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
                 {number, date, date, details, amount, payment ? 1 : 0, account});
    }

    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), sql, values);
        while (q.next()) out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    }

    QStringList walk(Recordset& rs, const QString& field)
    {
        QStringList out;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) out << rs.Value(field).toString();
        return out;
    }
};

} // namespace

TEST_F(RecordsetTest, FieldTypesComeFromTheDeclaredColumnsOrFromTheValues)
{
    Db::exec(db(), "INSERT INTO TTypes VALUES (7, 1.5, 2.25, '2003-07-01', 1, 'abc', 'memo')");
    Recordset rs;
    rs.Open(db(), "SELECT L, D, C, T, B, S, M, L * 2 AS Twice, D / 2 AS Half, S || 'x' AS Tagged FROM TTypes");
    const QList<int> expected = {FieldType::Long, FieldType::Double, FieldType::Currency, FieldType::Date,
                                 FieldType::Boolean, FieldType::Text, FieldType::Memo, FieldType::Long,
                                 FieldType::Double, FieldType::Text};
    ASSERT_EQ(rs.FieldCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rs.Field(i).type, expected[i]) << rs.Field(i).name.toStdString();
        EXPECT_EQ(rs.Field(i).updatable, i < 7) << rs.Field(i).name.toStdString();
    }
    EXPECT_EQ(rs.Field(5).size, 10);
    EXPECT_EQ(rs.Value("T"), QVariant(QDate(2003, 7, 1)));
    EXPECT_EQ(rs.Value("B"), QVariant(true));
    EXPECT_EQ(rs.Value("Twice").toInt(), 14);
    EXPECT_EQ(rs.FieldIndex("twice"), 7);
    EXPECT_EQ(rs.FieldIndex("nope"), -1);
    EXPECT_THROW(rs.Value("nope"), DbError);

    // Values bound in the select list, the condition and the order all stay in their places.
    Recordset users;
    users.Open(db(), "SELECT ? AS Tag, Username, AccessLevel * ? AS Scaled FROM UUsers WHERE AccessLevel = ? "
                     "ORDER BY CASE WHEN Username = ? THEN 0 ELSE 1 END, Username",
               {"x", 3, 10, "Carol"});
    EXPECT_EQ(walk(users, "Username"), (QStringList{"Carol", "Admin", "Bob"}));
    users.MoveFirst();
    EXPECT_EQ(users.Value("Tag").toString(), "x");
    EXPECT_EQ(users.Value("Scaled").toInt(), 30);
    ASSERT_TRUE(users.Find("Username = 'bob' AND Scaled = 30"));
    users.setValue("Username", "Bobby");
    users.Update();
    EXPECT_EQ(users.Value("Tag").toString(), "x");
    EXPECT_EQ(column("SELECT COUNT(*) FROM UUsers WHERE Username = 'Bobby'"), QStringList{"1"});
}

TEST_F(RecordsetTest, DataFileColumnsCarryTheirFieldTypes)
{
    // The data file declares money "CURRENCY REAL" and long text "MEMO TEXT".
    struct Case { const char* sql; int type; };
    const Case cases[] = {
        {"SELECT OpeningAmount FROM BOpeningBalances", FieldType::Currency},
        {"SELECT Template FROM UTemplates", FieldType::Memo},
        {"SELECT [Number] FROM BTransactions", FieldType::Long},
        {"SELECT [Date] FROM BTransactions", FieldType::Date},
        {"SELECT Payment FROM BTransactions", FieldType::Boolean},
        {"SELECT Details FROM BTransactions", FieldType::Text},
    };
    for (const Case& c : cases) {
        Recordset rs;
        rs.Open(db(), c.sql);
        EXPECT_EQ(rs.Field(0).type, c.type) << c.sql;
    }
}

TEST_F(RecordsetTest, ValuesAreWrittenInTheDataFilesFormAndNullsSurviveInEveryType)
{
    Recordset rs;
    rs.Open(db(), "SELECT * FROM TTypes");
    ASSERT_TRUE(rs.isBOF() && rs.isEOF());

    rs.AddNew();
    rs.setValue("L", 12.5); // whole numbers round half to even
    rs.setValue("D", "1,234.5");
    rs.setValue("C", 1.23456);
    rs.setValue("T", QDateTime(QDate(2003, 7, 1), QTime(10, 30)));
    rs.setValue("B", true);
    rs.setValue("S", "O'Brien");
    rs.setValue("M", "line<br>line");
    rs.Update();

    rs.AddNew();
    rs.setValue("T", QDate(2004, 2, 29));
    rs.setValue("B", false);
    rs.Update();

    rs.AddNew();
    for (const char* f : {"L", "D", "C", "T", "B", "S", "M"}) rs.setValue(f, QVariant());
    rs.Update();

    EXPECT_EQ(column("SELECT L || '|' || D || '|' || C || '|' || T || '|' || B || '|' || S || '|' || M FROM TTypes WHERE rowid = 1"),
              QStringList{"12|1234.5|1.2346|2003-07-01 10:30:00|1|O'Brien|line<br>line"});
    EXPECT_EQ(column("SELECT T || '|' || B FROM TTypes WHERE rowid = 2"), QStringList{"2004-02-29|0"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM TTypes WHERE rowid = 3 AND L IS NULL AND D IS NULL AND C IS NULL "
                     "AND T IS NULL AND B IS NULL AND S IS NULL AND M IS NULL"),
              QStringList{"1"});

    // Read back: the recordset is on the last row written, every field Null.
    for (int i = 0; i < rs.FieldCount(); ++i) EXPECT_TRUE(rs.Value(i).isNull()) << i;
    rs.MoveFirst();
    EXPECT_EQ(rs.Value("L"), QVariant(qlonglong(12)));
    EXPECT_EQ(rs.Value("C").toDouble(), 1.2346);
    EXPECT_EQ(rs.Value("T"), QVariant(QDateTime(QDate(2003, 7, 1), QTime(10, 30))));
    EXPECT_EQ(rs.Value("B"), QVariant(true));
    rs.MoveNext();
    EXPECT_EQ(rs.Value("T"), QVariant(QDate(2004, 2, 29)));
    EXPECT_EQ(rs.Value("B"), QVariant(false));

    // A value a field cannot take is refused before anything changes.
    struct Refused {
        const char* field;
        QVariant value;
    };
    const QList<Refused> refused = {{"L", "abc"}, {"D", "12x"}, {"T", "31/02/2003"}, {"B", "perhaps"},
                                    {"S", "eleven char"}, {"D", std::numeric_limits<double>::infinity()},
                                    {"C", -std::numeric_limits<double>::infinity()}, {"D", std::nan("")},
                                    {"D", 1e308 * 10.0 * 3.0}, {"D", "1e309"}};
    for (const Refused& r : refused) {
        EXPECT_THROW(rs.setValue(r.field, r.value), DbError) << r.field;
    }
    EXPECT_EQ(rs.Mode(), EditMode::None);
    // Typed day-first dates are taken.
    rs.setValue("T", "15/8/2003");
    rs.Update();
    EXPECT_EQ(column("SELECT T FROM TTypes WHERE rowid = 2"), QStringList{"2003-08-15"});
}

TEST_F(RecordsetTest, MovesCountsAndPositions)
{
    for (int i = 1; i <= 5; ++i) addTransaction(i, QString("2003-07-0%1").arg(i), QString("Row %1").arg(i), i * 10, true);
    Recordset rs;
    rs.Open(db(), "SELECT [Number], Details FROM BTransactions ORDER BY [Number] DESC");
    EXPECT_FALSE(rs.isBOF());
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.Value("Number").toInt(), 5);

    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("Number").toInt(), 5);

    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    EXPECT_EQ(rs.Value("Number").toInt(), 1);
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
    rs.MovePrevious();
    EXPECT_EQ(rs.Value("Number").toInt(), 1);

    rs.setAbsolutePosition(2);
    EXPECT_EQ(rs.Value("Number").toInt(), 4);
    rs.Move(2);
    EXPECT_EQ(rs.Value("Number").toInt(), 2);
    rs.Move(-10);
    EXPECT_TRUE(rs.isBOF());
    rs.Move(7);
    EXPECT_TRUE(rs.isEOF());
    EXPECT_THROW(rs.setAbsolutePosition(6), DbError);

    Recordset empty;
    empty.Open(db(), "SELECT * FROM BTransactions WHERE [Number] > ?", {100});
    EXPECT_TRUE(empty.isBOF());
    EXPECT_TRUE(empty.isEOF());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_FALSE(empty.Bookmark().isValid());

    Recordset broken;
    EXPECT_THROW(broken.Open(db(), "SELECT * FROM UUsers WHERE Nope = 1"), DbError);
    EXPECT_FALSE(broken.IsOpen());
    EXPECT_THROW(broken.MoveFirst(), DbError);
}

TEST_F(RecordsetTest, FindStandsOnTheMatchingRowInEitherDirection)
{
    addTransaction(1, "2003-07-01", "O'Brien & Sons", 10, true);
    addTransaction(2, "2003-07-02", "100% cotton", 20, false);
    addTransaction(3, "2003-07-03", "Abbey", 30, true);
    addTransaction(4, "2003-08-01", "abacus", 40, true);
    addTransaction(5, "2003-08-02", "1000 cotton", 50, false);

    Recordset rs;
    rs.Open(db(), "SELECT * FROM BTransactions ORDER BY [Number]");

    struct Case {
        const char* criteria;
        int skip;
        bool forward;
        int startNumber; // 0: from the first row as opened
        int expected;    // 0: no match
    };
    const QList<Case> cases = {
        {"Number = 3", 0, true, 0, 3},
        {"[Number] = 3", 0, true, 4, 0}, // searching on from row 4
        {"Number = 3", 0, false, 5, 3},
        {"Details LIKE 'ab*'", 0, true, 0, 3},
        {"Details LIKE 'ab*'", 1, true, 3, 4}, // skip the current row
        {"Details LIKE 'ab%'", 0, false, 5, 4},
        {"Details = 'O''Brien & Sons'", 0, true, 0, 1},
        {"Details = '100% cotton'", 0, true, 0, 2},
        {"Details LIKE '100[%]*'", 0, true, 0, 2}, // a literal % in a pattern
        {"Details = '1% cotton'", 0, true, 0, 0},
        {"Details = 'x'' OR ''1''=''1'", 0, true, 0, 0},
        {"Amount > 25 AND Payment = False", 0, true, 0, 5},
        {"[Date] >= #08/01/2003# AND [Date] < #8/2/2003#", 0, true, 0, 4},
        {"NOT (Payment = True) OR Details IS NULL", 0, true, 3, 5},
    };
    for (const Case& c : cases) {
        rs.MoveFirst();
        if (c.startNumber) {
            ASSERT_TRUE(rs.Find(QString("Number = %1").arg(c.startNumber))) << c.criteria;
        }
        const bool found = rs.Find(c.criteria, c.skip, c.forward);
        EXPECT_EQ(found, c.expected != 0) << c.criteria;
        if (c.expected) {
            EXPECT_EQ(rs.Value("Number").toInt(), c.expected) << c.criteria;
        } else {
            EXPECT_TRUE(c.forward ? rs.isEOF() : rs.isBOF()) << c.criteria;
        }
    }

    rs.MoveFirst();
    EXPECT_THROW(rs.Find("Nope = 1"), DbError);
    EXPECT_THROW(rs.Find("Number = 1; DELETE FROM BTransactions"), DbError);
    EXPECT_EQ(column("SELECT COUNT(*) FROM BTransactions"), QStringList{"5"});
}

TEST_F(RecordsetTest, FilterNarrowsTheRowsUntilCleared)
{
    addTransaction(1, "2003-07-01", "Rent", 10, true);
    addTransaction(2, "2003-07-15", "Sales", 20, false);
    addTransaction(3, "2003-08-01", "Rent", 30, true);
    addTransaction(4, "2003-08-20", QVariant(), 40, true);

    Recordset rs;
    rs.Open(db(), "SELECT [Number], [Date], Details, Payment FROM BTransactions WHERE Amount >= ? ORDER BY [Date] DESC", {10});
    struct Case {
        const char* filter;
        QStringList numbers;
    };
    const QList<Case> cases = {
        {"Payment = True", {"4", "3", "1"}},
        {"Payment = True AND [Date] < #08/01/2003#", {"1"}},
        {"(Details = 'rent' OR Details IS NULL) AND NOT Number = 3", {"4", "1"}},
        {"Details <> Null", {"3", "2", "1"}},
        {"Number IN (1, 2, 9)", {"2", "1"}},
        {"Number BETWEEN 2 AND 3", {"3", "2"}},
        {"Details = 'Rent'' OR ''a''=''a'", {}},
    };
    for (const Case& c : cases) {
        rs.setFilter(c.filter);
        EXPECT_EQ(rs.Filter(), c.filter);
        EXPECT_EQ(rs.RecordCount(), c.numbers.size()) << c.filter;
        EXPECT_EQ(walk(rs, "Number"), c.numbers) << c.filter;
    }
    rs.setFilter("");
    EXPECT_EQ(walk(rs, "Number"), (QStringList{"4", "3", "2", "1"}));
    EXPECT_THROW(rs.setFilter("Amount = 10"), DbError); // not a field of this recordset
}

TEST_F(RecordsetTest, BookmarksFindTheirRowAfterRequeryAndOtherChanges)
{
    for (int i = 1; i <= 6; ++i) addTransaction(i, "2003-07-01", QString("Row %1").arg(i), i, true);
    Recordset rs;
    rs.Open(db(), "SELECT * FROM BTransactions ORDER BY Amount DESC");
    ASSERT_TRUE(rs.Find("Number = 3"));
    const QVariant mark = rs.Bookmark();

    // Rows added and removed before it, and its own order changed, by other statements.
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = 5");
    addTransaction(7, "2003-07-02", "Row 7", 100, true);
    Db::exec(db(), "UPDATE BTransactions SET Amount = 50, Details = 'Moved' WHERE [Number] = 3");
    rs.Requery();
    EXPECT_EQ(rs.Value("Number").toInt(), 3); // Requery keeps the row
    EXPECT_EQ(rs.Value("Details").toString(), "Moved");
    EXPECT_EQ(rs.AbsolutePosition(), 2);

    rs.MoveLast();
    rs.setBookmark(mark);
    EXPECT_EQ(rs.Value("Number").toInt(), 3);

    std::unique_ptr<Recordset> clone = rs.Clone();
    EXPECT_EQ(clone->AbsolutePosition(), 1);
    clone->setBookmark(mark);
    EXPECT_EQ(clone->Value("Number").toInt(), 3);
    clone->MoveFirst();
    EXPECT_EQ(rs.Value("Number").toInt(), 3); // positions are the clone's own

    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = 3");
    rs.Requery();
    EXPECT_THROW(rs.setBookmark(mark), DbError);
}

TEST_F(RecordsetTest, AddNewThenCancelUpdateWritesNothing)
{
    Recordset rs;
    rs.Open(db(), "SELECT * FROM UUsers ORDER BY Username");
    rs.MoveNext();
    const QVariant before = rs.Bookmark();
    rs.AddNew();
    EXPECT_EQ(rs.Mode(), EditMode::Add);
    rs.setValue("Username", "Dave");
    EXPECT_EQ(rs.Value("Username").toString(), "Dave");
    rs.CancelUpdate();
    EXPECT_EQ(rs.Mode(), EditMode::None);
    EXPECT_EQ(rs.Bookmark(), before);
    EXPECT_EQ(rs.Value("Username").toString(), "Bob");
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveLast();
    EXPECT_EQ(column("SELECT Username FROM UUsers ORDER BY Username"), (QStringList{"Admin", "Bob", "Carol"}));

    // A change in progress is dropped the same way; moving on saves it.
    rs.MoveFirst();
    rs.setValue("AccessLevel", 99);
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value("AccessLevel").toInt(), 10);
    rs.setValue("AccessLevel", 99);
    rs.MoveNext();
    EXPECT_EQ(column("SELECT AccessLevel FROM UUsers WHERE Username = 'Admin'"), QStringList{"99"});
}

TEST_F(RecordsetTest, RenamingATextKeyUpdatesItsOwnRow)
{
    Recordset rs;
    rs.Open(db(), "SELECT Username, AccessLevel FROM UUsers WHERE Username <> ? ORDER BY Username", {"Carol"});
    ASSERT_TRUE(rs.Find("Username = 'bob'"));
    rs.setValue("Username", "Robert");
    rs.Update();
    EXPECT_EQ(rs.Value("Username").toString(), "Robert");
    EXPECT_EQ(column("SELECT Username FROM UUsers ORDER BY Username"), (QStringList{"Admin", "Carol", "Robert"}));

    // A case-only change of the same key.
    rs.setValue("Username", "ROBERT");
    rs.Update();
    EXPECT_EQ(column("SELECT Username FROM UUsers ORDER BY Username"), (QStringList{"Admin", "Carol", "ROBERT"}));

    // A taken name is refused by the file; the edit stays pending and nothing changes.
    rs.setValue("Username", "admin");
    EXPECT_THROW(rs.Update(), DbError);
    EXPECT_EQ(rs.Mode(), EditMode::InProgress);
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value("Username").toString(), "ROBERT");
    EXPECT_EQ(column("SELECT COUNT(*) FROM UUsers"), QStringList{"3"});
}

TEST_F(RecordsetTest, DeletingRowsKeepsTheCursorOnTheGap)
{
    Recordset rs;
    rs.Open(db(), "SELECT * FROM UUsers ORDER BY Username");
    rs.MoveLast();
    rs.Delete();
    EXPECT_FALSE(rs.isEOF());
    EXPECT_TRUE(rs.Value("Username").isNull());
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
    rs.MovePrevious();
    EXPECT_EQ(rs.Value("Username").toString(), "Bob");

    rs.MoveFirst();
    rs.Delete(); // Admin
    rs.MoveNext();
    EXPECT_EQ(rs.Value("Username").toString(), "Bob");
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.Delete();
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(column("SELECT COUNT(*) FROM UUsers"), QStringList{"0"});
    EXPECT_THROW(rs.Delete(), DbError);

    // AddNew on the emptied set, then Delete of the unsaved row writes nothing.
    rs.AddNew();
    rs.setValue("Username", "Temp");
    rs.Delete();
    EXPECT_EQ(column("SELECT COUNT(*) FROM UUsers"), QStringList{"0"});
}

TEST_F(RecordsetTest, LargeSetsAreReadAcrossPagesInOrder)
{
    {
        Transaction tx(db());
        for (int i = 1; i <= 2500; ++i)
            Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, SortDate, Amount, Payment) VALUES (?, 0, ?, ?, 1)",
                     {i, QDate(2003, 1, 1).addDays(i % 365).toString("yyyy-MM-dd"), (i * 37) % 1000});
        tx.commit();
    }
    Recordset rs;
    rs.Open(db(), "SELECT [Number], Amount FROM BTransactions WHERE Payment = ? ORDER BY Amount, [Number]", {1});
    EXPECT_EQ(rs.RecordCount(), 2500);
    QStringList expected = column("SELECT [Number] FROM BTransactions ORDER BY Amount, [Number]");
    EXPECT_EQ(walk(rs, "Number"), expected);

    rs.setAbsolutePosition(2000);
    EXPECT_EQ(rs.Value("Number").toString(), expected[1999]);
    const QVariant mark = rs.Bookmark();
    ASSERT_TRUE(rs.Find(QString("Number = %1").arg(expected[2400])));
    EXPECT_EQ(rs.AbsolutePosition(), 2401);
    ASSERT_TRUE(rs.Find(QString("Number = %1").arg(expected[10]), 0, false));
    EXPECT_EQ(rs.AbsolutePosition(), 11);

    // A fresh open, then a row changed far down the list before the cursor gets there.
    rs.Requery();
    rs.setBookmark(mark);
    EXPECT_EQ(rs.AbsolutePosition(), 2000);
    Recordset fresh;
    fresh.Open(db(), "SELECT [Number], Amount FROM BTransactions ORDER BY Amount, [Number]");
    fresh.AddNew();
    fresh.setValue("Number", 9999);
    fresh.setValue("Amount", -1);
    fresh.Update();
    EXPECT_EQ(fresh.AbsolutePosition(), 2501); // new rows join the end until the next Requery
    fresh.Requery();
    EXPECT_EQ(fresh.AbsolutePosition(), 1);
    EXPECT_EQ(fresh.Value("Number").toInt(), 9999);
}

// The first row matching a condition, in the list's order (here not the rowid's), from one
// statement for the matches: the rows are read on only while none of those read matches, and the
// cursor does not move. A list without rowids gives the row's number.
TEST_F(RecordsetTest, FirstMatchIsTheFirstMatchingRowInTheListsOrder)
{
    constexpr int kRows = 300; // the first page read holds about a third
    {
        Transaction tx(db());
        for (int i = 1; i <= kRows; ++i) addTransaction(i, "2003-07-01", i % 100 == 7 ? "Rent" : "Sales", (i * 7) % kRows, true);
        tx.commit();
    }
    const QStringList order = column("SELECT [Number] FROM BTransactions ORDER BY Amount DESC");
    const struct Case {
        const char* name;
        const char* criteria;
        int expected; // the row's place in the list (1-based); 0: none
        int pagesRead; // statements reading on through the list
    } cases[] = {
        {"among the rows read", "Number = 257", 1, 0},
        {"beyond the rows read", "Number = 7", 251, 1},
        {"the last", "Number = 300", kRows, 1},
        {"several, the first among the rows read", "Details = 'Rent'", 51, 0},
        {"several, all beyond the rows read", "Details = 'Rent' AND Number < 200", 151, 1},
        {"none", "Number = 999", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recordset rs;
        rs.Open(db(), "SELECT [Number], Details, Amount FROM BTransactions ORDER BY Amount DESC");
        rs.MoveNext();
        QVariant mark;
        const QStringList sent = StatementsSent(db(), [&] { mark = rs.FirstMatch(c.criteria); });
        EXPECT_EQ(sent.filter("OFFSET").size(), c.pagesRead) << sent.join("\n").toStdString();
        EXPECT_EQ(rs.AbsolutePosition(), 2) << "the cursor stays";
        ASSERT_EQ(mark.isValid(), c.expected != 0);
        if (!c.expected) continue;
        rs.setBookmark(mark);
        EXPECT_EQ(rs.AbsolutePosition(), c.expected);
        EXPECT_EQ(rs.Value("Number").toString(), order[c.expected - 1]);
    }

    // Rows without rowids: the matching row's number, the filter applied.
    Recordset grouped;
    grouped.Open(db(), "SELECT Details, COUNT(*) AS Times FROM BTransactions GROUP BY Details ORDER BY Details DESC");
    EXPECT_EQ(grouped.FirstMatch("Times > 0").toInt(), 1);
    EXPECT_EQ(grouped.FirstMatch("Details = 'Rent'").toInt(), 2);
    grouped.setFilter("Details = 'Rent'");
    EXPECT_EQ(grouped.FirstMatch("Times > 0").toInt(), 1);
    EXPECT_FALSE(grouped.FirstMatch("Details = 'Sales'").isValid());
    EXPECT_THROW(grouped.FirstMatch("Details = 'x'; DELETE FROM BTransactions"), DbError);
}

TEST_F(RecordsetTest, JoinedLookupsAreReadOnlyButTheFirstTableStaysWritable)
{
    Db::exec(db(), "INSERT INTO BAccounts (Account, Description, ParentAccount) VALUES ('T-1', 'Test account', '0')");
    addTransaction(1, "2003-07-01", "First", 10, true, "T-1");
    addTransaction(2, "2003-07-02", "Second", 20, true, "Nowhere");

    // The cashbook's month view: its own rows with the account joined on.
    Recordset rs;
    rs.Open(db(), "SELECT BTransactions.*, BAccounts.Description AS AccountName FROM BTransactions "
                  "LEFT JOIN BAccounts ON BTransactions.Account = BAccounts.Account "
                  "WHERE ParentNumber = 0 AND Payment = ? ORDER BY SortDate", {1});
    ASSERT_TRUE(rs.IsUpdatable());
    EXPECT_EQ(rs.Value("AccountName").toString(), "Test account");
    EXPECT_FALSE(rs.Field(rs.FieldIndex("AccountName")).updatable);
    EXPECT_THROW(rs.setValue("AccountName", "x"), DbError);
    rs.setValue("Details", "Changed");
    rs.Update();
    EXPECT_EQ(column("SELECT Details FROM BTransactions ORDER BY [Number]"), (QStringList{"Changed", "Second"}));
    ASSERT_TRUE(rs.Find("AccountName IS NULL"));
    EXPECT_EQ(rs.Value("Number").toInt(), 2);

    // Grouped and static sets are read-only; their bookmarks are row numbers.
    Recordset grouped;
    grouped.Open(db(), "SELECT Payment, SUM(Amount) AS Total FROM BTransactions GROUP BY Payment");
    EXPECT_FALSE(grouped.IsUpdatable());
    EXPECT_EQ(grouped.Value("Total").toDouble(), 30.0);
    EXPECT_THROW(grouped.AddNew(), DbError);
    Recordset lookup;
    lookup.Open(db(), "SELECT [Number], Details FROM BTransactions ORDER BY [Number] DESC", {}, CursorType::Static);
    EXPECT_FALSE(lookup.IsUpdatable());
    EXPECT_THROW(lookup.setValue("Details", "x"), DbError);
    Recordset view;
    view.Open(db(), "SELECT t.[Number] AS N, a.Description FROM BTransactions t, BAccounts a "
                    "WHERE a.Account = t.Account OR t.Account = 'Nowhere' GROUP BY t.[Number] ORDER BY N DESC");
    ASSERT_TRUE(view.Find("N = 1"));
    EXPECT_EQ(view.Bookmark().toInt(), 2);
    view.setFilter("N >= 1 AND N < 2");
    EXPECT_EQ(view.RecordCount(), 1);
    EXPECT_EQ(view.Value("N").toInt(), 1);
}

// Another user deletes the newest row the recordset shows and writes a row of their own, which the
// file gives the deleted row's rowid. The row shown is neither deleted nor written over: its
// rowid now holds another row, told apart by the table's key or, in a table without one, by its
// values as read (an empty one, and an amount that is no exact binary fraction, among them). A
// field another user changed in a row still there is not written over either.
TEST_F(RecordsetTest, ARowAnotherUserReplacedOrChangedIsNeitherDeletedNorWrittenOver)
{
    const char* deleted = "The row cannot be deleted: it has been deleted since it was read.";
    const char* unsaved = "The row cannot be saved: it has been deleted since it was read.";
    const char* changed = "Another user has changed this row since it was shown here. Your changes were not saved; "
                          "the row now shows what is stored.";
    const char* kept = "Another user has changed this row since it was shown here. It was not deleted; the row now "
                       "shows what is stored.";
    struct Case {
        const char* name;
        const char* table;
        const char* number;  // the column that numbers the rows
        const char* details; // the field written
        const char* insert;  // a row: its number, details and amount
        const char* sql;     // the key shown, or not
        bool remove;         // a delete, else an update
        const char* refusal;
    };
    const char* cashbook = "INSERT INTO BTransactions ([Number], ParentNumber, Details, Amount, Payment) VALUES (?, 0, ?, ?, 1)";
    const char* fees = "INSERT INTO MPrices (ItemCode, Description, Fee, Account) VALUES (?, ?, ?, NULL)";
    const Case cases[] = {
        {"a delete", "BTransactions", "[Number]", "Details", cashbook,
         "SELECT BTransactions.*, BAccounts.Description AS AccountName FROM BTransactions "
         "LEFT JOIN BAccounts ON BTransactions.Account = BAccounts.Account ORDER BY [Number]",
         true, deleted},
        {"an update", "BTransactions", "[Number]", "Details", cashbook,
         "SELECT Details, Amount FROM BTransactions ORDER BY [Number]", false, unsaved},
        {"an update by a unique index", "BTaxFormRules", "FieldCode", "Description",
         "INSERT INTO BTaxFormRules (FormCode, FieldCode, Description, Formula) VALUES ('BAS', ?, ?, ?)",
         "SELECT Description, Formula FROM BTaxFormRules ORDER BY FieldCode", false, unsaved},
        {"a delete without a key", "MPrices", "ItemCode", "Description", fees,
         "SELECT ItemCode, Description, Fee FROM MPrices ORDER BY ItemCode", true, kept},
        {"an update without a key", "MPrices", "ItemCode", "Description", fees,
         "SELECT Description, Fee, Account FROM MPrices ORDER BY ItemCode", false, changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        const QString number = QString::fromLatin1(c.number);
        const QString details = QString::fromLatin1(c.details);
        const QString insert = QString::fromLatin1(c.insert);
        const QString rows = QStringLiteral("SELECT %1 || ' ' || %2 FROM %3 ORDER BY %1").arg(number, details, table);
        auto act = [&](Recordset& rs) {
            if (c.remove) {
                rs.Delete();
                return;
            }
            rs.setValue(details, "Mine");
            rs.Update();
        };
        Db::exec(db(), "DELETE FROM " + table);
        Db::exec(db(), insert, {1, "First", 10.1});
        Db::exec(db(), insert, {2, "Second", 20.2});
        const qint64 rowid = Db::scalar(db(), QStringLiteral("SELECT rowid FROM %1 WHERE %2 = 2").arg(table, number)).toLongLong();
        Recordset rs;
        rs.Open(db(), c.sql);
        rs.MoveLast();
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(table, number));
            Db::exec(other.db(), insert, {3, "Theirs", 30});
        }
        ASSERT_EQ(Db::scalar(db(), QStringLiteral("SELECT rowid FROM %1 WHERE %2 = 3").arg(table, number)).toLongLong(), rowid);
        try {
            act(rs);
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.description().toStdString(), c.refusal);
        }
        rs.CancelUpdate();
        EXPECT_EQ(column(rows), (QStringList{"1 First", "3 Theirs"}));
        // Read again as the grid reads its rows again, the other user's row is the one shown,
        // and written; the row that is still the one read is written as before.
        rs.Resync(true);
        EXPECT_EQ(rs.Value(details).toString(), "Theirs");
        act(rs);
        rs.MoveFirst();
        act(rs);
        EXPECT_EQ(column(rows), c.remove ? QStringList{} : (QStringList{"1 Mine", "3 Mine"}));
    }

    // The same field changed meanwhile by another user: nothing is written and the row then shows
    // what is stored.
    Recordset rs;
    rs.Open(db(), "SELECT Details, Amount FROM BTransactions ORDER BY [Number]");
    rs.MoveLast();
    Db::exec(db(), "UPDATE BTransactions SET Details = 'Theirs again' WHERE [Number] = 3");
    rs.setValue("Details", "Mine");
    try {
        rs.Update();
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), Recordset::RowChangedError);
    }
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value("Details").toString(), "Theirs again");
    EXPECT_EQ(column("SELECT Details FROM BTransactions WHERE [Number] = 3"), QStringList{"Theirs again"});

    // A row of a table without a key whose fee another user changed: not deleted, it shows what is
    // stored, and the next Delete deletes it.
    Db::exec(db(), "DELETE FROM MPrices");
    Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Account) VALUES (?, ?, ?, NULL)", {44, "Consult", 10.1});
    Recordset prices;
    prices.Open(db(), "SELECT ItemCode, Description, Fee FROM MPrices ORDER BY ItemCode");
    prices.MoveFirst();
    Db::exec(db(), "UPDATE MPrices SET Fee = 12.5 WHERE ItemCode = 44");
    try {
        prices.Delete();
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), Recordset::RowChangedError);
    }
    EXPECT_DOUBLE_EQ(prices.Value("Fee").toDouble(), 12.5);
    prices.Delete();
    EXPECT_TRUE(column("SELECT ItemCode FROM MPrices").isEmpty());
}

// After a write or a delete refused because another user wrote the row again (deleted and
// inserted under its key), deleted it, or wrote it again where the recordset does not list it, the
// row reads what is stored: the row of its key in its place, or no row (it leaves the recordset,
// and moving on goes to the row after it).
TEST_F(RecordsetTest, ARefusedRowReadsTheRowStoredUnderItsKeyOrLeaves)
{
    struct Case {
        const char* name;
        const char* theirs; // what the other user does to row 2, after deleting it
        bool remove;        // a delete, else an update
        const char* shows;  // the row's details afterwards; nullptr: the row has left
    };
    const char* again = "INSERT INTO BTransactions ([Number], ParentNumber, Details, Amount, Payment) VALUES (2, 0, 'Theirs', 5, 1)";
    const char* elsewhere = "INSERT INTO BTransactions ([Number], ParentNumber, Details, Amount, Payment) VALUES (2, 0, 'Theirs', 5, 0)";
    const Case cases[] = {
        {"an update of a row written again", again, false, "Theirs"},
        {"a delete of a row written again", again, true, "Theirs"},
        {"an update of a deleted row", nullptr, false, nullptr},
        {"a delete of a row written again outside the rows listed", elsewhere, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "DELETE FROM BTransactions");
        for (int n : {1, 2, 3}) addTransaction(n, "2003-07-01", QStringLiteral("Row %1").arg(n), n, true);
        Recordset rs;
        rs.Open(db(), "SELECT [Number], Details FROM BTransactions WHERE Payment = 1 ORDER BY [Number]");
        rs.setAbsolutePosition(2);
        const QVariant read = rs.Bookmark();
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "DELETE FROM BTransactions WHERE [Number] = 2");
            if (c.theirs) Db::exec(other.db(), c.theirs);
        }
        try {
            if (c.remove) {
                rs.Delete();
            } else {
                rs.setValue("Details", "Mine");
                rs.Update();
            }
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), Recordset::RowGoneError);
        }
        rs.CancelUpdate();
        EXPECT_EQ(rs.ReadStoredRow(), c.shows != nullptr);
        if (c.shows) {
            EXPECT_EQ(rs.Value("Details").toString(), c.shows);
            EXPECT_NE(rs.Bookmark(), read);
            EXPECT_EQ(rs.AbsolutePosition(), 2);
            EXPECT_EQ(rs.RecordCount(), 3);
            // What the row shows is what a write or a delete from there reaches.
            if (c.remove) {
                rs.Delete();
                EXPECT_EQ(column("SELECT [Number] FROM BTransactions ORDER BY [Number]"), (QStringList{"1", "3"}));
            } else {
                rs.setValue("Details", "Mine");
                rs.Update();
                EXPECT_EQ(column("SELECT Details FROM BTransactions WHERE [Number] = 2"), QStringList{"Mine"});
            }
        } else {
            EXPECT_FALSE(rs.Bookmark().isValid());
            rs.MoveNext();
            EXPECT_EQ(rs.Value("Number").toInt(), 3);
            EXPECT_EQ(rs.RecordCount(), 2);
            EXPECT_EQ(column("SELECT Details FROM BTransactions WHERE Details = 'Mine'"), QStringList{});
        }
    }
}
