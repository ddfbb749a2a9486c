/*
 * Tests that AccountCode::Of turns a numeric start and end into an account code. They also check
 * the defaults BAccounts gives a row inserted with only the chart screen's fields.
 */
#include "DataFileFixture.h"

#include "accounts/AccountCode.h"
#include "platform/Db.h"

TEST(AccountCodeTest, RangesGiveTheirCodes)
{
    struct Case {
        double start, end;
        const char* code;
    };
    // Equal ends give one code, unequal ends give "start - end". Floating-point noise from sums
    // such as 1000 + 0.1 + 0.1 or 0.1 + 0.2 is still printed short and compared equal to the
    // literal. Large values print in full digits.
    const Case cases[] = {
        {1000, 1999, "1000 - 1999"},
        {1000, 1000, "1000"},
        {1000.1, 1000.1, "1000.1"},
        {1000 + 0.1 + 0.1, 1000.2, "1000.2"},          // held as 1000.2000000000000455
        {1000 + 0.1 + 0.1, 1000 + 0.1 + 0.1, "1000.2"},
        {4003.1, 4003.25, "4003.1 - 4003.25"},
        {0.1 + 0.2, 0.3, "0.3"},
        {1e15, 1e15, "1000000000000000"},                // no exponent, no separators
        {-5, -5, "-5"},
        {0, 0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(AccountCode::Of(c.start, c.end), c.code) << c.start << " " << c.end;
}

class AccountRecordTest : public DataFileFixture {};

TEST_F(AccountRecordTest, ARowWithTheChartScreensFieldsHasTheRightDefaults)
{
    // The code comes from Of(1500, 1500), which is "1500", so the SELECT by '1500' finds the row.
    Db::exec(db(),
             "INSERT INTO BAccounts (Account, ParentAccount, CategoryAccount, [Level], Description, StartRange, EndRange, "
             "DataEntryRole, ReportRole, TaxCode, CashItem) VALUES (?, '1000 - 1999', '1000 - 1999', 1, 'New account', "
             "1500, 1500, 'A', 'A', 'GST', 0)",
             {AccountCode::Of(1500, 1500)});
    // Visible, Fixed, HasChildren and SpecialRole are left out of the insert; these are the values
    // the table fills in.
    QSqlQuery q = Db::exec(db(), "SELECT Visible, Fixed, HasChildren, SpecialRole FROM BAccounts WHERE Account = '1500'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_TRUE(q.value(3).isNull());
}
