#include "MonthRuns.h"
#include "WrittenBooks.h"

#include "ledger/TotalsOptions.h"

// The months of one totals run against runs of one month each on books with invoices: lines
// unpaid, paid in the month they were written and paid in a later month (so a line is still due
// at one month's end and paid by the next), a payment reversed, an asset sold; both models.
class MonthlyInvoiceTotalsTest : public WrittenBooks {};

TEST_F(MonthlyInvoiceTotalsTest, EachMonthOfOneRunIsWhatARunOfThatMonthGives)
{
    using namespace TotalsOptions;
    const MonthRuns::Case cases[] = {
        {KeepTaxInclusive | SkipDerivations, "the budget's"},
        {0, "every derivation"},
        {ReconciledOnly | SkipOutstandingInvoices, "reconciled rows, no unpaid lines"},
    };
    bool first = true;
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        if (!first) freshFile(); // the other model on a file of its own
        first = false;
        writeYear(model);
        for (const QDate& start : {QDate(2024, 7, 1), QDate(2024, 8, 15)})
            for (const auto& c : cases)
                MonthRuns::ExpectSameMonths(db(), "Tester", start, c.options, QStringLiteral("%1, %2").arg(model, c.name));
    }
}

TEST_F(MonthlyInvoiceTotalsTest, ALineCountsInEveryMonthAsDueAtThatMonthsEnd)
{
    writeYear("Cash Accounting");
    // From 15 August: the creditor bill of 7 October falls in the month to 14 October, and its
    // first line is paid on 30 October, in the next month.
    const QList<MonthRuns::Month> months = MonthRuns::Monthly(db(), "Tester", QDate(2024, 8, 15),
                                                              TotalsOptions::KeepTaxInclusive | TotalsOptions::SkipDerivations);
    const QString bill = "3000.2";
    EXPECT_DOUBLE_EQ(months[0].value(bill).amount, 0);
    // Both lines of 220 still due at the month's end, under the cash model counted by what is
    // unpaid; the next month holds the payment of the first.
    EXPECT_DOUBLE_EQ(months[1].value(bill).amount, -440);
    EXPECT_DOUBLE_EQ(months[2].value(bill).amount, -220);
}
