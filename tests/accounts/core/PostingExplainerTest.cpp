#include "PostingsFixture.h"

#include "ledger/Depreciation.h"


class PostingExplainerTest : public PostingsFixture {};

TEST_F(PostingExplainerTest, CashbookRowsFollowTheirRule)
{
    rule("4100", "1100", "4100", "C");  // payment side to the bank, tax paid out of it
    rule("3100", "3100", "1100", "D");  // receipt side to the bank, tax collected
    rule("3900", "3900", "3900", QVariant()); // a fresh rule: both sides to the account itself
    rule("4200", "5100", "5200", QVariant()); // both sides elsewhere
    row(1, "4100", 110, true);
    row(2, "3100", 220, false);
    row(3, "3900", 50, false);
    row(4, "4200", 80, true);
    row(5, "3100", -220, false); // signs are disregarded

    struct Case {
        qint64 number;
        QStringList rows;
    } const cases[] = {
        {1, {"P/L (4100) Stationery|$100.00| |accrual", "B/S (1100) Bank| |$110.00|accrual",
                "B/S (2100) GST paid|$10.00| |accrual"}},
        {2, {"P/L (3100) Sales| |$200.00|cash", "B/S (1100) Bank|$220.00| |cash",
                "B/S (2200) GST collected| |$20.00|cash"}},
        {3, {"P/L (3900) Fees|$50.00|$50.00|accrual"}},
        {4, {"P/L (4200) Transfers| | |accrual", "B/S (5100) Loan U| |$80.00|cash",
                "B/S (5200) Loan V|$80.00| |accrual"}},
        {5, {"P/L (3100) Sales| |$200.00|cash", "B/S (1100) Bank|$220.00| |cash",
                "B/S (2200) GST collected| |$20.00|cash"}},
        {99, {}}, // no such row
    };
    for (const Case& c : cases) EXPECT_EQ(postings(c.number), c.rows) << c.number;
}

// A split row posts nothing of its own: its lines do, and the view adds them up account by account
// as the reports post them. Each line is still explained on its own.
TEST_F(PostingExplainerTest, ASplitRowIsExplainedByItsLinesAddedUpPerAccount)
{
    account("4150", "Postage", "E", "GST", false);
    rule("4100", "1100", "4100", "C");
    rule("4150", "1100", "4150", "C");
    row(10, "4100", 330, true);
    row(11, "4100", 220, true);
    row(12, "4150", 110, true);
    row(13, "4150", 999, true); // a split line's own lines
    row(14, "4150", 60, true);
    row(15, "4150", 50, true);
    Db::exec(db(), "UPDATE BTransactions SET HasChildren = 1 WHERE [Number] IN (10, 13)");
    Db::exec(db(), "UPDATE BTransactions SET ParentNumber = 10 WHERE [Number] IN (11, 12)");
    Db::exec(db(), "UPDATE BTransactions SET ParentNumber = 13 WHERE [Number] IN (14, 15)");

    EXPECT_EQ(postings(10), QStringList({"P/L (4100) Stationery|$200.00| |accrual", "B/S (1100) Bank| |$330.00|accrual",
                                         "B/S (2100) GST paid|$30.00| |accrual", "P/L (4150) Postage|$100.00| |accrual"}));
    EXPECT_EQ(postings(12), QStringList({"P/L (4150) Postage|$100.00| |accrual", "B/S (1100) Bank| |$110.00|accrual",
                                         "B/S (2100) GST paid|$10.00| |accrual"}));
    // Deeper levels count by their leaves: 60 and 50, never the 999 of the line above them.
    Db::exec(db(), "UPDATE BTransactions SET ParentNumber = 10 WHERE [Number] = 13");
    EXPECT_EQ(postings(10), QStringList({"P/L (4100) Stationery|$200.00| |accrual", "B/S (1100) Bank| |$440.00|accrual",
                                         "B/S (2100) GST paid|$40.00| |accrual", "P/L (4150) Postage|$200.00| |accrual"}));
}

TEST_F(PostingExplainerTest, NothingToExplainGivesNoRows)
{
    row(1, "4100", 110, true);
    EXPECT_EQ(postings(1), QStringList()); // no rule
    rule("4100", "9999", "4100", "C");    // a target the chart lacks
    EXPECT_EQ(postings(1), QStringList());
    rule("4100", "1100", "4100", "C");
    EXPECT_EQ(postings(1, "XINV"), QStringList()); // not a kind of transaction
    EXPECT_EQ(postings(1).size(), 3);
}

TEST_F(PostingExplainerTest, AMissingSystemAccountLeavesOnlyItsRowOut)
{
    rule("4100", "1100", "4100", "C");
    row(1, "4100", 110, true);
    setRole("2100", QVariant());
    setRole("2200", QVariant());
    EXPECT_EQ(postings(1), QStringList({"P/L (4100) Stationery|$100.00| |accrual", "B/S (1100) Bank| |$110.00|accrual"}));

    // With one of the two roles held, that account is the whole pair.
    setRole("2200", "TaxCollected");
    EXPECT_EQ(postings(1).last(), "B/S (2200) GST collected|$10.00| |accrual");
}

TEST_F(PostingExplainerTest, TaxGoesToTheAccountOfItsRoleWhicheverWayTheChartNumbersThem)
{
    // As in the standard chart: GST collected numbered below GST paid.
    setRole("2100", "TaxCollected");
    setRole("2200", "TaxPaid");
    rule("4100", "1100", "4100", "C");
    rule("3100", "3100", "1100", "D");
    row(1, "4100", 110, true);
    row(2, "3100", 220, false);
    EXPECT_EQ(postings(1).last(), "B/S (2200) GST collected|$10.00| |accrual"); // the paid role's account
    EXPECT_EQ(postings(2).last(), "B/S (2100) GST paid| |$20.00|cash");        // the collected role's account
}

TEST_F(PostingExplainerTest, InvoiceLinesPostTheirPaidAndUnpaidParts)
{
    rule("3100", "3100", "3100", "D");
    rule("4100", "4100", "4100", "C");
    rule("3500", "3500", "3500", "D");
    line("D", 1, "3100", 110, 110); // unpaid
    line("D", 2, "3100", 110, 0);   // fully paid
    line("C", 3, "4100", 110, 110);
    line("D", 4, "3500", 110, 0);   // under the asset sales: an ordinary line

    struct Case {
        qint64 number;
        const char* type;
        QStringList rows;
    } const cases[] = {
        {1, "DINV", {"P/L (3100) Sales|$0.00|$100.00|accrual", "B/S (1200) Trade debtors|$110.00| |accrual",
                        "B/S (2300) GST provision collected| |$10.00|accrual"}},
        {2, "DINV", {"P/L (3100) Sales|$110.00|$100.00|accrual", "B/S (1200) Trade debtors|$0.00| |accrual",
                        "B/S (2200) GST collected| |$10.00|cash"}},
        {3, "CINV", {"P/L (4100) Stationery|$100.00|$0.00|accrual", "B/S (2500) Trade creditors| |$110.00|accrual",
                        "B/S (2400) GST provision paid|$10.00| |accrual"}},
        {4, "DINV", {"P/L (3500) Sale of assets|$110.00|$100.00|accrual", "B/S (1200) Trade debtors|$0.00| |accrual",
                        "B/S (2200) GST collected| |$10.00|accrual"}},
        {1, "", {}}, // the same number read as a cashbook row: there is none
        {9, "DINV", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(postings(c.number, c.type), c.rows) << c.number << c.type;
}

TEST_F(PostingExplainerTest, AssetSaleShowsCostDepreciationAndTheLossOrProfit)
{
    soldAsset(3000);
    rule("3500", "3500", "1100", QVariant(), 1);
    QStringList calls;
    auto depreciation = [&](double amount) {
        return [&calls, amount](QSqlDatabase, qint64 number, const QString& account, const QVariant&, double cost,
                   int method, double rate, const QDate& from, const QDate& to) {
            calls << QString("%1 %2 %3 %4 %5 %6 %7")
                         .arg(number)
                         .arg(account)
                         .arg(cost)
                         .arg(method)
                         .arg(rate)
                         .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
            return amount;
        };
    };
    EXPECT_EQ(postings(71, "", depreciation(1500)),
        QStringList({"B/S (1500) Equipment at cost| |$5,000.00|accrual",
            "B/S (1500) Accumulated depreciation|$1,500.00| |accrual", "P/L (6100) Loss on sale|$500.00| |accrual",
            "B/S (1100) Bank|$3,000.00| |accrual"}));
    // Up to the sale date, the earlier of it and now.
    EXPECT_EQ(calls, QStringList({"7 1500 5000 1 10 2023-07-01 2025-06-30"}));

    EXPECT_EQ(postings(71, "", depreciation(2500)).at(2), "P/L (3600) Profit on sale| |$500.00|accrual");

    // Without a loss account the loss row is left out, the rest stays.
    setRole("6100", QVariant());
    EXPECT_EQ(postings(71, "", depreciation(1500)).size(), 3);

    // The purchase itself, and a sale receipt without an asset, are ordinary rows.
    rule("1500", "1100", "1500", QVariant());
    EXPECT_EQ(postings(70, "", depreciation(1500)),
        QStringList({"B/S (1500) Equipment|$5,000.00| |accrual", "B/S (1100) Bank| |$5,000.00|accrual"}));
    row(72, "3500", 400, false);
    EXPECT_EQ(postings(72, "", depreciation(1500)),
        QStringList({"P/L (3500) Sale of assets| |$400.00|accrual", "B/S (1100) Bank|$400.00| |accrual"}));
}

// A sale with GST: the loss is on the proceeds without GST, and the GST collected balances it.
TEST_F(PostingExplainerTest, AssetSaleWithGstLosesOnItsProceedsWithoutGst)
{
    soldAsset(1100);
    rule("3500", "3500", "1100", "D", 1);
    auto depreciation = [](QSqlDatabase, qint64, const QString&, const QVariant&, double, int, double, const QDate&,
                            const QDate&) { return 1500.0; };
    EXPECT_EQ(postings(71, "", depreciation),
        QStringList({"B/S (1500) Equipment at cost| |$5,000.00|accrual",
            "B/S (1500) Accumulated depreciation|$1,500.00| |accrual", "P/L (6100) Loss on sale|$2,500.00| |accrual",
            "B/S (1100) Bank|$1,100.00| |accrual", "B/S (2200) GST collected| |$100.00|accrual"}));
}

// With the ledger's own depreciation the sale's debits and credits balance.
TEST_F(PostingExplainerTest, AssetSaleBalancesWithTheScheduledDepreciation)
{
    soldAsset(3000);
    rule("3500", "3500", "1100", QVariant(), 1);
    const QList<PostingExplainer::Posting> rows
        = PostingExplainer::ListPostings(db(), 71, QString(), QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
    ASSERT_EQ(rows.size(), 4);
    auto value = [](const QString& cell) {
        QString t = cell.trimmed();
        t.remove('$').remove(',');
        return t.isEmpty() ? 0.0 : t.toDouble();
    };
    double debits = 0, credits = 0;
    for (const auto& r : rows) {
        debits += value(r.Debit);
        credits += value(r.Credit);
    }
    EXPECT_NEAR(debits, credits, 0.011);
    // Two years of prime cost at 10 % on $5,000.00.
    EXPECT_NEAR(value(rows.at(1).Debit), 1000, 5);
    EXPECT_TRUE(rows.at(2).Account.startsWith("P/L (6100)")) << rows.at(2).Account.toStdString();
}
