/*
 * Tests AccountListText's quoted-list helpers and AccountSaveRules. AccountSaveRules checks an
 * edited chart row, asks the user through the scripted prompt and returns an Outcome that Write
 * applies. save() follows the screen's order: Check, then Write only when Response is 0, then the
 * row's own insert or update. SaveRulesTest seeds a small chart and the tax-form lists G1, G11, G2
 * and G3. RenumberTest adds a row naming "1000" in each place AccountRenumberer lists, so a
 * renumber can be checked column by column and compared whole.
 */
#include "ChartFixture.h"
#include "TableDump.h"

#include "accounts/AccountListText.h"
#include "accounts/AccountRenumberer.h"
#include "accounts/AccountSaveRules.h"

using AccountSaveRules::Edited;
using AccountSaveRules::Outcome;
using AccountSaveRules::ParentRow;

TEST(AccountListTextTest, ItemsAreMatchedWholeWithTheirQuotes)
{
    struct Case {
        const char* list;
        const char* code;
        bool contains;
        const char* appended;
        const char* removed;
    };
    // Items are matched whole, quotes included, so "1000" is not found in a list holding "1000.1".
    // Append adds even an item already present, and removing the only item leaves an empty string.
    const Case cases[] = {
        {R"("1","2","3")", "2", true, R"("1","2","3","2")", R"("1","3")"},
        {R"("1","2","3")", "1", true, R"("1","2","3","1")", R"("2","3")"},
        {R"("1","2","3")", "3", true, R"("1","2","3","3")", R"("1","2")"},
        {R"("2")", "2", true, R"("2","2")", ""},
        {"", "2", false, R"("2")", ""},
        {R"("1000.1","1001")", "1000", false, R"("1000.1","1001","1000")", R"("1000.1","1001")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountListText::Contains(c.list, c.code), c.contains) << c.list << " " << c.code;
        EXPECT_EQ(AccountListText::Append(c.list, c.code), c.appended) << c.list << " " << c.code;
        EXPECT_EQ(AccountListText::Remove(c.list, c.code), c.removed) << c.list << " " << c.code;
    }
    // Renumber replaces every whole occurrence, here both "1000" items, and leaves "1000.1" as it
    // was.
    EXPECT_EQ(AccountListText::Renumber(R"("1000","1000.1","1000")", "1000", "1000 - 1999"),
              R"("1000 - 1999","1000.1","1000 - 1999")");
    EXPECT_EQ(AccountListText::Renumber(R"("1000.1")", "1000", "2000"), R"("1000.1")");
}

class SaveRulesTest : public ChartFixture {
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        // G1 starts holding 1001 and G11 holding 3000.1; G2 and G3 start empty.
        smallChart();
        setList("G1", R"("1001")");
        setList("G11", R"("3000.1")");
        setList("G2", "");
        setList("G3", "");
    }
    Edited stored(const QString& code)
    {
        QSqlQuery q = Db::exec(db(), "SELECT Account, ParentAccount, Description, StartRange, EndRange, TaxCode, Fixed "
                                     "FROM BAccounts WHERE Account = ?",
                               {code});
        EXPECT_TRUE(q.next()) << code.toStdString();
        // The stored row in Edited's field order, with the account and parent first and Fixed read
        // as a bool.
        return {q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3), q.value(4), q.value(5),
                q.value(6).toInt() != 0};
    }
    static Edited fresh(const QString& description, double start, double end, const QString& tax)
    {
        // Code and parent are left empty, as for a row not yet saved.
        return {{}, {}, description, start, end, tax, false};
    }
    // Runs the rules and, when the row is to be written, their writes and the row's own store.
    Outcome save(const Edited& row, int level = 1, std::optional<ParentRow> parent = std::nullopt)
    {
        const Outcome o = AccountSaveRules::Check(db(), row, level, parent);
        // A nonzero Response leaves the row unwritten: the tests expect 1 for kept in editing and
        // 2 for undone.
        if (o.Response != 0) return o;
        AccountSaveRules::Write(db(), o);
        if (o.IsNew)
            Db::exec(db(),
                     "INSERT INTO BAccounts (Account, ParentAccount, CategoryAccount, [Level], Description, StartRange, "
                     "EndRange, TaxCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {o.Code, o.ParentAccount, o.CategoryAccount, o.Level, row.Description, row.StartRange,
                      row.EndRange, row.TaxCode});
        else
            Db::exec(db(), "UPDATE BAccounts SET Description = ?, StartRange = ?, EndRange = ?, TaxCode = ? WHERE Account = ?",
                     {row.Description, row.StartRange, row.EndRange, row.TaxCode, o.Code});
        return o;
    }
    QStringList asked() const
    {
        QStringList texts;
        // Only each message's first line, after its title, so question order can be compared in
        // one list.
        for (const auto& m : prompt.messages) texts << m.title + ": " + m.text.section("\r\n", 0, 0);
        return texts;
    }
};

TEST_F(SaveRulesTest, EmptyFieldsAreCollectedIntoOneQuestion)
{
    Edited row = stored("1001");
    row.Description = QString();
    row.TaxCode = QVariant();
    // Retry keeps the row in editing (Response 1) on column 0, the first empty field.
    prompt.answers = {MsgBox::Retry};
    const Outcome o = AccountSaveRules::Check(db(), row, 1, std::nullopt);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Description cannot be empty.\r\nTax code cannot be empty.\r\n\r\n"))
        << prompt.messages[0].text;
    EXPECT_EQ(o.Response, 1);
    EXPECT_EQ(o.Col, 0);

    // Both range ends empty give the message twice; Cancel undoes the row.
    row = stored("1001");
    // With both ends empty, the range message appears twice, once per end. Cancel gives Response 2
    // with the focus on column 1.
    row.StartRange = row.EndRange = QVariant();
    prompt.messages.clear();
    prompt.answers = {MsgBox::Cancel};
    const Outcome r = AccountSaveRules::Check(db(), row, 1, std::nullopt);
    ASSERT_EQ(prompt.messages.size(), 1) << "an empty range asks no renumber question";
    EXPECT_TRUE(prompt.messages[0].text.startsWith(
        "Start and end ranges cannot be empty.\r\nStart and end ranges cannot be empty.\r\n\r\n"));
    EXPECT_EQ(r.Response, 2);
    EXPECT_EQ(r.Col, 1);
}

TEST_F(SaveRulesTest, ABuiltInAccountIsAskedAboutFirst)
{
    Edited row = stored("1000");
    row.Description = QString();
    prompt.answers = {MsgBox::No};
    // 1000 is built-in and is asked about before validation runs; No undoes the row (Response 2).
    const Outcome o = AccountSaveRules::Check(db(), row, 0, std::nullopt);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Built-in account");
    EXPECT_EQ(prompt.messages[0].text, AccountSaveRules::BuiltInQuestion());
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(o.Response, 2);

    prompt.messages.clear();
    // After Yes, validation still runs and Retry keeps the row in editing.
    prompt.answers = {MsgBox::Yes, MsgBox::Retry};
    EXPECT_EQ(AccountSaveRules::Check(db(), row, 0, std::nullopt).Response, 1);
    EXPECT_EQ(asked(), QStringList({"Built-in account: You have modified a built-in account.",
                                    "Validation: Description cannot be empty."}));
}

TEST_F(SaveRulesTest, ANewIncomeAccountIsCompletedAndListedInG1)
{
    // Parent, category and level come from ParentRow and the level argument. A GST account under
    // 1000 is appended to G1 without asking.
    const Outcome o = save(fresh("Commission", 1002, 1002, "GST"), 1, ParentRow{"1000", "1000"});
    EXPECT_TRUE(prompt.messages.isEmpty()) << asked().join("; ").toStdString();
    EXPECT_EQ(o.Response, 0);
    EXPECT_EQ(o.Code, "1002");
    EXPECT_EQ(field("1002", "ParentAccount").toString(), "1000");
    EXPECT_EQ(field("1002", "CategoryAccount").toString(), "1000");
    EXPECT_EQ(field("1002", "Level").toInt(), 1);
    EXPECT_EQ(list("G1"), R"("1001","1002")");

    // A sub-account two levels down names its own parent and takes the parent's category.
    Db::exec(db(), "UPDATE BAccounts SET HasChildren = 0 WHERE Account = '1001.1'");
    save(fresh("Detail", 1001.2, 1001.2, "GST"), 3, ParentRow{"1001.1", "1000"});
    EXPECT_EQ(field("1001.1", "HasChildren").toInt(), 1);
    EXPECT_EQ(field("1001.2", "Level").toInt(), 3);
    EXPECT_EQ(list("G1"), R"("1001","1002","1001.2")");

    // Saving again adds nothing.
    save(stored("1002"));
    EXPECT_EQ(list("G1"), R"("1001","1002","1001.2")");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(SaveRulesTest, ANewGstFreeCostAccountGoesToG11ThenG3WhenTheUserAgrees)
{
    prompt.answers = {MsgBox::Yes};
    // A GST-free account under 3000 joins G11 without a question. The one question asks about G3,
    // and Yes appends it there.
    save(fresh("Freight", 3000.2, 3000.2, "FRE"), 1, ParentRow{"3000", "3000"});
    EXPECT_EQ(list("G11"), R"("3000.1","3000.2")");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Tax code");
    EXPECT_EQ(prompt.messages[0].text, AccountSaveRules::AddToGstFreeQuestion());
    EXPECT_TRUE(prompt.messages[0].text.endsWith("Would you like to add it to the GST free category ?"));
    EXPECT_EQ(list("G3"), R"("3000.2")");

    // Listed now: not asked again. An account outside both roots is in no list.
    prompt.messages.clear();
    save(stored("3000.2"));
    EXPECT_TRUE(prompt.messages.isEmpty());
    // An account under 5000 - 5999 joins neither G1 nor G11.
    save(fresh("Loan", 5001, 5001, "GST"), 1, ParentRow{"5000 - 5999", "5000 - 5999"});
    EXPECT_EQ(list("G1"), R"("1001")");
    EXPECT_EQ(list("G11"), R"("3000.1","3000.2")");
}

TEST_F(SaveRulesTest, AGstAccountInTheGstFreeListIsRemovedWhereverItStands)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {R"("1001","2","3")", R"("2","3")"},
        {R"("1","1001","3")", R"("1","3")"},
        {R"("1","2","1001")", R"("1","2")"},
        {R"("1001")", ""},
    };
    // A GST account found in G3 is removed after Yes wherever it stands; the empty-string result
    // shows the last item going. Answering No keeps the list.
    for (const auto& c : cases) {
        setList("G3", c.before);
        prompt.messages.clear();
        prompt.answers = {MsgBox::Yes};
        save(stored("1001"));
        ASSERT_EQ(prompt.messages.size(), 1) << c.before;
        EXPECT_EQ(prompt.messages[0].text, AccountSaveRules::RemoveFromGstFreeQuestion());
        EXPECT_EQ(list("G3"), c.after) << c.before;
    }
    setList("G3", R"("1001")");
    prompt.answers = {MsgBox::No};
    save(stored("1001"));
    EXPECT_EQ(list("G3"), R"("1001")");
}

TEST_F(SaveRulesTest, AMissingListIsSkipped)
{
    // With the G1 and G3 rows gone, the save still succeeds and asks nothing.
    Db::exec(db(), "DELETE FROM BTaxFormRules WHERE FieldCode IN ('G1', 'G3')");
    const Outcome o = save(fresh("Freight", 1002, 1002, "FRE"), 1, ParentRow{"1000", "1000"});
    EXPECT_EQ(o.Response, 0);
    EXPECT_TRUE(prompt.messages.isEmpty()) << "no G3 row to add to: nothing asked";
}

// Every place that names an account, holding "1000", and lists that hold it and a longer code.
class RenumberTest : public SaveRulesTest {
protected:
    void SetUp() override
    {
        SaveRulesTest::SetUp();
        // key makes each inserted row's other key columns distinct across places. A BAccountRules
        // row is keyed R<key> unless its Account column is the place being filled.
        int key = 1;
        for (const AccountRenumberer::Place& p : AccountRenumberer::Places) {
            const QString t = p.table, c = p.column;
            if (t == "BAccounts") continue; // the sub-account 1001 names 1000 already
            if (t == "BAccountRules")
                Db::exec(db(), QStringLiteral("INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount) VALUES (?, ?, ?)"),
                         {c == "Account" ? QVariant("1000") : QVariant(QStringLiteral("R%1").arg(key)),
                          c == "DebitAccount" ? "1000" : "1001", c == "CreditAccount" ? "1000" : "1001"});
            else {
                // The key and required columns other than the account's get the row's number.
                QStringList columns{c};
                QVariantList values{"1000"};
                QSqlQuery info = Db::exec(db(), QStringLiteral("PRAGMA table_info(%1)").arg(t));
                while (info.next())
                    if ((info.value(5).toInt() > 0 || info.value(3).toInt() > 0) && info.value(1).toString() != c) {
                        columns << info.value(1).toString();
                        values << key;
                    }
                info.finish();
                // One "?" for the account column plus ", ?" per extra column: three columns give
                // "?, ?, ?".
                Db::exec(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                   .arg(t, columns.join(", "), QString(", ?").repeated(columns.size() - 1)),
                         values);
            }
            ++key;
        }
        // G1 holds 1000 beside the longer 1000.1, so a renumber must leave partial matches alone.
        setList("G1", R"("1000","1000.1","1001")");
        setList("G3", R"("1000")");
    }
    QStringList everything()
    {
        QStringList tables;
        // Each place's table once, plus the tax-form lists, for a whole before-and-after
        // comparison.
        for (const AccountRenumberer::Place& p : AccountRenumberer::Places) tables << p.table;
        tables << "BTaxFormRules";
        tables.removeDuplicates();
        return DumpTables(db(), tables);
    }
    Edited widened()
    {
        Edited row = stored("1000");
        // Fixed is cleared so the built-in question is not asked. End 1999 turns the code into
        // "1000 - 1999", which differs from the stored one and leads to the renumber question.
        row.Fixed = false;
        row.EndRange = 1999;
        return row;
    }
};

TEST_F(RenumberTest, YesRenumbersEveryPlaceAndTheLists)
{
    // Yes to the renumber; the No is queued for any later question.
    prompt.answers = {MsgBox::Yes, MsgBox::No};
    const Outcome o = save(widened(), 0);
    ASSERT_EQ(o.Response, 0);
    ASSERT_GE(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_TRUE(prompt.messages[0].text.endsWith("\r\n\r\nAre you sure you wish to do that ?."));
    EXPECT_EQ(o.RenumberFrom, "1000");
    EXPECT_EQ(o.Code, "1000 - 1999");

    // Each place now holds the new code exactly once and the old one nowhere.
    for (const AccountRenumberer::Place& p : AccountRenumberer::Places) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.column);
        EXPECT_EQ(Db::scalar(db(), sql, {"1000"}).toInt(), 0) << p.table << "." << p.column;
        EXPECT_EQ(Db::scalar(db(), sql, {"1000 - 1999"}).toInt(), 1) << p.table << "." << p.column;
    }
    EXPECT_EQ(field("1000 - 1999", "EndRange").toDouble(), 1999);
    EXPECT_EQ(field("1001", "ParentAccount").toString(), "1000 - 1999");
    // Sub-accounts keep CategoryAccount "1000"; only ParentAccount follows the new code.
    EXPECT_EQ(field("1001", "CategoryAccount").toString(), "1000");
    EXPECT_EQ(field("1001.1", "CategoryAccount").toString(), "1000");
    EXPECT_EQ(list("G1"), R"("1000 - 1999","1000.1","1001")");
    EXPECT_EQ(list("G3"), R"("1000 - 1999")");
}

TEST_F(RenumberTest, ARenumberThatCannotBeCompletedChangesNothing)
{
    const QStringList before = everything();

    // Declined: kept in editing on the range, no message.
    prompt.answers = {MsgBox::No};
    // Declining the renumber keeps the row in editing on the range column, with only the question
    // shown.
    Outcome o = AccountSaveRules::Check(db(), widened(), 0, std::nullopt);
    EXPECT_EQ(o.Response, 1);
    EXPECT_EQ(o.Col, 1);
    EXPECT_EQ(prompt.messages.size(), 1);

    // Into another account's code: refused before anything is asked.
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    Edited row = widened();
    // 3000 already names an account, so validation refuses it before the renumber question.
    // Renumbering into 3000 directly throws DbError.
    row.StartRange = row.EndRange = 3000;
    o = AccountSaveRules::Check(db(), row, 0, std::nullopt);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_TRUE(prompt.messages[0].text.startsWith("An account with the code 3000 already exists.\r\n"));
    EXPECT_EQ(o.Response, 1);
    EXPECT_EQ(o.Col, 1);
    EXPECT_THROW(AccountRenumberer::Renumber(db(), "1000", "3000"), DbError);

    // A failure after eight places rolls all of them back.
    Db::exec(db(), "CREATE TEMP TRIGGER fail BEFORE UPDATE ON main.CInvoiceLines BEGIN SELECT RAISE(ABORT, 'forced'); END");
    prompt.answers = {MsgBox::Yes};
    o = AccountSaveRules::Check(db(), widened(), 0, std::nullopt);
    ASSERT_EQ(o.Response, 0);
    EXPECT_THROW(AccountSaveRules::Write(db(), o), DbError);
    Db::exec(db(), "DROP TRIGGER temp.fail");

    // All places and lists match the snapshot taken before the declined, refused and failed
    // attempts.
    EXPECT_EQ(everything(), before);
}

TEST_F(RenumberTest, ChangingOnlyTheDescriptionAsksNothing)
{
    Edited row = stored("1001");
    row.Description = "Sales of all kinds";
    // The code is unchanged, so RenumberFrom stays empty and nothing is asked.
    const Outcome o = save(row);
    EXPECT_EQ(o.Response, 0);
    EXPECT_TRUE(o.RenumberFrom.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}
