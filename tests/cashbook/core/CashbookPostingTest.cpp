#include "DataFileFixture.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "ledger/AccountAmount.h"
#include "platform/Db.h"
#include "platform/Savepoint.h"

#include <QSqlRecord>

namespace {
const QDateTime kCashbookPostingNow(QDate(2025, 8, 4), QTime(10, 15, 30));

CashbookRow payment(const QString& account, double amount, const QString& details)
{
    CashbookRow r;
    r.Date = QDate(2025, 8, 1);
    r.Payment = true;
    r.AmountMultiplier = -1;
    r.PaymentType = QStringLiteral("Cheque");
    r.PaymentNumber = QStringLiteral("311");
    r.Account = account;
    r.Amount = amount;
    r.Details = details;
    return r;
}

AuditWriter::Entry added(const QString& account, double amount)
{
    return {AuditWriter::Added, account, amount, AuditWriter::CashbookArea(true), 0, {}, 0};
}
} // namespace

// The one posting call: rows numbered from the counter on the given connection, each with its
// audit row, all in one transaction of its own or a savepoint of the caller's.
class CashbookPostingTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 500 WHERE Counter = 'Transaction'");
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    QVariantMap stored(qint64 number)
    {
        QSqlQuery q = Db::exec(db(), "SELECT * FROM BTransactions WHERE [Number] = ?", {number});
        QVariantMap out;
        if (!q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    qint64 nextTransaction()
    {
        return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'Transaction'").toLongLong();
    }
    // A child of this amount is refused by the data file, as a failing write would be.
    void refuseAmount(double amount)
    {
        Db::exec(db(), QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON BTransactions WHEN NEW.Amount = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(amount));
    }
};

TEST_F(CashbookPostingTest, AParentAndItsChildrenAreNumberedStoredAndAuditedTogether)
{
    CashbookRow parent = payment("4008", 300, "Ace Plumbing");
    parent.HasChildren = true;
    parent.SortDate = QDateTime(QDate(2025, 8, 1), QTime(9, 0, 5));
    const QList<qint64> numbers = CashbookPosting::Post(
        db(), "Ann O'Neil", {parent, added("4008", 300)},
        {{payment("4001", 200, "Pipes"), added("4001", 200)}, {payment("4002", 100, "Labour"), std::nullopt}}, kCashbookPostingNow);

    EXPECT_EQ(numbers, QList<qint64>({500, 501, 502}));
    EXPECT_EQ(nextTransaction(), 503);
    const QVariantMap p = stored(500), c1 = stored(501), c2 = stored(502);
    EXPECT_EQ(p["ParentNumber"].toLongLong(), 0);
    EXPECT_EQ(p["HasChildren"].toInt(), 1);
    EXPECT_EQ(p["Date"].toString(), "2025-08-01");
    EXPECT_EQ(p["SortDate"].toString(), "2025-08-01 09:00:05");
    EXPECT_EQ(c1["ParentNumber"].toLongLong(), 500);
    EXPECT_EQ(c2["ParentNumber"].toLongLong(), 500);
    EXPECT_EQ(c1["SortDate"].toString(), "2025-08-01"); // no SortDate: the row's date
    EXPECT_EQ(c2["Account"].toString(), "4002");
    EXPECT_EQ(c2["AmountMultiplier"].toInt(), -1);
    EXPECT_EQ(c2["Payment"].toInt(), 1);
    // Texts left null are stored as Null, defaults as the data file's.
    EXPECT_TRUE(p["ChequeBank"].isNull());
    EXPECT_TRUE(p["ReferenceCode"].isNull());
    EXPECT_EQ(p["ReferenceNumber"].toLongLong(), 0);
    EXPECT_EQ(p["Reconciled"].toInt(), 0);

    QSqlQuery a = Db::exec(db(), "SELECT AuditRecord, AuditUser, AuditTime, Account FROM UAudit ORDER BY AuditNumber");
    QList<qint64> records;
    while (a.next()) {
        records << a.value(0).toLongLong();
        EXPECT_EQ(a.value(1).toString(), "Ann O'Neil");
        EXPECT_EQ(a.value(2).toString(), "2025-08-04 10:15:30");
    }
    EXPECT_EQ(records, QList<qint64>({500, 501})); // the second child has no audit entry
}

TEST_F(CashbookPostingTest, AFailingChildTakesBackTheWholePostingAndItsNumbers)
{
    refuseAmount(100);
    CashbookRow parent = payment("4008", 300, "Ace Plumbing");
    parent.HasChildren = true;
    EXPECT_THROW(CashbookPosting::Post(db(), "Tester", {parent, added("4008", 300)},
                                       {{payment("4001", 200, "Pipes"), added("4001", 200)},
                                        {payment("4002", 100, "Labour"), added("4002", 100)}},
                                       kCashbookPostingNow),
                 DbError);
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_EQ(nextTransaction(), 500); // the counter is rolled back with the rows
    EXPECT_FALSE(Db::inTransaction(db()));

    // A text longer than its column is refused the same way.
    CashbookRow tooLong = payment("4001", 5, QString(300, QLatin1Char('x')));
    EXPECT_THROW(CashbookPosting::Post(db(), "Tester", {tooLong, std::nullopt}, {}, kCashbookPostingNow), DbError);
    EXPECT_EQ(count("BTransactions"), 0);
}

TEST_F(CashbookPostingTest, InsideACallersTransactionAFailureTakesBackOnlyItsOwnWork)
{
    refuseAmount(100);
    Transaction outer(db());
    Db::exec(db(), "INSERT INTO BChequeBatches ([Number], [Name]) VALUES (1, 'Kept')");
    const QList<qint64> first = CashbookPosting::Post(db(), "Tester", {payment("4001", 50, "Kept"), added("4001", 50)}, {}, kCashbookPostingNow);
    {
        // The caller's own savepoint around a posting, as the bank upload keeps one per line.
        Savepoint line(db());
        EXPECT_THROW(CashbookPosting::Post(db(), "Tester", {payment("4001", 70, "Parent"), added("4001", 70)},
                                           {{payment("4002", 100, "Refused"), std::nullopt}}, kCashbookPostingNow),
                     DbError);
        EXPECT_TRUE(Db::inTransaction(db())); // the caller's transaction is still open
        line.release();
    }
    // A posting the caller abandons without committing leaves nothing either.
    {
        CashbookPosting abandoned(db(), "Tester", kCashbookPostingNow);
        abandoned.Add(payment("4003", 30, "Abandoned"), added("4003", 30));
    }
    const QList<qint64> last = CashbookPosting::Post(db(), "Tester", {payment("4001", 20, "Kept too"), std::nullopt}, {}, kCashbookPostingNow);
    outer.commit();

    EXPECT_EQ(first, QList<qint64>({500}));
    EXPECT_EQ(last, QList<qint64>({501})); // the numbers of the undone postings are drawn again
    EXPECT_EQ(count("BTransactions"), 2);
    EXPECT_EQ(count("UAudit"), 1);
    EXPECT_EQ(count("BChequeBatches"), 1);
    EXPECT_EQ(stored(501)["Details"].toString(), "Kept too");
}

TEST_F(CashbookPostingTest, TheCallersTransactionDecidesAboutAPostingMadeInsideIt)
{
    {
        Transaction outer(db());
        CashbookPosting::Post(db(), "Tester", {payment("4001", 50, "Posted"), added("4001", 50)}, {}, kCashbookPostingNow);
        // outer is not committed: everything goes
    }
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_EQ(nextTransaction(), 500);
}

TEST_F(CashbookPostingTest, ARowOfDefaultsIsStoredAsAFullInsertStoresIt)
{
    // The posting leaves out the fields that hold their column's default; the stored row must be
    // the one an insert of every column writes, value and storage class alike.
    CashbookRow plain;
    plain.Number = 900;
    CashbookPosting::Post(db(), "Tester", {plain, std::nullopt}, {}, kCashbookPostingNow);
    QVariantMap every;
    for (const char* zero : {"ParentNumber", "Payment", "HasChildren", "ReferenceNumber", "Reconciled", "Accrued",
                             "Depreciation", "DepreciationNumber", "Automatic", "CashDraw", "BankedCashDraw"})
        every.insert(zero, 0);
    for (const char* none : {"Date", "SortDate", "PaymentType", "PaymentNumber", "Details", "Account", "ReferenceCode",
                             "ReconciledDate", "AccruedFrom", "AccruedTo", "ChequeBank", "ChequeName", "ChequeBSB",
                             "ChequeAccount", "Timestamp", "BankedDate"})
        every.insert(none, QVariant());
    every.insert("Number", 901);
    every.insert("Amount", 0.0);
    every.insert("AccruedDaily", 0.0);
    every.insert("ExtraTax", 0.0);
    every.insert("AmountMultiplier", 1);
    CashbookRecord::Insert(db(), every);

    QSqlQuery columns = Db::exec(db(), "SELECT [name] FROM pragma_table_info('BTransactions') WHERE [name] <> 'Number'");
    int compared = 0;
    while (columns.next()) {
        const QString c = Db::identifier(columns.value(0).toString());
        const QString sql = QStringLiteral("SELECT typeof(%1) || ':' || quote(%1) FROM BTransactions WHERE [Number] = ?").arg(c);
        EXPECT_EQ(Db::scalar(db(), sql, {900}).toString(), Db::scalar(db(), sql, {901}).toString()) << c.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, every.size() - 1);
}

TEST_F(CashbookPostingTest, APostingInTheCallersSavepointIsUndoneWithIt)
{
    refuseAmount(100);
    Transaction outer(db());
    {
        Savepoint line(db());
        CashbookPosting posting(db(), "Tester", kCashbookPostingNow, CashbookPosting::Savepoints::Callers);
        posting.Add(payment("4001", 50, "Undone"), added("4001", 50));
        EXPECT_THROW(posting.Add(payment("4002", 100, "Refused")), DbError);
        // the caller rolls back to its savepoint when the posting raises
    }
    {
        Savepoint line(db());
        CashbookPosting posting(db(), "Tester", kCashbookPostingNow, CashbookPosting::Savepoints::Callers);
        posting.Add(payment("4001", 20, "Kept"), added("4001", 20));
        posting.Commit();
        line.release();
    }
    outer.commit();
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_EQ(count("UAudit"), 1);
    EXPECT_EQ(stored(500)["Details"].toString(), "Kept"); // the undone number is drawn again
}

// Amending and removing posted rows: each row touched writes its audit row, and the posting's
// savepoint takes back the rows and the audit rows together.
class CashbookAmendRemoveTest : public CashbookPostingTest {
protected:
    // A payment of 300 with two lines (200 and 100) beneath it, and a line of the first line.
    void SetUp() override
    {
        CashbookPostingTest::SetUp();
        CashbookRow parent = payment("4008", 300, "Ace Plumbing");
        parent.HasChildren = true;
        numbers = CashbookPosting::Post(db(), "Tester", {parent, std::nullopt},
                                        {{payment("4001", 200, "Pipes"), std::nullopt}, {payment("4002", 100, "Labour"), std::nullopt}},
                                        kCashbookPostingNow);
        CashbookRow deeper = payment("4003", 20, "Fittings");
        deeper.ParentNumber = numbers[1];
        CashbookPosting::Post(db(), "Tester", {deeper, std::nullopt}, {}, kCashbookPostingNow);
    }
    struct AuditRow {
        QString action;
        qint64 record;
        QString account;
        double amount;
        QString area;
        QString user;
        bool operator==(const AuditRow&) const = default;
    };
    QList<AuditRow> audits()
    {
        QList<AuditRow> out;
        QSqlQuery q = Db::exec(db(), "SELECT AuditAction, AuditRecord, Account, AuditAmount, AuditArea, AuditUser FROM UAudit "
                                     "ORDER BY AuditNumber");
        while (q.next())
            out << AuditRow{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toDouble(),
                            q.value(4).toString(), q.value(5).toString()};
        return out;
    }
    QList<qint64> numbers; // parent, first line, second line; the first line's own line is 503
};

TEST_F(CashbookAmendRemoveTest, AnAmendmentChangesOnlyWhatItNamesAndWritesItsAuditRow)
{
    CashbookPosting posting(db(), "Ann", kCashbookPostingNow);
    EXPECT_TRUE(posting.Amend(numbers[2], {.ParentNumber = 0, .Amount = 120.5, .BankedDate = QDate(2025, 8, 3)}));
    EXPECT_TRUE(posting.Amend(numbers[0], {.HasChildren = false, .ReferenceCode = QString(), .BankedDate = QDate()}));
    EXPECT_FALSE(posting.Amend(999, {.Amount = 1})); // no such row: nothing written
    posting.Commit();

    const QVariantMap moved = stored(numbers[2]);
    EXPECT_EQ(moved["ParentNumber"].toLongLong(), 0);
    EXPECT_DOUBLE_EQ(moved["Amount"].toDouble(), 120.5);
    EXPECT_EQ(moved["BankedDate"].toString(), "2025-08-03");
    EXPECT_EQ(moved["Details"].toString(), "Labour");
    EXPECT_EQ(moved["AmountMultiplier"].toInt(), -1);
    const QVariantMap parent = stored(numbers[0]);
    EXPECT_EQ(parent["HasChildren"].toInt(), 0);
    EXPECT_TRUE(parent["BankedDate"].isNull());
    EXPECT_DOUBLE_EQ(parent["Amount"].toDouble(), 300);
    const QString payments = AuditWriter::CashbookArea(true);
    EXPECT_EQ(audits(), (QList<AuditRow>{{"modified", numbers[2], "4002", 20.5, payments, "Ann"},
                                         {"modified", numbers[0], "4008", 0, payments, "Ann"}}));

    // A caller's own entry stands for the default one.
    CashbookPosting again(db(), "Ann", kCashbookPostingNow);
    again.Amend(numbers[1], {.Payment = false},
                AuditWriter::Entry{AuditWriter::Added, QStringLiteral("4001"), 7, AuditWriter::CashbookArea(false), 0, {}, 0});
    again.Commit();
    EXPECT_EQ(audits().last(), (AuditRow{"added", numbers[1], "4001", 7, AuditWriter::CashbookArea(false), "Ann"}));
    EXPECT_EQ(stored(numbers[1])["Payment"].toInt(), 0);
}

TEST_F(CashbookAmendRemoveTest, ARowGoesWithEveryRowBeneathItEachAudited)
{
    CashbookPosting posting(db(), "Ann", kCashbookPostingNow);
    EXPECT_EQ(posting.Remove(numbers[1]), 2); // the first line and its own line
    EXPECT_EQ(posting.Remove(999), 0);
    posting.Commit();
    EXPECT_EQ(count("BTransactions"), 2);
    EXPECT_TRUE(stored(503).isEmpty());
    const QString payments = AuditWriter::CashbookArea(true);
    QList<AuditRow> written = audits();
    std::sort(written.begin(), written.end(), [](const AuditRow& a, const AuditRow& b) { return a.record < b.record; });
    EXPECT_EQ(written, (QList<AuditRow>{{"deleted", numbers[1], "4001", -200, payments, "Ann"},
                                        {"deleted", 503, "4003", -20, payments, "Ann"}}));

    EXPECT_EQ(CashbookPosting(db(), "Ann", kCashbookPostingNow).Remove(numbers[0]), 2); // not committed
    CashbookPosting whole(db(), "Ann", kCashbookPostingNow);
    EXPECT_EQ(whole.Remove(numbers[0]), 2);
    whole.Commit();
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("UAudit"), 4);
}

TEST_F(CashbookAmendRemoveTest, InsideACallersTransactionTheSavepointTakesBackRowsAndAuditRows)
{
    Transaction outer(db());
    Db::exec(db(), "INSERT INTO BChequeBatches ([Number], [Name]) VALUES (1, 'Kept')");
    {
        CashbookPosting posting(db(), "Ann", kCashbookPostingNow);
        posting.Amend(numbers[2], {.Amount = 5});
        posting.Remove(numbers[1]);
        // a failure before Commit: the posting's own work goes, the caller's stays
    }
    EXPECT_TRUE(Db::inTransaction(db()));
    outer.commit();
    EXPECT_EQ(count("BTransactions"), 4);
    EXPECT_DOUBLE_EQ(stored(numbers[2])["Amount"].toDouble(), 100);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_EQ(count("BChequeBatches"), 1);
}

TEST_F(CashbookAmendRemoveTest, OrphanLinesGoAuditedOneLevelAtATime)
{
    // The parent is deleted behind the posting's back, as another program might.
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {numbers[0]});
    CashbookPosting posting(db(), "Ann", kCashbookPostingNow);
    EXPECT_EQ(posting.RemoveOrphanLines(), 2);
    posting.Commit();
    EXPECT_EQ(count("BTransactions"), 1); // the line of a line waits for the next sweep
    EXPECT_EQ(audits().size(), 2);
    EXPECT_EQ(audits().first().action, "deleted");
}

TEST_F(CashbookAmendRemoveTest, RowsRemovedTogetherAreAuditedInTheirOrderWithEachAccountsTotalAfterThemAll)
{
    const qint64 first = CashbookPosting::Post(db(), "Tester", {payment("4001", 30, "Washers"), std::nullopt}, {}, kCashbookPostingNow)[0];
    const qint64 second = CashbookPosting::Post(db(), "Tester", {payment("4001", 45, "Tape"), std::nullopt}, {}, kCashbookPostingNow)[0];
    CashbookPosting posting(db(), "Ann", kCashbookPostingNow);
    EXPECT_EQ(posting.Remove(QList<qint64>{first, numbers[2], second}), 3);
    posting.Commit();

    QList<QPair<qint64, double>> written; // record, new total, in the order of the audit numbers
    QSqlQuery q = Db::exec(db(), "SELECT AuditRecord, NewTotal FROM UAudit ORDER BY AuditNumber");
    while (q.next()) written << qMakePair(q.value(0).toLongLong(), q.value(1).toDouble());
    // 4001 keeps only the first line (200); 4002 had only the line removed.
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "4001", QDate(1900, 1, 1), kCashbookPostingNow.date()), 200);
    EXPECT_EQ(written, (QList<QPair<qint64, double>>{{first, 200}, {numbers[2], 0}, {second, 200}}));
}
