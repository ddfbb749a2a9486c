#include "MonthRuns.h"
#include "RentSchedule.h"
#include "WrittenBooks.h"

#include "accounts/BookReports.h"
#include "cashbook/CashbookReports.h"
#include "invoices/LedgerReports.h"
#include "invoices/ScheduledPayments.h"
#include "ledger/FinancialStatements.h"
#include "ledger/TaxFormReports.h"
#include "platform/Money.h"

// Prepaid GST, refunds, reversals against their own BAS box, nil headings and payments made
// before their invoice line's date, on books written through the program's own writers from a
// year opening 1 July 2024 with bank and proprietors' funds of 10,000. Each case is checked in
// both models where the model matters, against the statements, the trial balance, the BAS and
// the GST report.
class TaxAndRefundCasesTest : public WrittenBooks {
protected:
    static ReportParameters range(const QDate& from, const QDate& to) { return dates(from, to); }
    static ReportParameters year() { return range(QDate(2024, 7, 1), QDate(2025, 6, 30)); }

    // A statement line's first figure by account code; nullopt when the line is not printed.
    static std::optional<double> line(const ReportModel& m, const QString& section, const QString& code)
    {
        return BookFigures::printed(m, section, code);
    }
    static double field(const ReportModel& m, const QString& id)
    {
        const Report::Field* f = m.field(id);
        if (!f) return 0;
        return f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(0).toDouble() : f->value.toDouble();
    }
    QHash<QString, double> bas(const ReportParameters& p)
    {
        TaxFormReports::FormReport("BAS").Build(p, db());
        return TaxFormReports::StoredFigures(db(), env().UserName());
    }
    // The trial balance's grand total: debits and credits.
    std::pair<double, double> trialBalance(const ReportParameters& p)
    {
        const ReportModel tb = BookReports::TrialBalanceSummary().Build(p, db());
        if (const Report::Section* s = tb.section("Detail"))
            for (const Report::Row& row : s->rows)
                if (row.style == Report::Style::GrandTotal)
                    return {row.cells.value(1).toDouble(), row.cells.value(2).toDouble()};
        return {0, 0};
    }
    double cashbook(const QDate& to) { return CashbookReports::Reconcile(db(), QDate(2024, 7, 1), to).cashbook; }
    // The GST report's total GST of a ledger ("DebtorDetail" or "CreditorDetail").
    static double reportGst(const ReportModel& m, const QString& section)
    {
        const Report::Section* s = m.section(section);
        return s && !s->rows.isEmpty() ? s->rows.last().cells.value(4).toDouble() : 0;
    }
    void supplier() { Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('RENT01', 'Landlord')"); }
    // Three monthly instalments of 100 + GST on general expenses from 1 August, the GST of all
    // prepaid with the first; returns the schedule's lines.
    QList<qint64> prepaidRent()
    {
        supplier();
        ScheduledPayments::Schedule s = RentSchedule(true);
        s.paymentType = "EFT";
        s.startDate = "01/08/2024";
        return ScheduledPayments::Create(db(), s, QDate(2024, 7, 15)).lines;
    }
    void presentAll()
    {
        Db::exec(db(), "UPDATE BTransactions SET Reconciled = 1, ReconciledDate = [Date] WHERE Reconciled = 0");
    }
};

TEST_F(TaxAndRefundCasesTest, PrepaidGstCountsOnceAndAlikeInTheStatementsTheBasAndTheGstReport)
{
    struct Case {
        const char* model;
        double expenses, gstPaid;
    };
    for (const Case& c : {Case{"Cash Accounting", 100, 30}, Case{"Accruals Accounting", 300, 30}}) {
        SCOPED_TRACE(c.model);
        openYear(c.model);
        const QList<qint64> lines = prepaidRent();
        ASSERT_EQ(lines.size(), 3);
        ScheduledPayments::PayInvoiceScheduleLine(db(), lines[0], env().UserName(), now());
        presentAll();
        const ReportModel pl = ProfitLossReport().Build(year(), db());
        const ReportModel bs = BalanceSheetReport().Build(year(), db());
        EXPECT_DOUBLE_EQ(line(pl, "ExpenseDetail", "4008").value_or(0), c.expenses);
        // GST paid stands against the liabilities; the later lines, unpaid, carry none.
        EXPECT_DOUBLE_EQ(-line(bs, "LiabilityDetail", "6102").value_or(0), c.gstPaid);
        EXPECT_DOUBLE_EQ(line(bs, "LiabilityDetail", "6104").value_or(0), 0);
        EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), 9870);
        EXPECT_DOUBLE_EQ(field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), field(bs, "ProprietorTotal"));
        const auto [debits, credits] = trialBalance(year());
        EXPECT_DOUBLE_EQ(Money::Cents(debits), Money::Cents(credits));
        EXPECT_DOUBLE_EQ(Money::Cents(bas(year()).value("1B")), 30);
        // The GST report counts the scheduled invoice's line with its prepaid GST, as the BAS does.
        EXPECT_DOUBLE_EQ(reportGst(LedgerReports::TaxReport().Build(year(), db()), "CreditorDetail"), 30);
        // The months of one run give what a run of each month alone gives.
        MonthRuns::ExpectSameMonths(db(), env().UserName(), QDate(2024, 7, 1), 0, c.model);
        freshFile();
    }
}

// A receipt on an expense account (a supplier's refund) and a customer refund larger than the
// range's sales move the bank up and down as the money moved, and the GST with them.
TEST_F(TaxAndRefundCasesTest, ARefundMovesTheBankAndTheGstAsTheMoneyMoved)
{
    struct Case {
        const char* name;
        bool payment;
        const char* account;
        double bank, gstCollected, gstPaid;
    };
    const Case cases[] = {{"supplier's refund", false, "4012", 10110, 0, -10},
                          {"customer refund", true, "1001.1", 9890, -10, 0}};
    for (const char* model : {"Cash Accounting", "Accruals Accounting"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ", " + c.name);
            openYear(model);
            row(QDate(2024, 8, 1), c.payment, c.account, 110, "Refund", QDate(2024, 8, 1));
            for (const ReportParameters& p : {year(), range(QDate(2024, 7, 1), QDate(2024, 9, 30))}) {
                const ReportModel bs = BalanceSheetReport().Build(p, db());
                EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), c.bank);
                EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), cashbook(QDate(2025, 6, 30)));
                EXPECT_DOUBLE_EQ(line(bs, "LiabilityDetail", "6101").value_or(0), c.gstCollected);
                EXPECT_DOUBLE_EQ(-line(bs, "LiabilityDetail", "6102").value_or(0), c.gstPaid);
                EXPECT_DOUBLE_EQ(field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), field(bs, "ProprietorTotal"));
                const auto [debits, credits] = trialBalance(p);
                EXPECT_DOUBLE_EQ(Money::Cents(debits), Money::Cents(credits));
                const QHash<QString, double> boxes = bas(p);
                EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("1A")), c.gstCollected);
                EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("1B")), c.gstPaid);
            }
            freshFile();
        }
}

// A GST-free sale of 100 reversed in the next quarter beside a taxable sale of 1,100: the
// reversal counts against its own box, and 1A is the GST the sale collected.
TEST_F(TaxAndRefundCasesTest, AReversalCountsAgainstItsOwnBoxAndTheComputedBoxesKeepTheSign)
{
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(model);
        openYear(model);
        const qint64 sale = row(QDate(2024, 9, 10), false, "1002", 100, "GST-free sale", QDate(2024, 9, 10));
        reverse(sale, false, QDate(2024, 10, 5), QDate(2024, 10, 5));
        row(QDate(2024, 10, 20), false, "1001.1", 1100, "Catering", QDate(2024, 10, 20));
        const QHash<QString, double> second = bas(range(QDate(2024, 10, 1), QDate(2024, 12, 31)));
        EXPECT_DOUBLE_EQ(Money::Cents(second.value("G1")), 1000);
        EXPECT_DOUBLE_EQ(Money::Cents(second.value("G3")), -100);
        EXPECT_DOUBLE_EQ(Money::Cents(second.value("G5")), -100);
        EXPECT_DOUBLE_EQ(Money::Cents(second.value("G6")), 1100);
        EXPECT_DOUBLE_EQ(Money::Cents(second.value("1A")), 100);
        const QHash<QString, double> first = bas(range(QDate(2024, 7, 1), QDate(2024, 9, 30)));
        EXPECT_DOUBLE_EQ(Money::Cents(first.value("G3")), 100);
        EXPECT_DOUBLE_EQ(Money::Cents(first.value("1A")), 0);
        freshFile();
    }
}

// More GST given back than collected in a quarter: 1A is negative, as the GST collected on the
// balance sheet moved, and box 9 is what the office owes back.
TEST_F(TaxAndRefundCasesTest, AQuarterThatRefundsMoreGstThanItCollectsShowsANegative1A)
{
    openYear("Cash Accounting");
    row(QDate(2024, 9, 10), false, "1001.1", 220, "Catering", QDate(2024, 9, 10));
    row(QDate(2024, 10, 5), true, "1001.1", 330, "Refund of catering", QDate(2024, 10, 5));
    const QHash<QString, double> boxes = bas(range(QDate(2024, 10, 1), QDate(2024, 12, 31)));
    EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("G1")), -330);
    EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("1A")), -30);
    EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("1B")), 0);
    EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("3")), -30);
    EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("9")), 30);
    const ReportModel bs = BalanceSheetReport().Build(year(), db());
    EXPECT_DOUBLE_EQ(line(bs, "LiabilityDetail", "6101").value_or(0), -10);
}

// GST paid 100 and collected 100: the GST heading and its two lines are printed, though its
// total is nil.
TEST_F(TaxAndRefundCasesTest, AHeadingWhoseLinesNetToNilIsStillPrinted)
{
    openYear("Cash Accounting");
    row(QDate(2024, 8, 1), false, "1001.1", 1100, "Catering", QDate(2024, 8, 1));
    row(QDate(2024, 8, 2), true, "3000.1", 1100, "Flour", QDate(2024, 8, 2));
    const ReportModel bs = BalanceSheetReport().Build(year(), db());
    EXPECT_DOUBLE_EQ(line(bs, "LiabilityDetail", "6101").value_or(0), 100);
    EXPECT_DOUBLE_EQ(line(bs, "LiabilityDetail", "6102").value_or(0), -100);
    bool heading = false, total = false;
    for (const Report::Row& r : bs.section("LiabilityDetail")->rows) {
        const QString label = r.cells.value(0).toString().trimmed().remove(QChar(0x00A0));
        heading = heading || (r.style == Report::Style::Caption && label.endsWith("GST"));
        total = total || (r.style == Report::Style::Subtotal && label.endsWith("GST") && r.cells.value(1).toDouble() == 0);
    }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(total);
    // On the profit and loss statement: a purchase returned within the year leaves the account's
    // heading with a nil total and its lines.
    row(QDate(2024, 9, 1), true, "3000.2", 220, "Sugar", QDate(2024, 9, 1));
    row(QDate(2024, 9, 2), false, "3000.1", 1320, "Flour returned", QDate(2024, 9, 2));
    const ReportModel pl = ProfitLossReport().Build(year(), db());
    EXPECT_DOUBLE_EQ(line(pl, "CostDetail", "3000.1").value_or(1), -200);
    EXPECT_DOUBLE_EQ(line(pl, "CostDetail", "3000.2").value_or(0), 200);
}

// Under accruals, an invoice paid before its line's date: the money is in the bank from the day
// it came, held until the line's date, and the income counts on the line's date.
TEST_F(TaxAndRefundCasesTest, AnInvoicePaidBeforeItsDateIsInTheBankFromTheDayOfPayment)
{
    struct Case {
        const char* letter;
        const char* account;
        double bank, held;
        const char* heldOn;
        const char* heldCode;
    };
    const Case cases[] = {{"D", "1001.2", 10110, 110, "LiabilityDetail", "6002"},
                          {"C", "3000.2", 9890, 110, "AssetDetail", "5005"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        openYear("Accruals Accounting");
        const qint64 number = invoice(c.letter, QDate(2024, 10, 1), {{c.account, 100, 0.1}});
        pay(c.letter, number, QDate(2024, 9, 15), QDate(2024, 9, 16));
        for (const ReportParameters& p : {range(QDate(2024, 7, 1), QDate(2024, 9, 30)), range(QDate(2024, 9, 1), QDate(2024, 9, 30))}) {
            const ReportModel bs = BalanceSheetReport().Build(p, db());
            EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), c.bank);
            EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), cashbook(QDate(2024, 9, 30)));
            EXPECT_DOUBLE_EQ(line(bs, c.heldOn, c.heldCode).value_or(0), c.held);
            EXPECT_DOUBLE_EQ(field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), field(bs, "ProprietorTotal"));
            EXPECT_DOUBLE_EQ(field(bs, "ProprietorTotal"), 10000);
            const auto [debits, credits] = trialBalance(p);
            EXPECT_DOUBLE_EQ(Money::Cents(debits), Money::Cents(credits));
        }
        for (const ReportParameters& p : {year(), range(QDate(2024, 10, 1), QDate(2024, 12, 31))}) {
            const ReportModel bs = BalanceSheetReport().Build(p, db());
            EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), c.bank);
            EXPECT_FALSE(line(bs, c.heldOn, c.heldCode).has_value());
            EXPECT_DOUBLE_EQ(field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), field(bs, "ProprietorTotal"));
            const auto [debits, credits] = trialBalance(p);
            EXPECT_DOUBLE_EQ(Money::Cents(debits), Money::Cents(credits));
        }
        freshFile();
    }
}

// Equipment bought on credit under accruals: the invoice lines on the asset account stand on it
// as its cashbook rows would, the bank moves by what was paid, and the rest is owed.
TEST_F(TaxAndRefundCasesTest, EquipmentBoughtOnCreditStandsOnItsAssetAccount)
{
    openYear("Accruals Accounting");
    const qint64 paid = invoice("C", QDate(2024, 8, 1), {{"5501", 1000, 0.1}});
    invoice("C", QDate(2024, 8, 2), {{"5501", 500, 0.1}});
    pay("C", paid, QDate(2024, 8, 10), QDate(2024, 8, 10));
    const ReportModel bs = BalanceSheetReport().Build(year(), db());
    EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5501").value_or(0), 1500);
    EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), 8900);
    EXPECT_DOUBLE_EQ(line(bs, "AssetDetail", "5001").value_or(0), cashbook(QDate(2025, 6, 30)));
    EXPECT_DOUBLE_EQ(field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), field(bs, "ProprietorTotal"));
    const auto [debits, credits] = trialBalance(year());
    EXPECT_DOUBLE_EQ(Money::Cents(debits), Money::Cents(credits));
}
