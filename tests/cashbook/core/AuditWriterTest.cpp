/*
 * Tests that AuditWriter::Write adds one UAudit row numbered from the 'audit' counter in UNumbers,
 * stamped with the given user and time, and holding the action text, account, amount, area,
 * record, record kind and a NewTotal. The fixture writes cashbook payments through
 * CashbookRecord::Insert and reads back the newest audit row by its highest AuditNumber. When no
 * total is given, NewTotal is the account's amount as GetAccountAmount reports it up to the given
 * time's date. An entry without an account totals 0, and a given total is written as given. Write
 * works inside the caller's transaction, so a rollback removes both the row and the counter step.
 */
#include "DataFileFixture.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookRecord.h"
#include "ledger/AccountAmount.h"
#include "platform/Db.h"

#include <QSqlRecord>

namespace {
// The fixed clock gives AuditTime "2025-07-01 14:05:09" and is also the cut-off date for NewTotal,
// so a row dated 2025-07-02 is left out.
const QDateTime kAuditWriterNow(QDate(2025, 7, 1), QTime(14, 5, 9));
}

class AuditWriterTest : public DataFileFixture {
protected:
    // Every row is a payment. hasChildren marks a split parent, whose own amount is left out of
    // the account's total.
    void row(qint64 number, const QString& account, double amount, const QDate& date, bool hasChildren = false)
    {
        CashbookRecord::Insert(db(), {{"Number", number}, {"Date", date}, {"Account", account}, {"Amount", amount},
                                      {"Payment", true}, {"HasChildren", hasChildren}});
    }
    // Returns the newest audit row as a column-name map, or an empty map when UAudit has no rows.
    QVariantMap lastAudit()
    {
        QSqlQuery q = Db::exec(db(), "SELECT * FROM UAudit ORDER BY AuditNumber DESC LIMIT 1");
        QVariantMap out;
        if (!q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    int audits() { return Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt(); }
};

// Traced: the 4001 rows are 80 (row 1 after the update) and 30. Row 3 is a split parent and row 4
// is dated after the clock, so both are left out, and row 5 is on 4002. That gives 80 + 30 = 110.
TEST_F(AuditWriterTest, AChangedAmountIsAuditedWithTheAccountsNewTotal)
{
    row(1, "4001", 100, QDate(2024, 3, 12));
    row(2, "4001", 30, QDate(2023, 1, 5));
    row(3, "4001", 500, QDate(2024, 3, 12), true);  // a split parent counts through its lines
    row(4, "4001", 7, QDate(2025, 7, 2));           // tomorrow
    row(5, "4002", 9, QDate(2024, 3, 12));
    // The change is made before Write, so NewTotal already sees 80; the entry's amount is the
    // difference, 80 - 100 = -20.
    Db::exec(db(), "UPDATE BTransactions SET Amount = 80 WHERE [Number] = 1");
    // Read before Write: the new row must take exactly this counter value as its AuditNumber.
    const qint64 counter = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'audit'").toLongLong();

    AuditWriter::Write(db(), {AuditWriter::Modified, "4001", 80.0 - 100.0, AuditWriter::CashbookArea(true), 1, {}, 0}, env().UserName(), kAuditWriterNow);

    const QVariantMap a = lastAudit();
    EXPECT_EQ(a["AuditNumber"].toLongLong(), counter);
    EXPECT_EQ(a["AuditTime"].toString(), "2025-07-01 14:05:09");
    EXPECT_EQ(a["AuditUser"].toString(), "Tester");
    EXPECT_EQ(a["AuditAction"].toString(), "modified");
    EXPECT_EQ(a["Account"].toString(), "4001");
    EXPECT_DOUBLE_EQ(a["AuditAmount"].toDouble(), -20);
    EXPECT_EQ(a["AuditArea"].toString(), "transactions (payments)");
    EXPECT_EQ(a["AuditRecord"].toLongLong(), 1);
    // PreviousTotal is stored as a real 0, not left null.
    EXPECT_DOUBLE_EQ(a["PreviousTotal"].toDouble(), 0);
    EXPECT_FALSE(a["PreviousTotal"].isNull());
    EXPECT_DOUBLE_EQ(a["NewTotal"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(a["NewTotal"].toDouble(), GetAccountAmount(db(), "4001", QDate(1900, 1, 1), kAuditWriterNow.date()));
    EXPECT_EQ(a["RecordKind"].toInt(), 0);
    EXPECT_EQ(AuditWriter::CashbookArea(false), "transactions (receipts)");
}

TEST_F(AuditWriterTest, QuotesInTheUserOrTheAccountWriteFine)
{
    // Both quote kinds in the user name and the account must come back unchanged.
    env().setUserName("Ann \"Boss\" O'Neil");
    row(1, "Acc \"7\"", 12.5, QDate(2024, 3, 12));
    AuditWriter::Write(db(), {AuditWriter::Added, "Acc \"7\"", 12.5, AuditWriter::CashbookArea(false), 1, {}, 0}, env().UserName(), kAuditWriterNow);
    const QVariantMap a = lastAudit();
    EXPECT_EQ(a["AuditUser"].toString(), "Ann \"Boss\" O'Neil");
    EXPECT_EQ(a["Account"].toString(), "Acc \"7\"");
    EXPECT_DOUBLE_EQ(a["NewTotal"].toDouble(), 12.5);
}

TEST_F(AuditWriterTest, AnInvoiceRowHasNoAccount)
{
    // A null QVariant account with a given total of 0.0 and record kind 1.
    AuditWriter::Write(db(), {AuditWriter::Deleted, QVariant(), 0, "debtor invoices", 17, 0.0, 1}, env().UserName(), kAuditWriterNow);
    QVariantMap a = lastAudit();
    EXPECT_TRUE(a["Account"].isNull());
    EXPECT_DOUBLE_EQ(a["NewTotal"].toDouble(), 0);
    EXPECT_EQ(a["RecordKind"].toInt(), 1);
    EXPECT_EQ(a["AuditArea"].toString(), "debtor invoices");

    // Without a given total an entry without an account totals 0; a given total is written as given.
    AuditWriter::Write(db(), {AuditWriter::Added, QVariant(), 0, "creditor invoices", 18, {}, 1}, env().UserName(), kAuditWriterNow);
    EXPECT_DOUBLE_EQ(lastAudit()["NewTotal"].toDouble(), 0);
    // Account 4001 has no rows in this test, so a computed total would be 0; the given 42 is
    // written instead.
    AuditWriter::Write(db(), {AuditWriter::Added, "4001", 5, "transactions", 19, 42.0, 0}, env().UserName(), kAuditWriterNow);
    EXPECT_DOUBLE_EQ(lastAudit()["NewTotal"].toDouble(), 42);
}

TEST_F(AuditWriterTest, TheRowBelongsToTheCallersTransaction)
{
    const QString counter = "SELECT NextNumber FROM UNumbers WHERE Counter = 'audit'";
    const QVariant before = Db::scalar(db(), counter);
    {
        // The row inserted inside the transaction is counted in NewTotal (100). After the
        // rollback, both the audit row and the counter are back to where they were.
        Transaction outer(db());
        row(1, "4001", 100, QDate(2024, 3, 12));
        AuditWriter::Write(db(), {AuditWriter::Added, "4001", 100, AuditWriter::CashbookArea(true), 1, {}, 0}, env().UserName(), kAuditWriterNow);
        EXPECT_DOUBLE_EQ(lastAudit()["NewTotal"].toDouble(), 100); // sees the change it audits
        outer.rollback();
    }
    EXPECT_EQ(audits(), 0);
    EXPECT_EQ(Db::scalar(db(), counter), before);
}
