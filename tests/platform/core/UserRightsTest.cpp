/*
 * Checks UserRights against rows written straight into the UUsers table of the fixture's data
 * file. The user helper stores a name and an AllowDeletes value, and the tests then ask MayDelete,
 * HasRight and CheckMayDelete about those names, reading back what the prompt recorded when a
 * delete is refused.
 */
#include "DataFileFixture.h"

#include "platform/Db.h"
#include "platform/UserRights.h"

class UserRightsTest : public DataFileFixture {
protected:
    // allowDeletes is a QVariant so a test can store NULL as well as 1 or 0.
    void user(const QString& name, const QVariant& allowDeletes)
    {
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES (?, ?)", {name, allowDeletes});
    }
};

TEST_F(UserRightsTest, OnlyAUserAllowedToDeleteMayDelete)
{
    user("Ann", 1);
    user("Bob", 0);
    user("Cat", QVariant());
    const struct {
        const char* name;
        bool may;
    } cases[] = {{"Ann", true}, {"ann", true}, {"Bob", false}, {"Cat", false}, {"Nobody", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(UserRights::MayDelete(db(), c.name), c.may) << c.name;
    // The right is given as a column name; text that is not a plain column makes HasRight throw
    // DbError.
    EXPECT_THROW(UserRights::HasRight(db(), "Ann", "AllowDeletes; DROP TABLE UUsers"), DbError);
}

TEST_F(UserRightsTest, ARefusedDeleteSaysSo)
{
    user("Ann", 1);
    user("Bob", 0);
    // CheckMayDelete takes the current user from env(), so the name is set before each call.
    env().setUserName("Ann");
    EXPECT_TRUE(UserRights::CheckMayDelete(db()));
    EXPECT_TRUE(prompt.messages.isEmpty());

    env().setUserName("Bob");
    EXPECT_FALSE(UserRights::CheckMayDelete(db()));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You do not have permission to delete records.");
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
}
