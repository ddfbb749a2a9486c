#include "EveryWriterBooks.h"

#include "startup/modUpgrade.h"

using namespace BookFigures;

// Books of an earlier version read after the upgrade as the writers store them now.
class EarlierBooksUpgradeTest : public EveryWriterBooks {
protected:
    // The cashbook's rows and the allocations of both ledgers, as text.
    QStringList table()
    {
        QStringList out;
        QSqlQuery t = Db::exec(db(), "SELECT printf('%d|%s|%.12f|%d|%d|%d', [Number], Account, Amount, Payment, "
                                     "AmountMultiplier, ParentNumber) FROM BTransactions ORDER BY [Number]");
        while (t.next())
            out << t.value(0).toString();
        for (const char* letter : {"D", "C"}) {
            QSqlQuery p = Db::exec(db(), QStringLiteral("SELECT printf('%s|%d|%d|%d|%.12f', '%1', InvoiceLineNumber, "
                                                        "TransactionNumber, InvoiceNumber, Amount) FROM %1InvoicePayments "
                                                        "ORDER BY TransactionNumber, InvoiceLineNumber")
                                             .arg(letter));
            while (p.next())
                out << p.value(0).toString();
        }
        return out;
    }
};

// A line of each ledger credited after part payment, whose refund earlier versions wrote on the
// trade creditors' or debtors' account (a supplier's refund as a payment) with no allocation, and a
// payment of an invoice whose second line took 0.01 stored as 0.00999999999999091: after the
// upgrade the rows and allocations are the writers' own, and the books keep one set in both models.
TEST_F(EarlierBooksUpgradeTest, RefundsAndAllocationsInFractionsOfACentAreStoredAsTheWritersStoreThemNow)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        for (const auto& [letter, account] : {std::pair{"D", "1001.2"}, std::pair{"C", "3000.2"}}) {
            const qint64 n = invoice(letter, QDate(2024, 8, 1), {{account, 100, 0.1}});
            const qint64 line = lineOf(letter, n, 0);
            payPart(letter, n, line, 50, QDate(2024, 8, 15), QDate(2024, 8, 16));
            creditLine(letter, line, QDate(2024, 11, 15));
        }
        const qint64 two = invoice("D", QDate(2024, 9, 2), {{"1001.2", 100, 0.1}, {"1002", 10, 0}});
        payAmount("D", two, 110.01, QDate(2024, 9, 20), QDate(), 1);
        const QStringList now = table();
        ASSERT_EQ(count("SELECT COUNT(*) FROM DInvoicePayments WHERE Amount = 0.01"), 1);

        Db::exec(db(), "UPDATE DInvoicePayments SET Amount = 0.00999999999999091 WHERE Amount = 0.01");
        Db::exec(db(), "UPDATE BTransactions SET Amount = 0.00999999999999091 WHERE Amount = 0.01 AND ReferenceCode = 'DINVLINE'");
        for (const char* letter : {"D", "C"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1InvoicePayments WHERE TransactionNumber IN (SELECT [Number] FROM "
                                          "BTransactions WHERE ReferenceCode = 'CINVREV')")
                               .arg(letter));
        Db::exec(db(), "UPDATE BTransactions SET Account = '6001' WHERE ReferenceCode = 'CINVREV' AND AmountMultiplier = -1");
        Db::exec(db(), "UPDATE BTransactions SET Account = '5004', Payment = 1 WHERE ReferenceCode = 'CINVREV' "
                       "AND AmountMultiplier = 1");
        ASSERT_NE(table(), now);

        env().SaveSetting("VersionRevision", "179");
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        EXPECT_EQ(table(), now);
        gstRoundingAllowed = true;
        QStringList faults;
        for (const Range& range : {Range{"the first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                                   Range{"the year", QDate(2024, 7, 1), QDate(2025, 6, 30)}})
            faults << check(range);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}

// Payments reversed in a later quarter by earlier versions, which deleted the reversed lines'
// allocations and wrote the reversing row without the prepaid GST of the row it reversed: a
// debtor's invoice with freight paid whole, a creditor's invoice paid whole, and a prepaid
// instalment's posting. After the upgrade the allocations and the reversing rows are the writers'
// own, and the books keep one set in both models at the end of the quarter the payments were made.
TEST_F(EarlierBooksUpgradeTest, PaymentsReversedByEarlierVersionsKeepTheirAllocationsAndPrepaidGst)
{
    const auto rows = [this] {
        QStringList out = table();
        QSqlQuery t = Db::exec(db(), "SELECT printf('%d|%.12f', [Number], COALESCE(ExtraTax, 0)) FROM BTransactions ORDER BY [Number]");
        while (t.next())
            out << t.value(0).toString();
        return out;
    };
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        const qint64 sale = invoiceWithFreight("D", QDate(2024, 8, 1), {{"1001.2", 100, 0.1}}, 20);
        reverse(pay("D", sale, QDate(2024, 8, 15), QDate(2024, 8, 16)), false, QDate(2024, 12, 1), QDate(2024, 12, 2));
        const qint64 purchase = invoice("C", QDate(2024, 8, 1), {{"3000.2", 100, 0.1}});
        reverse(pay("C", purchase, QDate(2024, 8, 20), QDate(2024, 8, 21)), true, QDate(2024, 12, 1), QDate(2024, 12, 2));
        const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 9, 1), true);
        reverse(instalment(c.lines.first(), QDate(2024, 9, 2)), true, QDate(2024, 11, 5), QDate(2024, 11, 6));
        const QStringList now = rows();

        for (const char* letter : {"D", "C"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1InvoicePayments WHERE TransactionNumber IN (SELECT o.[Number] FROM "
                                          "BTransactions AS o WHERE o.ReferenceCode = '%1INVLINE' UNION SELECT r.[Number] FROM "
                                          "BTransactions AS r JOIN BTransactions AS o ON o.[Number] = r.ReferenceNumber WHERE "
                                          "r.ReferenceCode = 'REV' AND o.ReferenceCode = '%1INVLINE')")
                               .arg(letter));
        Db::exec(db(), "UPDATE BTransactions SET ExtraTax = 0 WHERE ReferenceCode = 'REV'");
        ASSERT_NE(rows(), now);

        env().SaveSetting("VersionRevision", "211");
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        EXPECT_EQ(rows(), now);
        gstRoundingAllowed = true;
        QStringList faults;
        for (const Range& range : {Range{"the first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                                   Range{"the second quarter", QDate(2024, 10, 1), QDate(2024, 12, 31)},
                                   Range{"the year", QDate(2024, 7, 1), QDate(2025, 6, 30)}})
            faults << check(range);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}
