#include "QuoteFixture.h"

#include "invoices/InvoiceLineRules.h"

#include <cmath>

namespace QLR = QuoteLineRules;
namespace CR = QuoteCostRules;

TEST(QuoteLineRulesTest, ArithmeticOfALine)
{
    // Qty, Price or Rate: total with quantity and GST, GST of one unit, margin from the cost.
    QLR::Figures f{3, 100, 0.1, 0, 0, 0};
    auto r = QLR::Recalculate(QLR::PriceCol, f, 0, 200.0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->Total, 330);
    EXPECT_DOUBLE_EQ(r->TaxAmount, 10);
    EXPECT_DOUBLE_EQ(r->Margin, 130);
    // A line not numbered yet has no cost lines: its margin stays.
    f.Margin = 5;
    r = QLR::Recalculate(QLR::QtyCol, f, 100, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->Margin, 5);

    // A typed total works the price back and moves the margin by what the new price adds.
    QLR::Figures typed{3, 90, 0.1, 9, 330, 97};
    r = QLR::Recalculate(QLR::TotalCol, typed, 90, 1000.0);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->Price, 100, 1e-9);
    EXPECT_NEAR(r->TaxAmount, 10, 1e-9);
    EXPECT_NEAR(r->Margin, 97 + 3 * 10 * 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(r->Total, 330);

    // A total that gives no price is refused, and the columns without arithmetic change nothing.
    EXPECT_FALSE(QLR::Recalculate(QLR::TotalCol, {0, 100, 0.1, 10, 330, 0}, 100, 0.0));
    EXPECT_FALSE(QLR::Recalculate(QLR::TotalCol, {3, 100, -1, 0, 330, 0}, 100, 0.0));
    for (int col : {QLR::CategoryCol, QLR::DescriptionCol, QLR::TaxAmountCol, QLR::MarginCol})
        EXPECT_FALSE(QLR::Recalculate(col, f, 100, 0.0)) << col;

    // The line's margin: quantity x price with GST less the cost lines.
    EXPECT_DOUBLE_EQ(QLR::Margin(2, 100, 0.1, 150), 70);
    EXPECT_DOUBLE_EQ(QLR::Margin(2, 100, 0.1, 0), 220);
}

TEST(QuoteCostRulesTest, ArithmeticOfACostLine)
{
    auto r = CR::Recalculate(CR::QtyCol, {3, 20, 0.1, 0, 0});
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->Total, 66, 1e-9);
    EXPECT_NEAR(r->TaxAmount, 2, 1e-9);
    r = CR::Recalculate(CR::TotalCol, {2, 0, 0.1, 0, 110});
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->Price, 50, 1e-9);
    EXPECT_NEAR(r->TaxAmount, 5, 1e-9);
    EXPECT_FALSE(CR::Recalculate(CR::TotalCol, {0, 10, 0.1, 1, 110}));
    EXPECT_FALSE(CR::Recalculate(CR::TotalCol, {2, 10, -1, 1, 110}));
    EXPECT_FALSE(CR::Recalculate(CR::SupplierCol, {2, 10, 0.1, 1, 22}));

    // Cost lines of 66 and 84 on a line of 220: margin 70; the first at 100 gives 36.
    EXPECT_NEAR(QLR::Margin(2, 100, 0.1, CR::CostSum(66, 84)), 70, 1e-9);
    EXPECT_NEAR(QLR::Margin(2, 100, 0.1, CR::CostSum(100, 84)), 36, 1e-9);
}

using QuoteSaveRulesTest = QuoteFixture;

TEST_F(QuoteSaveRulesTest, ALineIsNumberedBeforeItsDescriptionIsChecked)
{
    const qint64 q = quote();
    Recordset r;
    r.Open(db(), QuoteStore::LinesSql(InvoiceLedger::Ledger::Debtors), {q});
    r.AddNew();
    r.setValue("Quantity", 1);
    EXPECT_EQ(QLR::BeforeUpdate(InvoiceLedger::Ledger::Debtors, r, q), "Description cannot be empty.\r\n");
    const qint64 number = r.Value("LineNumber").toLongLong();
    EXPECT_GT(number, 0);
    EXPECT_EQ(r.Value("QuoteNumber").toLongLong(), q);
    // Corrected, the row keeps its number.
    r.setValue("Description", "Labour");
    EXPECT_EQ(QLR::BeforeUpdate(InvoiceLedger::Ledger::Debtors, r, q), "");
    EXPECT_EQ(r.Value("LineNumber").toLongLong(), number);
}

TEST_F(QuoteSaveRulesTest, ACostLineReportsItsEmptyFieldsInTheTablesOrder)
{
    const qint64 q = quote();
    const qint64 l = line(q, "", "Labour", 1, 100);
    Recordset r;
    r.Open(db(), QuoteStore::CostLinesSql(InvoiceLedger::Ledger::Debtors), {l});
    r.AddNew();
    EXPECT_EQ(CR::BeforeUpdate(InvoiceLedger::Ledger::Debtors, r, l, q), "Supplier cannot be empty.\r\nDescription cannot be empty.\r\n");
    EXPECT_GT(r.Value("CostLineNumber").toLongLong(), 0);
    EXPECT_EQ(r.Value("QuoteLineNumber").toLongLong(), l);
    EXPECT_EQ(r.Value("QuoteNumber").toLongLong(), q);
}
