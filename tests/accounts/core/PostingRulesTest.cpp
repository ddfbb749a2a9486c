#include "DataFileFixture.h"
#include "TableDump.h"

#include "accounts/PostingRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

// The posting rules brought in step with a chart that has grown and shrunk since the last run.
class PostingRulesTest : public DataFileFixture {
protected:
    void addAccount(const QString& code, const QString& parent, int level)
    {
        Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, [Level], Description, TaxCode) VALUES (?, ?, ?, ?, 'GST')",
                 {code, parent, level, "Account " + code});
    }
    void addRule(const QString& account, const QString& debit, const QString& credit, const QVariant& tax)
    {
        Db::exec(db(), "INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount, TaxAction, DebitMultiplier, "
                       "CreditMultiplier) VALUES (?, ?, ?, ?, 1, 1)",
                 {account, debit, credit, tax});
    }
    // Debit|Credit|TaxAction|DebitMultiplier|CreditMultiplier, or "" without a rule.
    QString rule(const QString& account)
    {
        QSqlQuery q = Db::exec(db(), "SELECT DebitAccount, CreditAccount, TaxAction, DebitMultiplier, CreditMultiplier "
                                     "FROM BAccountRules WHERE Account = ?", {account});
        if (!q.next()) return {};
        QStringList v;
        for (int i = 0; i < 5; ++i) v << (q.value(i).isNull() ? QStringLiteral("Null") : q.value(i).toString());
        return v.join(u'|');
    }
};

TEST_F(PostingRulesTest, NewAccountsGetTheirRulesAndOrphansGo)
{
    // A parent whose rule redirects its debit side to 5001 and posts its credit side to itself.
    addAccount("8500 - 8599", "0", 0);
    addRule("8500 - 8599", "5001", "8500 - 8599", "C");
    addAccount("8000", "0", 0);               // new top-level account
    addAccount("8501", "8500 - 8599", 1);     // new child of the parent
    addAccount("8600 - 8699", "8500 - 8599", 1); // new child ...
    addAccount("8601", "8600 - 8699", 2);     // ... with a new child of its own, in the same run
    addRule("8900", "8900", "8900", QVariant());      // its account was deleted
    addAccount("8950", "0", 0);
    addRule("8950", "8999", "8950", QVariant());      // names a deleted account as its target

    PostingRules::Requery(db());

    struct Case {
        const char* account;
        const char* rule;
    } const cases[] = {
        {"8000", "8000|8000|Null|1|1"},
        {"8501", "5001|8501|C|1|1"},
        {"8600 - 8699", "5001|8600 - 8699|C|1|1"},
        {"8601", "5001|8601|C|1|1"},
        {"8900", ""},
        {"8950", "8999|8950|Null|1|1"},
        {"8500 - 8599", "5001|8500 - 8599|C|1|1"},
    };
    for (const Case& c : cases) EXPECT_EQ(rule(c.account), c.rule) << c.account;
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts a WHERE NOT EXISTS "
                               "(SELECT 1 FROM BAccountRules r WHERE r.Account = a.Account)").toInt(), 0);

    // A second run finds nothing to do.
    const QStringList before = DumpTable(db(), "BAccountRules");
    PostingRules::Requery(db());
    EXPECT_EQ(DumpTable(db(), "BAccountRules"), before);
}

TEST_F(PostingRulesTest, TheSharedConnectionStaysOpenForOtherWindows)
{
    addAccount("8000", "0", 0);
    Recordset chart;
    chart.Open(db(), "SELECT Account, Description FROM BAccounts ORDER BY Account");
    ASSERT_FALSE(chart.isEOF());
    const QVariant first = chart.Value("Account");

    PostingRules::Requery(env().Connection());

    EXPECT_TRUE(env().IsConnected());
    EXPECT_TRUE(chart.IsOpen());
    chart.MoveNext();
    EXPECT_FALSE(chart.isEOF());
    chart.MoveFirst();
    EXPECT_EQ(chart.Value("Account"), first);
    chart.Requery();
    EXPECT_EQ(chart.RecordCount(), Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt());
    EXPECT_EQ(rule("8000"), "8000|8000|Null|1|1");
}

TEST_F(PostingRulesTest, AFailureChangesNothing)
{
    addAccount("8000", "0", 0);
    addRule("8900", "8900", "8900", QVariant());
    const QStringList before = DumpTable(db(), "BAccountRules");
    // The orphans' delete fails after the missing rules were inserted.
    Db::exec(db(), "CREATE TEMP TRIGGER refuse BEFORE DELETE ON BAccountRules BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(PostingRules::Requery(db()), DbError);
    Db::exec(db(), "DROP TRIGGER refuse");
    EXPECT_EQ(DumpTable(db(), "BAccountRules"), before);
}
