#include "DataFileFixture.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Data files as earlier versions left them, brought up to date by the shipped upgrade steps from
// the revision they were written at.
class EarlierLayoutUpgradeTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    }

    void upgradeFrom(int revision)
    {
        env().SaveSetting("VersionRevision", QString::number(revision));
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true)) << prompt.messages.value(0).text.toStdString();
    }

    // "code|description|role|fixed|debit rule account|credit rule account" of the accounts holding
    // a freight role and of the accounts named.
    QStringList accounts(const QStringList& codes)
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT a.Account, a.Description, COALESCE(a.SpecialRole, ''), a.Fixed, "
                                     "COALESCE(r.DebitAccount, ''), COALESCE(r.CreditAccount, '') FROM BAccounts AS a "
                                     "LEFT JOIN BAccountRules AS r ON r.Account = a.Account "
                                     "WHERE a.SpecialRole IN ('DebtorFreight', 'CreditorFreight') OR a.Account IN (?, ?, ?) "
                                     "ORDER BY a.Account",
                               {codes.value(0), codes.value(1), codes.value(2)});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString());
        return out;
    }
};

// The chart of an earlier version: no account 1005 and 3000.2 "Freight inwards" without a role,
// then the ways a user may have changed it. After the upgrade each ledger has exactly one freight
// account with its posting rule, and what the user made of the codes stays as it was.
TEST_F(EarlierLayoutUpgradeTest, TheFreightAccountsAreAddedToEveryEarlierChart)
{
    struct Case {
        const char* name;
        QStringList changes; // on the earlier chart
        QStringList expected;
    };
    const QStringList earlier{
        "DELETE FROM BAccountRules WHERE Account = '1005'",
        "DELETE FROM BAccounts WHERE Account = '1005'",
        "UPDATE BAccounts SET SpecialRole = NULL, Fixed = 0 WHERE Account = '3000.2'",
    };
    const QString debtorFreight = "1005|Freight and delivery charged|DebtorFreight|1|1005|5001";
    const QString creditorFreight = "3000.2|Freight inwards|CreditorFreight|1|5001|3000.2";
    const QList<Case> cases{
        {"the chart as shipped", {}, {debtorFreight, creditorFreight}},
        {"3000.2 removed", {"DELETE FROM BAccountRules WHERE Account = '3000.2'", "DELETE FROM BAccounts WHERE Account = '3000.2'"},
         {debtorFreight, creditorFreight}},
        {"code 1005 taken by an account of the user's",
         {"INSERT INTO BAccounts (Account, ParentAccount, Description, Level, HasChildren, CategoryAccount, StartRange, "
          "EndRange, DataEntryRole, ReportRole, TaxCode) VALUES ('1005', '1000 - 1999', 'Rent received', 1, 0, "
          "'1000 - 1999', 1005, 1005, 'R', 'I', 'GST')",
          "INSERT INTO BAccounts (Account, ParentAccount, Description, Level, HasChildren, CategoryAccount, StartRange, "
          "EndRange, DataEntryRole, ReportRole, TaxCode) VALUES ('1006', '1000 - 1999', 'Royalties', 1, 0, "
          "'1000 - 1999', 1006, 1006, 'R', 'I', 'GST')"},
         {"1005|Rent received||0||", "1006|Royalties||0||", "1007|Freight and delivery charged|DebtorFreight|1|1007|5001",
          creditorFreight}},
        {"3000.2 a heading with an account beneath it",
         {"UPDATE BAccounts SET HasChildren = 1, Description = 'Freight' WHERE Account = '3000.2'",
          "INSERT INTO BAccounts (Account, ParentAccount, Description, Level, HasChildren, CategoryAccount, StartRange, "
          "EndRange, DataEntryRole, ReportRole, TaxCode) VALUES ('3000.21', '3000.2', 'Couriers', 2, 0, '3000', "
          "3000.21, 3000.21, 'P', 'C', 'GST')"},
         {debtorFreight, "3000.2|Freight||0|5001|3000.2", "3000.4|Freight inwards|CreditorFreight|1|5001|3000.4"}},
        {"3000.2 an account with a role of its own",
         {"UPDATE BAccounts SET SpecialRole = 'DefaultPayment', Description = 'Stock bought' WHERE Account = '3000.2'"},
         {debtorFreight, "3000.2|Stock bought|DefaultPayment|0|5001|3000.2", "3000.4|Freight inwards|CreditorFreight|1|5001|3000.4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env().CloseConnection();
        QFile::remove(path("Test.qvdata"));
        env().CreateDatabase(dir.path(), "Test", false);
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        for (const QString& sql : earlier + c.changes) Db::exec(db(), sql);
        upgradeFrom(189);
        EXPECT_EQ(accounts({"1005", "1006", "3000.2"}), c.expected);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts WHERE SpecialRole = 'DebtorFreight'").toInt(), 1);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts WHERE SpecialRole = 'CreditorFreight'").toInt(), 1);
    }
}

// The bill posting of earlier versions wrote a patient's invoice line without its GST; the
// upgrade works it out for the lines that name their bill line (the reference the posting wrote)
// on the bill line's own account, and for no other line.
TEST_F(EarlierLayoutUpgradeTest, TheBillLinesGstIsWorkedOutForTheLinesTheBillPostingWrote)
{
    struct Line {
        const char* name;
        QString reference;
        QString account;
        QString description;
        double tax;
        bool credit;
        bool worked; // the GST worked out
    };
    const QList<Line> lines{
        {"a posted line", "7", "1001.2", "Item 23", 0, false, true},
        {"a posted line on a GST-free account", "8", "1002", "Item 23", 0, false, false},
        {"a reference with a leading nought", "07", "1001.2", "Item 23", 0, false, false},
        {"a reference with a space", " 7", "1001.2", "Item 23", 0, false, false},
        {"a reference no bill line has", "99", "1001.2", "Item 23", 0, false, false},
        {"a line moved to another account", "9", "1001.1", "Item 23", 0, false, false},
        {"a line typed by hand", "7", "1001.2", "Consultation", 0, false, false},
        {"a rate typed", "7", "1001.2", "Item 23", 0.05, false, false},
        {"a credit", "7", "1001.2", "Item 23", 0, true, false},
    };
    Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, Total, Account) VALUES "
                   "(1, 7, 110, '1001.2'), (1, 8, 110, '1002'), (1, 9, 110, '1001.2')");
    int number = 0;
    for (const Line& l : lines)
        Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, Description, Account, Price, Tax, TaxAmount, "
                       "TotalDue, StillDue, Credit, ReferenceNumber) VALUES (?, 1, ?, ?, 110, ?, 0, 110, 110, ?, ?)",
                 {++number, l.description, l.account, l.tax, l.credit ? 1 : 0, l.reference});
    upgradeFrom(169);
    number = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        QSqlQuery q = Db::exec(db(), "SELECT printf('%g|%.2f|%.2f', Tax, TaxAmount, Price) FROM DInvoiceLines WHERE LineNumber = ?",
                               {++number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), l.worked ? "0.1|10.00|100.00" : QStringLiteral("%1|0.00|110.00").arg(l.tax));
    }
}

// The books' stamp, which every write to a table a closing reads moves: a file brought up from
// the oldest layout the upgrade takes (before the stamp) carries the same triggers as a new file,
// each table's and each kind of write's, definition for definition, so a trigger left out of
// either the new file's layout or the upgrade is found.
TEST_F(EarlierLayoutUpgradeTest, AnUpgradedFileMovesTheBooksStampAtTheWritesANewFileDoes)
{
    // The triggers that move the stamp, as "table write: definition" ("IF NOT EXISTS", spacing
    // and a closing ";" aside), by table and write.
    const auto stampTriggers = [&] {
        static const QRegularExpression write(QStringLiteral("\\bAFTER\\s+(INSERT|UPDATE|DELETE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%UBooksStamp%'");
        while (q.next()) {
            QString sql = q.value(1).toString();
            sql.remove(QStringLiteral("IF NOT EXISTS "));
            sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            sql.remove(QRegularExpression(QStringLiteral("\\s*;?\\s*$")));
            out << q.value(0).toString() + ' ' + write.match(sql).captured(1).toUpper() + ": " + sql.trimmed();
        }
        out.sort(Qt::CaseInsensitive);
        return out;
    };
    env().CloseConnection();
    QFile::remove(path("Test.qvdata"));
    env().CreateDatabase(dir.path(), "Test", false);
    const QStringList created = stampTriggers();
    ASSERT_FALSE(created.isEmpty());
    for (const char* write : {" INSERT: ", " UPDATE: ", " DELETE: "})
        EXPECT_FALSE(created.filter(QLatin1String(write)).isEmpty()) << write;

    // The oldest layout: no stamp, no trigger moving it, no closings kept.
    QStringList drops;
    {
        QSqlQuery q = Db::exec(db(), "SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%UBooksStamp%'");
        while (q.next()) drops << "DROP TRIGGER " + Db::identifier(q.value(0).toString());
    }
    for (const QString& sql : drops + QStringList{"DROP TABLE UBooksStamp", "DROP TABLE ZCarriedClosings"}) Db::exec(db(), sql);
    ASSERT_TRUE(stampTriggers().isEmpty());
    upgradeFrom(DataLayout::BaseRevision);
    const QStringList upgraded = stampTriggers();
    QStringList notUpgraded, upgradeOnly;
    for (const QString& t : created)
        if (!upgraded.contains(t)) notUpgraded << t;
    for (const QString& t : upgraded)
        if (!created.contains(t)) upgradeOnly << t;
    EXPECT_EQ(notUpgraded, QStringList()) << "a new file's triggers the upgrade does not make (data/history.sql)";
    EXPECT_EQ(upgradeOnly, QStringList()) << "the upgrade's triggers a new file lacks (data/schema.sql)";
    EXPECT_EQ(upgraded.size(), created.size());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UBooksStamp").toInt(), 1);
}

// The index by which a bill's posting finds the lines its bill lines posted to the payers' day
// invoices: a new file has it, and a file written at the revision before it takes it from the
// upgrade with the same definition.
TEST_F(EarlierLayoutUpgradeTest, AnUpgradedFileIndexesTheInvoiceLinesReferencesAsANewFileDoes)
{
    const auto definition = [&] {
        QString sql = Db::scalar(db(), "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'DInvoiceLines_ReferenceNumber' "
                                       "AND tbl_name = 'DInvoiceLines'")
                          .toString();
        sql.remove(QStringLiteral("IF NOT EXISTS "));
        return sql.simplified();
    };
    env().CloseConnection();
    QFile::remove(path("Test.qvdata"));
    env().CreateDatabase(dir.path(), "Test", false);
    const QString created = definition();
    EXPECT_EQ(created, "CREATE INDEX DInvoiceLines_ReferenceNumber ON DInvoiceLines ([ReferenceNumber])");

    const QVariant made = Db::scalar(env().HistoryConnection(), "SELECT MIN(VersionRevision) FROM History WHERE Script LIKE "
                                                                "'%INDEX IF NOT EXISTS DInvoiceLines_ReferenceNumber %'");
    ASSERT_FALSE(made.isNull()) << "no upgrade step makes the index (data/history.sql)";
    Db::exec(db(), "DROP INDEX DInvoiceLines_ReferenceNumber");
    ASSERT_EQ(definition(), QString());
    upgradeFrom(made.toInt() - 1);
    EXPECT_EQ(definition(), created);
}
