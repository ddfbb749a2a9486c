#include "DataFileFixture.h"
#include "platform/Db.h"
#include "startup/modCommon.h"
#include "startup/modFunctions.h"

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

TEST_F(SharedRecords, IsAccountWithin)
{
    Db::exec(db(), "DELETE FROM BAccounts");
    const QList<QPair<QString, QString>> tree = {
        {"1", "0"}, {"1-1", "1"}, {"1-1'1", "1-1"}, {"2", "0"}, {"X", "Y"}, {"Y", "X"}};
    for (const auto& a : tree)
        Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount) VALUES (?, ?)", {a.first, a.second});
    struct Case { const char* ancestor; const char* account; bool within; };
    const Case cases[] = {
        {"1", "1", true},      {"1", "1-1'1", true}, {"1-1", "1-1'1", true}, {"2", "1-1'1", false},
        {"1-1'1", "1", false}, {"9", "9", false},    {"0", "1", true},      {"Z", "X", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAccountWithin(c.ancestor, c.account), c.within) << c.ancestor << " " << c.account;
}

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
