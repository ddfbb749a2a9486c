/*
 * Exercises the cashbook's split-line rules, the per-column drop-down and completion lookups, row
 * colours, depreciation entry and client lookup against a data file from DataFileFixture. Rows are
 * seeded with CashbookRecord::Insert or raw SQL, the code under test is called, and results are
 * read back through Db::scalar. Every message box is recorded in prompt.messages and answered from
 * prompt.answers in order, so a test that expects a question must queue its answer first.
 * Depreciation changes are computed without writing anything and only reach BDepreciation through
 * Apply.
 */
#include "DataFileFixture.h"

#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/ClientLookup.h"
#include "cashbook/ClientStore.h"
#include "cashbook/DepreciationEntry.h"
#include "cashbook/SplitRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <memory>

// A payment split into lines: the parent 1 of 1,000.00 and its lines.
class SplitRulesTest : public DataFileFixture {
protected:
    // Each test starts from one payment, number 1, for 1,000.00 with multiplier -1; every line
    // added later points at it through ParentNumber.
    void SetUp() override
    {
        // The base set-up runs before the insert because the insert goes through db().
        DataFileFixture::SetUp();
        CashbookRecord::Insert(db(), {{"Number", 1}, {"Date", QDate(2026, 5, 2)}, {"Payment", true}, {"Account", "4001"},
                                      {"Amount", 1000.0}, {"AmountMultiplier", -1}, {"Details", "Bank"}});
    }
    // Adds a payment line under parent 1 on account 4002; the code defaults to empty, so the line
    // counts as an ordinary line.
    void line(qint64 number, double amount, const QString& code = QString())
    {
        CashbookRecord::Insert(db(), {{"Number", number}, {"ParentNumber", 1}, {"Date", QDate(2026, 5, 2)}, {"Payment", true},
                                      {"Account", "4002"}, {"Amount", amount}, {"AmountMultiplier", -1}, {"ReferenceCode", code}});
        // Once set, the flag stays 1 even after lines are deleted, so the hasChildren checks show
        // whether Leave keeps or clears it.
        Db::exec(db(), "UPDATE BTransactions SET HasChildren = 1 WHERE [Number] = 1"); // as storing a line does
    }
    // Leaves the level of row 1's lines; true when it may close.
    bool leave()
    {
        // The parent recordset holds every top-level row, which here is only row 1.
        Recordset parent;
        parent.Open(db(), "SELECT * FROM BTransactions WHERE ParentNumber = 0");
        Recordset lines;
        const auto q = SplitRules::LinesQuery(1);
        // The query's SQL and its bound values are used together, so the parent number reaches the
        // query as a bound value.
        lines.Open(db(), q.sql, q.values);
        return SplitRules::Leave(parent, lines);
    }
    double parentAmount() { return Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = 1").toDouble(); }
    int hasChildren() { return Db::scalar(db(), "SELECT HasChildren FROM BTransactions WHERE [Number] = 1").toInt(); }
};

// Each case sums to the parent's 1,000.00 under the counting rules. PAYG and SUPER lines are left
// out (1000 alone matches), a REV line is added as signed (1000 + 50 - 50), and four-decimal
// amounts add up exactly (333.3333 + 333.3333 + 333.3334).
TEST_F(SplitRulesTest, LinesThatAddUpCloseWithoutAQuestion)
{
    struct Case {
        const char* name;
        QList<QPair<double, QString>> lines;
    } cases[] = {
        {"600 + 400", {{600, ""}, {400, ""}}},
        {"wage with withholding and superannuation", {{1000, ""}, {200, "PAYG"}, {108, "SUPER"}}},
        {"a reversal counts", {{1000, ""}, {50, ""}, {-50, "REV"}}},
        {"four decimals", {{333.3333, ""}, {333.3333, ""}, {333.3334, ""}}},
    };
    // Line numbers keep rising across cases, starting at 11, so no line ever reuses the parent's
    // number 1.
    qint64 number = 10;
    for (const Case& c : cases) {
        // Only the previous case's lines are removed; the parent and its HasChildren flag stay as
        // they were.
        Db::exec(db(), "DELETE FROM BTransactions WHERE ParentNumber = 1");
        for (const auto& l : c.lines) line(++number, l.first, l.second);
        EXPECT_TRUE(leave()) << c.name;
        EXPECT_TRUE(prompt.messages.isEmpty()) << c.name;
        EXPECT_EQ(hasChildren(), 1) << c.name;
        EXPECT_DOUBLE_EQ(parentAmount(), 1000) << c.name;
    }
}

// 600 + 420 gives 1,020.00 against 1,000.00, a difference of 20.00. Cancel leaves the parent and
// its flag unchanged, and OK raises the parent to 1,020.00.
TEST_F(SplitRulesTest, ADiscrepancyOffersToAdjustTheParentAndCancelKeepsTheLevelWithItsFlag)
{
    line(2, 600);
    line(3, 420);
    prompt.answers = {MsgBox::Cancel};
    EXPECT_FALSE(leave());
    ASSERT_EQ(prompt.messages.size(), 1);
    const auto& m = prompt.messages.first();
    EXPECT_EQ(m.title, "Discrepancy");
    // OK/Cancel buttons with an information icon, and the second button (Cancel) as the default.
    EXPECT_EQ(m.flags, int(MsgBox::OKCancel) | int(MsgBox::Information) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(m.text, "The total of the sub-detail transactions you have entered ($1,020.00) does not match the consolidated "
                      "total entered on the previous screen ($1,000.00).\n\nClick OK to adjust the consolidated figure by "
                      "$20.00 to match the sub-details amount, or click Cancel to continue editing the sub-details.");
    EXPECT_DOUBLE_EQ(parentAmount(), 1000);
    EXPECT_EQ(hasChildren(), 1);

    prompt.answers = {MsgBox::OK};
    EXPECT_TRUE(leave());
    EXPECT_DOUBLE_EQ(parentAmount(), 1020);

    // Below the parent the difference is negative; a REV line lowers the sum.
    Db::exec(db(), "UPDATE BTransactions SET Amount = 1000 WHERE [Number] = 1");
    // After the parent is reset to 1,000, the lines are 600 + 420 - 40 = 980, so the proposed
    // adjustment is -20.00.
    line(4, -40, "REV");
    prompt.answers = {MsgBox::Cancel};
    EXPECT_FALSE(leave());
    EXPECT_TRUE(prompt.messages.last().text.contains("($980.00)"));
    EXPECT_TRUE(prompt.messages.last().text.contains("figure by -$20.00 to match"));
}

// With every line deleted, Leave closes at once and resets HasChildren to 0.
TEST_F(SplitRulesTest, NoLinesLeftClearsTheFlagWithoutAQuestion)
{
    line(2, 5);
    Db::exec(db(), "DELETE FROM BTransactions WHERE ParentNumber = 1");
    EXPECT_TRUE(leave());
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(hasChildren(), 0);
}

// Row 6 is dated 4 May but carries SortDate 3 May and refers to row 5 through ReferenceNumber. The
// rows are inserted as 5, 6, 4 but are read back as 4, 5, 6.
TEST_F(SplitRulesTest, LinesAreOrderedByTheMonthRuleAndTheColumnsCarryOneCaption)
{
    CashbookRecord::Insert(db(), {{"Number", 5}, {"ParentNumber", 1}, {"Date", QDate(2026, 5, 3)}, {"Payment", true}, {"Amount", 1.0}});
    CashbookRecord::Insert(db(), {{"Number", 6}, {"ParentNumber", 1}, {"Date", QDate(2026, 5, 4)}, {"Payment", true}, {"Amount", -1.0},
                                  {"SortDate", QDate(2026, 5, 3)}, {"ReferenceCode", "REV"}, {"ReferenceNumber", 5}});
    CashbookRecord::Insert(db(), {{"Number", 4}, {"ParentNumber", 1}, {"Date", QDate(2026, 5, 3)}, {"Payment", true}, {"Amount", 2.0}});
    Recordset lines;
    const auto q = SplitRules::LinesQuery(1);
    lines.Open(db(), q.sql, q.values);
    QList<int> order;
    for (; !lines.isEOF(); lines.MoveNext()) order << lines.Value("Number").toInt();
    EXPECT_EQ(order, QList<int>({4, 5, 6}));

    for (bool payment : {true, false}) {
        const auto columns = SplitRules::Columns(payment);
        ASSERT_EQ(columns.size(), payment ? 16 : 12);
        EXPECT_EQ(columns[0].Caption, "Sub-details");
        for (int i = 1; i < columns.size(); ++i) EXPECT_TRUE(columns[i].Caption.isEmpty());
        for (const auto& c : columns) EXPECT_TRUE(c.Updateable && !c.Locked);
    }
}

using namespace CashbookLookups;

class CashbookLookupsTest : public DataFileFixture {};

// Columns that open nothing have no meaningful alignment, so rightAligned is checked only when a
// drop-down opens. Receipt column 99 shows that an unknown column opens nothing.
TEST_F(CashbookLookupsTest, TheDropDownOfEachColumn)
{
    struct Case {
        bool payment;
        int column;
        Opens opens;
        int action;
        const char* extra;
        bool right;
    } cases[] = {
        {true, 0, Opens::Picker, 1, "", false},     {true, 1, Opens::Picker, 3, "", false},
        {true, 2, Opens::Nothing, 0, "", false},    {true, 3, Opens::Picker, 4, "", false},
        {true, 4, Opens::Picker, 2, "P", true},     {true, 5, Opens::Nothing, 0, "", false},
        {true, 6, Opens::Recon, 0, "", true},       {true, 8, Opens::Accrue, 0, "", true},
        {true, 12, Opens::Depreciate, 0, "", true}, {true, 14, Opens::Nothing, 0, "", false},
        {false, 0, Opens::Picker, 1, "", false},    {false, 1, Opens::Nothing, 0, "", false},
        {false, 2, Opens::Picker, 2, "R", true},    {false, 3, Opens::Nothing, 0, "", false},
        {false, 4, Opens::Recon, 0, "", true},      {false, 6, Opens::Accrue, 0, "", true},
        {false, 10, Opens::DepSell, 0, "", true},   {false, 99, Opens::Nothing, 0, "", false},
    };
    for (const Case& c : cases) {
        const DropDown d = DropDownFor(c.payment, c.column);
        EXPECT_EQ(d.opens, c.opens) << c.payment << " " << c.column;
        EXPECT_EQ(d.action, c.action) << c.payment << " " << c.column;
        EXPECT_EQ(d.extraData, c.extra) << c.payment << " " << c.column;
        if (d.opens != Opens::Nothing) {
            EXPECT_EQ(d.rightAligned, c.right) << c.payment << " " << c.column;
        }
    }
    // With the first flag false the third value is proposed; with it true the second value wins.
    EXPECT_EQ(ReconProposedDate(false, QVariant(), "2026-05-02").toString(), "2026-05-02");
    EXPECT_EQ(ReconProposedDate(true, "2026-05-09", "2026-05-02").toString(), "2026-05-09");
}

// In column 0 a typed day is completed from the given date's month and year: "15/" on 14 Dec 2026
// gives "15/12/2026", and "3/" on 1 Mar 2027 gives "3/03/2027", with the month padded to two
// digits and the day not. Text with no slash, or with three slashes, gets no completion.
TEST_F(CashbookLookupsTest, CompletionSourcesByColumnAndTheDateFromTheClock)
{
    const QDate today(2026, 12, 14);
    EXPECT_EQ(CompletionSource(true, 0, "15/", today), "15/12/2026");
    EXPECT_EQ(CompletionSource(false, 0, "15/11/", today), "15/11/2026");
    EXPECT_EQ(CompletionSource(true, 0, "3/", QDate(2027, 3, 1)), "3/03/2027");
    EXPECT_EQ(CompletionSource(true, 0, "3", today), "");
    EXPECT_EQ(CompletionSource(true, 0, "1/2/3/", today), "");
    EXPECT_EQ(CompletionSource(true, 1, "Ch", today), "SELECT PaymentType FROM BPaymentTypes;");
    // Column 3 of payments and column 1 of receipts complete from a query limited to their own
    // side.
    EXPECT_TRUE(CompletionSource(true, 3, "A", today).contains("Payment <> 0"));
    EXPECT_TRUE(CompletionSource(false, 1, "A", today).contains("Payment = 0"));
    EXPECT_EQ(CompletionSource(false, 2, "4", today), "SELECT Account FROM BAccounts;");
    EXPECT_EQ(CompletionSource(true, 4, "4", today), "SELECT Account FROM BAccounts;");
    // Payment columns 2 and 5 have no completion source, while payment column 4 and receipt column
    // 2 complete from accounts.
    EXPECT_EQ(CompletionSource(true, 5, "4", today), "");
    EXPECT_EQ(CompletionSource(true, 2, "4", today), "");
}

// An account off the entry's side (or an empty one) gets OtherSideColour, even on a REV line. On
// the right side REV gets ReversalColour on both sides, SUPER and PAYG get WagesLineColour only on
// payments, and every other line gets 0.
TEST_F(CashbookLookupsTest, RowColoursFollowTheCodeAndTheSideOfTheAccount)
{
    const QSet<QString> payments = SideAccounts(db(), true), receipts = SideAccounts(db(), false);
    EXPECT_TRUE(IsSideAccount(payments, "4001"));
    EXPECT_FALSE(IsSideAccount(payments, "1001"));
    EXPECT_TRUE(IsSideAccount(receipts, "1001"));
    struct Case {
        bool payment;
        const char* code;
        const char* account;
        quint32 colour;
    } cases[] = {
        {true, "", "4001", 0},
        {true, "REV", "4001", ReversalColour},
        {false, "REV", "1001", ReversalColour},
        {true, "SUPER", "4001", WagesLineColour},
        {true, "PAYG", "4002", WagesLineColour},
        {false, "PAYG", "1001", 0},
        {true, "", "1001", OtherSideColour},
        {true, "REV", "1001", OtherSideColour},
        {true, "", "", OtherSideColour},
        {false, "", "4001", OtherSideColour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowMarks(c.payment, false, c.code, c.account, c.payment ? payments : receipts).colour, c.colour)
            << c.payment << " " << c.code << " " << c.account;
    // The margin shows "+" only when the second argument is true.
    EXPECT_EQ(RowMarks(true, true, "", "4001", payments).margin, "+");
    EXPECT_EQ(RowMarks(true, false, "", "4001", payments).margin, "");
    EXPECT_EQ(ReversalColour, 0xC0E0FFu);
}

// Account 4001's tax code turns 110.00 into 100.00. With the code set to NONE the full 110.00 is
// proposed, and an empty account with a null amount gives "0.00".
TEST_F(CashbookLookupsTest, TheDepreciationDialogProposesTheAmountWithoutTax)
{
    EXPECT_EQ(DepreciationAmount(db(), "4001", 110.0), "100.00");
    Db::exec(db(), "UPDATE BAccounts SET TaxCode = 'NONE' WHERE Account = '4001'");
    EXPECT_EQ(DepreciationAmount(db(), "4001", 110.0), "110.00");
    EXPECT_EQ(DepreciationAmount(db(), "", QVariant()), "0.00");
}

class DepreciationEntryTest : public DataFileFixture {
protected:
    // The column name is pasted into the SQL text while the number is bound; only fixed names from
    // these tests are passed.
    QVariant field(const char* name, qint64 number)
    {
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BDepreciation WHERE [Number] = ?").arg(name), {number});
    }
    int assets() { return Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation").toInt(); }
};

// NextNumber is set to 7 so the new asset's number is known in advance. Cell number 0 means a new
// asset, and Apply inserts it and returns its number.
TEST_F(DepreciationEntryTest, APurchaseIsInsertedThenUpdatedThenDeleted)
{
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 7 WHERE Counter = 'Depreciation'");
    DepreciationEntry::Purchase p{true, "2/05/2026", 2, "12.5", "1000.00"};
    // Confirming writes nothing; the row's store applies it.
    auto change = DepreciationEntry::Depreciate(0, p);
    ASSERT_TRUE(change);
    EXPECT_EQ(assets(), 0);
    auto cells = DepreciationEntry::Apply(db(), *change);
    EXPECT_TRUE(cells.depreciation);
    EXPECT_EQ(cells.number, 7);
    EXPECT_EQ(field("[Date]", 7).toString().left(10), "2026-05-02");
    EXPECT_EQ(field("Method", 7).toInt(), 2);
    EXPECT_DOUBLE_EQ(field("Rate", 7).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(field("StartingAmount", 7).toDouble(), 1000);

    p.rate = "20";
    // CellNumber("7") gives 7, so this change updates asset 7 instead of inserting; the rate stays
    // 12.5 until Apply runs.
    change = DepreciationEntry::Depreciate(DepreciationEntry::CellNumber("7"), p);
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(field("Rate", 7).toDouble(), 12.5);
    cells = DepreciationEntry::Apply(db(), *change);
    EXPECT_EQ(cells.number, 7);
    EXPECT_EQ(assets(), 1);
    EXPECT_DOUBLE_EQ(field("Rate", 7).toDouble(), 20);

    // Entries that are not a date or a number are refused and write nothing.
    for (const auto& bad : {DepreciationEntry::Purchase{true, "2/05/2026", 1, "abc", "1"},
                            DepreciationEntry::Purchase{true, "31/02/2026", 1, "10", "1"},
                            DepreciationEntry::Purchase{true, "2/05/2026", 1, "10", ""}}) {
        // A rate of "abc", the impossible date 31/02/2026 and an empty amount are each refused
        // with the same message, and the stored rate stays 20.
        EXPECT_FALSE(DepreciationEntry::Depreciate(7, bad));
        EXPECT_EQ(prompt.messages.last().text, "Please enter a valid start date, rate and amount.");
        EXPECT_EQ(prompt.messages.last().title, "Depreciation");
    }
    EXPECT_DOUBLE_EQ(field("Rate", 7).toDouble(), 20);

    // Turning depreciation off deletes asset 7 on Apply and returns number 0. The rate is left
    // unchecked, so "abc" passes.
    p.depreciate = false;
    p.rate = "abc"; // not read when not depreciating
    change = DepreciationEntry::Depreciate(7, p);
    ASSERT_TRUE(change);
    EXPECT_EQ(assets(), 1);
    cells = DepreciationEntry::Apply(db(), *change);
    EXPECT_FALSE(cells.depreciation);
    EXPECT_EQ(cells.number, 0);
    EXPECT_EQ(assets(), 0);
    // A null or empty cell counts as no asset.
    EXPECT_EQ(DepreciationEntry::CellNumber(QVariant()), 0);
    EXPECT_EQ(DepreciationEntry::CellNumber(""), 0);
}

TEST_F(DepreciationEntryTest, ASaleSetsAndClearsTheSellDate)
{
    Db::exec(db(), "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount) VALUES (3, '2024-01-01', 1, 10, 500)");
    // Selling asset 3 on 30/06/2025 writes SellDate only when the change is applied.
    auto change = DepreciationEntry::Sell({true, 3, "30/06/2025"});
    ASSERT_TRUE(change);
    EXPECT_TRUE(field("SellDate", 3).isNull());
    auto cells = DepreciationEntry::Apply(db(), *change);
    EXPECT_TRUE(cells.depreciation);
    EXPECT_EQ(cells.number, 3);
    EXPECT_EQ(field("SellDate", 3).toString().left(10), "2025-06-30");

    // An unreadable sale date is refused and keeps the earlier date.
    EXPECT_FALSE(DepreciationEntry::Sell({true, 3, "soon"}));
    EXPECT_EQ(field("SellDate", 3).toString().left(10), "2025-06-30");

    // Clearing the sale ignores the date text and sets SellDate back to null.
    change = DepreciationEntry::Sell({false, 3, "soon"});
    ASSERT_TRUE(change);
    cells = DepreciationEntry::Apply(db(), *change);
    EXPECT_FALSE(cells.depreciation);
    EXPECT_EQ(cells.number, 0);
    EXPECT_TRUE(field("SellDate", 3).isNull());
    EXPECT_EQ(DepreciationEntry::Columns(true).flag, 12);
    EXPECT_EQ(DepreciationEntry::Columns(false).number, 11);
}

class ClientLookupTest : public DataFileFixture {};

TEST_F(ClientLookupTest, AFoundClientOrANewOneUnderANewNumber)
{
    // The second name's doubled quote is SQL escaping, so the stored name is Pat O'Brien.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'The Acme Company'), ('OBRIEN', 'Pat O''Brien')");
    // Each of these two names is found inside an existing client's name, ignoring case, and that
    // client's number is returned.
    EXPECT_EQ(ClientLookup::FindOrAdd(db(), "acme"), "ACME");
    EXPECT_EQ(ClientLookup::FindOrAdd(db(), "O'Brien"), "OBRIEN");
    const int before = Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt();

    // Wildcards are matched literally: "50%" is in no name.
    EXPECT_EQ(ClientLookup::FindOrAdd(db(), "50%"), "50%");
    // No stored name contains "Dan O'Brien", so it is added under a number built from its first
    // letters in upper case with the blank dropped: "DANO'B". The apostrophe is kept in the stored
    // number.
    EXPECT_EQ(ClientLookup::FindOrAdd(db(), "Dan O'Brien"), "DANO'B");
    EXPECT_EQ(Db::scalar(db(), "SELECT [Name] FROM BClients WHERE [Number] = 'DANO''B'").toString(), "Dan O'Brien");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), before + 2);
    // With DANO'B taken, the next number for the same name adds the suffix 1.
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "Dan O'Brien"), "DANO'B1");
    // An empty name finds nothing and adds nothing, returning empty.
    EXPECT_EQ(ClientLookup::FindOrAdd(db(), ""), "");
}
