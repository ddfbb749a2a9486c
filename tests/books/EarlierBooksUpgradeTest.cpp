#include "EveryWriterBooks.h"

#include "cashbook/Reversal.h"
#include "ledger/InvoiceFreight.h"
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

// Freight paid by the earlier payment dialog: what the lines left over was written as an
// unallocated child on the payment's account, as an overpayment is. Paid with the whole invoice,
// or on its own after the lines, in both ledgers: after the upgrade the rows and allocations are
// the dialog's own today (the child on the freight account, allocated to the freight), nothing of
// the freight is still due, and the books keep one set in both models.
TEST_F(EarlierBooksUpgradeTest, FreightPaidAsAnUnallocatedChildBecomesTheFreightsPayment)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        QHash<QString, QString> earlier; // the freight lines paid as the earlier dialog paid them
        for (const auto& [letter, account] : {std::pair{"D", "1001.2"}, std::pair{"C", "3000.1"}}) {
            // Lines of 110 and freight of 22, paid whole; lines of 110 and freight of 33, the line
            // paid first and the freight on its own later; and as today's dialog pays it, lines
            // of 110 and freight of 11 overpaid by 9, an excess that stays one.
            const qint64 whole = invoiceWithFreight(letter, QDate(2024, 8, 1), {{account, 100, 0.1}}, 20);
            payAmount(letter, whole, 132, QDate(2024, 8, 15), QDate(2024, 8, 16), 1);
            const qint64 apart = invoiceWithFreight(letter, QDate(2024, 8, 5), {{account, 100, 0.1}}, 30);
            payPart(letter, apart, lineOf(letter, apart, 0), 110, QDate(2024, 8, 20), QDate(2024, 8, 21));
            payAmount(letter, apart, 33, QDate(2024, 10, 2), QDate(2024, 10, 3), 1);
            earlier[letter] = QStringLiteral("%1, %2").arg(-whole).arg(-apart);
            const qint64 over = invoiceWithFreight(letter, QDate(2024, 8, 7), {{account, 100, 0.1}}, 10);
            payAmount(letter, over, 130, QDate(2024, 8, 25), QDate(2024, 8, 26), 1);
            // The payments on the account the dialog proposes for invoices of one account: the lines'.
            Db::exec(db(), "UPDATE BTransactions SET Account = ? WHERE ReferenceCode = ? AND ParentNumber = 0",
                     {account, QString(letter) + "INV"});
        }
        const QStringList now = table();
        ASSERT_EQ(count("SELECT COUNT(*) FROM DInvoicePayments WHERE InvoiceLineNumber < 0"), 3);
        ASSERT_EQ(count("SELECT COUNT(*) FROM CInvoicePayments WHERE InvoiceLineNumber < 0"), 3);
        ASSERT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber > 0 AND ReferenceCode IS NULL"), 2);

        // As the earlier dialog wrote the freight: the payment's excess, allocated to nothing.
        for (const char* letter : {"D", "C"}) {
            Db::exec(db(), QStringLiteral("UPDATE BTransactions SET Account = (SELECT p.Account FROM BTransactions AS p WHERE "
                                          "p.[Number] = BTransactions.ParentNumber), Details = 'Client', ReferenceCode = NULL, "
                                          "ReferenceNumber = NULL WHERE [Number] IN (SELECT TransactionNumber FROM "
                                          "%1InvoicePayments WHERE InvoiceLineNumber IN (%2))")
                               .arg(letter, earlier[letter]));
            Db::exec(db(), QStringLiteral("DELETE FROM %1InvoicePayments WHERE InvoiceLineNumber IN (%2)").arg(letter, earlier[letter]));
        }
        ASSERT_NE(table(), now);

        env().SaveSetting("VersionRevision", "200");
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        EXPECT_EQ(table(), now);
        for (const char* letter : {"D", "C"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE StillDue <> 0")
                                .arg(InvoiceFreight::FreightLines(InvoiceLedger::Parse(letter)))),
                      0)
                << letter;
        QStringList faults;
        for (const Range& range : {Range{"the first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                                   Range{"the year", QDate(2024, 7, 1), QDate(2025, 6, 30)}})
            faults << check(range);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}

// An instalment posted by the earlier posting for the whole instalment after the template
// payment had paid part of it (or all of it): the line's allocations add up to more than the line.
// After the upgrade the posting keeps what the line still took and what it paid beyond is a
// payment allocated to nothing, as an overpayment is, on the posting's account and day; the
// cashbook holds the same money and the books keep one set in both models.
TEST_F(EarlierBooksUpgradeTest, AnInstalmentPostedTwiceKeepsWhatTheLineTookAndTheRestIsAnOverpayment)
{
    struct Case {
        const char* name;
        double templatePaid; // of the instalment of 110, before the posting
        QStringList rows;    // the posting's rows after the upgrade: "amount|allocated"
    };
    const QList<Case> cases{
        {"part paid first", 100, {"10.00|10.00", "100.00|"}},
        {"all paid first", 110, {"110.00|"}},
    };
    for (const char* model : kModels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ", " + c.name);
            freshFile();
            openBooks(model);
            const ScheduledPayments::Created s = schedule("100", 3, QDate(2024, 7, 1), false);
            const qint64 line = s.lines[1];
            const qint64 paid = templatePay(s, line, QDate(2024, 8, 1), QDate(2024, 8, 2), std::min(c.templatePaid, 100.0));
            const qint64 posting = instalment(line, QDate(2024, 8, 2));
            // As the earlier posting wrote it: the whole instalment again, whatever was paid of it;
            // and a template payment of the whole instalment where the case has one.
            if (c.templatePaid > 100)
                for (const char* sql : {"UPDATE BTransactions SET Amount = 110 WHERE [Number] = ? OR ParentNumber = ?",
                                        "UPDATE CInvoicePayments SET Amount = 110 WHERE TransactionNumber IN "
                                        "(SELECT [Number] FROM BTransactions WHERE ParentNumber = ?)"})
                    Db::exec(db(), sql, QString(sql).count('?') == 2 ? QVariantList{paid, paid} : QVariantList{paid});
            Db::exec(db(), "UPDATE BTransactions SET Amount = 110 WHERE [Number] = ?", {posting});
            Db::exec(db(), "UPDATE CInvoicePayments SET Amount = 110 WHERE TransactionNumber = ?", {posting});
            const double cashbook = Db::scalar(db(), "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions "
                                                     "WHERE HasChildren = 0").toDouble();
            const qint64 next = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'Transaction'").toLongLong();

            env().SaveSetting("VersionRevision", "200");
            ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
            QStringList rows;
            QSqlQuery q = Db::exec(db(), "SELECT printf('%.2f|%s', t.Amount, CASE WHEN p.Amount IS NULL THEN '' ELSE printf('%.2f', p.Amount) END) FROM "
                                         "BTransactions AS t LEFT JOIN CInvoicePayments AS p ON p.TransactionNumber = t.[Number] "
                                         "WHERE t.[Number] = ? OR (t.[Number] >= ? AND t.Account = (SELECT Account FROM "
                                         "BTransactions WHERE [Number] = ?)) ORDER BY t.[Number]",
                                   {posting, next, posting});
            while (q.next()) rows << q.value(0).toString();
            EXPECT_EQ(rows, c.rows);
            EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT round(TOTAL(Amount), 2) FROM CInvoicePayments WHERE InvoiceLineNumber = ?",
                                        {line})
                                 .toDouble(),
                             110);
            EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE HasChildren = 0")
                                 .toDouble(),
                             cashbook);
            EXPECT_GT(Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'Transaction'").toLongLong(),
                      Db::scalar(db(), "SELECT MAX([Number]) FROM BTransactions").toLongLong());
            QStringList faults;
            for (const Range& range : {Range{"the first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                                       Range{"the year", QDate(2024, 7, 1), QDate(2025, 6, 30)}})
                faults << check(range);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
    }
}

// Freight paid as the earlier dialog paid it, by a payment reversed later: the freight is owed
// again and the child with its reversing row stay as they were, in both ledgers and models.
TEST_F(EarlierBooksUpgradeTest, FreightPaidByAPaymentReversedLaterStaysOwed)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        for (const auto& [letter, account] : {std::pair{"D", "1001.2"}, std::pair{"C", "3000.1"}}) {
            const qint64 n = invoiceWithFreight(letter, QDate(2024, 8, 1), {{account, 100, 0.1}}, 20);
            const qint64 parent = payAmount(letter, n, 132, QDate(2024, 8, 15), QDate(2024, 8, 16), 1);
            Db::exec(db(), QStringLiteral("UPDATE BTransactions SET Account = ?, Details = 'Client', ReferenceCode = NULL, "
                                          "ReferenceNumber = NULL WHERE [Number] IN (SELECT TransactionNumber FROM "
                                          "%1InvoicePayments WHERE InvoiceLineNumber = ?)")
                               .arg(letter),
                     {Db::scalar(db(), "SELECT Account FROM BTransactions WHERE [Number] = ?", {parent}), -n});
            Db::exec(db(), QStringLiteral("DELETE FROM %1InvoicePayments WHERE InvoiceLineNumber = ?").arg(letter), {-n});
            clock = QDateTime(QDate(2024, 9, 1), QTime(9, 0));
            ASSERT_FALSE(Reversal::Reverse(db(), parent, QString(letter) == "C", env().UserName(), clock).isEmpty());
        }
        const QStringList before = table();
        env().SaveSetting("VersionRevision", "200");
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        EXPECT_EQ(table(), before);
        for (const char* letter : {"D", "C"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE StillDue = 22").arg(InvoiceFreight::FreightLines(InvoiceLedger::Parse(letter)))), 1)
                << letter;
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
