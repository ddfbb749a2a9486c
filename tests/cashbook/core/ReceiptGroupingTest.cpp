/*
 * Tests ReceiptGrouping against receipts written through CashbookRecord: which receipts of a month
 * are offered for grouping, how the running total follows ticked lines, how one search criterion
 * is picked, and how Confirm writes a Bank row and moves the ticked receipts under it. Candidates
 * reads the rows CashbookRecord::MonthQuery selects, and the same query afterwards shows the bank
 * row in place of the grouped receipts.
 */
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/ReceiptGrouping.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QSqlQuery>

using namespace ReceiptGrouping;

class ReceiptGroupingTest : public DataFileFixture {
protected:
    void receipt(qint64 number, const QString& details, double amount, const QVariantMap& more = {})
    {
        // The day of May is 2 plus the number modulo 20, so receipt 6 falls on 8 May, the DateText
        // checked later.
        QVariantMap f = {{"Number", number},   {"Date", QDate(2026, 5, 2 + int(number % 20))}, {"Payment", false},
                         {"Details", details}, {"Account", "3001"},
                         {"Amount", amount},   {"AmountMultiplier", 1}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    QList<Line> month()
    {
        const auto q = CashbookRecord::MonthQuery(false, QDate(2026, 5, 1));
        Recordset rs;
        rs.Open(db(), q.sql, q.values);
        return Candidates(rs);
    }
    QString money(double v) { return vb::FormatNumber(v, "Currency"); }
};

TEST_F(ReceiptGroupingTest, OnlyReceiptsThatMayBeGroupedAreListed)
{
    receipt(1, "Smith cheque", 100);
    receipt(2, "Bank", 500, {{"HasChildren", 1}});
    receipt(3, "Refund", -20);
    receipt(4, "Nothing", 0);
    receipt(5, "", 30);
    receipt(6, "Invoice 77", 250.5, {{"ReferenceCode", "DINV"}, {"ReferenceNumber", 77}, {"Account", "1200"}});
    const QList<Line> lines = month();
    // Of the six only 1 and 6 are listed: the row with children, the negative and zero amounts and
    // the empty details are left out.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Key, "1:");
    EXPECT_EQ(lines[0].StillDue, money(100));
    // The amount sort text is zero-padded to a fixed width with two decimals, so text order
    // follows amount order.
    EXPECT_EQ(lines[0].AmountSort, "000000000100.00");
    EXPECT_EQ(lines[0].Invoice, "0");
    EXPECT_EQ(lines[1].Invoice, "77");
    EXPECT_EQ(lines[1].DateText, "08/05/2026");
}

TEST_F(ReceiptGroupingTest, TheTotalFollowsTheTickedLines)
{
    QString total = money(0);
    // Ticking 100, 250.5 and 49.5 gives 400; unticking 250.5 leaves 149.5.
    for (double v : {100.0, 250.5, 49.5}) total = Tick(total, money(v), true);
    EXPECT_EQ(total, money(400));
    EXPECT_EQ(Tick(total, money(250.5), false), money(149.5));
    EXPECT_EQ(Reformat(""), money(0));
    EXPECT_EQ(Reformat("390"), money(390));
    // Text that is not a number is returned as it was.
    EXPECT_EQ(Reformat("abc"), "abc");
}

TEST_F(ReceiptGroupingTest, TheSearchTakesOneCriterionByPrecedence)
{
    const QList<Line> lines = {
        {"1:", "02/05/2026", "Jones", "", "", "3001", "0"},
        {"2:", "03/05/2026", "SMITHERS", "", "", "3002", "15"},
        {"3:", "04/05/2026", "S", "", "", "3003", "0"},
    };
    struct Case {
        const char* account;
        const char* date;
        const char* payee;
        const char* invoice;
        int expected;
    };
    // Only the first non-empty criterion in a fixed order counts, so the account 3003 wins over a
    // date, payee and invoice that match other lines.
    const Case cases[] = {
        {"3003", "02/05/2026", "smi", "15", 2}, // the account first
        {"", "3/5/2026", "jon", "", 1},        // then the date
        {"", "", "smi", "", 1},                // the payee over the shorter length, case ignored
        {"", "", "j", "", 0},
        {"", "", "", "15", 1},
        {"", "", "", "abc", -1},               // no number: no match
        {"", "not a date", "", "", -1},
        {"9999", "", "", "", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(lines, c.account, c.date, c.payee, c.invoice), c.expected) << c.payee << c.invoice;
    // A one-letter description matches any payee text beginning with it.
    const QList<Line> single = {{"3:", "", "S", "", "", "", "0"}};
    // Compared over the shorter length, 'S' against 'sandwich' compares a single letter.
    EXPECT_EQ(Search(single, "", "", "sandwich", ""), 0);
}

TEST_F(ReceiptGroupingTest, ConfirmWritesTheBankRowAndMovesTheTickedReceiptsUnderIt)
{
    receipt(1, "A", 100);
    receipt(2, "B", 250.5);
    receipt(3, "C", 49.5);
    // The next transaction number 500 becomes the bank row's number.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 500 WHERE Counter = 'Transaction'");
    // Check returns an error text for a date that does not exist or an amount that is not a
    // number, and empty text when both are valid.
    EXPECT_FALSE(Check("31/02/2026", "$10").isEmpty());
    EXPECT_FALSE(Check("01/05/2026", "ten").isEmpty());
    ASSERT_TRUE(Check("20/05/2026", "$390.00").isEmpty());
    const qint64 bank = Confirm(db(), 0, "20/05/2026", "$390.00", "1100", {"1:", "3:"});
    EXPECT_EQ(bank, 500);
    QSqlQuery q = Db::exec(db(), "SELECT Details, ParentNumber, HasChildren, AmountMultiplier, Payment, Account, Amount, "
                                 "Date, SortDate FROM BTransactions WHERE Number = 500");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Bank");
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_EQ(q.value(5).toString(), "1100");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 390);
    EXPECT_EQ(vb::DateFromSql(q.value(8)), QDate(2026, 5, 20));
    // Receipts 1 and 3, the ticked keys, now have the bank row as parent; 2 stays at the top.
    EXPECT_EQ(Db::scalar(db(), "SELECT GROUP_CONCAT(Number) FROM BTransactions WHERE ParentNumber = 500").toString(), "1,3");
    // The month's receipts now show the bank row in place of the grouped ones.
    const auto m = CashbookRecord::MonthQuery(false, QDate(2026, 5, 1));
    Recordset rs;
    rs.Open(db(), m.sql, m.values);
    QStringList shown;
    for (; !rs.isEOF(); rs.MoveNext()) shown << rs.Value("Number").toString();
    EXPECT_EQ(shown, QStringList({"2", "500"}));

    // A failing move leaves nothing written.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE OF ParentNumber ON BTransactions WHEN OLD.Number = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses moving receipt 2, so Confirm throws and the bank row it wrote is undone
    // with it, leaving one Bank row.
    EXPECT_THROW(Confirm(db(), 0, "21/05/2026", "$1", "1100", {"2:"}), DbError);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Details = 'Bank'").toInt(), 1);
}
