#include "DataFileFixture.h"

#include "accounts/PeriodService.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookReports.h"
#include "menu/CashbookReport.h"
#include "platform/Db.h"

namespace {

// A period from 1 July 2024 with $5,000.00 at the bank, a row before the report's dates, rows
// in them (one split into two lines) and a row after them.
class CashbookReportModelTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        PeriodService::CreatePeriod(db(), QDate(2024, 7, 1), QDate(2025, 6, 30));
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = 5000 WHERE Account = '5001'");
        const char* rows[] = {
            "(1, 0, '2024-07-02', 'Cheque', 'Northside Flour Mills', '3000.1', 412.50, -1, 1, 0)",
            "(2, 0, '2024-08-15', NULL, 'Cafe Rialto catering', '1001', 1980.00, 1, 0, 0)",
            "(3, 0, '2024-09-01', 'EFT', 'City Power & Gas', '4007', 230.15, -1, 1, 1)",
            "(4, 3, '2024-09-01', 'EFT', 'Power usage', '4007', 200.00, -1, 1, 0)",
            "(5, 3, '2024-09-01', 'EFT', 'Gas usage', '4007', 30.15, -1, 1, 0)",
            "(6, 0, '2024-10-01', 'Cash', 'After the period', '4007', 22.22, -1, 1, 0)",
        };
        for (const char* r : rows)
            Db::exec(db(), QStringLiteral("INSERT INTO BTransactions ([Number], ParentNumber, [Date], PaymentType, "
                                          "Details, Account, Amount, AmountMultiplier, Payment, HasChildren) VALUES ")
                               + r);
    }

    ReportModel build(const QString& start, const QString& end, const QString& account = QString(), int detail = 0)
    {
        ReportParameters p;
        p.set("StartDate", start);
        p.set("EndDate", end);
        p.set("Account", account);
        p.set("Detail", detail);
        return CashbookReport().Build(p, db());
    }
    static QStringList column(const ReportModel& m, int c)
    {
        QStringList out;
        for (const Report::Row& r : m.sections[0].rows)
            out << Report::formatValue(r.cells.value(c), m.sections[0].columns[c].kind);
        return out;
    }
};

TEST_F(CashbookReportModelTest, BalanceColumnIsTheBankBalanceFromTheOpeningLine)
{
    // From 1 August: the opening line holds 5,000.00 less the July payment.
    const ReportModel m = build("01/08/2024", "30/09/2024");
    ASSERT_EQ(m.sections.size(), 1);
    EXPECT_EQ(m.sections[0].target, "Detail");
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Cafe Rialto catering", "City Power & Gas", "Total"}));
    EXPECT_EQ(column(m, 5), (QStringList{"$4,587.50", "$6,567.50", "$6,337.35", "$6,337.35"}));
    EXPECT_EQ(column(m, 3), (QStringList{"", "", "$230.15", "$230.15"}));
    EXPECT_EQ(column(m, 4), (QStringList{"", "$1,980.00", "", "$1,980.00"}));
    EXPECT_EQ(column(m, 0)[1], "15/08/2024");
    EXPECT_EQ(column(m, 1)[1], "1001 Sales");
    EXPECT_EQ(m.sections[0].rows.last().style, Report::Style::Total); // in the total's size, as the other cashbook lists
    // Opening balance + receipts - payments = closing balance.
    EXPECT_NEAR(4587.50 + 1980.00 - 230.15, m.sections[0].rows.last().cells[5].toDouble(), 0.001);
}

TEST_F(CashbookReportModelTest, DetailShowsTheLinesOfSplitRowsWithoutCountingThemTwice)
{
    const ReportModel m = build("01/07/2024", "30/09/2024", QString(), 1);
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Northside Flour Mills", "Cafe Rialto catering",
                                         "City Power & Gas", "Power usage", "Gas usage", "Total"}));
    EXPECT_EQ(m.sections[0].rows[4].level, 3);
    EXPECT_EQ(column(m, 3), (QStringList{"", "$412.50", "", "$230.15", "$200.00", "$30.15", "$642.65"}));
    EXPECT_EQ(column(m, 5).last(), "$6,337.35");
    EXPECT_EQ(column(m, 5)[4], ""); // a line has no balance of its own
}

TEST_F(CashbookReportModelTest, AccountsNarrowTheRowsAndAnEmptyPeriodIsEmpty)
{
    const ReportModel m = build("01/07/2024", "30/09/2024", "1001;4007;");
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Cafe Rialto catering", "City Power & Gas", "Total"}));
    EXPECT_EQ(column(m, 5).first(), "$0.00"); // the balance of the rows shown
    EXPECT_EQ(column(m, 5).last(), "$1,749.85");
    // "100" is not "1001".
    EXPECT_TRUE(build("01/07/2024", "30/09/2024", "100;").isEmpty());
    EXPECT_TRUE(build("01/01/2023", "31/01/2023").isEmpty());
    EXPECT_TRUE(build(QString(), QString()).isEmpty());
}

// Another program changed the file: one row's account is gone from the chart, one row has none and
// one row lost its payment flag. Each is listed, the missing accounts marked, and the balance
// still adds up to the cashbook's (a row without the flag counts as a receipt).
TEST_F(CashbookReportModelTest, RowsOfAMissingAccountAreListedAndCounted)
{
    Db::exec(db(), "INSERT INTO BAccounts (Account, Description, ReportRole) VALUES ('4090', 'Sundries', 'E')");
    CashbookRecord::Insert(db(), {{"Number", 7}, {"ParentNumber", 0}, {"Date", QDate(2024, 8, 20)}, {"Details", "Sundry costs"},
                                  {"Account", "4090"}, {"Amount", 40.0}, {"AmountMultiplier", -1}, {"Payment", true}});
    CashbookRecord::Insert(db(), {{"Number", 8}, {"ParentNumber", 0}, {"Date", QDate(2024, 8, 21)}, {"Details", "No account"},
                                  {"Amount", 15.0}, {"AmountMultiplier", -1}, {"Payment", true}});
    CashbookRecord::Insert(db(), {{"Number", 9}, {"ParentNumber", 0}, {"Date", QDate(2024, 8, 22)}, {"Details", "Flag lost"},
                                  {"Account", "1001"}, {"Amount", 100.0}, {"AmountMultiplier", 1}, {"Payment", false}});
    Db::exec(db(), "DELETE FROM BAccounts WHERE Account = '4090'");
    Db::exec(db(), "UPDATE BTransactions SET Payment = NULL WHERE [Number] = 9");

    const ReportModel m = build("01/08/2024", "30/09/2024");
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Cafe Rialto catering", "Sundry costs", "No account", "Flag lost",
                                         "City Power & Gas", "Total"}));
    EXPECT_EQ(column(m, 1)[2], "4090 (account missing)");
    EXPECT_EQ(column(m, 1)[3], "(account missing)");
    EXPECT_EQ(column(m, 1)[4], "1001 Sales");
    EXPECT_EQ(column(m, 3), (QStringList{"", "", "$40.00", "$15.00", "", "$230.15", "$285.15"}));
    EXPECT_EQ(column(m, 4), (QStringList{"", "$1,980.00", "", "", "$100.00", "", "$2,080.00"}));
    EXPECT_NEAR(m.sections[0].rows.last().cells[5].toDouble(), 4587.50 + 2080.00 - 285.15, 0.001);
}

// The cash drawer's rows are the bank's only once a banking takes them: takings not banked are not
// listed, and a payout banked on a later day is listed on that day by a line of its own, in its
// column. Every line adds up, and the closing balance is the cashbook's, at any end.
TEST_F(CashbookReportModelTest, TheDrawersRowsMoveTheBalanceOnTheirBankingsDay)
{
    const auto drawerRow = [&](qint64 number, bool payment, double amount, const QVariant& banked) {
        CashbookRecord::Insert(db(), {{"Number", number}, {"ParentNumber", 0}, {"Date", QDate(2024, 8, 20)},
                                      {"Details", payment ? "Window cleaner" : "Takings"}, {"Account", payment ? "4007" : "1001"},
                                      {"Amount", amount}, {"AmountMultiplier", payment ? -1 : 1}, {"Payment", payment},
                                      {"PaymentType", "Cash"}, {"CashDraw", true}, {"BankedDate", banked},
                                      {"BankedCashDraw", banked.isValid()}});
    };
    drawerRow(7, false, 100, QVariant());
    drawerRow(8, true, 10, QDate(2024, 9, 5));

    const ReportModel m = build("01/08/2024", "30/09/2024");
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Cafe Rialto catering", "City Power & Gas",
                                         "Banked from the drawer: Window cleaner", "Total"}));
    EXPECT_EQ(column(m, 0)[3], "05/09/2024");
    EXPECT_EQ(column(m, 5), (QStringList{"$4,587.50", "$6,567.50", "$6,337.35", "$6,327.35", "$6,327.35"}));
    // The columns list each row once, and the total line adds up: opening + receipts - payments.
    EXPECT_EQ(column(m, 3).last(), "$240.15");
    EXPECT_EQ(column(m, 4).last(), "$1,980.00");
    EXPECT_EQ(column(m, 3)[3], "$10.00");
    for (const auto& [from, to] : {std::pair{QDate(2024, 8, 1), QDate(2024, 9, 30)}, std::pair{QDate(2024, 8, 1), QDate(2024, 8, 31)},
                                   std::pair{QDate(2024, 9, 2), QDate(2024, 10, 15)}, std::pair{QDate(2024, 9, 6), QDate(2024, 10, 15)}}) {
        const ReportModel r = build(from.toString("dd/MM/yyyy"), to.toString("dd/MM/yyyy"));
        EXPECT_NEAR(r.sections[0].rows.last().cells[5].toDouble(), CashbookReports::Reconcile(db(), from, to).cashbook, 0.001)
            << from.toString("dd/MM").toStdString();
    }
}

// A banking's lines as the banking writes them, beneath its receipt "Bank" row of 215.30: takings,
// a cheque and the float banked are receipts, the drawer's payout and the cash kept back in it
// payments, each in its own column.
TEST_F(CashbookReportModelTest, ABankingsLinesAreListedInTheColumnsOfTheirOwnKind)
{
    CashbookRecord::Insert(db(), {{"Number", 20}, {"ParentNumber", 0}, {"Date", QDate(2024, 9, 2)}, {"Details", "Bank"},
                                  {"Account", "1000"}, {"Amount", 215.30}, {"HasChildren", true}, {"ReferenceCode", "BANK"}});
    struct Line {
        qint64 number;
        const char* details;
        double amount;
        bool payment;
    };
    for (const Line& l : {Line{21, "Takings", 160, false}, Line{22, "Window cleaner", 15, true}, Line{23, "Cheque", 70.30, false},
                          Line{24, "Cash Funds Retained", 200, true}, Line{25, "Cash Funds Banked", 200, false}})
        CashbookRecord::Insert(db(), {{"Number", l.number}, {"ParentNumber", 20}, {"Date", QDate(2024, 9, 2)}, {"Details", l.details},
                                      {"Account", "1001"}, {"Amount", l.amount}, {"AmountMultiplier", l.payment ? -1 : 1},
                                      {"Payment", l.payment}, {"PaymentType", "Cash"}, {"BankedDate", QDate(2024, 9, 2)},
                                      {"BankedCashDraw", !QString(l.details).startsWith("Cash Funds")}});
    const ReportModel m = build("02/09/2024", "02/09/2024", QString(), 1);
    EXPECT_EQ(column(m, 2), (QStringList{"Opening balance", "Bank", "Takings", "Window cleaner", "Cheque", "Cash Funds Retained",
                                         "Cash Funds Banked", "Total"}));
    EXPECT_EQ(column(m, 3), (QStringList{"", "", "", "$15.00", "", "$200.00", "", "$0.00"}));
    EXPECT_EQ(column(m, 4), (QStringList{"", "$215.30", "$160.00", "", "$70.30", "", "$200.00", "$215.30"}));
}

// A list longer than a few hundred rows stays on its statement for the pages: read through, it
// gives the rows of the model held whole, line for line, and again when it is read a second time;
// a short one is held whole.
TEST_F(CashbookReportModelTest, ALongListStreamsTheRowsOfTheModelHeldWhole)
{
    for (int i = 0; i < Report::LongList + 50; ++i)
        CashbookRecord::Insert(db(), {{"Number", 100 + i}, {"ParentNumber", 0}, {"Date", QDate(2024, 7, 3).addDays(i % 80)},
                                      {"Details", QString("Row %1").arg(i)}, {"Account", i % 3 ? "4007" : "1001"},
                                      {"Amount", 10.0 + i}, {"AmountMultiplier", i % 3 ? -1 : 1}, {"Payment", i % 3 != 0}});
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", "30/09/2024");
    p.set("Account", QString());
    p.set("Detail", 1);
    const ReportModel whole = CashbookReport().Build(p, db());
    const ReportModel streamed = CashbookReport().Stream(p, db());
    ASSERT_EQ(streamed.sections.size(), 1);
    const Report::Section& section = streamed.sections[0];
    ASSERT_TRUE(section.stream);
    EXPECT_TRUE(section.rows.isEmpty());
    EXPECT_FALSE(streamed.isEmpty());
    EXPECT_EQ(streamed.title, whole.title);
    EXPECT_EQ(whole.sections[0].rows.size(), Report::LongList + 50 + 7); // opening, 5 rows and lines, total
    for (int pass = 0; pass < 2; ++pass) {
        const Report::RowReader read = section.read();
        int n = 0;
        for (Report::Row row; read(row); ++n) {
            ASSERT_LT(n, whole.sections[0].rows.size());
            const Report::Row& expected = whole.sections[0].rows[n];
            EXPECT_EQ(row.cells, expected.cells) << "pass " << pass << " row " << n;
            EXPECT_EQ(row.style, expected.style);
            EXPECT_EQ(row.level, expected.level);
        }
        EXPECT_EQ(n, whole.sections[0].rows.size()) << "pass " << pass;
    }
    EXPECT_EQ(whole.sections[0].rows.last().style, Report::Style::Total);

    p.set("EndDate", "02/07/2024");
    const ReportModel held = CashbookReport().Stream(p, db());
    ASSERT_EQ(held.sections.size(), 1);
    EXPECT_FALSE(held.sections[0].stream);
    EXPECT_EQ(held.sections[0].rows.size(), 3); // opening, the row of 2 July, total
}

} // namespace
