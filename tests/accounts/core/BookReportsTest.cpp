#include "BooksFixture.h"

#include "accounts/BookReports.h"
#include "accounts/LedgerPostings.h"

#include <QHash>

namespace {

// The trial balances and the general ledger of the fixture's year, from the postings of each
// transaction.
class BookReportsTest : public BooksFixture {
protected:
    ReportModel build(const ReportBuilder& builder, const ReportParameters& p) { return builder.Build(p, db()); }

    // Rows of one style as (account or label, debit, credit).
    struct Line {
        QString label;
        double debit;
        double credit;
    };
    static QList<Line> lines(const ReportModel& m, Report::Style style, int labelColumn, int debitColumn)
    {
        QList<Line> out;
        for (const Report::Row& r : m.sections[0].rows)
            if (r.style == style)
                out << Line{r.cells.value(labelColumn).toString(), r.cells.value(debitColumn).toDouble(),
                            r.cells.value(debitColumn + 1).toDouble()};
        return out;
    }
};

TEST_F(BookReportsTest, EveryTransactionBalancesAndRefundsPostTheOtherWay)
{
    const QList<LedgerPostings::Posting> postings
        = LedgerPostings::Collect(db(), QDate(2024, 7, 1), QDate(2025, 6, 30));
    QHash<qint64, double> net;
    for (const auto& p : postings)
        net[p.transaction] += p.debit - p.credit;
    // Every row of the year but the split parent and the wages group's parent (their lines post
    // instead).
    EXPECT_EQ(net.size(), 16);
    for (auto it = net.cbegin(); it != net.cend(); ++it)
        EXPECT_NEAR(it.value(), 0.0, 0.005) << "transaction " << it.key();
    // The sale: the bank debited with the whole receipt, sales credited ex GST, GST collected.
    QHash<QString, QPair<double, double>> sale, reversal;
    for (const auto& p : postings) {
        if (p.transaction == 1)
            sale[p.account] = {p.debit, p.credit};
        if (p.transaction == 8)
            reversal[p.account] = {p.debit, p.credit};
    }
    EXPECT_DOUBLE_EQ(sale["5001"].first, 11000);
    EXPECT_DOUBLE_EQ(sale["1001.1"].second, 10000);
    EXPECT_DOUBLE_EQ(sale["6101"].second + sale["6102"].second, 1000); // the GST, on the view's tax account
    // The returned office supplies: the bank debited, the expense credited.
    EXPECT_DOUBLE_EQ(reversal["5001"].first, 165);
    EXPECT_DOUBLE_EQ(reversal["4012"].second, 150);
}

TEST_F(BookReportsTest, TrialBalanceDebitsEqualCreditsAndTheSummaryAgrees)
{
    const ReportModel detail = build(BookReports::TrialBalance(), period());
    ASSERT_EQ(detail.sections.size(), 1);
    const Report::Row& total = detail.sections[0].rows.last();
    ASSERT_EQ(total.style, Report::Style::GrandTotal);
    EXPECT_GT(total.cells[3].toDouble(), 10000);
    EXPECT_DOUBLE_EQ(total.cells[3].toDouble(), total.cells[4].toDouble());
    // The detail rows add up to the grand total.
    double debits = 0, credits = 0;
    for (const Report::Row& r : detail.sections[0].rows)
        if (r.style == Report::Style::Detail) {
            debits += r.cells[3].toDouble();
            credits += r.cells[4].toDouble();
        }
    EXPECT_NEAR(debits, total.cells[3].toDouble(), 0.005);
    EXPECT_NEAR(credits, total.cells[4].toDouble(), 0.005);

    // The summary shows each account's balance line of the detailed report.
    const ReportModel summary = build(BookReports::TrialBalanceSummary(), period());
    // Each account's caption names it; its balance line closes it.
    QList<Line> balances;
    QString account;
    for (const Report::Row& r : detail.sections[0].rows) {
        if (r.style == Report::Style::Caption)
            account = r.cells.value(1).toString();
        if (r.cells.value(2) == "Balance" && (!r.cells[3].isNull() || !r.cells[4].isNull()))
            balances << Line{account, r.cells[3].toDouble(), r.cells[4].toDouble()};
    }
    const QList<Line> rows = lines(summary, Report::Style::Detail, 0, 1);
    ASSERT_EQ(rows.size(), balances.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, balances[i].label);
        EXPECT_DOUBLE_EQ(rows[i].debit, balances[i].debit) << rows[i].label.toStdString();
        EXPECT_DOUBLE_EQ(rows[i].credit, balances[i].credit) << rows[i].label.toStdString();
    }
    const Report::Row& sum = summary.sections[0].rows.last();
    EXPECT_NEAR(sum.cells[1].toDouble(), sum.cells[2].toDouble(), 0.005);
    // The bank: 10,000 opening + receipts less payments of the cashbook, presented or not.
    const auto bank = std::find_if(rows.cbegin(), rows.cend(), [](const Line& l) { return l.label.startsWith("5001 "); });
    ASSERT_NE(bank, rows.cend());
    EXPECT_NEAR(bank->debit, 10000 + 11000 + 2200 - 3300 - 330 - 550 - 165 + 165 - 1200 - 1600 - 400 - 230 - 3300 - 1100,
                0.005);
}

TEST_F(BookReportsTest, GeneralLedgerClosesAtOpeningPlusDebitsLessCreditsAndAgreesWithTheTrialBalance)
{
    // From October: the opening balances carry the first quarter.
    ReportParameters p = period("01/10/2024", "30/06/2025");
    const ReportModel ledger = build(BookReports::GeneralLedger(), p);
    const ReportModel summary = build(BookReports::TrialBalanceSummary(), p);
    ASSERT_FALSE(ledger.isEmpty());
    QHash<QString, double> tb;
    for (const Line& l : lines(summary, Report::Style::Detail, 0, 1))
        tb[l.label] = l.debit - l.credit;
    QString account;
    double opening = 0, debits = 0, credits = 0;
    int accounts = 0;
    for (const Report::Row& r : ledger.sections[0].rows) {
        if (r.style == Report::Style::Caption) {
            account = r.cells[0].toString();
            debits = credits = 0;
        } else if (r.cells[2] == "Opening balance") {
            opening = r.cells[3].toDouble() - r.cells[4].toDouble();
        } else if (r.cells[2] == "Movements") {
            EXPECT_NEAR(r.cells[3].toDouble(), debits, 0.005) << account.toStdString();
            EXPECT_NEAR(r.cells[4].toDouble(), credits, 0.005) << account.toStdString();
        } else if (r.style == Report::Style::Detail) {
            debits += r.cells[3].toDouble();
            credits += r.cells[4].toDouble();
        } else if (r.cells[2] == "Closing balance") {
            const double closing = r.cells[3].toDouble() - r.cells[4].toDouble();
            EXPECT_NEAR(closing, opening + debits - credits, 0.005) << account.toStdString();
            EXPECT_NEAR(closing, tb.value(account), 0.005) << account.toStdString();
            ++accounts;
        }
    }
    EXPECT_GE(accounts, tb.size());
    // The bank's opening on 1 October: 10,000 + 11,000 - 3,300 - 330 - 550.
    const ReportModel bank = build(BookReports::GeneralLedger(), [&] { p.set("Account", "5001;"); return p; }());
    EXPECT_EQ(labels(bank, "Detail").first(), "5001 Cash at bank");
    EXPECT_DOUBLE_EQ(bank.sections[0].rows[1].cells[3].toDouble(), 16820);
    // Nothing in the dates and no balances before them: the no-data page.
    EXPECT_TRUE(build(BookReports::GeneralLedger(), period("01/01/2020", "31/01/2020")).isEmpty());
    EXPECT_TRUE(build(BookReports::TrialBalance(), period("01/01/2020", "31/01/2020")).isEmpty());
}

TEST_F(BookReportsTest, AccountListShowsTheChartWithTaxCodes)
{
    ReportBuilderRegistry registry;
    BookReports::Register(registry);
    const ReportModel m = registry.find("AccountList")->Build({}, db());
    EXPECT_EQ(m.title, "Chart of Accounts");
    const QStringList codes = labels(m, "Detail", 1);
    EXPECT_LT(codes.indexOf("1001"), codes.indexOf("1001.1"));
    EXPECT_LT(codes.indexOf("4020"), codes.indexOf("5001"));
    const int gst = codes.indexOf("1001.1");
    EXPECT_EQ(m.sections[0].rows[gst].cells[2].toString(), "GST Goods and services tax");
    EXPECT_EQ(Report::formatValue(m.sections[0].rows[gst].cells[3], Report::Kind::Percent), "10.00%");
    EXPECT_TRUE(m.sections[0].rows[gst].cells[0].toString().startsWith(QString(8, QChar(0x00A0)) + "Sales - goods"));
}

} // namespace
