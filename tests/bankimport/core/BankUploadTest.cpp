/*
 * Tests BankUpload::Upload, which posts a worksheet's ticked statement lines into the cashbook
 * table BTransactions, and the similar-row search whose matches it puts to the user. The fixture
 * fixes the clock and creates statement 1; line() writes worksheet lines straight into
 * XBankStatementLines, and row() writes earlier cashbook rows through CashbookRecord::Insert. Each
 * test lays out lines and rows, then runs the upload with a callback that answers the question
 * about a line's similar rows. It then checks the returned Counts, the Summary text and what
 * landed in BTransactions, XBankStatementLines, UAudit and XAccountMaps.
 */
#include "DataFileFixture.h"

#include "bankimport/BankUpload.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/SimilarRows.h"
#include "platform/Db.h"

#include <QSqlQuery>

namespace {

class BankUploadTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); };
        // Statement 1 must exist before any line, because line() writes StatementNumber 1 into
        // every worksheet line and each test uploads statement 1.
        Db::exec(db(), "INSERT INTO XBankStatements (Number, Date, Description) VALUES (1, '2025-02-28 10:00:00', 'x.csv')");
    }
    // A worksheet line as the import writes it, ticked unless said otherwise.
    void line(qint64 number, const char* date, bool payment, double amount, const char* description, const char* account,
              bool ticked = true)
    {
        // Nine values fill the nine placeholders in column order. The date is written twice, the
        // second time as ReconciledDate. A payment gets the type EFTPOS and a receipt gets none,
        // while PaymentNumber, Balance and Original stay empty or 0.
        Db::exec(db(),
                 "INSERT INTO XBankStatementLines (Number, StatementNumber, WillImport, Date, ReconciledDate, Payment, "
                 "PaymentType, PaymentNumber, Description, Account, Amount, Balance, Original) "
                 "VALUES (?, 1, ?, ?, ?, ?, ?, '', ?, ?, ?, 0, '')",
                 {number, ticked ? 1 : 0, date, date, payment ? 1 : 0, payment ? "EFTPOS" : "", description, account, amount});
    }
    // A cashbook row written through the cashbook's writer.
    void row(qint64 number, const char* date, bool payment, double amount)
    {
        // Amount is stored positive and its sign rides on AmountMultiplier: -1 for a payment, 1
        // for a receipt. Every earlier row sits on account 6-1000, so it adds to that account's
        // audited total.
        CashbookRecord::Insert(db(), {{"Number", number}, {"ParentNumber", 0}, {"Date", QDate::fromString(date, Qt::ISODate)},
                                      {"Details", "Earlier"}, {"Amount", amount}, {"Payment", payment ? 1 : 0},
                                      {"AmountMultiplier", payment ? -1 : 1}, {"Account", "6-1000"}});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toInt(); }
    // Reads the similar-amount and similar-date ranges from the settings, then returns the numbers
    // of the matching rows in the order SimilarRows::ForLine gives them, so the tests also check
    // that order.
    QList<qint64> similar(const char* date, bool payment, double amount)
    {
        const BankUpload::Ranges ranges = BankUpload::ReadRanges(db());
        QList<qint64> numbers;
        for (const BankUpload::SimilarRow& r : SimilarRows::ForLine(db(), payment, amount, QDate::fromString(date, Qt::ISODate),
                                                                     ranges.Amount, ranges.Days))
            numbers << r.Number;
        return numbers;
    }
};

TEST_F(BankUploadTest, TickedLinesBecomeReconciledRowsAndASkippedOneIsLeft)
{
    env().SaveSetting("SimilarAmountRange", "0");
    env().SaveSetting("SimilarDateRange", "0");
    row(500, "2025-02-04", true, 20);
    line(11, "2025-02-03", true, 10, "SHOP", "6-1000");
    line(12, "2025-02-04", true, 20, "TWICE", "6-2000");
    line(13, "2025-02-05", false, 30, "SALE", "4-1000");
    line(14, "2025-02-06", true, 40, "NOT TICKED", "6-1000", false);
    int asked = 0;
    const BankUpload::Counts c = BankUpload::Upload(db(), 1, env().UserName(), [&](const BankUpload::Line& l, const QList<BankUpload::SimilarRow>& rows) {
        ++asked;
        EXPECT_EQ(l.Number, 12);
        EXPECT_EQ(rows.size(), 1);
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c.Uploaded, 2);
    EXPECT_EQ(c.Skipped, 1);
    EXPECT_EQ(c.Failed, 0);
    EXPECT_EQ(BankUpload::Summary(c), "Successfully imported 2 transactions, skipped 1.");

    // Every posted row comes out reconciled and automatic, with ReconciledDate and SortDate equal
    // to its Date, no parent, and a multiplier of -1 exactly when it is a payment.
    QSqlQuery q = Db::exec(db(), "SELECT Details, Reconciled, ReconciledDate, Automatic, SortDate, Date, AmountMultiplier, "
                                 "ParentNumber, Amount, Account, Payment FROM BTransactions WHERE Number <> 500 ORDER BY Number");
    QStringList details;
    while (q.next()) {
        details << q.value(0).toString();
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_EQ(q.value(2).toString(), q.value(5).toString());
        EXPECT_EQ(q.value(3).toInt(), 1);
        EXPECT_EQ(q.value(4).toString(), q.value(5).toString());
        EXPECT_EQ(q.value(6).toInt(), q.value(10).toInt() ? -1 : 1);
        EXPECT_EQ(q.value(7).toInt(), 0);
    }
    EXPECT_EQ(details, QStringList({"SHOP", "SALE"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM XBankStatementLines WHERE Imported <> 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM XBankStatementLines WHERE Number = 12 AND Imported = 0 AND WillImport = 0"), 1);
    // No line stays ticked afterwards: the posted lines and the skipped one all have WillImport
    // cleared, and the skipped one is not marked imported.
    EXPECT_EQ(count("SELECT COUNT(*) FROM XBankStatementLines WHERE WillImport <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'added'"), 2);
    // Each audit row carries its account's cashbook total after the row.
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT NewTotal FROM UAudit WHERE Account = '6-1000'").toDouble(), 30);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT NewTotal FROM UAudit WHERE Account = '4-1000'").toDouble(), 30);
    // Each posted line's description and account are stored as a map with an empty BankVersion.
    EXPECT_EQ(count("SELECT COUNT(*) FROM XAccountMaps WHERE BankVersion = '' AND ([From] = 'SHOP' AND [To] = '6-1000' "
                    "OR [From] = 'SALE' AND [To] = '4-1000')"),
              2);

    // Nothing ticked any more.
    const BankUpload::Counts none = BankUpload::Upload(db(), 1, env().UserName(), {});
    // With nothing skipped, failed or taken, the summary stops after the count; no callback is
    // needed since no line is ticked.
    EXPECT_EQ(BankUpload::Summary(none), "Successfully imported 0 transactions.");
}

TEST_F(BankUploadTest, SimilarRowsLieWithinTheRangesOfTheSettingsAndOfTheSameKind)
{
    row(1, "2025-02-07", true, 100);   // 3 days later
    row(2, "2025-02-08", true, 100);   // 4 days later
    row(3, "2025-02-04", true, 100.5); // 0.50 more
    row(4, "2025-02-04", true, 99.49); // 0.51 less
    row(5, "2025-02-04", false, 100);  // a receipt
    row(6, "2025-02-04", true, 100);
    // The rows are deleted rather than set to 0, so the case of settings missing altogether is the
    // one checked.
    Db::exec(db(), "DELETE FROM USettings WHERE Name IN ('SimilarDateRange', 'SimilarAmountRange')");
    EXPECT_EQ(similar("2025-02-04", true, 100), QList<qint64>({6})); // missing settings: same amount and day
    env().SaveSetting("SimilarDateRange", "3");
    env().SaveSetting("SimilarAmountRange", "0.5");
    // Within 3 days and 0.50, row 3 at +0.50 and row 1 at 3 days later are in. Row 4 at -0.51, row
    // 2 at 4 days and the receipt row 5 are out.
    EXPECT_EQ(similar("2025-02-04", true, 100), QList<qint64>({3, 6, 1}));
    // A receipt matches only receipts, so the same amount and day now find row 5 alone.
    EXPECT_EQ(similar("2025-02-04", false, 100), QList<qint64>({5}));
    // From 2025-02-05, 3 days reach from 02-02 to 02-08, so row 2 on 02-08 joins.
    EXPECT_EQ(similar("2025-02-05", true, 100), QList<qint64>({3, 6, 1, 2}));
}

TEST_F(BankUploadTest, AFailedLineStaysTickedAndIsReported)
{
    line(11, "2025-02-03", true, 10, "SHOP", "6-1000");
    line(12, "2025-02-04", true, 20, "REFUSED", "6-2000");
    line(13, "2025-02-05", true, 30, "LAST", "6-1000");
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON BTransactions WHEN NEW.Details = 'REFUSED' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // No question can arise here, since no cashbook rows exist for a line to resemble, so the
    // empty callback is never called.
    const BankUpload::Counts c = BankUpload::Upload(db(), 1, env().UserName(), {});
    EXPECT_EQ(c.Uploaded, 2);
    EXPECT_EQ(c.Failed, 1);
    // A failed line is listed by its date as dd/MM/yyyy, its amount to two places and its
    // description, followed by the database's error text.
    EXPECT_TRUE(BankUpload::Summary(c).endsWith(
        "\r\n\r\nFailed to import 1 transactions, please verify the data is correct and try again, or enter these "
        "transactions manually.\r\n\r\nThe line of 04/02/2025 for 20.00, \"REFUSED\": refused"));
    // The failed line stays ticked and unimported, so it remains among the lines an upload takes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM XBankStatementLines WHERE Number = 12 AND WillImport <> 0 AND Imported = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE Details = 'REFUSED'"), 0);
    // Only the two posted rows are audited. On 6-1000, SHOP's 10 and then LAST's 30 give totals of
    // 10 and 40.
    EXPECT_EQ(count("SELECT COUNT(*) FROM UAudit"), 2);
    // The second row of an account carries the total on.
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT MAX(NewTotal) FROM UAudit WHERE Account = '6-1000'").toDouble(), 40);
    // The failed line's description and account are learnt all the same.
    EXPECT_EQ(count("SELECT COUNT(*) FROM XAccountMaps WHERE [From] = 'REFUSED'"), 1);
}

// A line of a worksheet an older program kept with texts longer than the cashbook's columns
// fails naming itself and the field; its description is too long to be learnt.
TEST_F(BankUploadTest, ALineTooLongForTheCashbookNamesItsFieldAndIsNotLearnt)
{
    line(11, "2025-02-03", true, 10, "SHOP", "6-1000");
    // A 500-character payment number overflows PaymentNumber's 50 characters, while the
    // description SHOP stays short enough to learn.
    Db::exec(db(), "UPDATE XBankStatementLines SET PaymentNumber = ? WHERE Number = 11", {QString(500, '7')});
    line(12, "2025-02-04", true, 20, "", "6-1000");
    // A 10,000-character description overflows Details' 255. The failure names the line by its
    // first 37 characters and three dots.
    Db::exec(db(), "UPDATE XBankStatementLines SET Description = ? WHERE Number = 12", {QString(10000, 'D')});
    const BankUpload::Counts c = BankUpload::Upload(db(), 1, env().UserName(), {});
    EXPECT_EQ(c.Uploaded, 0);
    EXPECT_EQ(c.Failures, QStringList({"The line of 03/02/2025 for 10.00, \"SHOP\": The text for the field PaymentNumber is "
                                       "longer than its 50 characters.",
                                       "The line of 04/02/2025 for 20.00, \"" + QString(37, 'D') + "...\": The text for the "
                                       "field Details is longer than its 255 characters."}));
    EXPECT_TRUE(BankUpload::Summary(c).endsWith(c.Failures.join("\r\n")));
    // The long description is not learnt, while SHOP, whose failure lies in another field, is
    // learnt.
    EXPECT_EQ(count("SELECT COUNT(*) FROM XAccountMaps WHERE LENGTH([From]) > 255"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM XAccountMaps WHERE [From] = 'SHOP'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), 0);
}

// Another user uploads lines of the same worksheet while this upload waits on a question: a line
// they uploaded is left out and counted apart, one with similar rows is not even asked about, and
// one they unticked is skipped.
TEST_F(BankUploadTest, LinesAnotherUserTookMeanwhileAreLeftOutAndCountedApart)
{
    env().SaveSetting("SimilarAmountRange", "0");
    env().SaveSetting("SimilarDateRange", "0");
    row(500, "2025-02-04", true, 20);
    line(11, "2025-02-04", true, 20, "ASKED", "6-1000");
    line(12, "2025-02-05", true, 30, "TAKEN", "6-1000");
    line(13, "2025-02-06", true, 40, "UNTICKED", "6-1000");
    line(14, "2025-02-04", true, 20, "TAKEN SIMILAR", "6-1000");
    line(15, "2025-02-07", true, 50, "MINE", "6-1000");
    QList<qint64> asked;
    const BankUpload::Counts c =
        BankUpload::Upload(db(), 1, env().UserName(), [&](const BankUpload::Line& l, const QList<BankUpload::SimilarRow>&) {
            asked << l.Number;
            // The other user's upload, while the question is open.
            Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 0, Imported = 1 WHERE Number IN (12, 14)");
            Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 0 WHERE Number = 13");
            return false;
        });
    EXPECT_EQ(asked, QList<qint64>({11}));
    EXPECT_EQ(c.Uploaded, 2);
    EXPECT_EQ(c.AlreadyUploaded, 2);
    EXPECT_EQ(c.Skipped, 1);
    EXPECT_EQ(c.Failed, 0);
    EXPECT_EQ(BankUpload::Summary(c), "Successfully imported 2 transactions, skipped 1. 2 transactions were already "
                                      "uploaded by another user and were left out.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE Details IN ('ASKED', 'MINE')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE Number <> 500"), 2);
}

TEST_F(BankUploadTest, TheSimilarRowsAreFoundThroughAnIndex)
{
    QStringList plan;
    // EXPLAIN QUERY PLAN lists the plan's steps without running the query. The eight values fill
    // LineSql's placeholders in their order, and column 3 of each step is its text.
    QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + SimilarRows::LineSql(),
                           {"2025-02-04", 1, 99.0, 101.0, 100.0, 1.0, "2025-02-01", "2025-02-08"});
    while (q.next()) plan << q.value(3).toString();
    const QString text = plan.join("; ");
    // The rows are reached by a range search on Amount through the BTransactions_Similar index,
    // never by a scan of the whole table.
    EXPECT_TRUE(text.contains("SEARCH BTransactions USING INDEX BTransactions_Similar (Amount>? AND Amount<?)"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("SCAN BTransactions")) << text.toStdString();
}

} // namespace
