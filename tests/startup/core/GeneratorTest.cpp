/*
 * Tests the data generator and the account totals against a fresh data file from DataFileFixture.
 * Every random draw comes through a RandomSource, and the clock is pinned to kToday. A fixed list
 * of draws, replayed in order, lets a test trace each draw to a stored field. A seeded
 * QRandomGenerator drives bulk runs, which are checked by SQL rules instead of exact values. The
 * static draw functions are checked at their edge values, and GetAccountAmount is checked against
 * the audit's running totals and against hand-summed rows.
 */
#include "DataFileFixture.h"

#include "ledger/AccountAmount.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "startup/Generator.h"

#include <QRandomGenerator>
#include <cmath>

namespace {

// A random source that gives the listed numbers in turn, then starts again.
Generator::RandomSource sequence(QList<double> values)
{
    // The position sits behind a shared_ptr because the lambda is not mutable and may be copied:
    // every copy steps the same counter, so draws keep list order. values must hold at least one
    // number, since the modulo divides by its size.
    auto i = std::make_shared<int>(0);
    return [values, i] { return values[(*i)++ % values.size()]; };
}

Generator::RandomSource seeded(quint32 seed)
{
    // Copies of the lambda draw from one shared stream, so a given seed always yields the same
    // sequence of doubles in [0, 1).
    auto rng = std::make_shared<QRandomGenerator>(seed);
    return [rng] { return rng->generateDouble(); };
}

// 365 days before this day is 2023-07-01, because the span includes 29 February 2024.
const QDate kToday(2024, 6, 30);

} // namespace

using GeneratorTest = DataFileFixture;

TEST_F(GeneratorTest, ProgressIsRaisedByTheThresholdRule)
{
    struct Case {
        qint32 howMany;
        QList<double> expected;
    };
    // Progress expected for 150 items: 0.0, then 3/150, 5/150 … 149/150 in steps of 2/150 (74
    // values), then 1.0, making 76 in all.
    QList<double> for150{0.0};
    for (int i = 3; i <= 149; i += 2) for150 << i / 150.0;
    for150 << 1.0;
    // Zero and negative counts report only the start and the end. With 3 items every item reports,
    // and 1.0 appears twice.
    const QList<Case> cases = {
        {0, {0.0, 1.0}},
        {-5, {0.0, 1.0}},
        {3, {0.0, 1 / 3.0, 2 / 3.0, 1.0, 1.0}},
        {150, for150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.howMany);
        // Member 0 drives GenerateTransactions and member 1 drives GenerateInvoices. Each gets a
        // fresh Generator with the same seed, so both must follow the same progress rule.
        for (int member = 0; member < 2; ++member) {
            Generator gen(seeded(7), [] { return kToday; });
            QList<double> seen;
            gen.Progress = [&](double p) { seen << p; };
            if (member == 0)
                gen.GenerateTransactions(c.howMany);
            else
                gen.GenerateInvoices(c.howMany);
            ASSERT_EQ(seen.size(), c.expected.size());
            for (int i = 0; i < seen.size(); ++i) EXPECT_DOUBLE_EQ(seen[i], c.expected[i]) << i;
        }
    }
    // The file is not reset between cases, so rows accumulate: 0 + 0 + 3 + 150 = 153 of each kind,
    // with the negative count writing nothing.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 153);
    EXPECT_EQ(Db::scalar(db(), "SELECT (SELECT COUNT(*) FROM DInvoices) + (SELECT COUNT(*) FROM CInvoices)").toInt(),
              153);
}

TEST_F(GeneratorTest, DrawsFollowTheirRanges)
{
    // These values fit 10 plus r × 1000, cut down to whole cents. For example, 0.0123456 gives
    // 22.3456 and so 22.34, not the rounded 22.35. Likewise 0.9999999 gives 1009.9999 and so
    // 1009.99, the top of the range.
    EXPECT_DOUBLE_EQ(Generator::Amount(0.0), 10.0);
    EXPECT_DOUBLE_EQ(Generator::Amount(0.09), 100.0);
    EXPECT_DOUBLE_EQ(Generator::Amount(0.9999999), 1009.99);
    EXPECT_DOUBLE_EQ(Generator::Amount(0.0123456), 22.34);
    // Whole numbers of lines, halves to the even neighbour: 1 and 7 half as often as the others.
    const QList<std::pair<double, int>> lines = {{0.0, 1}, {1 / 12.0, 2}, {0.25, 2}, {0.4, 3}, {0.75, 6},
                                                 {11 / 12.0, 8 - 2}, {0.95, 7}, {0.999, 7}};
    // The table fits 1 + 6r rounded: 0.25 gives 2.5 and so 2, and 11/12 gives 6.5 and so 6. A draw
    // below 1 therefore never yields more than 7 lines.
    for (const auto& [r, n] : lines) EXPECT_EQ(Generator::LineCount(r), n) << r;
    // The values fit r × n rounded down: 0.25 × 4 is exactly 1, and 0.999 stays at the last index,
    // 3.
    EXPECT_EQ(Generator::PickIndex(0.0, 4), 0);
    EXPECT_EQ(Generator::PickIndex(0.25, 4), 1);
    EXPECT_EQ(Generator::PickIndex(0.999, 4), 3);
    // A first draw of 0 keeps today whatever the second draw is, and a first draw near 1 reaches
    // 365 days back, 2023-07-01.
    EXPECT_EQ(Generator::CashbookDay(kToday, 0.0, 0.999), kToday);
    EXPECT_EQ(Generator::CashbookDay(kToday, 0.999999, 0.0), kToday.addDays(-365));
    EXPECT_EQ(Generator::InvoiceDay(kToday, 0.0), kToday);
    EXPECT_EQ(Generator::InvoiceDay(kToday, 0.999999), kToday.addDays(-365));
}

TEST_F(GeneratorTest, APaymentAndAReceiptWithTheirAuditRows)
{
    // payment: r1, r2, amount, payment?, account, company; then a receipt the same way.
    Generator gen(sequence({0.5, 0.25, 0.1, 0.9, 0.3, 0.6, 0.0, 0.5, 0.09, 0.2, 0.8, 0.0}), [] { return kToday; });
    // The payment's draws of 0.5 and 0.25 put it 183 days back, on 2023-12-30. Its 0.1 gives 110,
    // 0.9 picks a payment, 0.3 picks index 1 of the payment accounts (4001) and 0.6 picks index 2
    // of the companies (Company c). For the receipt, 0.09 gives 100, 0.2 picks a receipt, 0.8
    // picks index 3 (1004) and 0.0 picks Company A.
    gen.GenerateTransactions(2);

    QSqlQuery q = Db::exec(db(), "SELECT [Number], [Date], SortDate, PaymentType, Account, Details, Amount, "
                                 "AmountMultiplier, Payment FROM BTransactions ORDER BY [Number]");
    ASSERT_TRUE(q.next());
    const qint64 first = q.value(0).toLongLong();
    EXPECT_EQ(q.value(1).toString(), "2023-12-30");
    EXPECT_EQ(q.value(2).toString(), "2023-12-30");
    EXPECT_EQ(q.value(3).toString(), "Cash");
    EXPECT_EQ(q.value(4).toString(), "4001");
    EXPECT_EQ(q.value(5).toString(), "Company c");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 110.0);
    // Payments carry Cash and a multiplier of -1, while receipts carry no payment type and a
    // multiplier of 1, the same shapes the bulk test checks over 300 rows.
    EXPECT_EQ(q.value(7).toInt(), -1);
    EXPECT_NE(q.value(8).toInt(), 0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "2024-06-30"); // today - 0 + 0.5: today
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(q.value(4).toString(), "1004");
    EXPECT_EQ(q.value(5).toString(), "Company A");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 100.0);
    EXPECT_EQ(q.value(7).toInt(), 1);
    EXPECT_EQ(q.value(8).toInt(), 0);

    // Each transaction adds one UAudit row, in the same order. For the payment, NewTotal shows 110
    // even though the row's multiplier is -1.
    QSqlQuery a = Db::exec(db(), "SELECT AuditUser, AuditAction, Account, AuditAmount, AuditArea, AuditRecord, "
                                 "PreviousTotal, NewTotal, RecordKind, AuditTime FROM UAudit ORDER BY AuditNumber");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "Tester");
    EXPECT_EQ(a.value(1).toString(), "added");
    EXPECT_EQ(a.value(2).toString(), "4001");
    EXPECT_DOUBLE_EQ(a.value(3).toDouble(), 110.0);
    EXPECT_EQ(a.value(4).toString(), "transactions");
    EXPECT_EQ(a.value(5).toLongLong(), first);
    EXPECT_DOUBLE_EQ(a.value(6).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(a.value(7).toDouble(), 110.0);
    EXPECT_EQ(a.value(8).toInt(), 0);
    // The audit time comes from the wall clock, so only its format is checked.
    EXPECT_TRUE(QDateTime::fromString(a.value(9).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(2).toString(), "1004");
    EXPECT_DOUBLE_EQ(a.value(7).toDouble(), 100.0);
    EXPECT_FALSE(a.next());
}

TEST_F(GeneratorTest, ManyTransactionsKeepTheRules)
{
    // The 300 seeded rows are checked by rules rather than values: each row needs its audit row,
    // must fit one of two consistent shapes, and must keep its amount and date in range.
    Generator gen(seeded(42), [] { return kToday; });
    gen.GenerateTransactions(300);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 300);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'added' AND AuditArea = "
                               "'transactions' AND RecordKind = 0 AND AuditRecord IN (SELECT [Number] FROM "
                               "BTransactions)")
                  .toInt(),
              300);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE NOT ((Payment = 1 AND PaymentType = 'Cash' "
                               "AND AmountMultiplier = -1 AND Account IN ('3000','4001','4003','4003.1')) OR "
                               "(Payment = 0 AND PaymentType IS NULL AND AmountMultiplier = 1 AND Account IN "
                               "('1001','1001.1','1001.2','1004')))")
                  .toInt(),
              0);
    // More than 100 of each kind out of 300 shows that the payment draw falls both ways.
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Payment = 1").toInt(), 100);
    EXPECT_GT(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Payment = 0").toInt(), 100);
    // Amounts must be whole cents between 10 and 1009.99, dates must fall within the 365 days up
    // to today, and SortDate must equal the date.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Amount < 10 OR Amount > 1009.99 OR "
                               "ABS(ROUND(Amount * 100) - Amount * 100) > 1e-6 OR [Date] < '2023-07-01' OR [Date] > '2024-06-30' "
                               "OR [Date] <> SortDate")
                  .toInt(),
              0);
    // The last audit row of each account carries the account's total up to its day.
    QSqlQuery q = Db::exec(db(), "SELECT u.Account, u.NewTotal, t.[Date] FROM UAudit u JOIN BTransactions t ON "
                                 "t.[Number] = u.AuditRecord ORDER BY u.AuditNumber DESC LIMIT 1");
    ASSERT_TRUE(q.next());
    // The latest audit row's NewTotal must equal the ledger's own sum from 1900-01-01 to that
    // row's day; 1e-6 allows for floating-point sums.
    EXPECT_NEAR(q.value(1).toDouble(), GetAccountAmount(db(), q.value(0).toString(), QDate(1900, 1, 1), vb::DateFromSql(q.value(2))),
                1e-6);
}

TEST_F(GeneratorTest, InvoicesTwiceAddTheClientsOnce)
{
    // Two runs on one Generator must not duplicate clients, while their invoices add up to 80.
    Generator gen(seeded(3), [] { return kToday; });
    gen.GenerateInvoices(40);
    gen.GenerateInvoices(40);
    QSqlQuery c = Db::exec(db(), "SELECT [Number], Name FROM BClients ORDER BY [Number]");
    QStringList clients;
    while (c.next()) clients << c.value(0).toString() + "=" + c.value(1).toString();
    // Client numbers are the names in capitals, so "Company c" becomes "COMPANY C".
    EXPECT_EQ(clients, (QStringList{"COMPANY A=Company A", "COMPANY B=Company B", "COMPANY C=Company c",
                                    "COMPANY D=Company D"}));
    EXPECT_EQ(Db::scalar(db(), "SELECT (SELECT COUNT(*) FROM DInvoices) + (SELECT COUNT(*) FROM CInvoices)").toInt(),
              80);
    // Creditor invoices carry their own number, as text, for their reference.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CInvoices WHERE ReferenceNumber <> CAST([Number] AS TEXT)").toInt(), 0);
    for (const char* lines : {"DInvoiceLines", "CInvoiceLines"}) {
        SCOPED_TRACE(lines);
        // The header table is the lines table's first 8 characters plus "s", so "DInvoiceLines"
        // gives "DInvoices".
        const QString header = QString(lines).left(8) + "s";
        // Each invoice has 1 to 7 lines, the range LineCount yields.
        EXPECT_EQ(Db::scalar(db(), QString("SELECT COUNT(*) FROM (SELECT InvoiceNumber, COUNT(*) n FROM %1 GROUP BY "
                                           "InvoiceNumber) WHERE n < 1 OR n > 7").arg(lines))
                      .toInt(),
                  0);
        EXPECT_EQ(Db::scalar(db(), QString("SELECT COUNT(*) FROM %1 WHERE [Number] NOT IN (SELECT InvoiceNumber FROM %2)")
                                       .arg(header, lines))
                      .toInt(),
                  0);
        // Every line takes its header's date, charges 10% GST on a price in the amount range and
        // is still fully due. 'Line _' matches exactly one character, which is enough for line
        // numbers 1 to 7.
        EXPECT_EQ(Db::scalar(db(), QString("SELECT COUNT(*) FROM %1 l JOIN %2 h ON h.[Number] = l.InvoiceNumber WHERE "
                                           "l.[Date] <> h.[Date] OR l.SortDate <> h.[Date] OR l.Tax <> 0.1 OR "
                                           "ABS(l.TotalDue - l.Price * 1.1) > 1e-9 OR l.StillDue <> l.TotalDue OR "
                                           "ABS(l.TaxAmount - l.Price * 0.1) > 1e-9 OR l.Price < 10 OR l.Price > 1009.99 "
                                           "OR l.Description NOT LIKE 'Line _'")
                                       .arg(lines, header))
                      .toInt(),
                  0);
    }
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE Account NOT IN ('1001','1001.1','1001.2','1004')").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CInvoiceLines WHERE Account NOT IN ('3000','4001','4003','4003.1')").toInt(), 0);
    // Generating invoices writes no audit rows.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt(), 0);
}

TEST_F(GeneratorTest, ALineOfPriceOneHundred)
{
    // date, company, debtor, one line, price 100, account.
    Generator gen(sequence({0.0, 0.0, 0.2, 0.0, 0.09, 0.0}), [] { return kToday; });
    // The draw of 0.0 dates the invoice today and picks Company A, and 0.2 makes it a debtor
    // invoice. Then 0.0 gives one line, 0.09 a price of 100 and 0.0 the first receipt account,
    // 1001.
    gen.GenerateInvoices(1);
    QSqlQuery q = Db::exec(db(), "SELECT Price, TotalDue, StillDue, Tax, TaxAmount, Description, Account FROM DInvoiceLines");
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 100.0);
    EXPECT_NEAR(q.value(1).toDouble(), 110.0, 1e-9);
    EXPECT_NEAR(q.value(2).toDouble(), 110.0, 1e-9);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.1);
    EXPECT_NEAR(q.value(4).toDouble(), 10.0, 1e-9);
    EXPECT_EQ(q.value(5).toString(), "Line 1");
    EXPECT_EQ(q.value(6).toString(), "1001");
    EXPECT_FALSE(q.next());
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices").toString(), "COMPANY A");
}

// A line takes its account's GST rate: on an account without GST it charges none.
TEST_F(GeneratorTest, ALineOnAnAccountWithoutGstChargesNone)
{
    // Account 1004 gets a GST-free code, so the line's rate must come from its account.
    Db::exec(db(), "UPDATE BAccounts SET TaxCode = 'FRE' WHERE Account = '1004'");
    // date, company, debtor, one line, price 100, the fourth receipt account (1004).
    Generator gen(sequence({0.0, 0.0, 0.2, 0.0, 0.09, 0.9}), [] { return kToday; });
    gen.GenerateInvoices(1);
    // With no tax, TotalDue and StillDue both equal the price of 100.
    EXPECT_EQ(Db::scalar(db(), "SELECT Account || ' ' || Tax || ' ' || TaxAmount || ' ' || Price || ' ' || TotalDue || ' ' || "
                               "StillDue FROM DInvoiceLines")
                  .toString(),
              "1004 0.0 0.0 100.0 100.0 100.0");
}

TEST_F(GeneratorTest, AccountAmountCountsPlainRowsAndTheAccruedShareOfTheDays)
{
    // Account 501's 7 sits on the same day as the first row of 500 and must never enter 500's
    // totals.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], Account, Amount) VALUES "
                   "(1, '2024-01-10', '500', 100), (2, '2024-02-10', '500', 50), (3, '2024-01-10', '501', 7)");
    // Split: the parent row does not count.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], Account, Amount, HasChildren) VALUES "
                   "(4, '2024-01-15', '500', 999, 1)");
    // Accrued from 26 January up to 4 February at 3 a day: 9 days, 6 of them in January (its
    // 31st included) and 3 in February.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], Account, Amount, Accrued, AccruedFrom, AccruedTo, "
                   "AccruedDaily) VALUES (5, '2024-01-01', '500', 30, 1, '2024-01-26', '2024-02-04', 3)");
    // Row 5's own 30, dated 1 January, does not count; only its 3 a day within the range does, so
    // January is 100 + 18 = 118.
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "500", QDate(2024, 1, 1), QDate(2024, 1, 31)), 100 + 6 * 3);
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "500", QDate(2024, 2, 1), QDate(2024, 2, 29)), 50 + 3 * 3);
    // A one-day range on 10 January holds no accrued day, so only row 1's 100 counts.
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "500", QDate(2024, 1, 10), QDate(2024, 1, 10)), 100);
    // Over the whole span the total is 100 + 50 plus all 9 accrued days (27), giving 177, and the
    // split parent's 999 still never counts.
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "500", QDate(1900, 1, 1), QDate(2024, 12, 31)), 150 + 9 * 3);
    // March has no rows and no accrued days.
    EXPECT_DOUBLE_EQ(GetAccountAmount(db(), "500", QDate(2024, 3, 1), QDate(2024, 3, 31)), 0);
}
