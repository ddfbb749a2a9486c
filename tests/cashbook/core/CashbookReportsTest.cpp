/*
 * Builds the cashbook's reports over the shared books fixture and checks their rows, totals and
 * headings: the bank statement against a direct reconciliation, the payment summary for each
 * payment type, the wages list by account and the audit list. SetUp runs the base fixture's setup
 * and then fills a fresh registry through CashbookReports::Register. build looks a report up by
 * name and builds it over the fixture's database with the given parameters. Assertions read cells
 * by position, so each test relies on its report's column order as its comments give it.
 */
#include "BooksFixture.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookReports.h"

namespace {

class CashbookReportsTest : public BooksFixture {
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        CashbookReports::Register(registry);
    }
    // Looks the report up by its registered name and builds it over the fixture's database. The
    // name must be one that Register added, since find's result is used at once.
    ReportModel build(const QString& report, const ReportParameters& p) { return registry.find(report)->Build(p, db()); }
    ReportBuilderRegistry registry;
};

TEST_F(CashbookReportsTest, BankStatementReconcilesThePresentedBalanceWithTheCashbook)
{
    const ReportModel m = build("BankStatement", period());
    ASSERT_FALSE(m.isEmpty());
    // Reconcile is called on its own for the year 1 July 2024 to 30 June 2025, so its figures can
    // check the report's presented rows below.
    const CashbookReports::Reconciliation r = CashbookReports::Reconcile(db(), QDate(2024, 7, 1), QDate(2025, 6, 30));
    // The cashbook: 10,000 + the year's receipts less its payments; the rent cheque and the
    // deposit are still with the bank.
    EXPECT_NEAR(r.cashbook, 10000 + 11000 + 2200 - 3300 - 330 - 550 - 165 + 165 - 1200 - 1600 - 400 - 230 - 3300 - 1100,
                0.005);
    // The chain above comes to 11,190. The 1,100 payment and the 2,200 receipt not yet presented
    // are what separate it from the bank.
    EXPECT_DOUBLE_EQ(r.unpresentedPayments, 1100);
    EXPECT_DOUBLE_EQ(r.unpresentedReceipts, 2200);
    // Payments not yet presented are still in the bank, and receipts not yet presented are not
    // there yet: 11,190 + 1,100 - 2,200 gives a presented closing of 10,090.
    EXPECT_NEAR(r.presentedClosing, r.cashbook + r.unpresentedPayments - r.unpresentedReceipts, 0.005);

    const QStringList details = labels(m, "Detail", 2);
    const QStringList lines = details;
    EXPECT_EQ(lines.first(), "Brought forward");
    EXPECT_TRUE(details.contains("Radio advertising"));
    EXPECT_FALSE(details.contains("Rent for July"));
    EXPECT_FALSE(details.contains("Catering deposit"));
    const QList<Report::Row>& rows = m.sections[0].rows;
    // The index found among the Detail labels is used directly on the section's rows, which holds
    // while every row up to the presented balance is a Detail row. ASSERT_GT rules out both a
    // missing label (-1) and the brought-forward row at 0.
    const int presented = int(lines.indexOf("Presented balance"));
    ASSERT_GT(presented, 0);
    EXPECT_NEAR(rows[presented].cells[5].toDouble(), r.presentedClosing, 0.005);
    EXPECT_EQ(rows.last().cells[2].toString(), "Bank statement balance");
    // The closing row repeats the presented balance, not the cashbook figure.
    EXPECT_NEAR(rows.last().cells[5].toDouble(), rows[presented].cells[5].toDouble(), 0.005);
    // The running balance moves with each presented row.
    double balance = rows[0].cells[5].toDouble();
    EXPECT_DOUBLE_EQ(balance, 10000);
    // Column 4 adds to the balance and column 3 takes from it. Starting from the brought-forward
    // 10,000, each row's column 5 must equal the sum so far.
    for (int i = 1; i < presented; ++i) {
        balance += rows[i].cells[4].toDouble() - rows[i].cells[3].toDouble();
        EXPECT_NEAR(rows[i].cells[5].toDouble(), balance, 0.005) << i;
    }
    // From October the brought-forward balance holds the first quarter's presented rows.
    const ReportModel later = build("BankStatement", period("01/10/2024", "30/06/2025"));
    EXPECT_DOUBLE_EQ(later.sections[0].rows[0].cells[5].toDouble(), 16820);
    // A month in 2020 has none of the fixture's rows and builds an empty model.
    EXPECT_TRUE(build("BankStatement", period("01/01/2020", "31/01/2020")).isEmpty());
}

TEST_F(CashbookReportsTest, PaymentSummaryListsThePaymentsOfOneType)
{
    struct Case {
        const char* type;
        QStringList payees;
        double total;
    };
    // Each case lists the expected column-3 labels of the Detail rows in report order, ending with
    // the total row's label, and the total in column 4. The B-Pay payment appears once as entered
    // and once as its reversal, so its total is 0.
    const QList<Case> cases{
        {"Cheque", {"Northside Flour Mills", "Radio advertising", "Point of sale computer", "Rent for July", "Total"}, 8250},
        {"Credit Card", {"Fuel and service", "Total"}, 330},
        {"B-Pay", {"Paper and toner", "Paper and toner", "Total"}, 0}, // the reversal keeps the row's details
    };
    for (const Case& c : cases) {
        ReportParameters p;
        // Only the type is set, with no dates, which is why the heading's date range is expected
        // among the removed fields.
        p.set("Type", c.type);
        const ReportModel m = build("PaymentSummary", p);
        EXPECT_EQ(labels(m, "Detail", 3), c.payees) << c.type;
        EXPECT_DOUBLE_EQ(m.sections[0].rows.last().cells[4].toDouble(), c.total) << c.type;
        // Its heading names its type; with no dates it has no period line.
        EXPECT_EQ(m.title, QString(c.type) + " Payment Summary");
        ASSERT_NE(m.field("Heading"), nullptr) << c.type;
        EXPECT_EQ(m.field("Heading")->value.toString(), m.title);
        EXPECT_TRUE(m.removed.contains("DateRange")) << c.type;
    }
    ReportParameters p;
    p.set("Type", "Cheque");
    const ReportModel m = build("PaymentSummary", p);
    // The first cheque row shows its number, 100, in column 0 and the date it was presented in
    // column 5.
    EXPECT_EQ(m.sections[0].rows[0].cells[0].toString(), "100");
    EXPECT_EQ(Report::formatValue(m.sections[0].rows[0].cells[5], Report::Kind::Date), "05/08/2024");
    EXPECT_TRUE(m.sections[0].rows[3].cells[5].isNull()); // the rent cheque is not presented yet
    p.set("Type", "Cash");
    // A type with no payments gives an empty model.
    EXPECT_TRUE(build("PaymentSummary", p).isEmpty());
}

TEST_F(CashbookReportsTest, WagesShowGrossWithheldAndNetFromTheRolesAccount)
{
    ReportParameters p = period();
    // Account codes are passed as a list in which each code ends with a semicolon; here the single
    // code 4020.
    p.set("Account", "4020;");
    p.set("Detail", 0);
    const ReportModel m = build("Wages", p);
    ASSERT_FALSE(m.isEmpty());
    const Report::Row& wage = m.sections[0].rows[0];
    EXPECT_EQ(wage.cells[0].toString(), "4020 Wages and salaries");
    EXPECT_EQ(wage.cells[1].toString(), "15/11/2024 Wages J Smith");
    EXPECT_DOUBLE_EQ(wage.cells[2].toDouble(), 2000);
    EXPECT_DOUBLE_EQ(wage.cells[3].toDouble(), 400);
    EXPECT_DOUBLE_EQ(wage.cells[4].toDouble(), 1600);
    const Report::Row& total = m.sections[0].rows.last();
    EXPECT_EQ(total.style, Report::Style::Total);
    // The total row keeps gross equal to withheld plus net, as the detail row does: 2,000 = 400 +
    // 1,600.
    EXPECT_DOUBLE_EQ(total.cells[2].toDouble(), total.cells[3].toDouble() + total.cells[4].toDouble());
    // Without codes the role's account is taken; the withholding report's account has no rows.
    p.set("Account", "");
    EXPECT_EQ(labels(build("Wages", p), "Detail", 1).first(), "15/11/2024 Wages J Smith");
    p.set("Withholding", true);
    EXPECT_TRUE(build("Wages", p).isEmpty());
}

// The wages list of several accounts is read one account at a time: its groups still come in
// chart order, whatever order the codes are asked in, each with its rows by date.
TEST_F(CashbookReportsTest, WagesOfSeveralAccountsComeInChartOrder)
{
    // The chart's order of these accounts, in a different order from their codes'.
    Db::exec(db(), "UPDATE BAccounts SET StartRange = 1 WHERE Account = '4014'");
    // Each of these two accounts gets a second row, so the order by date within a group can be
    // seen.
    row(QDate(2024, 10, 2), true, "4012", 45, "Envelopes", QDate());
    row(QDate(2024, 7, 20), true, "4014", 1100, "Rent for June", QDate());
    ReportParameters p = period();
    // The codes are asked for out of chart order. 4002 and 4020 must also have rows in the period,
    // since the groups are compared against all four codes.
    p.set("Account", "4012;4020;4014;4002;");
    p.set("Detail", 0);
    const ReportModel m = build("Wages", p);
    ASSERT_FALSE(m.isEmpty());
    QStringList groups;
    QStringList details;
    for (const Report::Row& r : m.sections[0].rows) {
        if (r.style != Report::Style::Detail) continue;
        const QString account = r.cells[0].toString().section(u' ', 0, 0);
        // A new group starts whenever the code in the first word of column 0 changes, so an
        // account that came back later would appear twice and fail the comparison.
        if (groups.isEmpty() || groups.last() != account) groups << account;
        details << account + u' ' + r.cells[1].toString();
    }
    const QStringList chartOrder = [&] {
        QStringList codes;
        // Uses the same ORDER BY StartRange, Account that the report's groups are expected to
        // follow.
        QSqlQuery q = Db::exec(db(), "SELECT Account FROM BAccounts WHERE Account IN ('4012', '4020', '4014', '4002') "
                                     "ORDER BY StartRange, Account");
        while (q.next()) codes << q.value(0).toString();
        return codes;
    }();
    EXPECT_EQ(groups, chartOrder);
    // 4014 leads because the update above gave it StartRange 1.
    EXPECT_EQ(groups.first(), "4014");
    EXPECT_TRUE(details.contains("4012 10/09/2024 Paper and toner"));
    EXPECT_LT(details.indexOf("4014 20/07/2024 Rent for June"), details.indexOf("4014 28/06/2025 Rent for July"));
    EXPECT_LT(details.indexOf("4012 10/09/2024 Paper and toner"), details.indexOf("4012 02/10/2024 Envelopes"));
    // One subtotal per group.
    int subtotals = 0;
    // The bool adds as 0 or 1, which counts the Subtotal rows.
    for (const Report::Row& r : m.sections[0].rows) subtotals += r.style == Report::Style::Subtotal;
    EXPECT_EQ(subtotals, groups.size());
}

TEST_F(CashbookReportsTest, AuditListsTheChangesOfTheDatesAccountsAndUser)
{
    // Three audit rows are written with fixed times: a payment on 1 September 2024, a receipt on 5
    // July 2024 and a modification on 2 July 2025.
    AuditWriter::Write(db(), {AuditWriter::Added, "4002", 550, AuditWriter::CashbookArea(true), 6, 550.0, 0}, env().UserName(),
                       QDateTime(QDate(2024, 9, 1), QTime(9, 30)));
    AuditWriter::Write(db(), {AuditWriter::Added, "1001.1", 11000, AuditWriter::CashbookArea(false), 1, 11000.0, 0}, env().UserName(),
                       QDateTime(QDate(2024, 7, 5), QTime(10, 0)));
    AuditWriter::Write(db(), {AuditWriter::Modified, "4002", -50, AuditWriter::CashbookArea(true), 6, 500.0, 0}, env().UserName(),
                       QDateTime(QDate(2025, 7, 2), QTime(8, 0)));
    ReportParameters p = period();
    p.set("Account", "");
    p.set("User", "");
    ReportModel m = build("Audit", p);
    // The fixture's reversal of the office supplies wrote its own audit row.
    EXPECT_EQ(labels(m, "Detail", 2), (QStringList{"1001.1 Sales - goods", "4002 Advertising", "4012 Office supplies", ""}));
    EXPECT_DOUBLE_EQ(m.sections[0].rows[0].cells[4].toDouble(), 11000); // a receipt: credit
    EXPECT_DOUBLE_EQ(m.sections[0].rows[1].cells[3].toDouble(), 550);   // a payment: debit
    EXPECT_DOUBLE_EQ(m.sections[0].rows[2].cells[3].toDouble(), -165);  // a payment reversed
    // The total is 11,000 + 550 - 165 = 11,385; the -50 modification of July 2025 is not in it.
    EXPECT_DOUBLE_EQ(m.sections[0].rows.last().cells[5].toDouble(), 11550 - 165);
    p.set("Account", "4002;");
    // The account list takes the same semicolon-ended form as the wages report uses.
    EXPECT_EQ(build("Audit", p).sections[0].rows.size(), 2);
    p.set("User", "Somebody else");
    // A user with no audit rows in the period gives an empty model.
    EXPECT_TRUE(build("Audit", p).isEmpty());
}

} // namespace
