/*
 * Checks what a totals run writes to ZAccountTotals when posting rules derive shares onto other
 * accounts, and how the accruals model counts invoice lines against the rows that pay them. Each
 * case clears the rows it depends on, writes its own rules, cashbook rows and invoice lines
 * through the fixture's helpers, runs totals over March 2025, then reads single columns of single
 * accounts. The order per case matters: clear, set up, run, check.
 */
#include "LedgerFixture.h"

#include <functional>

using namespace TotalsOptions;

// Step 9 (the postings derived through each account's rule) and the accruals model's invoices,
// checked by their outcome on the rows.
class PostingRulesTest : public LedgerFixture {
public:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Two proprietorship accounts of no special role serve as the rule targets, so any figure
        // found on them can only have come through a rule.
        account("8001", "0", 0, "P", "NT");
        account("8002", "0", 0, "P", "NT");
    }
    struct Expect {
        const char* account;
        const char* column;
        double value;
    };
    // Each expected figure is read from the account's first result row; the tolerance of 1e-9
    // treats them as exact to the cent.
    void check(const char* name, const std::vector<Expect>& expects)
    {
        for (const Expect& e : expects)
            EXPECT_NEAR(value(e.account, e.column), e.value, 1e-9) << name << ": " << e.account << " " << e.column;
    }
};

TEST_F(PostingRulesTest, SharesByCase)
{
    struct Case {
        const char* name;
        int options;
        std::function<void(PostingRulesTest&)> setUp;
        std::vector<Expect> expects;
    };
    // GST of 0.1 on 110 gives 10 of tax and 100 without it: the credit side takes the net share
    // and the debit side the gross, unless KeepTaxInclusive keeps the whole 110 on both and leaves
    // the tax account at zero.
    const std::vector<Case> cases = {
        {"tax action C, rate 0.1, no bank", 0,
            [](PostingRulesTest& t) {
                t.rule("4001", "8001", "8002", "C");
                t.row("2025-03-05", "4001", 110, -1);
            },
            {{"8001", "Credit", 100}, {"8002", "Debit", 110}, {"6102", "Debit", 10}, {"6102", "Amount", 10},
                {"4001", "RealAmount", -100}}},
        {"tax action C, tax inclusive", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                t.rule("4001", "8001", "8002", "C");
                t.row("2025-03-05", "4001", 110, -1);
            },
            {{"8001", "Credit", 110}, {"8002", "Debit", 110}, {"6102", "Debit", 0}, {"6102", "Amount", 0}}},
        {"tax action D", 0,
            [](PostingRulesTest& t) {
                // An income row of 220 under action D puts 220 on the credit side, 200 on the
                // debit side and 20 credited to the tax collected account, whose Amount reads -20.
                t.rule("1001", "8001", "8002", "D");
                t.row("2025-03-05", "1001", 220);
            },
            {{"8001", "Credit", 220}, {"8002", "Debit", 200}, {"6101", "Credit", 20}, {"6101", "Amount", -20}}},
        {"credit to the bank with outstanding invoices", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                // When the rule's other side is the bank, outstanding invoices add to the derived
                // total: 70 received plus 30 still due credits 100 to 8001, with 70 on the bank
                // and 30 on the trade debtor.
                t.rule("1001", "8001", "5001", QVariant());
                t.row("2025-03-05", "1001", 70);
                t.line("D", "2025-03-06", "1001", 30, 30, 0);
            },
            {{"5001", "Debit", 70}, {"5004", "Debit", 30}, {"8001", "Credit", 100}, {"5001", "Amount", 70},
                {"5004", "Amount", 30}}},
        {"debit from the bank with outstanding invoices", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                t.rule("4001", "5001", "8002", QVariant());
                t.row("2025-03-05", "4001", 60, -1);
                t.line("C", "2025-03-06", "4001", 40, 40, 0);
            },
            {{"5001", "Credit", 60}, {"6001", "Credit", 40}, {"8002", "Debit", 100}, {"5001", "Amount", -60},
                {"6001", "Amount", -40}}},
        {"multipliers scale the shares", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                // Each side's multiplier scales the row's share on that side: 10 × 2 credits 20 to
                // 8001 and 10 × 0.5 debits 5 to 8002.
                t.rule("4001", "8001", "8002", QVariant(), 0.5, 2);
                t.row("2025-03-05", "4001", 10, -1);
            },
            {{"8001", "Credit", 20}, {"8002", "Debit", 5}}},
        {"an empty multiplier gives no share on its side", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                t.rule("4001", "8001", "8002", QVariant(), 1, QVariant());
                t.row("2025-03-05", "4001", 10, -1);
            },
            {{"8001", "Credit", 0}, {"8002", "Debit", 10}}},
        {"the tax accounts are not derived through their own rules", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                // Rows on the tax accounts themselves are expected to derive nothing, even though
                // rules are written for them.
                t.rule("6101", "8001", "8002", QVariant());
                t.rule("6102", "8001", "8002", QVariant());
                t.row("2025-03-05", "6101", 10);
                t.row("2025-03-05", "6102", 10);
            },
            {{"8001", "Credit", 0}, {"8002", "Debit", 0}}},
        {"an account without a known tax code is passed by", KeepTaxInclusive,
            [](PostingRulesTest& t) {
                // The tax code NOPE matches none of the file's codes, so the rule on 4009 is
                // expected to give nothing.
                t.account("4009", "4000", 1, "E", "NOPE");
                t.rule("4009", "8001", "8002", QVariant());
                t.row("2025-03-05", "4009", 10, -1);
            },
            {{"8001", "Credit", 0}, {"8002", "Debit", 0}}},
        {"no derivations at all", KeepTaxInclusive | SkipDerivations,
            [](PostingRulesTest& t) {
                t.rule("1001", "8001", "5001", QVariant());
                t.row("2025-03-05", "1001", 70);
                // With SkipDerivations the bank still keeps its own typed row of 9 but gets
                // nothing through the rule on 1001.
                t.row("2025-03-05", "5001", 9, -1);
            },
            {{"8001", "Credit", 0}, {"5001", "Debit", 0}, {"5001", "Amount", 9}}},
    };
    for (const Case& c : cases) {
        // Rules, rows and lines are cleared before each case so none carries into the next; the
        // accounts and tax codes from SetUp stay.
        for (const char* table : {"BAccountRules", "BTransactions", "DInvoiceLines", "CInvoiceLines"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        c.setUp(*this);
        totals("2025-03-01", "2025-03-31", c.options);
        check(c.name, c.expects);
    }
}

// Under the accruals model an invoice counts by what was invoiced, paid or not: its income or
// expense once, with the GST of the line split between the tax account (paid part) and its
// provision (unpaid part), and the money between the bank (paid) and the trade account (unpaid).
TEST_F(PostingRulesTest, AccrualsModelCountsEveryInvoiceOnceWhateverIsPaid)
{
    model("Accruals Accounting");
    rule("1001", "1001", "5001", "D");
    rule("4001", "5001", "4001", "C");
    struct Case {
        const char* ledger;
        double stillDue;
        std::vector<Expect> expects;
    };
    const std::vector<Case> cases = {
        {"D", 110,
            {{"1001", "RealAmount", 100}, {"6101", "RealAmount", 0}, {"6103", "RealAmount", -10}, {"5001", "Amount", 0},
                {"5004", "Amount", 110}}},
        {"D", 55,
            {{"1001", "RealAmount", 100}, {"6101", "RealAmount", -5}, {"6103", "RealAmount", -5},
                {"5001", "Amount", 55}, {"5004", "Amount", 55}}},
        {"D", 0,
            {{"1001", "RealAmount", 100}, {"6101", "RealAmount", -10}, {"6103", "RealAmount", 0},
                {"5001", "Amount", 110}, {"5004", "Amount", 0}}},
        {"C", 110,
            {{"4001", "RealAmount", -100}, {"6102", "RealAmount", 0}, {"6104", "RealAmount", 10}, {"5001", "Amount", 0},
                {"6001", "Amount", -110}}},
        {"C", 55,
            {{"4001", "RealAmount", -100}, {"6102", "RealAmount", 5}, {"6104", "RealAmount", 5},
                {"5001", "Amount", -55}, {"6001", "Amount", -55}}},
        {"C", 0,
            {{"4001", "RealAmount", -100}, {"6102", "RealAmount", 10}, {"6104", "RealAmount", 0},
                {"5001", "Amount", -110}, {"6001", "Amount", 0}}},
    };
    for (const Case& c : cases) {
        for (const char* table :
            {"BTransactions", "DInvoiceLines", "CInvoiceLines", "DInvoicePayments", "CInvoicePayments"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The debtor ledger uses income account 1001 and a positive multiplier, the creditor
        // ledger expense 4001 and a negative one.
        const bool debtor = QLatin1String(c.ledger) == QLatin1String("D");
        const QString account = debtor ? "1001" : "4001";
        const qint64 lineNumber = line(c.ledger, "2025-03-10", account, 110, c.stillDue, 0.1);
        // A line of 110 with 55 still due has 55 paid: half its GST of 10 goes to the tax account
        // and half to the provision, and likewise the money splits between the bank and the trade
        // account.
        const double paid = 110 - c.stillDue;
        if (paid > 0) {
            // The payment as the invoice screen posts it: a parent and one child per paid line.
            const int sign = debtor ? 1 : -1;
            const qint64 parent = row(
                "2025-03-20", account, paid, sign, {{"ReferenceCode", QString(c.ledger) + "INV"}, {"HasChildren", 1}});
            const qint64 child = row("2025-03-20", account, paid, sign,
                {{"ReferenceCode", QString(c.ledger) + "INVLINE"}, {"ParentNumber", parent}});
            // The payment table's columns are filled by position: the line, the paying child row,
            // invoice 1 and the amount.
            Db::exec(db(), QStringLiteral("INSERT INTO %1InvoicePayments VALUES (?, ?, 1, ?)").arg(c.ledger),
                {lineNumber, child, paid});
        }
        totals("2025-03-01", "2025-03-31", 0);
        // The case's name carries the ledger and amount still due, such as "D 55", so a failure
        // shows which case broke.
        check(QStringLiteral("%1 %2").arg(c.ledger).arg(c.stillDue).toUtf8().constData(), c.expects);
    }
}

TEST_F(PostingRulesTest, AccrualsModelLeavesOutARowThatAnInvoicePaymentNames)
{
    model("Accruals Accounting");
    // A scheduled instalment: the line is paid by a top-level row without a reference code.
    const qint64 lineNumber = line("C", "2025-03-10", "4001", 110, 0, 0.1);
    const qint64 paying = row("2025-03-12", "4001", 110, -1);
    Db::exec(db(), "INSERT INTO CInvoicePayments VALUES (?, ?, 1, 110)", {lineNumber, paying});
    row("2025-03-13", "4001", 11, -1); // an ordinary purchase still counts
    totals("2025-03-01", "2025-03-31", 0);
    // The line's -100 plus the purchase of 11 less its GST, -10, gives -110; the row of 110 that
    // pays the line adds nothing more.
    EXPECT_NEAR(value("4001", "RealAmount"), -110, 1e-9);

    // Under the cash model the payment counts and the paid line does not.
    model("Cash Accounting");
    totals("2025-03-01", "2025-03-31", 0);
    // Here the payment of 110 gives -100 and the purchase -10, so the total matches the accruals
    // model's.
    EXPECT_NEAR(value("4001", "RealAmount"), -110, 1e-9);
}
