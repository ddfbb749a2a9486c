#include "LedgerFixture.h"

#include "ledger/StatementTotals.h"
#include "ledger/TotalsCarry.h"

#include "platform/Vb.h"

#include <QElapsedTimer>

#include <cstring>
#include <optional>
#include <functional>
#include <sqlite3.h>

using namespace TotalsOptions;

// The totals engine's collecting steps, tax, roll-up and opening balances over the small chart.
class AccountTotalsTest : public LedgerFixture {
protected:
    // Equipment (an asset of no special role), the years from 1 July 2024 and 2025, the second
    // active, with a nil opening typed for every account.
    void twoYears()
    {
        account("5010", "0", 0, "A", "NT");
        Db::exec(db(),
            "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2024-07-01', '2025-06-30', 0), "
            "(2, '2025-07-01', '2026-06-30', 1)");
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) SELECT Account, "
                       "p.[Number], p.PeriodStart, 0 FROM BAccounts, UPeriods AS p");
    }
    // The first year's bank opening, and equipment bought in it.
    void firstYear(double bank, double equipment)
    {
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = '5001' AND [Period] = 1", {bank});
        row("2025-03-05", "5010", equipment, -1);
    }
};

TEST_F(AccountTotalsTest, TaxExclusiveAmountsOfThePeriodAndARowForEveryAccount)
{
    account("4002", "4000", 1, "E", "NT");
    row("2025-03-01", "1001", 60);
    row("2025-03-31", "1001", 50);  // the last day counts
    row("2025-04-01", "1001", 700); // the day after does not
    row("2025-02-28", "1001", 900); // nor the day before
    totals("2025-03-01", "2025-03-31", 0);

    EXPECT_NEAR(value("1001", "RealAmount"), 100, 1e-9);
    EXPECT_NEAR(value("1001", "RealYTD"), 100, 1e-9);
    // An account with nothing has a row of zeros.
    EXPECT_EQ(rowsOf("4002"), 1);
    for (const char* column : kColumns) EXPECT_EQ(value("4002", column), 0.0) << column;
    // Every account of the chart has exactly one row.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZAccountTotals").toInt(),
        Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt());
}

TEST_F(AccountTotalsTest, AssetsAndLiabilitiesTurnTheSignAndSplitParentsNeverCount)
{
    account("5501", "0", 0, "A", "NT");
    row("2025-03-10", "5501", 40, -1);                       // a purchase of an asset: +40
    row("2025-03-10", "1001", 500, 1, {{"HasChildren", 1}}); // a split parent
    row("2025-03-10", "1001", 30, 1, {{"ParentNumber", 2}});
    row("2024-12-10", "1001", 5); // in the year, before the period
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations, "2024-07-01");
    EXPECT_DOUBLE_EQ(value("5501", "Amount"), 40);
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 30);
    EXPECT_DOUBLE_EQ(value("1001", "RealYTD"), 35);
}

TEST_F(AccountTotalsTest, AccrualsCountTheirDaysInThePeriodAndTheYear)
{
    account("4002", "4000", 1, "E", "NT");
    account("4003", "4000", 1, "E", "NT");
    const double d = 3.25;
    accrual("4002", "2025-03-01", "2025-03-31", d); // with ordinary rows too
    row("2025-03-05", "4002", 10);
    accrual("4003", "2025-01-01", "2025-03-31", d, -1); // accruals only: its own row
    accrual("4003", "2025-04-01", "2025-04-30", 100);   // after the period
    totals("2025-03-01", "2025-03-15", KeepTaxInclusive | SkipDerivations, "2025-01-01");

    // The days of 1 to 15 March, the 15th included.
    EXPECT_DOUBLE_EQ(value("4002", "Amount"), 10 + 15 * d);
    EXPECT_DOUBLE_EQ(value("4002", "YTD"), 10 + 15 * d);
    EXPECT_EQ(rowsOf("4003"), 1);
    EXPECT_DOUBLE_EQ(value("4003", "Amount"), -15 * d);
    EXPECT_DOUBLE_EQ(value("4003", "YTD"), -74 * d); // 1 January to 15 March
    EXPECT_DOUBLE_EQ(
        Db::scalar(db(), "SELECT Amount FROM ZAccountTotalsYTD WHERE Account = '4003'").toDouble(), -15 * d);
}

TEST_F(AccountTotalsTest, AccrualsModelLeavesOutInvoicePaymentsAndCountsUnpaidLines)
{
    model("Accruals Accounting");
    account("4002", "4000", 1, "E", "GST");
    row("2025-03-05", "1001", 20, 1, {{"ReferenceCode", "DINVLINE"}});
    row("2025-03-05", "1001", 7);
    line("C", "2025-03-10", "4002", 110, 110, 0.1);
    totals("2025-03-01", "2025-03-31", 3);

    EXPECT_DOUBLE_EQ(value("1001", "Amount"), 7);
    EXPECT_DOUBLE_EQ(value("4002", "Amount"), -110);
    EXPECT_DOUBLE_EQ(value("4002", "AccrualsAmount"), -110);
    EXPECT_NEAR(value("6102", "RealAmount"), -10, 1e-9);
    EXPECT_NEAR(value("6104", "RealAmount"), 10, 1e-9);
}

TEST_F(AccountTotalsTest, AccrualsModelLeavesOutTheReversalOfAPaymentRowOnly)
{
    // A reversal counts unless the row it names is an invoice payment's; one naming no row stays
    // out, as it always has. Unpaid invoice lines count their payments made after the end date.
    model("Accruals Accounting");
    const qint64 payment = row("2025-02-05", "1001", 20, 1, {{"ReferenceCode", "DINVLINE"}});
    const qint64 ordinary = row("2025-02-06", "1001", 5);
    row("2025-03-05", "1001", 20, -1, {{"ReferenceCode", "REV"}, {"ReferenceNumber", payment}});
    row("2025-03-06", "1001", 5, -1, {{"ReferenceCode", "REV"}, {"ReferenceNumber", ordinary}});
    row("2025-03-07", "1001", 3, -1, {{"ReferenceCode", "REV"}, {"ReferenceNumber", QVariant()}});
    row("2025-03-08", "1001", 9);
    const qint64 paidLater = line("D", "2025-03-10", "1001", 40, 10, 0);
    const qint64 after = row("2025-04-02", "5001", 30);
    Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                   "VALUES (?, ?, 1, 30)",
        {paidLater, after});
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations);

    // 9 - 5 of the rows, and the line's 40 invoiced.
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 44);
    // Still due at the end date: the 10 due now and the 30 paid after it.
    EXPECT_DOUBLE_EQ(value("1001", "AccrualsAmount"), 40);
}

// The cash timing reads only accrued rows dated in the year or accrued into it: a payment in the
// year for an accrual that ended before it still moves the bank whole on its date (and clears
// what was owed), one with no accrual end counts by its date alone, and the accruals of earlier
// years move nothing.
TEST_F(AccountTotalsTest, CashTimingCountsAccrualsPaidInTheYearWhenTheyEndedBefore)
{
    account("4002", "4000", 1, "E", "NT");
    account("4003", "4000", 1, "E", "NT");
    account("5005", "0", 0, "A", "NT", "Prepayments");
    rule("4002", "5001", "4002", "C");
    rule("4003", "5001", "4003", "C");
    const auto paid = [&](const QString& date, const QString& account, double amount, const QVariant& from,
                          const QVariant& to) {
        row(date, account, amount, -1,
            {{"Payment", 1}, {"Accrued", 1}, {"AccruedFrom", from}, {"AccruedTo", to}, {"AccruedDaily", amount / 90}});
    };
    paid("2024-08-10", "4002", 300, "2024-01-01", "2024-03-31"); // in arrears: no share in the year
    paid("2024-09-01", "4002", 45, "2024-01-01", QVariant());     // no end: its date alone
    paid("2022-03-01", "4003", 900, "2022-03-01", "2022-05-31"); // an earlier year's
    paid("2019-06-30", "4003", 90, "2019-07-01", "2019-09-28");
    totals("2024-07-01", "2025-06-30", 0);

    EXPECT_DOUBLE_EQ(value("5001", "YTD"), -345);
    EXPECT_DOUBLE_EQ(value("5001", "Amount"), -345);
    EXPECT_DOUBLE_EQ(value("5005", "YTD"), 345);
    EXPECT_DOUBLE_EQ(value("4003", "YTD"), 0);
}

TEST_F(AccountTotalsTest, BasOptionsUnderTheCashModelCountReconciledRowsByTheirReconciledDate)
{
    row("2025-03-05", "1001", 20);                                                           // not reconciled
    row("2025-02-20", "1001", 11, 1, {{"Reconciled", 1}, {"ReconciledDate", "2025-03-02"}}); // in by its date
    row("2025-03-20", "1001", 13, 1, {{"Reconciled", 1}, {"ReconciledDate", "2025-04-02"}}); // out
    line("D", "2025-03-10", "1001", 50, 50, 0.1); // BAS leaves unpaid lines out
    totals("2025-03-01", "2025-03-31", 45);
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 11);
}

TEST_F(AccountTotalsTest, CumulativeBalancesTotalEverythingUpToTheEnd)
{
    account("5501", "0", 0, "A", "NT", "TopLevelNoncurrentAssets");
    account("9001", "0", 0, QVariant(), "NT"); // no report role: counted by neither query
    row("2019-05-01", "5501", 100, -1);
    row("2025-03-10", "5501", 20, -1);
    row("2025-03-10", "9001", 5);
    row("2019-05-01", "1001", 9); // income is not cumulative
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations | CumulativeBalances, "2024-07-01");
    EXPECT_DOUBLE_EQ(value("5501", "Amount"), 120);
    EXPECT_DOUBLE_EQ(value("5501", "YTD"), 120);
    EXPECT_DOUBLE_EQ(value("9001", "Amount"), 0);
    EXPECT_DOUBLE_EQ(value("1001", "YTD"), 0);
}

TEST_F(AccountTotalsTest, DebtorAndCreditorLinesOfOneAccountCountEachOnce)
{
    line("D", "2025-03-10", "1001", 30, 30, 0);
    line("C", "2025-03-11", "1001", 8, 8, 0);
    line("D", "2025-01-10", "1001", 100, 100, 0); // in the year only
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations, "2025-01-01");
    EXPECT_DOUBLE_EQ(value("1001", "Amount"), 22);
    EXPECT_DOUBLE_EQ(value("1001", "AccrualsAmount"), 22);
    EXPECT_DOUBLE_EQ(value("1001", "YTD"), 122);
    EXPECT_DOUBLE_EQ(value("1001", "AccrualsYTD"), 122);
}

TEST_F(AccountTotalsTest, RollUpAddsEachLevelIntoItsParentsDeepestFirst)
{
    account("1001.1", "1001", 2, "I", "NT");
    account("1001.2", "1001", 2, "N", "NT");   // report role N: keeps to itself
    account("1001.3", "1001", 2, "I", "NOPE"); // unknown tax code: not in the account view
    row("2025-03-05", "1001.1", 10);
    row("2025-03-05", "1001.2", 1000);
    row("2025-03-05", "1001.3", 2000);
    row("2025-03-05", "1001", 5 * 1.1);
    row("2025-03-05", "1000", 1.1);
    totals("2025-03-01", "2025-03-31", SkipDerivations);
    EXPECT_NEAR(value("1001", "Amount"), 15, 1e-9);
    EXPECT_NEAR(value("1001", "RealAmount"), 5, 1e-9);
    EXPECT_NEAR(value("1000", "Amount"), 1 + 15, 1e-9);
    EXPECT_NEAR(value("1000", "RealAmount"), 1, 1e-9);
    EXPECT_DOUBLE_EQ(value("1001.3", "Amount"), 2000); // not made tax-exclusive either
}

TEST_F(AccountTotalsTest, SaleOfAssetRollsUpWithoutDerivationsOnly)
{
    account("2000", "0", 0, "I", "NT");
    account("2003", "2000", 1, "N", "NT", "SaleOfAsset");
    row("2025-03-05", "2003", 300);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations);
    EXPECT_DOUBLE_EQ(value("2000", "Amount"), 300);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive);
    EXPECT_DOUBLE_EQ(value("2000", "Amount"), 0);
}

TEST_F(AccountTotalsTest, RetainedEarningsTakeTheProfitAndLossBeforeTheRollUp)
{
    row("2025-03-05", "1001", 100);
    row("2025-03-05", "1000", 20);
    row("2025-03-06", "4001", 30, -1);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations);
    EXPECT_DOUBLE_EQ(value("7004", "RealAmount"), 90);
    EXPECT_DOUBLE_EQ(value("7004", "RealYTD"), 90);
}

// Every opening of a period counts from the period's start, whatever date its row holds (the
// debtors' of the first period and the creditors' of the second are dated later); a typed
// income or expense figure is the year's before the period's rows: in the year to date of every
// run of the period, in the run's own amount only from the period's first day.
TEST_F(AccountTotalsTest, OpeningBalancesOfTheRunsPeriodCountFromItsStartWhateverTheirDate)
{
    Db::exec(db(),
        "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2024-07-01', '2025-06-30', 0), "
        "(2, '2025-07-01', '2026-06-30', 1)");
    Db::exec(db(),
        "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
        "('5001', 2, '2025-07-01', 500), ('7001', 2, '2025-07-01', 0), ('5004', 1, '2024-08-15', 77), "
        "('6001', 2, '2025-09-01', -40), ('1001', 2, '2025-08-15', 300), ('4001', 2, '2025-07-01', -100)");
    const auto proprietors = [&] {
        return Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '7001' AND [Period] = 2").toDouble();
    };
    // A budget's run counts what is typed for the period alone, and leaves the proprietors' figure.
    totals("2025-07-01", "2025-07-31", KeepTaxInclusive | SkipDerivations);
    EXPECT_DOUBLE_EQ(value("5001", "Amount"), 500);
    EXPECT_DOUBLE_EQ(value("5001", "YTD"), 500);
    EXPECT_DOUBLE_EQ(value("6001", "Amount"), -40);
    EXPECT_DOUBLE_EQ(value("1001", "Amount"), 300);
    EXPECT_DOUBLE_EQ(value("5004", "Amount"), 0); // another period's
    EXPECT_DOUBLE_EQ(proprietors(), 0);

    // The statements' run: the debtors typed in the first period are carried into the second,
    // and the proprietors' opening amount is the net of the opening balance sheet less the
    // profit typed.
    for (const char* from : {"2025-07-01", "2025-07-31"}) {
        SCOPED_TRACE(from);
        totals(from, "2025-07-31", StatementTotals::RunOptions(), "2025-07-01");
        EXPECT_DOUBLE_EQ(value("5001", "Amount"), 500);
        EXPECT_DOUBLE_EQ(value("5004", "Amount"), 77);
        EXPECT_DOUBLE_EQ(value("6001", "Amount"), -40);
        EXPECT_DOUBLE_EQ(proprietors(), 537 - 200);
        EXPECT_DOUBLE_EQ(value("7001", "YTD"), 337);
        EXPECT_DOUBLE_EQ(value("1001", "YTD"), 300);
        EXPECT_DOUBLE_EQ(value("4001", "YTD"), -100);
        const bool first = QString(from) == "2025-07-01";
        EXPECT_DOUBLE_EQ(value("1001", "Amount"), first ? 300 : 0);
        EXPECT_DOUBLE_EQ(value("4001", "Amount"), first ? -100 : 0);
        EXPECT_DOUBLE_EQ(value("1000", "Amount"), first ? 300 : 0); // rolled up
    }

    // A run from before the second period reads the first.
    totals("2025-06-30", "2025-07-31", KeepTaxInclusive | SkipDerivations);
    EXPECT_DOUBLE_EQ(value("5001", "Amount"), 0);
    EXPECT_DOUBLE_EQ(value("5004", "Amount"), 77);
    EXPECT_DOUBLE_EQ(value("1001", "Amount"), 0);
}

TEST_F(AccountTotalsTest, APeriodOpensWithItsTypedAmountsWhetherActiveOrNot)
{
    Db::exec(db(),
        "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2025-07-01', '2026-06-30', 0)");
    Db::exec(db(),
        "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
        "('5001', 1, '2025-07-01', 500), ('7001', 1, '2025-07-01', 123)");
    const auto proprietors = [&] {
        return Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '7001'").toDouble();
    };
    // The typed 123 does not balance the bank's 500: the proprietors' opening takes the net.
    totals("2025-07-01", "2025-07-31", 0);
    EXPECT_DOUBLE_EQ(proprietors(), 500);
    EXPECT_DOUBLE_EQ(value("5001", "RealAmount"), 500);

    // Active, but the bank has no opening row for it: nothing opens, nothing is invented.
    Db::exec(db(), "UPDATE UPeriods SET Active = 1");
    Db::exec(db(), "DELETE FROM BOpeningBalances WHERE Account = '5001'");
    totals("2025-07-01", "2025-07-31", 0);
    EXPECT_DOUBLE_EQ(proprietors(), 0);
    EXPECT_DOUBLE_EQ(value("5001", "RealAmount"), 0);
}

TEST_F(AccountTotalsTest, APeriodOpensWithWhatTheOneBeforeHeldOrWhatIsTypedForIt)
{
    // Equipment bought in the first period; the second period has nothing typed.
    twoYears();
    firstYear(1000, 300);
    const auto proprietors = [&] {
        return Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '7001' AND [Period] = 2").toDouble();
    };
    const auto typeOpening = [&](double amount) {
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = '5010' AND [Period] = 2", {amount});
    };
    const auto july = [&] { totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions()); };
    // {what changed, the equipment in July, the proprietors' opening of the second period}
    const struct {
        const char* what;
        std::function<void()> change;
        double equipment, funds;
    } cases[] = {
        {"nothing typed: carried", [] {}, 300, 1300},
        {"a row of the first period written since", [&] { row("2025-04-01", "5010", 200, -1); }, 500, 1500},
        {"a row written by another user",
            [&] {
                QSqlDatabase other = Db::open("CarryOther", env().ConnectionString());
                Db::exec(other, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier) "
                                "VALUES (9001, '2025-05-01', '2025-05-01', '5010', 100, -1)");
                other.close();
            },
            600, 1600},
        {"typed: replaces what was carried", [&] { typeOpening(250); }, 250, 1250},
        {"a typed 0 is nothing typed", [&] { typeOpening(0); }, 600, 1600},
        {"a row written by another user just after the bank's opening was worked out",
            [&] {
                // This connection's own row sets the kept closing aside; the cashbook report's
                // opening of the bank works it out again, and the other user commits right after.
                row("2025-04-02", "5010", 50, -1);
                const auto before = TotalsCarry::SetAfterOpeningCommitted([&] {
                    QSqlDatabase other = Db::open("CarryOther", env().ConnectionString());
                    Db::exec(other, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier) "
                                    "VALUES (9002, '2025-05-02', '2025-05-02', '5010', 100, -1)");
                    other.close();
                });
                EXPECT_DOUBLE_EQ(TotalsCarry::Opening(db(), "Tester", "5001", QDate(2025, 7, 1)), 1000);
                TotalsCarry::SetAfterOpeningCommitted(before);
            },
            750, 1750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        july();
        EXPECT_DOUBLE_EQ(value("5010", "RealAmount"), c.equipment);
        EXPECT_DOUBLE_EQ(value("5001", "RealAmount"), 1000);
        EXPECT_DOUBLE_EQ(proprietors(), c.funds);
        EXPECT_DOUBLE_EQ(value("7001", "RealAmount"), c.funds);
    }
    QSqlDatabase::removeDatabase("CarryOther");
    // The first period reads its own: its typed bank and its rows.
    totals("2024-07-01", "2025-06-30", StatementTotals::RunOptions());
    EXPECT_DOUBLE_EQ(value("5010", "RealAmount"), 750);
    EXPECT_DOUBLE_EQ(value("5001", "RealAmount"), 1000);
}

// Every kind of save, then the next report: it equals, figure by figure, what a connection that
// kept nothing gives for the same dates, in both models. The closings of the periods before (kept
// from the report before the save) stay kept through a save that cannot change them (a row dated
// in the year, a Details text, an opening typed for the year, a payment of the year's own line, the
// model changed and changed back) and are worked out again after one that can; another user's
// commit of any save sets everything aside, and of a save that writes no table of the books leaves
// the closings kept in the file to be taken. After each report a new connection (the program
// started again) takes the closings it kept in the file, and gives the same figures.
TEST_F(AccountTotalsTest, TheReportAfterEverySaveIsAFreshConnectionsFigureByFigure)
{
    threeYearsOfBooks();
    // A cash drawer, which holds takings until their banking's day.
    account("5003", "0", 0, "A", "NT", "RetainedCash");
    Db::exec(db(), "INSERT INTO MTimesheets ([Number], [Date]) VALUES (1, '2024-06-01')");
    // The rows and lines the saves below change, made afresh for each round of them.
    qint64 yearRow = 0, julyRow = 0, mayRow = 0, firstYearRow = 0, earlierLine = 0, yearLine = 0, banking = 0, reversed = 0,
           earlyBanking = 0, paidLine = 0, paidRow = 0, paidAhead = 0, movedBill = 0, deletedBill = 0, billInvoice = 0;
    qint64 invoices = 100;
    // A patient's invoice of a line on 1001 paid whole at the desk in cash on the day, as the
    // payment posting writes it (a "DINV" row with a "DINVLINE" row beneath it, allocated to the
    // line), with the invoice's bill: the drawer's takings until banked. Its invoice's number.
    const auto paidInCash = [&](const QString& day, double amount) {
        const qint64 invoice = ++invoices;
        const qint64 l = line("D", day, "1001", amount, 0, 0.1);
        Db::exec(db(), "UPDATE DInvoiceLines SET InvoiceNumber = ? WHERE LineNumber = ?", {invoice, l});
        const qint64 parent = row(day, "5001", amount, 1,
            {{"ReferenceCode", "DINV"}, {"ReferenceNumber", invoice}, {"HasChildren", 1}, {"PaymentType", "Cash"}});
        const qint64 child = row(day, "1001", amount, 1,
            {{"ParentNumber", parent}, {"ReferenceCode", "DINVLINE"}, {"ReferenceNumber", l}, {"PaymentType", "Cash"}});
        Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (?, ?, ?, ?)",
            {l, child, invoice, amount});
        return invoice;
    };
    const auto billOf = [&](qint64 invoice) {
        const qint64 bill = invoice + 500;
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, InvoiceNumber, Posted) "
                       "VALUES (?, 1, 1, 0, ?, 1)",
            {bill, invoice});
        return bill;
    };
    const auto targets = [&] {
        // Takings of the year before banked in the year; a payment's row of the year whose
        // reversal is dated in the year before.
        banking = row("2024-07-05", "5001", 0, 1, {{"ReferenceCode", "BANK"}, {"HasChildren", 1}});
        row("2024-06-28", "1001", 35, 1,
            {{"ParentNumber", banking}, {"BankedDate", "2024-07-05"}, {"CashDraw", 1}, {"PaymentType", "Cash"}});
        reversed = row("2024-08-01", "1001", 40, 1, {{"ReferenceCode", "DINV"}});
        row("2024-06-20", "1001", 40, -1, {{"ReferenceCode", "REV"}, {"ReferenceNumber", reversed}});
        // A banking of the year before; a line of the year before paid in the year.
        earlyBanking = row("2024-06-25", "5001", 0, 1, {{"ReferenceCode", "BANK"}, {"HasChildren", 1}});
        paidLine = line("D", "2024-04-05", "1001", 220, 120, 0.1);
        paidRow = row("2024-08-08", "1001", 100, 1, {{"ReferenceCode", "DINVLINE"}});
        Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                       "VALUES (?, ?, 1, 100)",
            {paidLine, paidRow});
        // A line of the year paid ahead in the year before.
        paidAhead = line("D", "2024-09-15", "1001", 90, 0, 0.1);
        Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                       "VALUES (?, ?, 1, 90)",
            {paidAhead, row("2024-06-10", "1001", 90, 1, {{"ReferenceCode", "DINVLINE"}})});
        yearRow = row("2025-01-20", "4001", 44.4, -1, {{"Payment", 1}});
        julyRow = row("2024-07-02", "1001", 55.5);
        mayRow = row("2024-05-02", "1001", 66.6);
        firstYearRow = row("2022-09-02", "4001", 11.1, -1, {{"Payment", 1}});
        earlierLine = line("D", "2024-03-05", "1001", 440, 440, 0.1);
        yearLine = line("D", "2024-12-05", "1001", 550, 550, 0.1);
        // Patients' invoices of the first year paid in cash at the desk, with their bills.
        movedBill = billOf(paidInCash("2023-03-10", 88));
        billInvoice = paidInCash("2023-03-14", 77);
        deletedBill = billOf(billInvoice);
    };
    qint64 next = 9000;
    // A payment dated `day` of `amount` on a line, with its cashbook row, as the payment screen
    // writes it; and its deletion.
    const auto pay = [&](QSqlDatabase on, qint64 l, const QString& day, double amount) {
        const qint64 n = ++next;
        Db::exec(on, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier, ReferenceCode) "
                     "VALUES (?, ?, ?, '1001', ?, 1, 'DINVLINE')",
            {n, day, day, amount});
        Db::exec(on, "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (?, ?, 1, ?)",
            {l, n, amount});
        Db::exec(on, "UPDATE DInvoiceLines SET StillDue = StillDue - ? WHERE LineNumber = ?", {amount, l});
        return n;
    };
    const auto unpay = [&](QSqlDatabase on, qint64 l, qint64 n) {
        const double amount = Db::scalar(on, "SELECT Amount FROM DInvoicePayments WHERE TransactionNumber = ?", {n}).toDouble();
        Db::exec(on, "DELETE FROM DInvoicePayments WHERE TransactionNumber = ?", {n});
        Db::exec(on, "DELETE FROM BTransactions WHERE [Number] = ?", {n});
        Db::exec(on, "UPDATE DInvoiceLines SET StillDue = StillDue + ? WHERE LineNumber = ?", {amount, l});
    };
    qint64 payment = 0;
    const auto insert = [&](QSqlDatabase on, const QString& day, const QString& account, double amount,
                            const QString& more = QString(), const QVariantList& values = {}) {
        Db::exec(on, QStringLiteral("INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier%1) "
                                    "VALUES (?, ?, ?, ?, ?, -1%2)")
                         .arg(more.isEmpty() ? QString() : ", " + more,
                             QString(", ?").repeated(int(values.size()))),
            QVariantList{++next, day, day, account, amount} + values);
    };
    const struct {
        const char* what;
        std::function<void(QSqlDatabase)> save;
        bool keeps; // the closings before the year stay kept (this connection's own save)
        bool books = true; // changes what a closing reads (else the closings kept in the file stay good)
    } saves[] = {
        {"a row of the year inserted", [&](QSqlDatabase on) { insert(on, "2025-02-10", "4001", 33.3); }, true},
        {"a row of the year changed",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE BTransactions SET Amount = Amount + 5 WHERE [Number] = ?", {yearRow}); },
            true},
        {"a row of the year deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM BTransactions WHERE [Number] = ?", {yearRow}); }, true},
        {"a row of the year moved back across the year's start",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE BTransactions SET [Date] = '2024-06-28' WHERE [Number] = ?", {julyRow}); },
            false},
        {"a row of the year before moved into the year",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE BTransactions SET [Date] = '2024-07-03' WHERE [Number] = ?", {mayRow}); },
            false},
        {"a banking of the year of takings of the year before deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM BTransactions WHERE [Number] = ?", {banking}); }, false},
        {"a payment's row of the year reversed in the year before deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM BTransactions WHERE [Number] = ?", {reversed}); }, false},
        {"takings of the year on a banking of the year before",
            [&](QSqlDatabase on) {
                insert(on, "2024-07-10", "1001", -15, "ParentNumber, BankedDate, CashDraw, PaymentType",
                    {earlyBanking, "2024-07-12", 1, "Cash"});
            },
            false},
        {"the cashbook row of a payment in the year of a line of the year before deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM BTransactions WHERE [Number] = ?", {paidRow}); }, false},
        {"a credit in the year of a line of the year before",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Account, TotalDue, "
                             "StillDue, Tax, Credit, CreditedLineNumber) VALUES (?, 1, '2024-09-01', '2024-09-01', '1001', "
                             "-50, -50, 0.1, 1, ?)",
                    {++next, paidLine});
            },
            false},
        {"a line of the year paid ahead in the year before deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM DInvoiceLines WHERE LineNumber = ?", {paidAhead}); }, false},
        {"the Details of a row of the first year",
            [&](QSqlDatabase on) {
                Db::exec(on, "UPDATE BTransactions SET Details = 'Changed', Timestamp = '2025-01-01' WHERE [Number] = ?",
                    {firstYearRow});
            },
            true, false},
        {"a row of the first year inserted", [&](QSqlDatabase on) { insert(on, "2022-10-10", "4001", 22.2); }, false},
        {"an accrual of the year inserted",
            [&](QSqlDatabase on) {
                insert(on, "2025-01-05", "1001", 0, "Accrued, AccruedFrom, AccruedTo, AccruedDaily",
                    {1, "2025-01-05", "2025-04-30", 2.35});
            },
            false},
        {"an accrued refund of the year on an account accrued before",
            [&](QSqlDatabase on) {
                insert(on, "2025-02-05", "4001", 0, "Accrued, AccruedFrom, AccruedTo, AccruedDaily, Payment",
                    {1, "2025-02-05", "2025-05-31", 0.77, 0});
            },
            false},
        {"a payment in the year of a line of the year before",
            [&](QSqlDatabase on) { payment = pay(on, earlierLine, "2024-09-10", 140); }, false},
        {"that payment deleted", [&](QSqlDatabase on) { unpay(on, earlierLine, payment); }, false},
        {"a payment in the year of a line of the year",
            [&](QSqlDatabase on) { payment = pay(on, yearLine, "2025-01-10", 150); }, true},
        {"that payment deleted too", [&](QSqlDatabase on) { unpay(on, yearLine, payment); }, true},
        {"a line of the year",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Account, TotalDue, "
                             "StillDue, Tax) VALUES (?, 1, '2025-03-03', '2025-03-03', '4001', 99, 99, 0.1)",
                    {++next});
            },
            true},
        {"a bill of an invoice paid in cash in the first year moved to an invoice of nothing paid",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE MBills SET InvoiceNumber = ? WHERE [Number] = ?", {++invoices, movedBill}); },
            false},
        {"a bill of an invoice paid in cash in the first year deleted",
            [&](QSqlDatabase on) { Db::exec(on, "DELETE FROM MBills WHERE [Number] = ?", {deletedBill}); }, false},
        {"a bill of that invoice made again",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, InvoiceNumber, Posted) "
                             "VALUES (?, 1, 2, 0, ?, 1)",
                    {++next, billInvoice});
            },
            false},
        {"an opening typed for the year",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT OR REPLACE INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
                             "('5101', 3, '2024-07-01', ?)",
                    {400 + next++});
            },
            true},
        {"an opening typed for the year before",
            [&](QSqlDatabase on) {
                Db::exec(on, "INSERT OR REPLACE INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
                             "('5004', 2, '2023-07-01', ?)",
                    {300 + next++});
            },
            false},
        {"an account's tax code",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE BAccounts SET TaxCode = CASE WHEN TaxCode = 'FRE' THEN 'NT' ELSE 'FRE' END WHERE Account = '4001'"); }, false},
        {"an account's posting rule",
            [&](QSqlDatabase on) { Db::exec(on, "UPDATE BAccountRules SET DebitMultiplier = DebitMultiplier + 0.25 WHERE Account = '4001'"); },
            false},
        {"the model changed and changed back",
            [&](QSqlDatabase on) {
                const QString was = Db::scalar(on, "SELECT Value FROM USettings WHERE Name = 'AccountingModel'").toString();
                for (const QString& m : {was == "Cash Accounting" ? QStringLiteral("Accruals Accounting") : QStringLiteral("Cash Accounting"), was})
                    Db::exec(on, "UPDATE USettings SET Value = ? WHERE Name = 'AccountingModel'", {m});
            },
            true, false},
    };
    // Counts the closings the next report works out.
    const auto closingsWorkedOutBy = [&](const std::function<void()>& report, QSqlDatabase on) {
        return closingsWorkedOut(statementsSent(on, report));
    };
    const struct {
        const char* what;
        QString from, to;
        int options;
    } reports[] = {{"the year", "2024-07-01", "2025-06-30", 0}, {"March", "2025-03-01", "2025-03-31", StatementTotals::RunOptions()}};
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        model(m);
        for (const bool another : {false, true}) {
            targets();
            for (const auto& s : saves) {
                SCOPED_TRACE(std::string(m) + (another ? ", another user's commit: " : ": ") + s.what);
                totals(reports[0].from, reports[0].to, reports[0].options, "2024-07-01"); // the closings before the year kept
                if (another) {
                    QSqlDatabase other = Db::open("SaveOther", env().ConnectionString());
                    s.save(other);
                    other.close();
                } else {
                    s.save(db());
                }
                for (const auto& r : reports) {
                    SCOPED_TRACE(r.what);
                    const int workedOut = closingsWorkedOutBy([&] { totals(r.from, r.to, r.options, "2024-07-01"); }, db());
                    // Another user's commit that changes nothing a closing reads (no table of the
                    // books, or a column no figure reads) leaves the closings kept in the file
                    // good: they are taken from there.
                    if (&r == &reports[0]) {
                        if (s.keeps && (!another || !s.books)) EXPECT_EQ(workedOut, 0);
                        else EXPECT_GT(workedOut, 0);
                    }
                    const QStringList mine = figures("Tester");
                    {
                        // A new connection (the program started again) takes the closings this
                        // report kept in the file, stored under the books as they are now.
                        QSqlDatabase stored = Db::open("SaveStored", env().ConnectionString());
                        EXPECT_EQ(closingsWorkedOutBy([&] {
                            CalculateAccountTotals(stored, "Stored", QDate(2024, 7, 1), QDate::fromString(r.from, Qt::ISODate),
                                QDate::fromString(r.to, Qt::ISODate), r.options);
                        }, stored), 0);
                        stored.close();
                    }
                    QSqlDatabase::removeDatabase("SaveStored");
                    EXPECT_EQ(mine, figures("Stored"));
                    {
                        QSqlDatabase fresh = Db::open("SaveFresh", env().ConnectionString());
                        forgetStoredClosings(fresh);
                        CalculateAccountTotals(fresh, "Fresh", QDate(2024, 7, 1), QDate::fromString(r.from, Qt::ISODate),
                            QDate::fromString(r.to, Qt::ISODate), r.options);
                        fresh.close();
                    }
                    QSqlDatabase::removeDatabase("SaveFresh");
                    EXPECT_EQ(mine, figures("Fresh"));
                }
            }
        }
        QSqlDatabase::removeDatabase("SaveOther");
    }
}

// The closings kept in the file for the next process: a new connection (the program started
// again) takes them while the books are as they were when they were stored, and works them out
// again after any write to a table of the books, even one by a connection that knows nothing of
// the program; a closing stored by another layout of the figures, or under the other accounting
// model, is never taken. Each report equals, figure by figure, one worked out from the rows alone.
TEST_F(AccountTotalsTest, AClosingKeptInTheFileIsTakenOnlyWhileTheBooksAreAsTheyWere)
{
    threeYearsOfBooks();
    const QString path = env().ConnectionString();
    // A new connection's report of the year as the user: how many closings it worked out (each
    // begins by finding the period before). fromRows: the closings kept in the file taken off first.
    const auto report = [&](const QString& user, bool fromRows = false) {
        int workedOut = 0;
        {
            QSqlDatabase on = Db::open("StoredNew", path);
            if (fromRows) forgetStoredClosings(on);
            workedOut = closingsWorkedOut(statementsSent(on, [&] {
                CalculateAccountTotals(on, user, QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
            }));
            on.close();
        }
        QSqlDatabase::removeDatabase("StoredNew");
        return workedOut;
    };
    // A statement on a connection of SQLite's own, which knows nothing of the program.
    const auto plainSql = [&](const char* sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    };
    const auto stored = [&](const QString& model) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM ZCarriedClosings WHERE Model = ? AND Stamp = (SELECT Stamp FROM UBooksStamp)",
            {model}).toInt();
    };
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(m);
        const QString kept = QString::fromLatin1(m).startsWith("Cash") ? QStringLiteral("cash") : QStringLiteral("accruals");
        const QString other = kept == "cash" ? QStringLiteral("accruals") : QStringLiteral("cash");
        model(m);
        // The program's report keeps in the file the closing each of the three periods opens with
        // (the first's, of nothing before it, too).
        totals("2024-07-01", "2025-06-30", 0);
        EXPECT_EQ(stored(kept), 3);
        EXPECT_EQ(report("Stored"), 0);
        EXPECT_GT(report("Rows", true), 0);
        EXPECT_EQ(figures("Stored"), figures("Rows"));
        EXPECT_EQ(figures("Stored"), figures("Tester"));

        // A row of the first year changed by a connection of SQLite's own: worked out again.
        plainSql("UPDATE BTransactions SET Amount = Amount + 7.77 WHERE [Number] = (SELECT MIN([Number]) FROM BTransactions "
                 "WHERE [Date] < '2023-07-01' AND Account = '1001')");
        EXPECT_EQ(stored(kept), 0);
        EXPECT_GT(report("Stored"), 0);
        EXPECT_GT(report("Rows", true), 0);
        EXPECT_EQ(figures("Stored"), figures("Rows"));
        EXPECT_NE(figures("Stored"), figures("Tester"));

        // The year's closing stored with the figures of the year before's (as if it were wrong):
        // taken as it stands while the stamp, the schema and the layout are the ones it was stored
        // under, which shows it is taken ...
        EXPECT_EQ(stored(kept), 3);
        Db::exec(db(), "UPDATE ZCarriedClosings SET Figures = (SELECT b.Figures FROM ZCarriedClosings AS b WHERE b.Model = ? "
                       "AND b.PeriodStart = '2023-07-01') WHERE Model = ? AND PeriodStart = '2024-07-01'",
            {kept, kept});
        EXPECT_EQ(report("Stored"), 0);
        EXPECT_NE(figures("Stored"), figures("Rows"));
        // ... and never when an earlier layout of the figures stored it.
        Db::exec(db(), "UPDATE ZCarriedClosings SET Layout = Layout - 1 WHERE Model = ? AND PeriodStart = '2024-07-01'", {kept});
        EXPECT_GT(report("Stored"), 0);
        EXPECT_EQ(figures("Stored"), figures("Rows"));

        // Only the other model's closings kept: not taken.
        totals("2024-07-01", "2025-06-30", 0);
        model(kept == "cash" ? "Accruals Accounting" : "Cash Accounting");
        totals("2024-07-01", "2025-06-30", 0);
        model(m);
        Db::exec(db(), "DELETE FROM ZCarriedClosings WHERE Model = ?", {kept});
        EXPECT_EQ(stored(other), 3);
        EXPECT_GT(report("Stored"), 0);
        EXPECT_GT(report("Rows", true), 0);
        EXPECT_EQ(figures("Stored"), figures("Rows"));
    }
}

// The user's own save and then the file closed (the end of a day's data entry): the closings the
// connection still keeps are stored under the stamp the save moved, so the next process takes them
// rather than working them out; those the save may change are set aside first and worked out by
// the next process. Another user's commit after the save, or a file another user holds as it
// closes, leaves nothing stored under the stamp (nor a wait, nor a message). Whatever the case, the
// next process's report equals, figure by figure, one worked out from the rows alone.
TEST_F(AccountTotalsTest, ASaveAndThenClosingTheFileLeaveTheNextProcessClosingsOnlyOfTheBooksAsTheyAre)
{
    // Waits for another user are long (the connection opened again with them): a close that
    // waited for one would stand out.
    services.waits.busyTimeoutMs = 60000;
    env().CloseConnection();
    threeYearsOfBooks();
    // As the program registers it.
    services.commands.add(CommandKeys::DataFileClosing, TotalsCarry::StoreKept);
    const QString path = env().ConnectionString();
    qint64 next = 9000;
    const auto insert = [&](QSqlDatabase on, const QString& day) {
        Db::exec(on, "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier, Payment) "
                     "VALUES (?, ?, ?, '4001', 21.5, -1, 1)",
            {++next, day, day});
    };
    // The closings stored under the stamp the file has now, of the model of the case.
    QString kept;
    const auto storedNow = [&] {
        return Db::scalar(db(), "SELECT COUNT(*) FROM ZCarriedClosings WHERE Model = ? AND Stamp = (SELECT Stamp FROM UBooksStamp)",
            {kept}).toInt();
    };
    // A new process's report of the year (user "Next"), and the same from the rows alone ("Fresh"):
    // how many closings the first worked out.
    const auto nextProcess = [&] {
        int workedOut = 0;
        for (const char* user : {"Next", "Fresh"}) {
            QSqlDatabase on = Db::open("NextProcess", path);
            if (std::strcmp(user, "Fresh") == 0) forgetStoredClosings(on);
            const int n = closingsWorkedOut(statementsSent(on, [&] {
                CalculateAccountTotals(on, user, QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0);
            }));
            if (std::strcmp(user, "Next") == 0) workedOut = n;
            on.close();
        }
        QSqlDatabase::removeDatabase("NextProcess");
        return workedOut;
    };
    const struct {
        const char* what;
        const char* ownSave;   // the day of a row the user saves (none: no save)
        const char* otherSave; // the day of a row another user saves after it, before the close
        bool holds;            // another user holds the file as it closes
        int stored;            // closings stored under the stamp the file has once closed
    } cases[] = {
        {"a row of the year", "2025-02-10", nullptr, false, 3},
        {"a row of the first year", "2022-10-10", nullptr, false, 1},
        {"a row of the year, then another user's row of the first year", "2025-02-10", "2022-10-12", false, 0},
        {"a row of the year, then another user's row of the year", "2025-02-10", "2025-02-12", false, 0},
        {"a row of the year, the file held by another user as it closes", "2025-02-10", nullptr, true, 0},
        {"no save", nullptr, nullptr, false, 3},
    };
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        model(m);
        kept = QString::fromLatin1(m).startsWith("Cash") ? QStringLiteral("cash") : QStringLiteral("accruals");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m) + ": " + c.what);
            // The user logs in and reports the year: the three closings worked out and kept (the
            // file keeps none), and stored under the stamp as it is.
            forgetStoredClosings(db());
            env().CloseConnection();
            totals("2024-07-01", "2025-06-30", 0);
            ASSERT_EQ(storedNow(), 3);
            if (c.ownSave) insert(db(), c.ownSave);
            QSqlDatabase other = Db::open("OtherUser", path);
            if (c.otherSave) insert(other, c.otherSave);
            if (c.holds) Db::exec(other, "BEGIN IMMEDIATE");
            QElapsedTimer closing;
            closing.start();
            env().CloseConnection();
            EXPECT_LT(closing.elapsed(), services.waits.busyTimeoutMs / 2);
            if (c.holds) Db::exec(other, "ROLLBACK");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("OtherUser");
            EXPECT_EQ(storedNow(), c.stored);
            const int workedOut = nextProcess();
            if (c.stored == 3) EXPECT_EQ(workedOut, 0);
            else EXPECT_GT(workedOut, 0);
            EXPECT_EQ(figures("Next"), figures("Fresh"));
        }
    }
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// An accrued row of the later year, a receipt on an expense account whose accrued payment runs
// from the year before into it: the cash timing of the year before counts it among its accounts'
// groups of accrued rows (it reaches the year), which moves a cent of the account's GST between
// the prepayments and the GST accounts. The closing kept before the row is written is set aside
// with it: the next report is a fresh connection's, to the cent.
TEST_F(AccountTotalsTest, AnAccruedRowOfTheYearSetsAsideTheClosingsItReaches)
{
    account("5201", "0", 0, "A", "NT", "Prepayments");
    account("6201", "0", 0, "L", "NT", "IncomeInAdvance");
    rule("4001", "5001", "4001", "C");
    Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2023-07-01', '2024-06-30', 0), "
                   "(2, '2024-07-01', '2025-06-30', 1)");
    row("2023-09-05", "4001", 130.23, -1, {{"Payment", 1}});
    const qint64 paid = accrual("4001", "2024-03-01", "2024-09-30", 1.832, -1);
    Db::exec(db(), "UPDATE BTransactions SET Payment = 1, Amount = 392.048 WHERE [Number] = ?", {paid});
    const auto july = [&](QSqlDatabase on, const QString& user) {
        CalculateAccountTotals(on, user, QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2024, 7, 31), StatementTotals::RunOptions());
    };
    july(db(), "Tester"); // the first year's closing kept
    accrual("4001", "2024-08-01", "2024-10-31", 0.77, -1);
    july(db(), "Tester");
    {
        QSqlDatabase fresh = Db::open("AccruedFresh", env().ConnectionString());
        forgetStoredClosings(fresh);
        july(fresh, "Fresh");
        fresh.close();
    }
    QSqlDatabase::removeDatabase("AccruedFresh");
    for (const char* account : {"5001", "5201", "6201", "6101", "6102"})
        EXPECT_DOUBLE_EQ(value(account, "RealYTD"), value(account, "RealYTD", "Fresh")) << account;
}

TEST_F(AccountTotalsTest, TheBanksOpeningIsReadWhileAnotherUserSaves)
{
    // Another user holds the write lock (a save in progress): the bank's opening typed, or carried
    // and already kept, answers without waiting for it.
    twoYears();
    firstYear(1000, 300);
    totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions()); // the closing kept
    QSqlDatabase other = Db::open("OpeningOther", env().ConnectionString());
    std::optional<NoWait> noWait(std::in_place, db()); // a wait for the lock fails at once
    const struct {
        const char* what;
        double typed, opening;
    } cases[] = {{"carried and kept", 0, 1000}, {"typed", 1234, 1234}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = '5001' AND [Period] = 2", {c.typed});
        if (c.typed == 0) totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions());
        Db::exec(other, "BEGIN IMMEDIATE");
        double opening = -1;
        EXPECT_NO_THROW(opening = TotalsCarry::Opening(db(), "Tester", "5001", QDate(2025, 7, 1)));
        EXPECT_DOUBLE_EQ(opening, c.opening);
        Db::exec(other, "ROLLBACK");
    }
    noWait.reset();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("OpeningOther");
}

TEST_F(AccountTotalsTest, AnotherFileLoadedUnderTheSameConnectionOpensWithItsOwnCarriedFigures)
{
    // Two files of the same two periods, their first periods' bank and equipment differing.
    twoYears();
    env().CloseConnection();
    ASSERT_TRUE(QFile::copy(path("Test.qvdata"), path("Second.qvdata")));
    const struct {
        const char* file;
        double bank, equipment;
    } files[] = {{"Test", 1000, 300}, {"Second", 2000, 700}, {"Test", 1000, 300}};
    for (const auto& f : {files[0], files[1]}) {
        env().setDataFile(f.file);
        firstYear(f.bank, f.equipment);
        totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions()); // writes the proprietors' opening
    }
    // The program loads each in turn, closing the one before, and reports the second period's
    // July: nothing typed there, so each opens at what its own first period held. Neither
    // connection writes a row, so only the connection itself tells the files apart.
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        env().CloseConnection();
        env().setDataFile(f.file);
        totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions());
        EXPECT_DOUBLE_EQ(value("5001", "RealAmount"), f.bank);
        EXPECT_DOUBLE_EQ(value("5010", "RealAmount"), f.equipment);
        EXPECT_DOUBLE_EQ(value("7001", "RealAmount"), f.bank + f.equipment);
    }
}

TEST_F(AccountTotalsTest, ATrialRunRolledBackKeepsThePeriodBeforesClosingForTheRunsAfterIt)
{
    // The read-ahead's run of a day, rolled back, works out the first period's closing; the
    // user's report after it takes that closing as it stands.
    twoYears();
    firstYear(1000, 300);
    ASSERT_TRUE(TryAccountTotals(db(), "Tester", QDate(2025, 7, 31), 0));
    QStringList sent;
    sqlite3* h = Db::handleOf(db());
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, [](unsigned, void* context, void*, void* sql) -> int {
        static_cast<QStringList*>(context)->append(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    }, &sent);
    totals("2025-07-01", "2025-07-31", StatementTotals::RunOptions());
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    // The closing's run starts by finding the period before.
    EXPECT_EQ(sent.filter("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart <").size(), 0);
    EXPECT_DOUBLE_EQ(value("5010", "RealAmount"), 300);
    EXPECT_DOUBLE_EQ(value("7001", "RealAmount"), 1300);
}

TEST_F(AccountTotalsTest, PayrollAgainstItsProvisionsAndCompanyTaxBelowTheLine)
{
    account("4020", "4000", 1, "E", "NT", "Wages");
    account("6201", "0", 0, "L", "NT", "ProvisionForPAYG");
    account("6203", "0", 0, "N", "NT", "PAYGTax");
    account("4901", "0", 0, "B", "NT", "CompanyTax");
    account("6301", "0", 0, "L", "NT", "ProvisionForTax");
    row("2025-03-05", "4020", 1000, -1); // wages paid: -1000
    row("2025-03-05", "6201", 200, -1);  // withheld into the provision: +200 (a liability)
    row("2025-03-06", "6203", 50, 1);    // tax paid to the office: +50
    row("2025-03-07", "4901", 70, -1);   // company tax: -70
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations);
    EXPECT_DOUBLE_EQ(value("4020", "Amount"), -1200); // less |provision|
    EXPECT_DOUBLE_EQ(value("6201", "Amount"), -250);  // turned round, less the tax paid
    // A company tax instalment is the year's tax: it stays on its own account, below the line,
    // and the provision for income tax is not moved by it.
    EXPECT_DOUBLE_EQ(value("4901", "Amount"), -70);
    EXPECT_DOUBLE_EQ(value("6301", "Amount"), 0);

    totals("2025-03-01", "2025-03-31", KeepTaxInclusive | SkipDerivations | SkipPayrollProvisions | SkipWagesNetting);
    EXPECT_DOUBLE_EQ(value("4020", "Amount"), -1000);
    EXPECT_DOUBLE_EQ(value("6201", "Amount"), 200);
}

TEST_F(AccountTotalsTest, WagesReversedInALaterRangeGiveBackTheirGross)
{
    account("4020", "4000", 1, "E", "NT", "Wages");
    account("6201", "0", 0, "L", "NT", "ProvisionForPAYG");
    // February's wages (1,000 paid, 200 withheld) reversed in March.
    row("2025-02-05", "4020", 1000, -1);
    row("2025-02-05", "6201", 200, -1);
    row("2025-03-05", "4020", 1000, 1);
    row("2025-03-05", "6201", 200, 1);
    // {from, wages}: February's gross, March's gross given back, both together nothing.
    const std::pair<const char*, double> ranges[] = {{"2025-02-01", -1200}, {"2025-03-01", 1200}};
    for (const auto& [from, wages] : ranges) {
        totals(from, QDate::fromString(from, Qt::ISODate).addMonths(1).addDays(-1).toString(Qt::ISODate),
            KeepTaxInclusive | SkipDerivations | SkipPayrollProvisions);
        EXPECT_DOUBLE_EQ(value("4020", "Amount"), wages) << from;
    }
    totals("2025-02-01", "2025-03-31", KeepTaxInclusive | SkipDerivations | SkipPayrollProvisions);
    EXPECT_DOUBLE_EQ(value("4020", "Amount"), 0);
}

TEST_F(AccountTotalsTest, UserNamesAndCodesAreBoundNotPasted)
{
    const QString user = QStringLiteral("O\"Brien' --");
    account("10\"'01", "1000", 1, "I", "NT");
    row("2025-03-05", "10\"'01", 12);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive, QString(), user);
    EXPECT_DOUBLE_EQ(value("10\"'01", "RealAmount", user), 12);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZAccountTotals WHERE Username <> ?", {user}).toInt(), 0);
}

TEST_F(AccountTotalsTest, AFailedRunRollsBackAndLeavesThePreviousResults)
{
    Db::exec(db(),
        "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2025-07-01', '2026-06-30', 1)");
    Db::exec(db(),
        "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
        "('5001', 1, '2025-07-01', 500), ('7001', 1, '2025-07-01', 0)");
    row("2025-07-05", "1001", 11);
    totals("2025-07-01", "2025-07-31", 0);
    const QStringList before = dump("ZAccountTotals");
    const QStringList beforeStaging = dump("ZAccountTotalsYTD");

    // A later step fails: the rows the run has written by then must not stay.
    row("2025-07-06", "1001", 22);
    Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = 600 WHERE Account = '5001'");
    Db::exec(db(),
        "CREATE TEMP TRIGGER fail AFTER UPDATE ON main.BOpeningBalances BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(totals("2025-07-01", "2025-07-31", 0), DbError);
    EXPECT_FALSE(Db::inTransaction(db()));
    EXPECT_EQ(dump("ZAccountTotals"), before);
    EXPECT_EQ(dump("ZAccountTotalsYTD"), beforeStaging);
    Db::exec(db(), "DROP TRIGGER temp.fail");
}

TEST_F(AccountTotalsTest, ARunJoinsTheCallersTransaction)
{
    row("2025-03-05", "1001", 11);
    {
        Transaction outer(db());
        totals("2025-03-01", "2025-03-31", KeepTaxInclusive);
        EXPECT_TRUE(Db::inTransaction(db()));
        outer.rollback();
    }
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM ZAccountTotals").toInt(), 0);
}

TEST_F(AccountTotalsTest, ARunAfterTheDataFileIsOpenedAgainCountsItsRowsAfresh)
{
    // The engine keeps its statements prepared between runs; closing the connection must not
    // leave it running ones the close has let go of.
    row("2025-03-05", "1001", 11);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive);
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 11);
    env().CloseConnection();
    row("2025-03-06", "1001", 22);
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive);
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 33);
    EXPECT_EQ(rowsOf("1001"), 1);
    // A run leaves no statement holding the file: another connection sees its rows and can write.
    QSqlDatabase other = Db::open(QStringLiteral("AccountTotalsTest.other"), db().databaseName());
    {
        EXPECT_DOUBLE_EQ(Db::scalar(other, "SELECT RealAmount FROM ZAccountTotals WHERE Account = '1001'").toDouble(), 33);
        Db::exec(other, "UPDATE ZAccountTotals SET RealAmount = 0 WHERE Account = '1001'");
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("AccountTotalsTest.other"));
    EXPECT_DOUBLE_EQ(value("1001", "RealAmount"), 0);
}

TEST_F(AccountTotalsTest, TheConnectionsDurabilityIsAsItWasAfterARunThatSucceedsOrFails)
{
    const auto level = [&] { return Db::scalar(db(), "PRAGMA synchronous").toInt(); };
    for (int before : {2, 3, 1}) {
        SCOPED_TRACE(before);
        Db::exec(db(), QStringLiteral("PRAGMA synchronous = %1").arg(before));
        totals("2025-03-01", "2025-03-31", 0);
        EXPECT_EQ(level(), before);
        Db::exec(db(),
            "CREATE TEMP TRIGGER fail AFTER INSERT ON main.ZAccountTotals BEGIN SELECT RAISE(ABORT, 'forced'); END");
        EXPECT_THROW(totals("2025-03-01", "2025-03-31", 0), DbError);
        Db::exec(db(), "DROP TRIGGER temp.fail");
        EXPECT_EQ(level(), before);
        EXPECT_FALSE(Db::inTransaction(db()));
    }
}
