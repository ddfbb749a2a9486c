/*
 * Tests ScheduledPayments against a new data file. Create writes a schedule row, a template, one
 * invoice and one invoice line per instalment. PayInvoiceScheduleLine posts one line as a cashbook
 * payment with its allocation and audit row. DueLines lists the lines due by a given day, and
 * PostDue posts such a list. The fixture adds supplier RENT01 and fixes the clock, and its helpers
 * count rows, read a named counter from UNumbers and read one invoice line. The cases cover date
 * stepping, GST and prepaid GST in whole cents, refusals, rollback of rows and counters on
 * failure, accruals totals and two users posting at once.
 */
#include "DataFileFixture.h"
#include "RentSchedule.h"
#include "TableDump.h"

#include "base/AppError.h"
#include "invoices/ScheduledPayments.h"
#include "ledger/AccountTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Vb.h"

using namespace ScheduledPayments;

// Scheduled payments written through the wizard's rules on a new data file: supplier "RENT01",
// account 4008 (general expenses, GST 10 %).
class ScheduledPaymentsTest : public DataFileFixture {
protected:
    // Fixes services.now() at 3 June 2024 09:30 so every posting in these tests is stamped the
    // same way.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Create refuses a supplier missing from BClients, as a later case shows, so the
        // schedule's client has to exist first.
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('RENT01', 'Landlord')");
        services.clock = [] { return QDateTime(QDate(2024, 6, 3), QTime(9, 30)); };
    }

    // As the tests show, the page is three monthly payments of 100 from 15/01/2024, by cheque, on
    // account 4008, named Rent. With prepay set, the schedule's whole GST goes on the first
    // instalment.
    Schedule rent(bool prepay = false) { return RentSchedule(prepay); }

    int count(const QString& table) { return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // COALESCE gives 0 when the counter has no row yet, so a counter never drawn still compares
    // equal before and after a refused write. The name is matched ignoring case.
    qint64 counter(const QString& name)
    {
        return Db::scalar(db(), "SELECT COALESCE(MAX(NextNumber), 0) FROM UNumbers WHERE Counter = ? COLLATE NOCASE", {name})
            .toLongLong();
    }
    // Returns one invoice line as a map of column name to value, looked up by line number.
    QVariantMap line(qint64 number) { return RowOf(db(), "SELECT * FROM CInvoiceLines WHERE LineNumber = ?", {number}); }
};

// Each step starts from the previous result, not from the first date. 31 Jan plus a month clips to
// 29 Feb 2024, and the next step gives 29 Mar, not 31 Mar. "q" steps three months (30 Nov 2023,
// then 29 Feb, then 29 May), and "yyyy" from 29 Feb 2024 clips to 28 Feb. An unknown unit gives an
// invalid date.
TEST(ScheduledPaymentsDates, EachDateStepsOnFromTheOneBeforeSoAClippedMonthEndStaysClipped)
{
    struct Case {
        QDate from;
        int count;
        const char* unit;
        QList<QDate> expected;
    };
    const QList<Case> cases = {
        {QDate(2024, 1, 31), 1, "m", {QDate(2024, 2, 29), QDate(2024, 3, 29)}},
        {QDate(2024, 1, 15), 2, "w", {QDate(2024, 1, 29), QDate(2024, 2, 12)}},
        {QDate(2024, 12, 30), 1, "d", {QDate(2024, 12, 31), QDate(2025, 1, 1)}},
        {QDate(2023, 11, 30), 1, "q", {QDate(2024, 2, 29), QDate(2024, 5, 29)}},
        {QDate(2024, 2, 29), 1, "yyyy", {QDate(2025, 2, 28), QDate(2026, 2, 28)}},
        {QDate(2024, 1, 31), 1, "M", {QDate(2024, 2, 29), QDate(2024, 3, 29)}}, // codes ignore case
    };
    for (const Case& c : cases) {
        QDate d = c.from;
        for (const QDate& e : c.expected) {
            d = StepDate(d, c.count, c.unit);
            EXPECT_EQ(d, e) << c.unit;
        }
    }
    EXPECT_FALSE(StepDate(QDate(2024, 1, 1), 1, "x").isValid());
}

// The schedule row keeps the page's values with the start date stored as yyyy-MM-dd, and the
// template points back to it. The single invoice is dated on the day passed to Create (3 June),
// while each line carries its own instalment date and the text "Rent #n". At 10 % GST each line is
// 100 plus 10 tax, 110 due and 110 still due.
TEST_F(ScheduledPaymentsTest, RentWithoutPrepaymentWritesTheScheduleTemplateInvoiceAndThreeInstalments)
{
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    const QVariantMap s = RowOf(db(), "SELECT * FROM CInvoiceSchedules");
    EXPECT_EQ(s["Number"].toLongLong(), c.schedule);
    EXPECT_EQ(s["NumberOfPayments"].toInt(), 3);
    EXPECT_EQ(s["Frequency"].toInt(), 1);
    EXPECT_EQ(s["FrequencyUnit"].toString(), "m");
    EXPECT_EQ(s["Amount"].toDouble(), 100);
    EXPECT_EQ(s["PaymentType"].toString(), "Cheque");
    EXPECT_EQ(s["StartDate"].toString(), "2024-01-15");

    const QVariantMap t = RowOf(db(), "SELECT * FROM CInvoiceTemplates");
    EXPECT_EQ(t["Number"].toLongLong(), c.templateNumber);
    EXPECT_EQ(t["Description"].toString(), "Rent");
    EXPECT_EQ(t["DefaultClient"].toString(), "RENT01");
    EXPECT_EQ(t["DefaultAccount"].toString(), "4008");
    EXPECT_EQ(t["ScheduleNumber"].toLongLong(), c.schedule);

    EXPECT_EQ(count("CInvoices"), 1);
    const QVariantMap i = RowOf(db(), "SELECT * FROM CInvoices");
    EXPECT_EQ(i["Date"].toString(), "2024-06-03");
    EXPECT_EQ(i["Client"].toString(), "RENT01");
    EXPECT_EQ(i["TemplateNumber"].toLongLong(), c.templateNumber);

    ASSERT_EQ(c.lines.size(), 3);
    const char* dates[] = {"2024-01-15", "2024-02-15", "2024-03-15"};
    for (int k = 0; k < 3; ++k) {
        const QVariantMap l = line(c.lines[k]);
        EXPECT_EQ(l["Description"].toString(), QStringLiteral("Rent #%1").arg(k + 1));
        EXPECT_EQ(l["Date"].toString(), dates[k]);
        EXPECT_EQ(l["InvoiceNumber"].toLongLong(), c.invoice);
        EXPECT_EQ(l["Account"].toString(), "4008");
        EXPECT_DOUBLE_EQ(l["Price"].toDouble(), 100);
        EXPECT_DOUBLE_EQ(l["Tax"].toDouble(), 0.1);
        EXPECT_DOUBLE_EQ(l["TaxAmount"].toDouble(), 10);
        EXPECT_DOUBLE_EQ(l["TotalDue"].toDouble(), 110);
        EXPECT_DOUBLE_EQ(l["StillDue"].toDouble(), 110);
        EXPECT_DOUBLE_EQ(l["ExtraTax"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(l["Quantity"].toDouble(), 1); // not written: the column's default
        EXPECT_EQ(l["TemplateNumber"].toLongLong(), c.templateNumber);
        EXPECT_EQ(l["TemplateClient"].toString(), "RENT01");
    }
    // The counters are drawn once each, the lines' once per line.
    EXPECT_EQ(c.lines[2] - c.lines[0], 2);
}

// All three instalments' GST, 3 × 10 = 30, sits on the first line, which totals 130; the next two
// carry no GST and total their price of 100.
TEST_F(ScheduledPaymentsTest, PrepaymentPutsAllTheGstOnTheFirstInstalmentInWholeCents)
{
    const Created c = Create(db(), rent(true), QDate(2024, 6, 3));
    const QVariantMap first = line(c.lines[0]);
    EXPECT_DOUBLE_EQ(first["TaxAmount"].toDouble(), 30);
    EXPECT_DOUBLE_EQ(first["TotalDue"].toDouble(), 130);
    EXPECT_EQ(first["ExtraTax"].toDouble(), 18.18); // 18.1818…, to the cent
    for (int k = 1; k < 3; ++k) {
        const QVariantMap l = line(c.lines[k]);
        EXPECT_DOUBLE_EQ(l["TaxAmount"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(l["TotalDue"].toDouble(), 100);
        EXPECT_DOUBLE_EQ(l["StillDue"].toDouble(), 100);
        EXPECT_EQ(l["ExtraTax"].toDouble(), -9.09); // the last takes what is left: the three net to nil
    }
}

// An account with no tax code writes a zero rate and no GST even with prepay, so each total equals
// its price. Typed "$1,200.00" is stored as 1200 both on the lines and in the schedule. A 31 Jan
// start gives 29 Feb, then 29 Mar.
TEST_F(ScheduledPaymentsTest, AnAccountWithoutTaxCodeAndAMonthEndStartAndATypedCurrencyAmount)
{
    Db::exec(db(), "UPDATE BAccounts SET TaxCode = NULL WHERE Account = '4008'");
    Schedule s = rent(true);
    s.startDate = "31/01/2024";
    s.amount = "$1,200.00";
    const Created c = Create(db(), s, QDate(2024, 6, 3));
    const char* dates[] = {"2024-01-31", "2024-02-29", "2024-03-29"};
    for (int k = 0; k < 3; ++k) {
        const QVariantMap l = line(c.lines[k]);
        EXPECT_EQ(l["Date"].toString(), dates[k]);
        EXPECT_DOUBLE_EQ(l["Tax"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(l["TaxAmount"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(l["TotalDue"].toDouble(), 1200);
    }
    EXPECT_DOUBLE_EQ(RowOf(db(), "SELECT Amount FROM CInvoiceSchedules")["Amount"].toDouble(), 1200);
}

// Check returns every problem line in page order. Create throws an AppError whose description is a
// fixed heading followed by those same lines, and it writes nothing. The number of payments and
// the frequency must be whole numbers from 1 to 9999: 0, 2.5 and 0.5 are out of range, text that
// is no number counts as not entered, and an empty frequency counts as missing.
TEST_F(ScheduledPaymentsTest, IncompleteOrOddPagesAreRefusedWithTheirLinesAndNothingIsWritten)
{
    // Read before any refusal, so the last check proves that no refused page drew a schedule
    // number.
    const qint64 schedules = counter("CInvoiceSchedule");
    Schedule defaults;
    defaults.name = "New scheduled payment";
    defaults.startDate = "03/06/2024";
    EXPECT_EQ(Check(defaults), QStringList({" - You must select an account", " - You must select a supplier",
                                            " - The amount of each repayment must be more than $0.00",
                                            " - You must specify the frequency of repayments",
                                            " - You must select the type of payment"}));
    try {
        Create(db(), defaults, QDate(2024, 6, 3));
        ADD_FAILURE() << "an incomplete page was written";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().startsWith("The information you provided is incomplete:\r\n\r\n - You must select an account\r\n"));
    }

    struct Case {
        const char* number;
        const char* frequency;
        const char* line;
    };
    const Case cases[] = {{"0", "1", " - The number of payments must be a whole number from 1 to 9999"},
                          {"2.5", "1", " - The number of payments must be a whole number from 1 to 9999"},
                          {"abc", "1", " - You must enter the number of repayments"},
                          {"3", "0.5", " - The frequency must be a whole number from 1 to 9999"},
                          {"3", "", " - You must specify the frequency of repayments"}};
    for (const Case& k : cases) {
        Schedule s = rent();
        s.number = k.number;
        s.frequency = k.frequency;
        EXPECT_EQ(Check(s), QStringList{k.line}) << k.number << " " << k.frequency;
        EXPECT_THROW(Create(db(), s, QDate(2024, 6, 3)), AppError);
    }
    // An instalment of nothing or less would never be offered as due.
    for (const char* amount : {"$0.00", "0", "-25", "0.001"}) {
        Schedule s = rent();
        s.amount = amount;
        EXPECT_EQ(Check(s), QStringList{" - The amount of each repayment must be more than $0.00"}) << amount;
        EXPECT_THROW(Create(db(), s, QDate(2024, 6, 3)), AppError);
    }
    // A supplier deleted since it was chosen.
    Db::exec(db(), "DELETE FROM BClients");
    // Once the supplier is gone from BClients, Create refuses the page that it accepts in the
    // other tests.
    EXPECT_THROW(Create(db(), rent(), QDate(2024, 6, 3)), AppError);

    // None of the refused pages left a row in any of the four tables Create writes.
    for (const char* table : {"CInvoiceSchedules", "CInvoiceTemplates", "CInvoices", "CInvoiceLines"}) EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(counter("CInvoiceSchedule"), schedules);
}

// The trigger aborts only the insert of "Again #3", so the failure comes after earlier rows of the
// same Create were written. All of them and every counter drawn must be undone, leaving just the
// first schedule's rows.
TEST_F(ScheduledPaymentsTest, AFailureAtTheThirdInstalmentLeavesNoRowAndTheCountersAsTheyWere)
{
    // This first Create succeeds, so the counters have values to compare against after the failed
    // one.
    Create(db(), rent(), QDate(2024, 6, 3));
    const qint64 schedules = counter("CInvoiceSchedule"), lines = counter("CInvoiceLine");
    Db::exec(db(), "CREATE TRIGGER failThird BEFORE INSERT ON CInvoiceLines WHEN NEW.Description = 'Again #3' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    Schedule s = rent();
    s.name = "Again";
    EXPECT_THROW(Create(db(), s, QDate(2024, 6, 3)), AppError);
    EXPECT_EQ(count("CInvoiceSchedules"), 1);
    EXPECT_EQ(count("CInvoiceTemplates"), 1);
    EXPECT_EQ(count("CInvoices"), 1);
    EXPECT_EQ(count("CInvoiceLines"), 3);
    EXPECT_EQ(counter("CInvoiceSchedule"), schedules);
    EXPECT_EQ(counter("CInvoiceLine"), lines);
}

// The posted row is top level (ParentNumber 0), a payment out (AmountMultiplier -1) by cheque for
// the line's total of 110. It is dated on the instalment's date and its details are "Sched. " plus
// the schedule name, with no payment number or reference. The allocation links the line, the
// transaction and the invoice and clears StillDue, and a single audit row names the transaction.
TEST_F(ScheduledPaymentsTest, AnInstalmentIsPostedOnceAsAPaymentOfItsTotalWithItsAllocationAndAuditRow)
{
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    const int audits = count("UAudit");
    const qint64 n = PayInvoiceScheduleLine(db(), c.lines[0], env().UserName(), services.now());

    ASSERT_EQ(count("BTransactions"), 1);
    const QVariantMap t = RowOf(db(), "SELECT * FROM BTransactions WHERE [Number] = ?", {n});
    EXPECT_EQ(t["ParentNumber"].toLongLong(), 0);
    EXPECT_EQ(t["Date"].toString(), "2024-01-15");
    EXPECT_EQ(t["SortDate"].toString(), "2024-01-15");
    EXPECT_EQ(t["PaymentType"].toString(), "Cheque");
    EXPECT_TRUE(t["PaymentNumber"].isNull()) << "no reference for the cashbook to show";
    EXPECT_EQ(t["Details"].toString(), "Sched. Rent");
    EXPECT_EQ(t["AmountMultiplier"].toInt(), -1);
    EXPECT_EQ(t["Payment"].toInt(), 1);
    EXPECT_EQ(t["Account"].toString(), "4008");
    EXPECT_DOUBLE_EQ(t["Amount"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(t["ExtraTax"].toDouble(), 0);
    EXPECT_TRUE(t["ReferenceCode"].isNull());
    EXPECT_EQ(t["HasChildren"].toInt(), 0);

    const QVariantMap p = RowOf(db(), "SELECT * FROM CInvoicePayments");
    EXPECT_EQ(p["InvoiceLineNumber"].toLongLong(), c.lines[0]);
    EXPECT_EQ(p["TransactionNumber"].toLongLong(), n);
    EXPECT_EQ(p["InvoiceNumber"].toLongLong(), c.invoice);
    EXPECT_DOUBLE_EQ(p["Amount"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(line(c.lines[0])["StillDue"].toDouble(), 0);
    EXPECT_EQ(count("UAudit"), audits + 1);
    const QVariantMap a = RowOf(db(), "SELECT * FROM UAudit ORDER BY AuditNumber DESC LIMIT 1");
    EXPECT_EQ(a["AuditRecord"].toLongLong(), n);
    EXPECT_EQ(a["AuditArea"].toString(), "transactions (payments)");

    // A second posting is refused and writes nothing.
    try {
        PayInvoiceScheduleLine(db(), c.lines[0], env().UserName(), services.now());
        ADD_FAILURE() << "posted twice";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), AlreadyPostedText);
    }
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_EQ(count("CInvoicePayments"), 1);
}

TEST_F(ScheduledPaymentsTest, APrepaidFirstInstalmentCarriesItsExtraTaxAndAFailedAllocationWritesNothing)
{
    const Created c = Create(db(), rent(true), QDate(2024, 6, 3));
    PayInvoiceScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    const QVariantMap t = RowOf(db(), "SELECT * FROM BTransactions");
    EXPECT_DOUBLE_EQ(t["Amount"].toDouble(), 130);
    EXPECT_EQ(t["ExtraTax"].toDouble(), 18.18);

    const qint64 transactions = counter("Transaction");
    Db::exec(db(), "CREATE TRIGGER failPayment BEFORE INSERT ON CInvoicePayments BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_THROW(PayInvoiceScheduleLine(db(), c.lines[1], env().UserName(), services.now()), AppError);
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_DOUBLE_EQ(line(c.lines[1])["StillDue"].toDouble(), 100);
    EXPECT_EQ(counter("Transaction"), transactions);
}

// Under accruals the unpaid lines already count in January's totals: 100 on 4008 and 10 of GST.
// Posting the first instalment must leave both figures as they were, so the payment is not counted
// a second time. The size of the figures is checked before posting, and only equality after it.
TEST_F(ScheduledPaymentsTest, UnderAccrualsAPostedInstalmentCountsOnceByItsLine)
{
    env().SaveSetting("AccountingModel", "Accruals Accounting");
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    const QString taxPaid = AppEnvironment::GetSystemAccount(db(), "TaxPaid");
    const QString provision = AppEnvironment::GetSystemAccount(db(), "ProvisionForGSTPaid");
    auto figures = [&] {
        CalculateAccountTotals(db(), "Tester", QDate(2024, 1, 1), QDate(2024, 1, 1), QDate(2024, 1, 31), 0);
        auto value = [&](const QString& account) {
            return Db::scalar(db(), "SELECT RealAmount FROM ZAccountTotals WHERE Username = 'Tester' AND Account = ?", {account})
                .toDouble();
        };
        // The GST is summed over the TaxPaid and ProvisionForGSTPaid system accounts and compared
        // as one figure.
        return std::make_pair(value("4008"), value(taxPaid) + value(provision));
    };
    const auto before = figures();
    EXPECT_NEAR(std::abs(before.first), 100, 1e-9);
    EXPECT_NEAR(std::abs(before.second), 10, 1e-9);
    PayInvoiceScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    const auto after = figures();
    EXPECT_NEAR(after.first, before.first, 1e-9);
    EXPECT_NEAR(after.second, before.second, 1e-9);
}

// A line is listed when its Date is no later than midnight of the day asked and at least a cent is
// still due. Keys are "SCHED:" plus the line number, in line order. The description is "Sched: "
// plus the schedule name, and StillDue is the line's 110.
TEST_F(ScheduledPaymentsTest, TheDueListTakesLinesUpToTodayAtMidnightWithACentStillDue)
{
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    auto keys = [&](const QDate& today) {
        QStringList out;
        for (const DueLine& d : DueLines(db(), today)) out << d.Key();
        return out;
    };
    const QString k1 = "SCHED:" + QString::number(c.lines[0]), k2 = "SCHED:" + QString::number(c.lines[1]),
                  k3 = "SCHED:" + QString::number(c.lines[2]);
    EXPECT_EQ(keys(QDate(2024, 1, 14)), QStringList());
    EXPECT_EQ(keys(QDate(2024, 1, 15)), QStringList({k1}));
    EXPECT_EQ(keys(QDate(2024, 6, 3)), QStringList({k1, k2, k3}));
    const QList<DueLine> due = DueLines(db(), QDate(2024, 6, 3));
    EXPECT_EQ(due[0].Desc, "Sched: Rent");
    EXPECT_EQ(due[0].Type, "SCHED");
    EXPECT_DOUBLE_EQ(due[0].StillDue, 110);

    // Half a cent is not due, a cent is; a line stamped today with a time waits until tomorrow.
    Db::exec(db(), "UPDATE CInvoiceLines SET StillDue = 0.005 WHERE LineNumber = ?", {c.lines[0]});
    Db::exec(db(), "UPDATE CInvoiceLines SET StillDue = 0.01 WHERE LineNumber = ?", {c.lines[1]});
    Db::exec(db(), "UPDATE CInvoiceLines SET [Date] = '2024-06-03 10:15:00' WHERE LineNumber = ?", {c.lines[2]});
    EXPECT_EQ(keys(QDate(2024, 6, 3)), QStringList({k2}));
    EXPECT_EQ(keys(QDate(2024, 6, 4)), QStringList({k2, k3}));
    Db::exec(db(), "UPDATE CInvoiceLines SET [Date] = '2024-06-03' WHERE LineNumber = ?", {c.lines[2]});
    EXPECT_EQ(keys(QDate(2024, 6, 3)), QStringList({k2, k3}));

    // Lines of a template without its schedule row, or of a deleted template, are never offered.
    Db::exec(db(), "DELETE FROM CInvoiceSchedules");
    EXPECT_EQ(keys(QDate(2024, 6, 3)), QStringList());
}

TEST_F(ScheduledPaymentsTest, PostingTheDueLinesStopsAtAFailingLineNamingItAndKeepsTheOnesBefore)
{
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    QList<DueLine> due = DueLines(db(), QDate(2024, 6, 3));
    ASSERT_EQ(due.size(), 3);
    Db::exec(db(), "DELETE FROM CInvoiceLines WHERE LineNumber = ?", {c.lines[1]});
    try {
        PostDue(db(), due, env().UserName(), services.now(), {});
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("\"Sched: Rent\" due on 15/02/2024")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("no longer exists")) << e.description().toStdString();
    }
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_DOUBLE_EQ(line(c.lines[0])["StillDue"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(line(c.lines[2])["StillDue"].toDouble(), 110);
    EXPECT_EQ(DueLines(db(), QDate(2024, 6, 3)).size(), 1);
}

// Every instalment is money: its price, GST, prepaid GST and total are whole cents when written,
// the last instalment taking what the cents left over of the schedule's GST (and the prepaid GST
// netting to nil), and the cashbook row posted for one is its total as the schedule shows it.
TEST_F(ScheduledPaymentsTest, InstalmentsAreWrittenAndPostedInWholeCents)
{
    struct Case {
        const char* amount;
        const char* number;
        bool prepay;
        double firstTotal; // what the first instalment's row takes out of the bank
    };
    // The first totals are price plus that line's GST in cents: 123.45 + 12.35 = 135.80. Prepaid,
    // 123.45 + 37.04 (3 × 12.345, rounded) = 160.49. Likewise 10.01 + 1.00 = 11.01, and 33.33 +
    // 3.33 = 36.66, since 33.333 is written as 33.33.
    const Case cases[] = {{"123.45", "3", false, 135.80}, {"123.45", "3", true, 160.49}, {"10.01", "7", false, 11.01},
                          {"33.333", "2", false, 36.66},  {"100", "3", true, 130}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.amount) + " x " + c.number + (c.prepay ? " prepaid" : "");
        Schedule s = rent(c.prepay);
        s.amount = c.amount;
        s.number = c.number;
        // Every case adds a fresh schedule to the same data file, and only that schedule's lines
        // are read, so earlier cases don't affect the checks.
        const Created made = Create(db(), s, QDate(2024, 6, 3));
        const double price = Money::Cents(vb::ToNumber(c.amount));
        const int n = made.lines.size();
        double tax = 0, extra = 0;
        for (const qint64 l : made.lines) {
            const QVariantMap m = line(l);
            for (const char* f : {"Price", "TaxAmount", "ExtraTax", "TotalDue", "StillDue"})
                EXPECT_EQ(m[f].toDouble(), Money::Cents(m[f].toDouble())) << name << " " << f;
            EXPECT_EQ(m["Price"].toDouble(), price) << name;
            EXPECT_DOUBLE_EQ(m["TotalDue"].toDouble(), Money::Cents(m["Price"].toDouble() + m["TaxAmount"].toDouble())) << name;
            EXPECT_EQ(m["StillDue"].toDouble(), m["TotalDue"].toDouble()) << name;
            tax += m["TaxAmount"].toDouble();
            extra += m["ExtraTax"].toDouble();
        }
        // The lines' GST adds up to 10 % of the schedule rounded once, so the last line takes the
        // leftover. For 7 × 10.01 the total GST is 7.007, which rounds to 7.01: six lines of 1.00
        // and one of 1.01.
        EXPECT_DOUBLE_EQ(Money::Cents(tax), Money::Cents(n * price * 0.1)) << name;
        EXPECT_DOUBLE_EQ(Money::Cents(extra), 0) << name;
        const qint64 posted = PayInvoiceScheduleLine(db(), made.lines[0], env().UserName(), services.now());
        const QVariantMap row = RowOf(db(), "SELECT Amount, ExtraTax FROM BTransactions WHERE [Number] = ?", {posted});
        EXPECT_DOUBLE_EQ(row["Amount"].toDouble(), c.firstTotal) << name;
        EXPECT_EQ(row["ExtraTax"].toDouble(), Money::Cents(row["ExtraTax"].toDouble())) << name;
    }
}

// Two users run the due payments from lists read at the same time: the second finds a line paid
// inside its own posting, leaves it and goes on, and is told which lines the other user posted.
TEST_F(ScheduledPaymentsTest, ALinePostedByAnotherUserMeanwhileIsNamedAndTheRestArePosted)
{
    const Created c = Create(db(), rent(), QDate(2024, 6, 3));
    const QList<DueLine> due = DueLines(db(), QDate(2024, 6, 3));
    ASSERT_EQ(due.size(), 3);
    PayInvoiceScheduleLine(db(), c.lines[1], "other", services.now()); // the other user's run
    // Rather than throwing, PostDue leaves the line that was already paid, posts the other two and
    // returns the skipped lines.
    const QList<DueLine> elsewhere = PostDue(db(), due, env().UserName(), services.now(), {});
    ASSERT_EQ(elsewhere.size(), 1);
    EXPECT_EQ(elsewhere[0].LineNumber, c.lines[1]);
    // PostedElsewhereText puts a fixed heading and a blank line before each skipped line, named by
    // description and due date.
    EXPECT_EQ(PostedElsewhereText(elsewhere),
              "These scheduled payments were posted by another user while this list was open, and were not posted "
              "again:\r\n\r\n\"Sched: Rent\" due on 15/02/2024");
    // Three rows in all: the other user's plus two from this run, and nothing is left due.
    EXPECT_EQ(count("BTransactions"), 3);
    EXPECT_EQ(DueLines(db(), QDate(2024, 6, 3)).size(), 0);
}
