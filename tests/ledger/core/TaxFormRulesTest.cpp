#include "DataFileFixture.h"

#include "ledger/TaxFormRules.h"
#include "platform/Db.h"

// The account lists of the tax form rules over a small chart of their own:
//   100 "TopIncome" (NT), a heading whose tax code is not selected
//     101 GST                     listed
//     102 GST (a user exception)  left out, its sub-account 102.1 listed
//     103 GST (excluded by code)  left out with 103.1
//     104 GST, role "Excluded"    qualifies, so left out with 104.1
//     105 NT, role "Excluded"     does not qualify, so 105.1 is still examined
//   200 role "TopIncome,Other" (GST): holds several roles, so "TopIncome" does not select it
//   Account, x"y: codes spelled like a column and holding a double quote
//   300 and 301: each the other's parent
class TaxFormRulesTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "DELETE FROM BAccounts");
        Db::exec(db(), "DELETE FROM BTaxFormRules");
        account("100", "0", "NT", "TopIncome");
        account("101", "100", "GST");
        account("102", "100", "GST");
        account("102.1", "102", "GST");
        account("103", "100", "GST");
        account("103.1", "103", "GST");
        account("104", "100", "GST", "Excluded");
        account("104.1", "104", "GST");
        account("105", "100", "NT", "Excluded");
        account("105.1", "105", "GST");
        account("200", "0", "GST", "TopIncome,Other");
        account("Account", "0", "GST");
        account("x\"y", "0", "GST");
        account("300", "301", "GST");
        account("301", "300", "GST");
    }
    void account(const QString& code, const QString& parent, const QString& taxCode, const QVariant& role = QVariant())
    {
        Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, Description, TaxCode, SpecialRole) "
                       "VALUES (?, ?, ?, ?, ?)",
                 {code, parent, QStringLiteral("Account ") + code, taxCode, role});
    }
    void rule(const QString& form, const QString& field, const QVariant& formula, const QVariant& select,
              const QVariant& except, const QVariant& taxCodes, const QVariant& userExceptions,
              const QVariant& accountList = QStringLiteral("stale"))
    {
        Db::exec(db(),
                 "INSERT INTO BTaxFormRules (FormCode, FieldCode, Description, Formula, AccountList, SelectAccounts, "
                 "ExceptAccounts, SelectTaxCode, UserExceptions) VALUES (?, ?, 'x', ?, ?, ?, ?, ?, ?)",
                 {form, field, formula, accountList, select, except, taxCodes, userExceptions});
    }
    QVariant listOf(const QString& form, const QString& field)
    {
        return Db::scalar(db(), "SELECT AccountList FROM BTaxFormRules WHERE FormCode = ? AND FieldCode = ?",
                          {form, field});
    }
};

TEST(TaxFormListTest, ListTextsParseIntoItems)
{
    using TaxFormRules::ListItems;
    EXPECT_EQ(ListItems("\"GST\",\"FRE\""), QStringList({"GST", "FRE"}));
    EXPECT_EQ(ListItems(""), QStringList());
    EXPECT_EQ(ListItems("\"_\""), QStringList({"_"}));
    EXPECT_EQ(ListItems("\"a,b\",\"c\""), QStringList({"a,b", "c"}));
    EXPECT_EQ(ListItems("\"x\"y\",\"z\""), QStringList({"x\"y", "z"}));
    EXPECT_EQ(ListItems(" GST , \"FRE\" ,"), QStringList({"GST", "FRE"}));
    EXPECT_EQ(TaxFormRules::ListText({"1001", "x\"y"}), "\"1001\",\"x\"y\"");
    EXPECT_EQ(TaxFormRules::ListItems(TaxFormRules::ListText({"1001", "x\"y"})), QStringList({"1001", "x\"y"}));
}

TEST(TaxFormListTest, FormulasAreRewrittenAndExceptionsJoined)
{
    EXPECT_EQ(TaxFormRules::NormalisedFormula("g1+g2- 1a"), "G1 + G2 - 1A");
    EXPECT_EQ(TaxFormRules::NormalisedFormula("1a/2"), "1A / 2");
    EXPECT_EQ(TaxFormRules::NormalisedFormula(" g8 *\"11\""), "G8 * \"11\"");
    EXPECT_EQ(TaxFormRules::ExceptionsText({"\"101\"", "\"x\"y\""}), "\"101\",\"x\"y\"");
    EXPECT_EQ(TaxFormRules::ExceptionsText({}), "");
}

TEST_F(TaxFormRulesTest, AccountListsFollowTheSelectionsOverTheChart)
{
    struct Case {
        const char* field;
        QVariant select, except, taxCodes, userExceptions;
        QString expected;
    };
    const QVariant none;
    const Case cases[] = {
        // An empty selection selects nothing.
        {"E1", none, none, "\"GST\"", none, ""},
        {"E2", "", "\"103\"", "\"GST\"", none, ""},
        // The whole rule: the user exception's, the excluded code's and the excluded role's
        // subtrees as described above.
        {"R1", "\"TopIncome\"", "\"103\",\"Excluded\"", "\"GST\"", "\"102\"", "\"101\",\"102.1\",\"105.1\""},
        // Without exclusions every GST account under the heading is listed.
        {"R2", "\"TopIncome\"", none, "\"GST\"", none,
         "\"101\",\"102\",\"102.1\",\"103\",\"103.1\",\"104\",\"104.1\",\"105.1\""},
        // An excluded code that is itself selected is still left out, with its subtree.
        {"R3", "\"103\"", "\"103\"", "\"GST\"", none, ""},
        // One code: stored without the leading comma.
        {"R4", "\"101\"", none, "\"GST\"", none, "\"101\""},
        // A role is matched whole: "Other" selects nothing, the text of both roles selects 200.
        {"R5", "\"Other\"", none, "\"GST\"", none, ""},
        {"R6", "\"TopIncome,Other\"", none, "\"GST\"", none, "\"200\""},
        // An item spelled like a column, or holding a double quote, selects only itself.
        {"R7", "\"Account\"", none, "\"GST\"", none, "\"Account\""},
        {"R8", "\"x\"y\"", none, "\"GST\"", none, "\"x\"y\""},
        // Tax codes compare exactly; a tax code not listed leaves the account out.
        {"R9", "\"101\"", none, "\"gst\"", none, ""},
        // An account reachable twice is listed twice; a cycle is walked once.
        {"R10", "\"100\",\"101\"", "\"102\",\"103\",\"104\",\"105\"", "\"GST\"", none, "\"101\",\"101\""},
        {"R11", "\"300\"", none, "\"GST\"", none, "\"300\",\"301\""},
    };
    for (const Case& c : cases) rule("BAS", c.field, "{Account List}", c.select, c.except, c.taxCodes, c.userExceptions);
    rule("IAS", "R4", "{Account List}", "\"101\"", none, "\"GST\"", none);
    rule("BAS", "C1", "G1 + G2", "\"101\"", none, "\"GST\"", none, "kept");
    rule("BAS", "C2", none, "\"101\"", none, "\"GST\"", none, "kept too");

    TaxFormRules::UpdateTaxformAccountLists(db());

    for (const Case& c : cases) EXPECT_EQ(listOf("BAS", c.field).toString(), c.expected) << c.field;
    EXPECT_EQ(listOf("IAS", "R4").toString(), "\"101\"") << "every form's account lists are derived";
    EXPECT_EQ(listOf("BAS", "C1").toString(), "kept");
    EXPECT_EQ(listOf("BAS", "C2").toString(), "kept too");
}

TEST_F(TaxFormRulesTest, ANewSubAccountJoinsTheListAtTheNextDerivation)
{
    rule("BAS", "G1", "{Account List}", "\"TopIncome\"", "\"103\",\"Excluded\"", "\"GST\"", "\"102\"");
    TaxFormRules::UpdateTaxformAccountLists(db());
    account("106", "100", "GST");
    TaxFormRules::UpdateTaxformAccountLists(db());
    EXPECT_EQ(listOf("BAS", "G1").toString(), "\"101\",\"102.1\",\"105.1\",\"106\"");
}

TEST_F(TaxFormRulesTest, AFailedDerivationLeavesEveryListAsItWas)
{
    rule("BAS", "G1", "{Account List}", "\"101\"", QVariant(), "\"GST\"", QVariant());
    rule("BAS", "G2", "{Account List}", "\"101\"", QVariant(), "\"GST\"", QVariant());
    // A trigger refuses the second row's update.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE ON BTaxFormRules WHEN new.FieldCode = 'G2' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(TaxFormRules::UpdateTaxformAccountLists(db()), DbError);
    EXPECT_EQ(listOf("BAS", "G1").toString(), "stale");
    EXPECT_EQ(listOf("BAS", "G2").toString(), "stale");
}
