#include "InvoiceBooksFixture.h"

#include "invoices/InvoiceAgeing.h"
#include "invoices/LedgerReports.h"
#include "platform/AppEnvironment.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace {

using InvoiceAgeing::Bucket;

TEST(InvoiceAgeingTest, DueDateFollowsTheClientsTerm)
{
    const QDate march10(2025, 3, 10);
    const struct {
        QVariant term;
        QDate due;
    } cases[] = {
        {"30-I", QDate(2025, 4, 9)},  // thirty days after the invoice
        {"07-M", QDate(2025, 4, 7)},  // seven days after the end of March
        {"00-M", QDate(2025, 3, 31)},
        {"14-i", QDate(2025, 3, 24)}, // the letter in any case
        {QVariant(), QDate(2025, 4, 9)}, // no term: the default 30-I
        {"", QDate(2025, 4, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceAgeing::DueDate(march10, c.term), c.due) << c.term.toString().toStdString();
    // The end of February in a leap year.
    EXPECT_EQ(InvoiceAgeing::DueDate(QDate(2024, 2, 3), "01-M"), QDate(2024, 3, 1));
}

TEST(InvoiceAgeingTest, BucketsStartOnTheDayAfterTheDueDate)
{
    const struct {
        int days;
        Bucket bucket;
    } cases[] = {{-5, Bucket::NotDueYet}, {0, Bucket::NotDueYet}, {1, Bucket::Current}, {29, Bucket::Current},
                 {30, Bucket::Days30},    {59, Bucket::Days30},    {60, Bucket::Days60}, {89, Bucket::Days60},
                 {90, Bucket::Days90},    {119, Bucket::Days90},   {120, Bucket::Days120}, {400, Bucket::Days120}};
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceAgeing::BucketOf(c.days), c.bucket) << c.days;
}

// A report's Spec names its ledger; a blank one is the debtors', and a text that names no ledger is
// refused rather than read as the debtors'.
TEST(InvoiceAgeingTest, TheReportsSpecNamesItsLedgerAndAnyOtherTextIsRefused)
{
    using InvoiceLedger::Ledger;
    const struct {
        const char* spec;
        Ledger ledger;
    } cases[] = {{"", Ledger::Debtors}, {"  ", Ledger::Debtors}, {"D", Ledger::Debtors}, {"c", Ledger::Creditors}, {" C", Ledger::Creditors}};
    for (const auto& c : cases) EXPECT_EQ(InvoiceAgeing::LedgerOf(c.spec), c.ledger) << c.spec;
    for (const char* bad : {"B", "x", "1"}) EXPECT_THROW(InvoiceAgeing::LedgerOf(bad), AppError) << bad;
}

// Debtors: a client on 30-I with an invoice of 10 March (two lines, one part paid) and one of
// 1 December, a client on 07-M with an invoice of 10 March, a client without a term with an
// invoice of 1 February, a paid invoice and a template header row; one creditor invoice.
class LedgerReportsTest : public InvoiceBooksFixture {
protected:
    void SetUp() override
    {
        InvoiceBooksFixture::SetUp();
        client("ACME", "Acme Pty Ltd", "30-I");
        client("BAKER", "Baker & Sons", "07-M");
        client("COLE", "Cole Bros");
        client("SUPPLY", "Supplies Co", "14-I");
        invoice("D", 101, "2025-03-10", "ACME");
        line("D", 101, "2025-03-10", "Widgets", "1001", 2, 100);
        const qint64 part = line("D", 101, "2025-03-10", "Delivery", "1001", 1, 50);
        Db::exec(db(), "UPDATE DInvoiceLines SET StillDue = 20 WHERE LineNumber = ?", {part});
        invoice("D", 102, "2024-12-01", "ACME");
        line("D", 102, "2024-12-01", "Old work", "1001", 1, 300);
        invoice("D", 103, "2025-03-10", "BAKER");
        line("D", 103, "2025-03-10", "Bread", "1001", 1, 80);
        invoice("D", 104, "2025-02-01", "COLE");
        line("D", 104, "2025-02-01", "Service", "1001", 1, 1000, 0);
        invoice("D", 105, "2025-01-05", "COLE");
        line("D", 105, "2025-01-05", "Paid", "1001", 1, 10);
        Db::exec(db(), "UPDATE DInvoiceLines SET StillDue = 0 WHERE InvoiceNumber = 105");
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (106, '2024-01-01', 'COLE', 3)");
        line("D", 106, "2024-01-01", "Template line", "1001", 1, 999);
        invoice("C", 101, "2025-03-01", "SUPPLY", "S-77");
        line("C", 101, "2025-03-01", "Paper", "4007", 1, 40);
    }

    ReportModel build(const ReportBuilder& builder, const QString& spec, const QString& day)
    {
        ReportParameters p;
        p.set("Spec", spec);
        p.set("ReportDate", day);
        return builder.Build(p, db());
    }
    static QStringList texts(const Report::Section& s, int column)
    {
        QStringList out;
        for (const Report::Row& r : s.rows)
            out << Report::formatValue(r.cells.value(column), s.columns[column].kind);
        return out;
    }
    QList<QVariantList> aged(const QString& user)
    {
        QList<QVariantList> out;
        QSqlQuery q = Db::exec(db(), "SELECT [Number], Client, Balance, DaysOverdue FROM ZAged WHERE Username = ? ORDER BY [Number]", {user});
        while (q.next())
            out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt()});
        return out;
    }
};

TEST_F(LedgerReportsTest, AgedSummaryBucketsAddUpToWhatEachClientStillOwes)
{
    const ReportModel m = build(LedgerReports::AgedSummary(), "D", "09/04/2025");
    ASSERT_EQ(m.sections.size(), 1);
    const Report::Section& s = m.sections[0];
    EXPECT_EQ(s.target, "Detail");
    EXPECT_EQ(texts(s, 0), (QStringList{"ACME", "BAKER", "COLE", ""}));
    EXPECT_EQ(texts(s, 1), (QStringList{"Acme Pty Ltd", "Baker & Sons", "Cole Bros", "Total"}));
    // ACME: 220 + 20 from 10 March, not due until 9 April inclusive; 330 from 1 December, due
    // 31 December: 99 days late on 9 April. BAKER: 88 due 7 April, 2 days late. COLE: 1,000 due
    // 3 March (the default term), 37 days late.
    EXPECT_EQ(texts(s, 2), (QStringList{"$570.00", "$88.00", "$1,000.00", "$1,658.00"}));
    EXPECT_EQ(texts(s, 3), (QStringList{"$240.00", "", "", "$240.00"}));
    EXPECT_EQ(texts(s, 4), (QStringList{"", "$88.00", "", "$88.00"}));
    EXPECT_EQ(texts(s, 5), (QStringList{"", "", "$1,000.00", "$1,000.00"}));
    EXPECT_EQ(texts(s, 7), (QStringList{"$330.00", "", "", "$330.00"}));
    EXPECT_EQ(s.rows.last().style, Report::Style::GrandTotal);

    // Every row's buckets add up to its total owed, which is the sum of the client's StillDue.
    for (const Report::Row& r : s.rows) {
        double buckets = 0;
        for (int c = 3; c <= 8; ++c)
            buckets += r.cells[c].toDouble();
        EXPECT_NEAR(buckets, r.cells[2].toDouble(), 0.001) << r.cells[1].toString().toStdString();
        if (r.style == Report::Style::Detail) {
            const double stillDue = Db::scalar(db(), "SELECT SUM(l.StillDue) FROM DInvoiceLines AS l INNER JOIN DInvoices AS i "
                                                     "ON i.[Number] = l.InvoiceNumber WHERE i.Client = ? AND i.TemplateNumber = 0",
                                               {r.cells[0]})
                                        .toDouble();
            EXPECT_NEAR(stillDue, r.cells[2].toDouble(), 0.001);
        }
    }
}

TEST_F(LedgerReportsTest, AnInvoiceOnThirtyDaysIsNotDueUpToItsDueDateAndThirtyDaysLateAMonthOn)
{
    const struct {
        const char* day;
        int days;       // the ACME March invoice's days overdue
        int column;     // where its 240.00 stands
    } cases[] = {{"09/04/2025", 0, 3}, {"10/04/2025", 1, 4}, {"08/05/2025", 29, 4}, {"09/05/2025", 30, 5},
                 {"08/06/2025", 60, 6}, {"07/08/2025", 120, 8}};
    for (const auto& c : cases) {
        const ReportModel m = build(LedgerReports::AgedSummary(), "D", c.day);
        const QList<QVariantList> rows = aged(env().UserName());
        ASSERT_EQ(rows.size(), 4) << c.day;
        EXPECT_EQ(rows[0][0].toLongLong(), 101);
        EXPECT_EQ(rows[0][3].toInt(), c.days) << c.day;
        EXPECT_NEAR(m.sections[0].rows[0].cells[c.column].toDouble(), 240.0 + (c.column == 8 ? 330.0 : 0.0), 0.001) << c.day;
    }
    // The 07-M invoice of 10 March falls due on 7 April.
    build(LedgerReports::AgedSummary(), "D", "07/04/2025");
    EXPECT_EQ(aged(env().UserName())[2][3].toInt(), 0);
}

TEST_F(LedgerReportsTest, CreditorAgedSummaryReadsTheCreditorLedger)
{
    const ReportModel m = build(LedgerReports::AgedSummary(), "C", "20/03/2025");
    EXPECT_EQ(texts(m.sections[0], 1), (QStringList{"Supplies Co", "Total"}));
    EXPECT_EQ(texts(m.sections[0], 4), (QStringList{"$44.00", "$44.00"})); // due 15 March: current
}

TEST_F(LedgerReportsTest, OverdueSummaryListsTheLateClientsAndLeavesTheLateInvoicesInZAged)
{
    const ReportModel m = build(LedgerReports::OverdueSummary(), "D", "09/04/2025");
    const Report::Section& s = m.sections[0];
    EXPECT_EQ(texts(s, 1), (QStringList{"Acme Pty Ltd", "Baker & Sons", "Cole Bros", "Total"}));
    EXPECT_EQ(texts(s, 2), (QStringList{"$570.00", "$88.00", "$1,000.00", "$1,658.00"}));
    EXPECT_EQ(texts(s, 3), (QStringList{"$240.00", "", "", "$240.00"}));
    EXPECT_EQ(texts(s, 4), (QStringList{"$330.00", "$88.00", "$1,000.00", "$1,418.00"}));
    EXPECT_EQ(texts(s, 5), (QStringList{"99", "2", "37", ""}));
    for (const Report::Row& r : s.rows)
        EXPECT_NEAR(r.cells[3].toDouble() + r.cells[4].toDouble(), r.cells[2].toDouble(), 0.001);

    // A day on which nothing is late: no rows, the no-data page.
    EXPECT_TRUE(build(LedgerReports::OverdueSummary(), "D", "01/12/2024").isEmpty());
}

TEST_F(LedgerReportsTest, TwoUsersAgeingAtOnceKeepTheirOwnRows)
{
    // A second user on a connection of their own runs the overdue summary for another day
    // while this user's rows are in the table.
    QSqlDatabase other = Db::open("ledger-reports-other", db().databaseName());
    {
        build(LedgerReports::OverdueSummary(), "D", "09/04/2025");
        InvoiceAgeing::RebuildAged(other, "Other", InvoiceLedger::Ledger::Debtors, QDate(2025, 1, 2));
        EXPECT_EQ(aged(env().UserName()).size(), 4);
        const QList<QVariantList> theirs = aged("Other");
        ASSERT_EQ(theirs.size(), 4);
        EXPECT_EQ(theirs[1][3].toInt(), 2); // 102 was due 31 December
        EXPECT_EQ(theirs[0][3].toInt(), -97);

        // Running again replaces only the runner's rows.
        InvoiceAgeing::RebuildAged(other, "Other", InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 20));
        EXPECT_EQ(aged("Other").size(), 1);
        EXPECT_EQ(aged(env().UserName()).size(), 4);
        EXPECT_EQ(aged(env().UserName())[0][3].toInt(), 0);
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("ledger-reports-other");
}

TEST_F(LedgerReportsTest, TaxReportFollowsTheAccountingModel)
{
    // Pay ACME's March invoice and the creditor invoice in March; 102 stays unpaid.
    Db::exec(db(), "UPDATE DInvoiceLines SET StillDue = TotalDue WHERE InvoiceNumber = 101");
    payInFull("D", 101, "2025-03-20");
    payInFull("C", 101, "2025-03-25");
    invoice("C", 102, "2025-03-02", "SUPPLY", "", 10, 1);
    line("C", 102, "2025-03-02", "Freight only", "4007", 1, 0);

    ReportParameters p;
    p.set("StartDate", "01/03/2025");
    p.set("EndDate", "31/03/2025");

    env().SaveSetting("AccountingModel", "Cash Accounting");
    ReportModel cash = LedgerReports::TaxReport().Build(p, db());
    ASSERT_EQ(cash.sections.size(), 2);
    EXPECT_EQ(texts(cash.sections[0], 1), (QStringList{"101", ""}));
    EXPECT_EQ(texts(cash.sections[0], 5), (QStringList{"$275.00", "$275.00"}));
    EXPECT_EQ(texts(cash.sections[0], 4), (QStringList{"$25.00", "$25.00"}));
    EXPECT_EQ(texts(cash.sections[1], 1), (QStringList{"S-77", ""}));
    EXPECT_EQ(texts(cash.sections[1], 4), (QStringList{"$4.00", "$4.00"}));
    EXPECT_EQ(Report::formatValue(cash.field("SummaryTotal")->value, Report::Kind::Money), "$21.00");

    env().SaveSetting("AccountingModel", "Accruals Accounting");
    ReportModel accruals = LedgerReports::TaxReport().Build(p, db());
    // Invoices dated in March: 101 and 103 of the debtors, 101 and 102 (freight) of the creditors.
    EXPECT_EQ(texts(accruals.sections[0], 1), (QStringList{"101", "103", ""}));
    EXPECT_EQ(texts(accruals.sections[0], 5), (QStringList{"$275.00", "$88.00", "$363.00"}));
    EXPECT_EQ(texts(accruals.sections[1], 1), (QStringList{"S-77", "102", ""}));
    EXPECT_EQ(texts(accruals.sections[1], 4), (QStringList{"$4.00", "$1.00", "$5.00"}));
    EXPECT_EQ(texts(accruals.sections[1], 3), (QStringList{"$40.00", "$10.00", "$50.00"}));
    // Each row: ex. GST + GST = inc. GST.
    for (const Report::Section& s : accruals.sections)
        for (const Report::Row& r : s.rows)
            EXPECT_NEAR(r.cells[3].toDouble() + r.cells[4].toDouble(), r.cells[5].toDouble(), 0.001);
    EXPECT_NEAR(accruals.field("SummaryTotal")->value.toDouble(), 33.0 - 5.0, 0.001);

    // A period without invoices is empty.
    p.set("StartDate", "01/06/2025");
    p.set("EndDate", "30/06/2025");
    EXPECT_TRUE(LedgerReports::TaxReport().Build(p, db()).isEmpty());
}

} // namespace
