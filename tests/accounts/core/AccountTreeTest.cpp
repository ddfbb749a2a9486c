#include "DataFileFixture.h"
#include "accounts/AccountTree.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

using AccountTreeTest = DataFileFixture;

// An account lies within itself and every account above it; codes compare without case; a chart
// whose parents run in a circle still gives an answer.
TEST_F(AccountTreeTest, AccountsLieWithinThemselvesAndTheirAncestors)
{
    Db::exec(db(), "DELETE FROM BAccounts");
    const QList<QPair<QString, QString>> tree = {
        {"1", "0"}, {"1-1", "1"}, {"1-1'1", "1-1"}, {"2", "0"}, {"X", "Y"}, {"Y", "X"}, {"a1", "1"}};
    for (const auto& a : tree)
        Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount) VALUES (?, ?)", {a.first, a.second});
    struct Case { const char* ancestor; const char* account; bool within; };
    const Case cases[] = {
        {"1", "1", true},      {"1", "1-1'1", true}, {"1-1", "1-1'1", true}, {"2", "1-1'1", false},
        {"1-1'1", "1", false}, {"9", "9", false},    {"0", "1", true},      {"Z", "X", false},
        {"1", "A1", true},     {"1", "no such", false}, {"", "1", false},   {"1", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountTree::IsWithin(db(), c.ancestor, c.account), c.within) << c.ancestor << " " << c.account;
}
