#include "BooksFixture.h"

#include "ledger/UnreconciledRows.h"
#include "platform/Prompt.h"

namespace {

// The fixture's last quarter holds two rows the bank has not presented: the rent cheque ($1,100)
// and the catering deposit ($2,200); the first quarter holds none.
class UnreconciledRowsTest : public BooksFixture {};

TEST_F(UnreconciledRowsTest, UnderCashAccountingTheUserIsAskedBeforeATaxFormLeavesRowsOut)
{
    const QDate from(2025, 4, 1), to(2025, 6, 30);
    const UnreconciledRows::Found found = UnreconciledRows::InPeriod(db(), from, to);
    EXPECT_EQ(found.count, 2);
    EXPECT_DOUBLE_EQ(found.total, 3300);

    // No: the form is not made. Yes: it is.
    prompt.answers = {int(MsgBox::No), int(MsgBox::Yes)};
    EXPECT_FALSE(UnreconciledRows::AskToGoOn(db(), from, to));
    EXPECT_TRUE(UnreconciledRows::AskToGoOn(db(), from, to));
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].title, "Unreconciled Rows");
    EXPECT_TRUE(prompt.messages[0].text.startsWith("2 cashbook rows of this period, $3,300.00 in all, are not reconciled."))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question));

    // The options dialog's choices, as the print commands pass them.
    ReportOptions options;
    options.StartDate = "01/04/2025";
    options.EndDate = "30/06/2025";
    prompt.answers = {int(MsgBox::No)};
    EXPECT_FALSE(UnreconciledRows::BeforeTaxForm(db())(options));

    // A period with every row presented, or books kept on accruals: nothing is asked.
    const qsizetype asked = prompt.messages.size();
    EXPECT_TRUE(UnreconciledRows::AskToGoOn(db(), QDate(2024, 7, 1), QDate(2024, 9, 30)));
    env().SaveSetting("AccountingModel", "Accruals Accounting");
    EXPECT_EQ(UnreconciledRows::InPeriod(db(), from, to).count, 0);
    EXPECT_TRUE(UnreconciledRows::AskToGoOn(db(), from, to));
    EXPECT_EQ(prompt.messages.size(), asked);
}

} // namespace
