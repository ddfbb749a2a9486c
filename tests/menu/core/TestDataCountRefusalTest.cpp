/*
 * Checks that the transactions generator refuses a typed record count that is negative or too
 * large: it shows one exclamation message titled Generate Records and adds no rows. A count that
 * rounds to zero runs without any message.
 */
#include "menu/TestDataCommands.h"

#include "DataFileFixture.h"
#include "platform/Db.h"

using TestDataCountRefusalTest = DataFileFixture;

TEST_F(TestDataCountRefusalTest, ACountThatCannotBeUsedIsRefusedSayingWhy)
{
    const QList<std::pair<QString, QString>> cases = {
        {"-3", "The number of records cannot be negative."},
        {"-1", "The number of records cannot be negative."},
        {"-1e12", "The number of records cannot be negative."},
        {"1e12", "The number of records is too large."},
    };
    for (const auto& [answer, text] : cases) {
        SCOPED_TRACE(answer.toStdString());
        // The messages are cleared on each pass, so the single-message check sees only this
        // answer's message.
        prompt.messages.clear();
        prompt.texts = {answer};
        EXPECT_EQ(TestDataCommands::Run(TestDataCommands::Kind::Transactions, nullptr), 0);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, text);
        EXPECT_EQ(prompt.messages[0].title, "Generate Records");
        EXPECT_EQ(prompt.messages[0].flags, MsgBox::Exclamation);
        // An empty BTransactions table after a refusal shows that nothing was written before the
        // count was checked.
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 0);
    }
    // "-0.4" is 0 once rounded: nothing to generate, nothing to say.
    prompt.messages.clear();
    prompt.texts = {"-0.4"};
    EXPECT_EQ(TestDataCommands::Run(TestDataCommands::Kind::Transactions, nullptr), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
}
