/*
 * Tests CashbookRecord's helpers against a real data file. They cover the reference-code tests
 * (read-only and banking), the month condition as a half-open date range, the month and
 * account-filter queries, the insert's defaults and refusals, and the repair of rows left
 * incomplete. The fixture writes every row through CR::Insert with an amount of 10 × its number
 * and a Date taken from the given sort date. It reads a statement's results back as the Number
 * column, in result order. The month query is also opened in a Recordset to show that the screens
 * can edit through it.
 */
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "controls/SearchQuery.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QDateTime>

namespace CR = CashbookRecord;

// Upper and lower case give the same answer. Only whole codes match: "REVERSE" and "BANKED" are
// neither read-only nor banking. "BANK" is the only code here that is both read-only and banking.
TEST(CashbookCodesTest, ReversalsAndInvoiceCreditsAreReadOnly)
{
    const struct {
        const char* code;
        bool readOnly;
        bool banking;
    } cases[] = {{"REV", true, false},   {"rev", true, false},      {"CINVREV", true, false},   {"DINVREV", true, false},
                 {"BANK", true, true},   {"bank", true, true},      {"BANKED", false, false},   {"PAYG", false, false},
                 {"SUPER", false, false}, {"", false, false},        {"REVERSE", false, false},  {"DINVLINE", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CR::IsReadOnlyCode(c.code), c.readOnly) << c.code;
        EXPECT_EQ(CR::IsBankingCode(c.code), c.banking) << c.code;
    }
}

// From the first of the date's month up to, but not including, the first of the next month. For
// 2024-12-31 the end rolls over to 2025-01-01.
TEST(CashbookCodesTest, TheMonthIsABoundRange)
{
    const CR::Statement s = CR::MonthCondition(QDate(2024, 2, 17));
    EXPECT_EQ(s.sql, "SortDate >= ? AND SortDate < ?");
    EXPECT_EQ(s.values, (QVariantList{"2024-02-01", "2024-03-01"}));
    EXPECT_EQ(CR::MonthCondition(QDate(2024, 12, 31)).values, (QVariantList{"2024-12-01", "2025-01-01"}));
}

// Rows of March 2024 and its neighbours, written through the one insert of the cashbook.
class CashbookRecordTest : public DataFileFixture {
protected:
    // The sortDate value (a QDate or a QDateTime) goes into Date. ReferenceCode and
    // ReferenceNumber are written only when a code is given; otherwise the insert fills them in.
    void add(qint64 number, const QVariant& sortDate, const QVariant& code = QVariant(), qint64 reference = 0,
             bool payment = true, qint64 parent = 0, const QString& account = "4001", bool hasChildren = false)
    {
        QVariantMap row{{"Number", number},   {"ParentNumber", parent},       {"Date", sortDate},
                        {"Account", account}, {"Amount", 10.0 * double(number)}, {"Payment", payment},
                        {"HasChildren", hasChildren}};
        if (!code.isNull()) {
            row.insert("ReferenceCode", code);
            row.insert("ReferenceNumber", reference);
        }
        CR::Insert(db(), row);
    }
    QList<qint64> numbers(const CR::Statement& s)
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), s.sql, s.values);
        while (q.next()) out << q.value("Number").toLongLong();
        return out;
    }
};

// Expected order: 41 (REV of 35) comes right after 35 and before 40. 52 and 51 (both referring to
// 50) follow 50 in the order 52, 51. Row 90 is a split line of 35 and is not listed, and receipt
// 80 appears only in the receipts query.
TEST_F(CashbookRecordTest, TheMonthRuleListsEachRowAfterTheRowItBelongsTo)
{
    const QDate day(2024, 3, 12);
    // Written out of order; the wages line's superannuation line was numbered before its withholding line.
    add(41, day, "REV", 35);
    add(40, day);
    add(52, day, "PAYG", 50);
    add(35, day);
    add(51, day, "SUPER", 50);
    add(50, day);
    add(30, QDate(2024, 3, 1));
    // 23:59 on 31 March is still before the 2024-04-01 bound, so it counts as March.
    add(60, QDateTime(QDate(2024, 3, 31), QTime(23, 59)));  // late on the last day: in
    add(70, QDate(2024, 4, 1));                             // the first of the next month: out
    add(20, QDate(2024, 2, 29));                            // the month before: out
    add(80, day, QVariant(), 0, false);                     // a receipt
    add(90, day, QVariant(), 0, true, 35);                  // a split line

    EXPECT_EQ(numbers(CR::MonthQuery(true, day)), (QList<qint64>{30, 35, 41, 40, 50, 52, 51, 60}));
    EXPECT_EQ(numbers(CR::MonthQuery(false, day)), (QList<qint64>{80}));
    EXPECT_EQ(numbers(CR::MonthQuery(true, QDate(2024, 4, 30))), (QList<qint64>{70}));

    // The screens edit the month view through a recordset over it.
    const CR::Statement s = CR::MonthQuery(true, day);
    // The recordset over the month statement must be updatable, with the same 8 rows.
    Recordset rs;
    rs.Open(db(), s.sql, s.values);
    EXPECT_TRUE(rs.IsUpdatable());
    EXPECT_EQ(rs.RecordCount(), 8);
}

TEST_F(CashbookRecordTest, TheAccountFilterListsTheAccountsRowsWithoutLines)
{
    const QDate day(2024, 3, 12);
    add(10, day, QVariant(), 0, true, 0, "4001", true);   // split: its lines count, not itself
    add(11, day, QVariant(), 0, true, 10, "4002");
    add(12, day, QVariant(), 0, true, 10, "4001");
    add(13, day, QVariant(), 0, true, 0, "4001");
    add(14, day, QVariant(), 0, false, 0, "4001");        // a receipt
    add(15, QDate(2024, 4, 2), QVariant(), 0, true, 0, "4001");
    add(16, day, QVariant(), 0, true, 0, "O'Brien's");

    EXPECT_EQ(numbers(CR::AccountFilterQuery(true, "4001", day)), (QList<qint64>{12, 13}));
    EXPECT_EQ(numbers(CR::AccountFilterQuery(true, "O'Brien's", day)), (QList<qint64>{16}));
    EXPECT_EQ(numbers(CR::AccountFilterQuery(true, "", day)), (QList<qint64>{10, 13, 16}));
}

// Row 1 gets SortDate from Date and a ReferenceNumber of 0, not null, and its quoted,
// semicolon-holding Details are stored verbatim. Row 2 keeps its given SortDate with the time. Row
// 3 uses lower-case keys, and its explicit nulls are replaced by its date and 0.
TEST_F(CashbookRecordTest, TheInsertFillsSortDateAndReferenceNumber)
{
    CR::Insert(db(), {{"Number", 1}, {"Date", QDate(2024, 3, 31)}, {"Details", "Say \"hello\"; O'Brien"}, {"Amount", 5.5}});
    CR::Insert(db(), {{"Number", 2}, {"Date", QDate(2024, 3, 31)}, {"SortDate", QDateTime(QDate(2024, 4, 1), QTime(9, 30))},
                      {"ReferenceCode", "REV"}, {"ReferenceNumber", 1}, {"Reconciled", true}});
    CR::Insert(db(), {{"number", 3}, {"date", "2024-03-05"}, {"sortdate", QVariant()}, {"referencenumber", QVariant()}});
    QSqlQuery q = Db::exec(db(), "SELECT [Date], SortDate, ReferenceNumber, Details, Reconciled FROM BTransactions ORDER BY [Number]");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "2024-03-31");
    EXPECT_EQ(q.value(1).toString(), "2024-03-31");
    EXPECT_EQ(q.value(2).toLongLong(), 0);
    EXPECT_FALSE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toString(), "Say \"hello\"; O'Brien");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "2024-04-01 09:30:00");
    EXPECT_EQ(q.value(2).toLongLong(), 1);
    EXPECT_EQ(q.value(4).toInt(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "2024-03-05");
    EXPECT_EQ(q.value(2).toLongLong(), 0);
    // A row without SortDate is listed in its date's month.
    EXPECT_EQ(numbers(CR::MonthQuery(false, QDate(2024, 3, 1))), (QList<qint64>{3, 1}));

    // A row without a Number is refused with DbError.
    EXPECT_THROW(CR::Insert(db(), {{"Date", QDate(2024, 3, 1)}}), DbError);
    // A key that is not a column name is refused, and the UAudit table is left in place.
    EXPECT_THROW(CR::Insert(db(), {{"Number", 9}, {"Amount; DROP TABLE UAudit", 1}}), DbError);
    EXPECT_TRUE(Db::tableExists(db(), "UAudit"));
}

// Another program left rows without a parent, a kind or a date. Once completed, the month view,
// the record search and the month's totals by date reach every one of them.
TEST_F(CashbookRecordTest, RowsLeftIncompleteByAnotherProgramAreReachedOnceCompleted)
{
    // Before completion, the nulls hide rows. Receipts 1 (null ParentNumber) and 2 (null Payment)
    // are missing from the receipts month and from the date search. Row 4 (null SortDate) is
    // missing from the payments month, while row 3 is still listed through its SortDate. Only 4 of
    // the 6 rows carry a March Date, because rows 3 and 6 lost theirs.
    add(1, QDate(2024, 3, 5), QVariant(), 0, false);                  // loses its ParentNumber
    add(2, QDate(2024, 3, 6), QVariant(), 0, false);                  // loses its Payment
    add(3, QDate(2024, 3, 7), QVariant(), 0, true);                   // loses its Date
    add(4, QDate(2024, 3, 8), QVariant(), 0, true);                   // loses its SortDate
    add(5, QDate(2024, 3, 9), QVariant(), 0, true, 0, "4001", true);  // a parent ...
    add(6, QDate(2024, 3, 9), QVariant(), 0, true, 5);                // ... whose line loses its Date
    Db::exec(db(), "UPDATE BTransactions SET ParentNumber = NULL WHERE [Number] = 1");
    Db::exec(db(), "UPDATE BTransactions SET Payment = NULL WHERE [Number] = 2");
    Db::exec(db(), "UPDATE BTransactions SET [Date] = NULL WHERE [Number] IN (3, 6)");
    Db::exec(db(), "UPDATE BTransactions SET SortDate = NULL WHERE [Number] = 4");
    const QDate day(2024, 3, 1);
    // Runs a date search of the given kind on a d/m/yyyy text and returns the numbers it finds.
    auto found = [&](SearchQuery::Type type, const QString& date) {
        const SearchQuery::Statement s = SearchQuery::Build(type, "Date", date, day);
        return numbers({s.sql, s.values});
    };
    auto dated = [&] {
        return Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE [Date] >= '2024-03-01' AND [Date] < '2024-04-01'").toInt();
    };
    EXPECT_EQ(numbers(CR::MonthQuery(false, day)), QList<qint64>{});
    EXPECT_EQ(numbers(CR::MonthQuery(true, day)), (QList<qint64>{3, 5}));
    EXPECT_EQ(found(SearchQuery::Receipt, "5/3/2024"), QList<qint64>{});
    EXPECT_EQ(found(SearchQuery::Receipt, "6/3/2024"), QList<qint64>{});
    EXPECT_EQ(found(SearchQuery::Payment, "7/3/2024"), QList<qint64>{});
    EXPECT_EQ(dated(), 4);

    CR::CompleteRows(db());
    EXPECT_EQ(numbers(CR::MonthQuery(false, day)), (QList<qint64>{1, 2}));
    EXPECT_EQ(numbers(CR::MonthQuery(true, day)), (QList<qint64>{3, 4, 5}));
    EXPECT_EQ(found(SearchQuery::Receipt, "5/3/2024"), QList<qint64>{1});
    EXPECT_EQ(found(SearchQuery::Receipt, "6/3/2024"), QList<qint64>{2});
    EXPECT_EQ(found(SearchQuery::Payment, "7/3/2024"), QList<qint64>{3});
    EXPECT_EQ(dated(), 6);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM BTransactions WHERE [Number] = 6").toString(), "2024-03-09");
    // Done again it changes nothing.
    CR::CompleteRows(db());
    // No row is left with a null parent or date, and no top-level row is left with a null Payment
    // or SortDate.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE ParentNumber IS NULL OR [Date] IS NULL "
                               "OR (ParentNumber = 0 AND (Payment IS NULL OR SortDate IS NULL))")
                  .toInt(),
              0);
}
