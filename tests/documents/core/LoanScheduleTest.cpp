/*
 * Tests for two parts of the loan code. The first is the pure schedule arithmetic: the rate per
 * period, the annuity instalment, and schedule lines rounded to cents, with residual, in-advance
 * and interest-only variants. The second is a fixture on a new data file, which exercises
 * LoanWriter from the wizard's text fields through to the loan row, its receipt and its schedule
 * lines. It then covers repayments posted by LoanPayments as parent-and-child cashbook rows,
 * rollback of the rows and number counters when any insert fails, and lines becoming due again
 * after a delete or reversal. It ends with loan and scheduled lines sharing one due list, and the
 * data-file upgrade that clears the "0" payment reference.
 */
#include "DataFileFixture.h"
#include "RentSchedule.h"
#include "TableDump.h"

#include "base/AppError.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/Reversal.h"
#include "documents/LoanPayments.h"
#include "documents/LoanSchedule.h"
#include "documents/LoanWriter.h"
#include "startup/modUpgrade.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"

namespace {

// Shared terms: 10,000 at 12% a year in twelve monthly repayments from 31 January 2024, so the
// monthly rate is 1%. Because 2024 is a leap year, the February date clips to the 29th.
LoanSchedule::Terms tenThousand()
{
    LoanSchedule::Terms t;
    t.principal = 10000;
    t.annualRate = 0.12;
    t.number = 12;
    t.frequency = 1;
    t.unit = "m";
    t.first = QDate(2024, 1, 31);
    return t;
}

} // namespace

TEST(LoanScheduleRules, TheRatePerPeriodCountsTheIntervalAndThePaymentIsTheAnnuity)
{
    // One row per frequency: the interval count, the unit code and the rate per period expected
    // from a 12% annual rate.
    struct Case {
        int count;
        const char* unit;
        double rate;
    };
    // Months divide by 12 and scale by the count, so two months give 0.02. Weeks divide by 52,
    // days by 365, quarters by 4 and "yyyy" by 1. An unknown unit such as "x" yields 0 instead of
    // failing.
    const Case cases[] = {{1, "m", 0.01}, {2, "m", 0.02}, {1, "w", 0.12 / 52}, {1, "d", 0.12 / 365},
                          {1, "q", 0.03}, {1, "yyyy", 0.12}, {1, "x", 0}};
    // The unit is streamed into the failure message so that a failing row can be identified.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LoanSchedule::RatePerPeriod(0.12, c.count, c.unit), c.rate) << c.unit;

    // Plain annuity: 10000 × 0.01 / (1 − 1.01^−12) = 888.4879.
    EXPECT_NEAR(LoanSchedule::Pmt(0.01, 12, 10000, 0, 0), 888.4878867834, 1e-9);
    // A negative future value is the residual left owing at the end, and it lowers the instalment.
    // 2000 × 0.01 / (1.01^12 − 1) ≈ 157.70, and 888.49 − 157.70 = 730.79.
    EXPECT_NEAR(LoanSchedule::Pmt(0.01, 12, 10000, -2000, 0), 730.7903094267, 1e-9);
    // Type 1 pays at the start of each period, which divides the arrears instalment by (1 + rate):
    // 888.4879 / 1.01 = 879.6910.
    EXPECT_NEAR(LoanSchedule::Pmt(0.01, 12, 10000, 0, 1), 879.6909770133, 1e-9);
    EXPECT_NEAR(LoanSchedule::Pmt(0.005, 12, 10000, -2000, 1), 695.056157, 1e-6);
    // At a zero rate the instalment is the amount to be repaid split evenly: (10000 − 2000) / 12 =
    // 666.67.
    EXPECT_NEAR(LoanSchedule::Pmt(0, 12, 10000, -2000, 0), 666.666666666667, 1e-9);
}

TEST(LoanScheduleRules, LinesInArrearsInAdvanceWithAResidualAndInterestOnly)
{
    LoanSchedule::Terms t = tenThousand();
    QList<LoanSchedule::Line> lines = LoanSchedule::Lines(t);
    ASSERT_EQ(lines.size(), 12);
    // The first period's interest is the full principal at 1%, which is 100.
    EXPECT_NEAR(lines[0].interest, 100, 1e-9);
    // Whole cents: the instalment 888.4878867834 is 888.49, and the last line takes what the
    // cents left over so the balance ends on nil.
    EXPECT_EQ(lines[0].principal, 788.49);
    EXPECT_EQ(lines[0].total, 888.49);
    EXPECT_EQ(lines[0].balance, 9211.51);
    EXPECT_EQ(lines[11].balance, 0);
    double repaid = 0;
    for (const LoanSchedule::Line& l : lines) {
        EXPECT_EQ(l.total, Money::Cents(l.principal + l.interest));
        EXPECT_EQ(l.principal, Money::Cents(l.principal));
        EXPECT_EQ(l.interest, Money::Cents(l.interest));
        repaid += l.principal;
    }
    EXPECT_DOUBLE_EQ(Money::Cents(repaid), 10000);
    EXPECT_NE(lines[11].total, 888.49); // the last repayment carries the difference
    // Each date steps one month from the date before it. After February clips to the 29th, March
    // stays on the 29th and does not return to the 31st.
    EXPECT_EQ(lines[0].date, QDate(2024, 1, 31));
    EXPECT_EQ(lines[1].date, QDate(2024, 2, 29));
    EXPECT_EQ(lines[2].date, QDate(2024, 3, 29));

    // With a residual, a thirteenth line flagged as residual repays the 2000 on the same date as
    // the last instalment. It carries no interest and takes the balance to nil.
    t.residual = 2000;
    lines = LoanSchedule::Lines(t);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0].total, 730.79);
    EXPECT_EQ(lines[11].balance, 2000);
    EXPECT_TRUE(lines[12].residual);
    EXPECT_NEAR(lines[12].total, 2000, 1e-6);
    EXPECT_NEAR(lines[12].principal, 2000, 1e-6);
    EXPECT_EQ(lines[12].interest, 0);
    EXPECT_EQ(lines[12].balance, 0);
    EXPECT_EQ(lines[12].date, lines[11].date);

    // Paying in advance also gives thirteen lines. The smaller 879.69 instalment still has 100 of
    // interest charged on the first line, so the final line picks up 111.57.
    t.residual = 0;
    t.inAdvance = true;
    lines = LoanSchedule::Lines(t);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0].total, 879.69);
    EXPECT_NEAR(lines[0].interest, 100, 1e-9); // interest on the first line too, as kept
    EXPECT_EQ(lines[12].total, 111.57); // left owing by the schedule itself, not by the rounding

    t.inAdvance = false;
    // In interest-only mode every line pays 100 of interest and no principal, and the balance
    // stays at 10000. A thirteenth line repays the whole principal, and the residual set here does
    // not change the result.
    t.interestOnly = true;
    t.residual = 2000; // stored, not used
    lines = LoanSchedule::Lines(t);
    ASSERT_EQ(lines.size(), 13);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(lines[i].interest, 100, 1e-9);
        EXPECT_EQ(lines[i].principal, 0);
        EXPECT_NEAR(lines[i].total, 100, 1e-9);
        EXPECT_NEAR(lines[i].balance, 10000, 1e-9);
    }
    EXPECT_NEAR(lines[12].total, 10000, 1e-9);

    // No interest: equal parts of what is to be repaid.
    t = tenThousand();
    t.annualRate = 0;
    // Zero rate with a residual: eleven lines of 666.67 make 7333.37, so the last line takes 8000
    // − 7333.37 = 666.63 and leaves the 2000 residual as the balance.
    t.residual = 2000;
    lines = LoanSchedule::Lines(t);
    EXPECT_EQ(lines[0].total, 666.67);
    EXPECT_EQ(lines[11].total, 666.63);
    EXPECT_EQ(lines[11].balance, 2000);
    EXPECT_EQ(lines[0].interest, 0);

    // A residual line one step back from a clipped date: a single repayment on 31 January.
    t = tenThousand();
    // With a single repayment plus a residual, the residual line is dated 29 January rather than
    // the 31 January of the repayment before it.
    t.number = 1;
    t.residual = 2000;
    lines = LoanSchedule::Lines(t);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].date, QDate(2024, 1, 29));
}

// Loans written through the loan wizard's writer on a new data file, lender "BANK01".
class LoanWriterTest : public DataFileFixture {
protected:
    // Every test in the fixture needs the lender BANK01 to exist. The fixture also pins the clock
    // to 3 June 2024, so any date the rows take from the schedule can be told apart from the
    // posting time.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('BANK01', 'Big Bank')");
        services.clock = [] { return QDateTime(QDate(2024, 6, 3), QTime(9, 30)); };
    }

    // A valid request in the text form the wizard supplies: currency-formatted amounts, a
    // percentage rate and a day/month/year date. Unit index 2 is stored as the month code "m", as
    // the first writer test shows.
    LoanWriter::Request truck()
    {
        LoanWriter::Request r;
        r.name = "Truck";
        r.lender = "BANK01";
        r.loanType = "Commercial Hire Purchase";
        r.paymentType = "Direct Debit";
        r.principal = "$10,000.00";
        r.residual = "$0.00";
        r.rate = "12.000%";
        r.startDate = "31/01/2024";
        r.number = "12";
        r.frequency = "1";
        r.unit = 2;
        r.paymentTime = "arrears";
        return r;
    }

    int count(const QString& table) { return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // Reads a number counter's NextNumber, matching its name case-insensitively. It returns 0 when
    // the counter has no row yet, so the value can be captured before a failing write and compared
    // afterwards.
    qint64 counter(const QString& name)
    {
        return Db::scalar(db(), "SELECT COALESCE(MAX(NextNumber), 0) FROM UNumbers WHERE Counter = ? COLLATE NOCASE", {name})
            .toLongLong();
    }
    // Reads the amount still owing on one schedule line, which repayments, deletions and reversals
    // all move.
    double stillDue(qint64 line)
    {
        return Db::scalar(db(), "SELECT StillDue FROM CLoanScheduleLines WHERE LineNumber = ?", {line}).toDouble();
    }
};

TEST_F(LoanWriterTest, ALoanIsItsRowItsReceiptAndItsSchedule)
{
    // A single Create call writes the loan row, a receipt for the principal and twelve schedule
    // lines, and returns the numbers it assigned.
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    const QVariantMap loan = RowOf(db(), "SELECT * FROM CLoanSchedules");
    EXPECT_EQ(loan["Number"].toLongLong(), c.loan);
    // The loan has no account of its own, so the receipt below falls back to the CommercialLoan
    // system account.
    EXPECT_EQ(loan["Account"].toString(), "");
    EXPECT_EQ(loan["Description"].toString(), "Truck");
    EXPECT_EQ(loan["Client"].toString(), "BANK01");
    // Dates arrive as day/month/year text and are stored in ISO form. The rate "12.000%" is stored
    // as the fraction 0.12.
    EXPECT_EQ(loan["StartDate"].toString(), "2024-01-31");
    EXPECT_EQ(loan["NumberOfPayments"].toInt(), 12);
    EXPECT_EQ(loan["Frequency"].toInt(), 1);
    EXPECT_EQ(loan["FrequencyUnit"].toString(), "m");
    EXPECT_EQ(loan["PaymentTime"].toString(), "arrears");
    EXPECT_DOUBLE_EQ(loan["Principal"].toDouble(), 10000);
    EXPECT_DOUBLE_EQ(loan["Rate"].toDouble(), 0.12);
    EXPECT_EQ(loan["LoanType"].toString(), "Commercial Hire Purchase");
    EXPECT_EQ(loan["PaymentType"].toString(), "Direct Debit");

    const QVariantMap receipt = RowOf(db(), "SELECT * FROM BTransactions");
    EXPECT_EQ(receipt["Number"].toLongLong(), c.receipt);
    EXPECT_EQ(receipt["Payment"].toInt(), 0);
    // The principal is recorded as money coming in from the lender: Payment 0 with multiplier +1,
    // referenced by "LOAN" and the loan number.
    EXPECT_EQ(receipt["AmountMultiplier"].toInt(), 1); // money in
    EXPECT_EQ(receipt["ReferenceCode"].toString(), "LOAN");
    EXPECT_EQ(receipt["ReferenceNumber"].toLongLong(), c.loan);
    EXPECT_DOUBLE_EQ(receipt["Amount"].toDouble(), 10000);
    EXPECT_EQ(receipt["Date"].toString(), "2024-01-31");
    EXPECT_EQ(receipt["SortDate"].toString(), "2024-01-31");
    EXPECT_EQ(receipt["Details"].toString(), "Loan: Truck");
    EXPECT_EQ(receipt["Account"].toString(), AppEnvironment::GetSystemAccount(db(), "CommercialLoan"));
    // The newest audit entry is the receipt.
    EXPECT_EQ(RowOf(db(), "SELECT AuditRecord FROM UAudit ORDER BY AuditNumber DESC LIMIT 1")["AuditRecord"].toLongLong(),
              c.receipt);

    const QList<QVariantMap> lines = RowsOf(db(), "SELECT * FROM CLoanScheduleLines ORDER BY LineNumber");
    ASSERT_EQ(lines.size(), 12);
    // The stored lines match LoanSchedule::Lines for the same terms. StillDue starts equal to
    // Total, so every line begins fully due.
    EXPECT_EQ(lines[0]["Total"].toDouble(), 888.49);
    EXPECT_EQ(lines[0]["StillDue"].toDouble(), 888.49);
    EXPECT_EQ(lines[0]["Interest"].toDouble(), 100);
    EXPECT_EQ(lines[0]["Principal"].toDouble(), 788.49);
    EXPECT_EQ(lines[0]["Balance"].toDouble(), 9211.51);
    EXPECT_EQ(lines[1]["Date"].toString(), "2024-02-29");
    EXPECT_EQ(lines[2]["Date"].toString(), "2024-03-29");
    for (const QVariantMap& l : lines) EXPECT_EQ(l["Residual"].toInt(), 0);
    EXPECT_EQ(lines[0]["LoanNumber"].toLongLong(), c.loan);
    EXPECT_EQ(c.lines.size(), 12);
}

TEST_F(LoanWriterTest, TheCheckListsEveryMissingFieldAndAFailureWritesNothing)
{
    LoanWriter::Request empty;
    empty.name = "New loan";
    empty.principal = "$0.00";
    empty.residual = "-5";
    empty.rate = "abc%";
    empty.startDate = "31/02/2024";
    empty.number = "2.5";
    empty.frequency = "1";
    empty.paymentTime = "arrears";
    // Check reports every failure at once, in field order. A zero principal, a negative residual,
    // a non-numeric rate, the impossible date 31 February and a fractional count of 2.5 are each
    // rejected.
    EXPECT_EQ(LoanWriter::Check(empty),
              QStringList({" - You must select a lender", " - You must select the type of payment",
                           " - You must enter the principal amount of the loan", " - You must enter a valid residual amount",
                           " - You must enter a valid interest rate", " - You must enter a valid date of first payment",
                           " - You must enter the number of payments", " - You must specify the frequency of repayments"}));
    EXPECT_TRUE(LoanWriter::Check(truck()).isEmpty());
    LoanWriter::Request r = truck();
    // A rate typed without the percent sign is still accepted.
    r.rate = "7.5";
    EXPECT_TRUE(LoanWriter::Check(r).isEmpty());
    // Zero payments counts as a missing number of payments.
    r.number = "0";
    EXPECT_EQ(LoanWriter::Check(r), QStringList{" - You must enter the number of payments"});
    const qint64 loans = counter("CLoanSchedule"), lines = counter("CLoanScheduleLine");
    // Create refuses a request that fails Check and throws AppError.
    EXPECT_THROW(LoanWriter::Create(db(), empty, env().UserName(), services.now()), AppError);

    const qint64 transactions = counter("Transaction");
    // The trigger lets the loan row, the receipt and the first two lines be written, then aborts
    // the third line, dated 29 March. The checks below show that the earlier rows are gone and
    // that no counter advanced, so the whole write is rolled back as one unit.
    Db::exec(db(), "CREATE TRIGGER failLine BEFORE INSERT ON CLoanScheduleLines WHEN NEW.[Date] = '2024-03-29' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(LoanWriter::Create(db(), truck(), env().UserName(), services.now()), AppError);
    for (const char* table : {"CLoanSchedules", "CLoanScheduleLines", "BTransactions"}) EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(counter("CLoanSchedule"), loans);
    EXPECT_EQ(counter("Transaction"), transactions);
    EXPECT_EQ(counter("CLoanScheduleLine"), lines);
}

TEST_F(LoanWriterTest, TheRateBoxShowsThreeDecimals)
{
    // RateText formats the number to three decimals and adds the percent sign, whether or not one
    // was typed.
    EXPECT_EQ(LoanWriter::RateText("7.5"), "7.500%");
    EXPECT_EQ(LoanWriter::RateText("7.500%"), "7.500%");
    bool ok = false;
    // AnnualRate converts a percentage to a fraction, with the sign optional. A doubled sign sets
    // ok to false.
    EXPECT_DOUBLE_EQ(LoanWriter::AnnualRate("7.25%", &ok), 0.0725);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(LoanWriter::AnnualRate("7.25", &ok), 0.0725);
    LoanWriter::AnnualRate("7.25%%", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(LoanWriterTest, ARepaymentIsAParentWithPrincipalAndInterestLinesAndIsPostedOnce)
{
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    // The repayment as the schedule has it, in cents: 888.49 = 788.49 + 100.00.
    const int audits = Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt();
    // Pays the first line, 888.49, made up of 788.49 principal and 100 interest.
    const qint64 parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now());

    const QList<QVariantMap> rows = RowsOf(db(), "SELECT * FROM BTransactions WHERE [Number] >= ? ORDER BY [Number]", {parent});
    ASSERT_EQ(rows.size(), 3);
    const QString loanAccount = AppEnvironment::GetSystemAccount(db(), "CommercialLoan");
    const QString interestAccount = AppEnvironment::GetSystemAccount(db(), "DefaultInterest");
    struct Expected {
        qint64 parent;
        const char* details;
        int multiplier;
        QString account;
        double amount;
        qint64 reference;
    };
    // The rows expected after the parent: it references the loan and holds the total, and both
    // children point at it and reference the schedule line. Interest goes to the DefaultInterest
    // system account. The principal and the parent use the loan account.
    const Expected expected[] = {{0, "Loan: Truck", -1, loanAccount, 888.49, c.loan},
                                 {parent, "Principal: Truck", -1, loanAccount, 788.49, c.lines[0]},
                                 {parent, "Interest: Truck", -1, interestAccount, 100, c.lines[0]}};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap& r = rows[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r["Number"].toLongLong(), parent + i); // numbered parent, principal, interest
        EXPECT_EQ(r["ParentNumber"].toLongLong(), e.parent);
        EXPECT_EQ(r["Details"].toString(), e.details);
        EXPECT_EQ(r["AmountMultiplier"].toInt(), e.multiplier);
        EXPECT_EQ(r["Account"].toString(), e.account);
        EXPECT_DOUBLE_EQ(r["Amount"].toDouble(), e.amount);
        EXPECT_EQ(r["ReferenceNumber"].toLongLong(), e.reference);
        EXPECT_EQ(r["ReferenceCode"].toString(), "LOANPMT");
        EXPECT_EQ(r["Payment"].toInt(), 1);
        // The rows take the schedule line's date, 31 January, not the pinned clock time of 3 June.
        EXPECT_EQ(r["Date"].toString(), "2024-01-31");
        EXPECT_EQ(r["SortDate"].toString(), "2024-01-31");
        EXPECT_EQ(r["PaymentType"].toString(), "Direct Debit");
        EXPECT_TRUE(r["PaymentNumber"].isNull()) << "no reference for the cashbook to show";
        EXPECT_EQ(r["HasChildren"].toInt(), i == 0 ? 1 : 0);
    }
    // The line is paid in full and the parent and both children are audited. Paying the same line
    // again throws and writes nothing, which leaves the receipt plus three rows.
    EXPECT_EQ(stillDue(c.lines[0]), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt(), audits + 3);
    EXPECT_THROW(LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now()), AppError);
    EXPECT_EQ(count("BTransactions"), 4);

    // A loan naming its own account uses it for the parent and the principal.
    Db::exec(db(), "UPDATE CLoanSchedules SET Account = '6502'");
    const qint64 second = LoanPayments::PayLoanScheduleLine(db(), c.lines[1], env().UserName(), services.now());
    EXPECT_EQ(RowOf(db(), "SELECT Account FROM BTransactions WHERE [Number] = ?", {second})["Account"].toString(), "6502");
    EXPECT_EQ(RowOf(db(), "SELECT Account FROM BTransactions WHERE [Number] = ?", {second + 1})["Account"].toString(), "6502");
}

TEST_F(LoanWriterTest, AFailedInterestLineWritesNothing)
{
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    const qint64 transactions = counter("Transaction");
    // The trigger aborts only the interest child, which comes after the parent and the principal.
    Db::exec(db(), "CREATE TRIGGER failInterest BEFORE INSERT ON BTransactions WHEN NEW.Details LIKE 'Interest:%' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now()), AppError);
    // The parent and principal written before the failure are rolled back, the line keeps its full
    // amount due, and the transaction counter is unchanged.
    EXPECT_EQ(count("BTransactions"), 1); // the receipt alone
    EXPECT_EQ(stillDue(c.lines[0]), 888.49);
    EXPECT_EQ(counter("Transaction"), transactions);
}

TEST_F(LoanWriterTest, DeletingOrReversingARepaymentMakesItsLineDueAgain)
{
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    const double total = Db::scalar(db(), "SELECT Total FROM CLoanScheduleLines WHERE LineNumber = ?", {c.lines[0]}).toDouble();

    // Deleted in the cashbook: the parent goes, then its related rows.
    qint64 parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    // Deleting the parent alone does not release the line. DeleteRelated then removes the
    // children, after which the line's full total is due again and the line shows in the due list
    // for 31 January.
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {parent});
    CashbookRecord::DeleteRelated(db(), parent);
    EXPECT_NEAR(stillDue(c.lines[0]), total, 1e-9);
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_EQ(ScheduledPayments::DueLines(db(), QDate(2024, 1, 31)).size(), 1);

    // Reversed: the rows stay, with their reversal, and the line is due again once.
    parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    // Reversing the parent keeps the original rows in place and gives the whole total back to the
    // line, once rather than once per row.
    Reversal::Reverse(db(), parent, true, env().UserName(), services.now());
    EXPECT_NEAR(stillDue(c.lines[0]), total, 1e-9);
    // Reversing one line of a repayment gives back that part alone.
    parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    // parent + 2 is the interest child, because the rows are numbered parent, principal, interest.
    // Reversing it makes only the 100 of interest due.
    Reversal::Reverse(db(), parent + 2, true, env().UserName(), services.now());
    EXPECT_NEAR(stillDue(c.lines[0]), 100, 1e-9);
    // The other lines are untouched.
    EXPECT_NEAR(stillDue(c.lines[1]), total, 1e-9);
}

TEST_F(LoanWriterTest, LoanAndInstalmentLinesAreDueSideBySideAndPostedEachByItsOwnPosting)
{
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    // A scheduled line of the same number as the first loan line.
    Db::exec(db(), "INSERT INTO CInvoiceSchedules ([Number], PaymentType) VALUES (1, 'Cash')");
    Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, ScheduleNumber) VALUES (1, 'Rent', 1)");
    Db::exec(db(), "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, [Date], Account, TotalDue, StillDue, TemplateNumber) "
                   "VALUES (?, 1, '2024-01-31', '4008', 110, 110, 1)",
             {c.lines[0]});
    const QList<ScheduledPayments::DueLine> due = ScheduledPayments::DueLines(db(), QDate(2024, 1, 31));
    // Both lines are due on 31 January, with the scheduled line listed before the loan line.
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].Key(), "SCHED:" + QString::number(c.lines[0]));
    EXPECT_EQ(due[1].Key(), "LOAN:" + QString::number(c.lines[0]));
    EXPECT_EQ(due[1].Desc, "Loan: Truck");
    // PostDue takes the loan-posting function as a callback. The cashbook then holds the receipt,
    // one row for the scheduled payment and three for the loan repayment, and nothing is left due.
    ScheduledPayments::PostDue(db(), due, env().UserName(), services.now(), LoanPayments::PayLoanScheduleLine);
    EXPECT_EQ(count("BTransactions"), 1 + 1 + 3);
    EXPECT_EQ(count("CInvoicePayments"), 1);
    EXPECT_TRUE(ScheduledPayments::DueLines(db(), QDate(2024, 1, 31)).isEmpty());
}

// An older file's rows of posted loan repayments and scheduled payments carried the reference "0":
// the upgrade takes it off them, and off nothing else.
TEST_F(LoanWriterTest, TheUpgradeTakesTheZeroReferenceOffPostedRepayments)
{
    const LoanWriter::Created c = LoanWriter::Create(db(), truck(), env().UserName(), services.now());
    const qint64 parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), services.now());
    EXPECT_TRUE(Db::scalar(db(), "SELECT PaymentNumber FROM BTransactions WHERE [Number] = ?", {parent}).isNull());
    // And an instalment of a scheduled payment.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('RENT01', 'Harbour Rentals')");
    const ScheduledPayments::Created schedule = ScheduledPayments::Create(db(), RentSchedule(), QDate(2024, 1, 1));
    const qint64 instalment = ScheduledPayments::PayInvoiceScheduleLine(db(), schedule.lines[0], env().UserName(), services.now());
    EXPECT_TRUE(Db::scalar(db(), "SELECT PaymentNumber FROM BTransactions WHERE [Number] = ?", {instalment}).isNull());
    // As an older program wrote them; and a row of the user's own numbered "0".
    Db::exec(db(), "UPDATE BTransactions SET PaymentNumber = '0'");
    CashbookRecord::Insert(db(), {{"Number", 9001}, {"Date", QDate(2024, 2, 1)}, {"Account", "4001"}, {"Amount", 5.0},
                                  {"PaymentNumber", "0"}, {"Details", "Sched. typed by hand"}});
    // Setting the stored revision to 155 makes UpgradeDataFile run its conversion over this file.
    env().SaveSetting("VersionRevision", "155");
    ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    // Afterwards four rows have no reference, and the hand-entered row 9001 still keeps its "0".
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE PaymentNumber IS NULL").toInt(), 4);
    EXPECT_EQ(Db::scalar(db(), "SELECT PaymentNumber FROM BTransactions WHERE [Number] = 9001").toString(), "0");
}
