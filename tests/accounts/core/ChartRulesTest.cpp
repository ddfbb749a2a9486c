/*
 * Tests ChartRules on charts built with ChartFixture: the number proposed for a new sub-account,
 * the refusals that keep an account in use or a fixed account from being deleted, and the
 * confirmed delete that removes an account with its posting rule and opening rows. Messages are
 * read from, and answers queued on, the fixture's prompt. Its messages are cleared before each
 * checked call, so index 0 is that call's message. Each refusal case runs inside a savepoint that
 * is rolled back afterwards, so the cases do not pile up.
 */
#include "ChartFixture.h"
#include "TableDump.h"

#include "accounts/ChartRules.h"

class ChartRulesTest : public ChartFixture {};

TEST_F(ChartRulesTest, ANewSubAccountIsProposedTheFirstFreeNumber)
{
    chart({{"1000 - 1999", "0", 1000, 1999}, {"1001", "1000 - 1999", 1001, 1001}, {"1002", "1000 - 1999", 1002, 1002},
           {"3000", "0", 3000, 3000}, {"3000.1", "3000", 3000.1, 3000.1}, {"3000.2", "3000", 3000.2, 3000.2},
           {"4000", "0", 4000, 4000}});
    // With 1001 and 1002 taken under the 1000 - 1999 range, the proposal is 1003, the next whole
    // number after the children in use.
    EXPECT_EQ(ChartRules::ProposeRange(db(), 1000, 1999), 1003);
    // A single-number parent with no children yet proposes one tenth past its start: 4000 gives
    // 4000.1.
    EXPECT_EQ(ChartRules::ProposeRange(db(), 4000, 4000), 4000.1);
    // 3000 + 0.1 + 0.1 + 0.1 is not 3000.3 in binary: the comparison is made at one decimal.
    const double x = ChartRules::ProposeRange(db(), 3000, 3000);
    EXPECT_EQ(x, 3000.3);
    EXPECT_EQ(QString::number(x, 'g', 15), "3000.3");
    // A parent of two decimals proposes its start plus the step, not a number rounded to one decimal.
    const double y = ChartRules::ProposeRange(db(), 1000.15, 1000.15);
    // 1000.15 plus the step of 0.1, printed at 15 digits, is 1000.25; a result rounded to one
    // decimal would print 1000.3 or 1000.2 instead.
    EXPECT_EQ(QString::number(y, 'g', 15), "1000.25");
}

TEST_F(ChartRulesTest, AnAccountInUseIsNotDeleted)
{
    chart({{"1000", "0", 1000, 1000, "TopLevelIncome", true}, {"1001", "1000", 1001, 1001}, {"1002", "1000", 1002, 1002}});
    struct Case {
        const char* sql;
        const char* reason;
    };
    // Each case adds one row referring to 1002 in a different table and expects that table's
    // reason in the refusal text.
    const Case cases[] = {
        {"INSERT INTO BAccounts (Account, ParentAccount) VALUES ('1002.1', '1002')", "it has sub-accounts"},
        {"INSERT INTO BTransactions ([Number], Account) VALUES (1, '1002')", "cashbook transactions use it"},
        {"INSERT INTO DInvoiceLines (LineNumber, Account) VALUES (1, '1002')", "invoice lines use it"},
        {"INSERT INTO CInvoiceLines (LineNumber, Account) VALUES (1, '1002')", "invoice lines use it"},
        {"INSERT INTO DInvoiceTemplates ([Number], DefaultAccount) VALUES (1, '1002')", "invoice templates use it"},
        {"INSERT INTO CInvoiceTemplates ([Number], DefaultAccount) VALUES (1, '1002')", "invoice templates use it"},
        {"INSERT INTO CPurchaseOrderLines (LineNumber, Account) VALUES (1, '1002')", "purchase order lines use it"},
        {"INSERT INTO DQuoteCostLines (CostLineNumber, Account) VALUES (1, '1002')", "quotation cost lines use it"},
        {"INSERT INTO CLoanSchedules ([Number], Account) VALUES (1, '1002')", "loan schedules use it"},
        {"INSERT INTO BBudgetDetails ([Number], Account) VALUES (1, '1002')", "budget lines use it"},
        {"INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount) VALUES ('1001', '1002', '1001')",
         "another account's posting rule names it"},
    };
    for (const Case& c : cases) {
        // ROLLBACK TO undoes the case's row and RELEASE ends the savepoint, so every case starts
        // from the same chart with 1002 unused.
        Db::exec(db(), "SAVEPOINT one");
        Db::exec(db(), c.sql);
        prompt.messages.clear();
        // The last argument false says 1002 is not fixed; a refused delete returns false after
        // exactly one exclamation message titled Delete, and the account row stays.
        EXPECT_FALSE(ChartRules::ConfirmAndDelete(db(), "1002", "Account 1002", false)) << c.sql;
        ASSERT_EQ(prompt.messages.size(), 1) << c.sql;
        EXPECT_EQ(prompt.messages[0].text, QStringLiteral("The account 1002 cannot be deleted: %1.").arg(c.reason));
        EXPECT_EQ(prompt.messages[0].flags, MsgBox::Exclamation);
        EXPECT_EQ(prompt.messages[0].title, "Delete");
        EXPECT_TRUE(field("1002", "Account").isValid());
        Db::exec(db(), "ROLLBACK TO one");
        Db::exec(db(), "RELEASE one");
    }
    // Its own rule naming itself stands in no way.
    Db::exec(db(), "INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount) VALUES ('1002', '1002', '1002')");
    // DeleteRefusal gives the reason without any prompt; an empty string means nothing stands in
    // the way.
    EXPECT_TRUE(ChartRules::DeleteRefusal(db(), "1002").isEmpty());

    prompt.messages.clear();
    // With the fixed flag true, the refusal has its own text and is shown as an OK-only
    // exclamation message.
    EXPECT_FALSE(ChartRules::ConfirmAndDelete(db(), "1000", "Income", true));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "This is a fixed account and cannot be deleted.");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
}

TEST_F(ChartRulesTest, AnUnusedAccountIsDeletedWithItsRuleAndOpeningRowsAfterYes)
{
    chart({{"1000", "0", 1000, 1000}, {"1001", "1000", 1001, 1001}, {"1002", "1000", 1002, 1002}});
    for (const char* a : {"1001", "1002"}) {
        Db::exec(db(), "INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount) VALUES (?, ?, ?)", {a, a, a});
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningAmount) VALUES (?, 1, 5)", {a});
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningAmount) VALUES (?, 2, 5)", {a});
    }
    const QStringList tables = {"BAccounts", "BAccountRules", "BOpeningBalances"};
    const QStringList before = DumpTables(db(), tables);

    // The queued No answers the Yes/No question, whose default is the second button; no table may
    // change.
    prompt.answers = {MsgBox::No};
    EXPECT_FALSE(ChartRules::ConfirmAndDelete(db(), "1002", "Rent", false));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Are you sure you want to delete the account 1002 Rent ?..");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(DumpTables(db(), tables), before);

    // A failure part-way deletes nothing.
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE DELETE ON main.BAccounts BEGIN SELECT RAISE(ABORT, 'forced'); END");
    // The temporary trigger aborts the delete from BAccounts after Yes. Every table must then
    // match the earlier dump, so the rule and opening rows of 1002 are not removed alone, and a
    // Critical message reports the failure.
    prompt.answers = {MsgBox::Yes};
    EXPECT_FALSE(ChartRules::ConfirmAndDelete(db(), "1002", "Rent", false));
    EXPECT_EQ(prompt.messages.last().flags, MsgBox::Critical);
    EXPECT_EQ(DumpTables(db(), tables), before);
    Db::exec(db(), "DROP TRIGGER temp.fail");

    prompt.answers = {MsgBox::Yes};
    EXPECT_TRUE(ChartRules::ConfirmAndDelete(db(), "1002", "Rent", false));
    for (const QString& t : tables)
        EXPECT_EQ(Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Account = '1002'").arg(t)).toInt(), 0) << t;
    // Only 1002's rows are removed; 1001's two opening rows stay.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances WHERE Account = '1001'").toInt(), 2);

    // Without the right to delete, nothing is asked or deleted.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0 WHERE Username = 'Tester'");
    prompt.messages.clear();
    // With AllowDeletes cleared for Tester, the one message is titled Access denied and 1001
    // stays.
    EXPECT_FALSE(ChartRules::ConfirmAndDelete(db(), "1001", "Sales", false));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_TRUE(field("1001", "Account").isValid());
}
