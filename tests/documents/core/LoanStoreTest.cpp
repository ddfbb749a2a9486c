/*
 * Tests the loan store: how a rate change re-spreads the unposted schedule lines, how an edited
 * line's amounts move, how the loan's fields are shown and parsed, and, against a fixture's data
 * file, rate changes, loan and line deletion, renaming, invoice templates, the loan report and the
 * query plans of the removal statements. The pure tests build stored lines with the schedule
 * wizard and call LoanStore directly. The fixture tests create loans through LoanWriter, post
 * lines through LoanPayments and read the tables back with SQL. A fixed clock and scripted prompt
 * answers make dates and confirmations repeatable.
 */
#include "DataFileFixture.h"

#include "base/AppError.h"
#include "documents/LoanPayments.h"
#include "documents/LoanReports.h"
#include "documents/LoanSchedule.h"
#include "documents/LoanStore.h"
#include "documents/LoanWriter.h"
#include "invoices/ScheduledPayments.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/UserRights.h"

#include <QSqlQuery>

namespace {

using LoanStore::StoredLine;

// The wizard's lines of 10,000 over 12 months at the rate, numbered from 1, as stored.
QList<StoredLine> storedLines(double annualRate, int frequency = 1, double residual = 0, bool interestOnly = false)
{
    // The period rate the checks below rely on is annualRate × frequency / 12: 0.06 monthly gives
    // 0.005, and 0.12 every two months gives 0.02.
    LoanSchedule::Terms t;
    t.principal = 10000;
    t.residual = residual;
    t.annualRate = annualRate;
    t.number = 12;
    t.frequency = frequency;
    t.unit = "m";
    t.interestOnly = interestOnly;
    t.first = QDate(2024, 1, 5);
    QList<StoredLine> lines;
    // Each wizard line is stored with its total also as StillDue, so nothing counts as posted yet;
    // numbering from the list's size plus one gives 1 to 12, or 1 to 13 when a residual line is
    // added.
    for (const LoanSchedule::Line& l : LoanSchedule::Lines(t))
        lines << StoredLine{lines.size() + 1, l.date, l.principal, l.interest, l.total, l.total, l.balance, l.residual};
    return lines;
}

// Only the rate, frequency and unit are set here; a test that needs a residual or interest-only
// sets them on the result.
LoanStore::RateTerms terms(double rate, int frequency = 1)
{
    LoanStore::RateTerms t;
    t.annualRate = rate;
    t.frequency = frequency;
    t.unit = "m";
    return t;
}

// Compares the five amounts to a millionth, not the date or number; the line number is streamed so
// that a failure names its line.
void expectSame(const StoredLine& a, const StoredLine& b)
{
    EXPECT_NEAR(a.principal, b.principal, 1e-6) << a.lineNumber;
    EXPECT_NEAR(a.interest, b.interest, 1e-6) << a.lineNumber;
    EXPECT_NEAR(a.total, b.total, 1e-6) << a.lineNumber;
    EXPECT_NEAR(a.stillDue, b.stillDue, 1e-6) << a.lineNumber;
    EXPECT_NEAR(a.balance, b.balance, 1e-6) << a.lineNumber;
}

} // namespace

TEST(LoanRateChange, TheNewRateTextIsAPercentWithOneTrailingSign)
{
    struct Case {
        const char* text;
        bool ok;
        double rate;
    };
    // The text is a percent divided by 100, with spaces around it allowed; a comma decimal, a
    // negative, a doubled sign, blank text and words are refused with a rate of 0.
    const Case cases[] = {{"7.25", true, 0.0725}, {"7.25%", true, 0.0725}, {" 6 ", true, 0.06}, {"0", true, 0},
                          {"7,5", false, 0},      {"-1", false, 0},         {"7.25%%", false, 0}, {"", false, 0},
                          {"abc", false, 0}};
    for (const Case& c : cases) {
        // ok starts at the opposite of the expected answer, so the check proves NewRate wrote it.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(LoanStore::NewRate(c.text, &ok), c.rate) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // 860.664297 is the repayment on 10,000 at 0.005 a month over 12 that the 6 % schedules below
    // use.
    EXPECT_NEAR(LoanSchedule::Pmt(0.005, 12, 10000, 0, 0), 860.664297, 1e-6);
}

TEST(LoanRateChange, TheSameRateFromTheFirstLineChangesNothing)
{
    // The same rate, dated at the first line, must rebuild all twelve lines with identical
    // figures, for both a monthly and a two-monthly loan.
    for (const auto& [rate, frequency] : {std::pair{0.06, 1}, std::pair{0.12, 2}}) {
        const QList<StoredLine> lines = storedLines(rate, frequency);
        const QList<StoredLine> changed = LoanStore::RateChanged(lines, lines[0].date, terms(rate, frequency));
        ASSERT_EQ(changed.size(), 12);
        for (int i = 0; i < 12; ++i) expectSame(changed[i], lines[i]);
    }
    EXPECT_NEAR(storedLines(0.12, 2)[0].interest, 200, 1e-9); // r 0.02 on a two-monthly loan
}

TEST(LoanRateChange, PostedLinesKeepTheirFiguresAndTheRestRepayTheBalance)
{
    QList<StoredLine> lines = storedLines(0.06);
    for (int i = 0; i < 3; ++i) lines[i].stillDue = 0;
    const QList<StoredLine> changed = LoanStore::RateChanged(lines, lines[1].date, terms(0.0725));
    ASSERT_EQ(changed.size(), 9);
    EXPECT_EQ(changed[0].lineNumber, 4);
    // In whole cents (unrounded: 45.649787, 819.451197, 865.100985), the last line taking what
    // the cents left over.
    EXPECT_EQ(changed[0].interest, 45.65);
    EXPECT_EQ(changed[0].principal, 819.45);
    EXPECT_EQ(changed[0].total, 865.10);
    EXPECT_EQ(changed[0].stillDue, 865.10);
    // The balance falls by the rounded principal each line, and the ninth line clears it to
    // exactly 0.
    EXPECT_EQ(changed[0].balance, 6736.39);
    EXPECT_EQ(changed[8].balance, 0);
    for (const StoredLine& l : changed) {
        // Each total is the cent-rounded sum of its parts, and each interest already has no
        // fraction of a cent.
        EXPECT_EQ(l.total, Money::Cents(l.principal + l.interest)) << l.lineNumber;
        EXPECT_EQ(l.interest, Money::Cents(l.interest)) << l.lineNumber;
    }

    // A line part posted keeps what went out; one posted later in the walk is passed over.
    lines = storedLines(0.06);
    lines[0].stillDue = 400;  // 460.66 of 860.66 posted
    lines[4].stillDue = 0;
    QList<StoredLine> c = LoanStore::RateChanged(lines, lines[0].date, terms(0.06));
    ASSERT_EQ(c.size(), 11);
    // StillDue after the change is the new total less the 460.66 already paid on that line.
    EXPECT_NEAR(c[0].stillDue, c[0].total - (lines[0].total - 400), 1e-9);
    EXPECT_EQ(c[4].lineNumber, 6);
    // The posted line's principal came off the balance the next line's interest is charged on.
    EXPECT_EQ(c[4].interest, Money::Cents((c[3].balance - lines[4].principal) * 0.005));

    // A fall in the rate never takes StillDue below 0.
    lines = storedLines(0.06);
    lines[0].stillDue = 0.5;
    c = LoanStore::RateChanged(lines, lines[0].date, terms(0));
    EXPECT_EQ(c[0].stillDue, 0);
}

TEST(LoanRateChange, ResidualInterestOnlyAndADateAfterTheLastLine)
{
    QList<StoredLine> lines = storedLines(0.06, 1, 2000);
    ASSERT_EQ(lines.size(), 13);
    LoanStore::RateTerms t = terms(0.08);
    t.residual = 2000;
    QList<StoredLine> changed = LoanStore::RateChanged(lines, lines[3].date, t);
    ASSERT_EQ(changed.size(), 9);
    for (const StoredLine& l : changed) EXPECT_FALSE(l.residual);
    EXPECT_NEAR(changed.last().balance, 2000, 1e-6);

    // A date one day past the twelfth line finds no line to change and returns an empty list.
    EXPECT_TRUE(LoanStore::RateChanged(lines, lines[11].date.addDays(1), t).isEmpty());

    lines = storedLines(0.06, 1, 0, true);
    t = terms(0.12);
    t.interestOnly = true;
    changed = LoanStore::RateChanged(lines, lines[5].date, t);
    ASSERT_EQ(changed.size(), 7);
    for (const StoredLine& l : changed) {
        EXPECT_EQ(l.principal, 0);
        EXPECT_NEAR(l.interest, 100, 1e-9);
        EXPECT_NEAR(l.total, 100, 1e-9);
        EXPECT_NEAR(l.balance, 10000, 1e-9);
    }
}

TEST(LoanLineEdit, ANewPrincipalMovesTotalAndBalanceAndAnEmptyLineBecomesDue)
{
    const StoredLine old{1, QDate(2024, 3, 5), 100, 20, 120, 120, 5000, false};
    // The principal goes from 100 to 110 with the interest at 20, so the total becomes 130 and the
    // balance drops by the extra 10 to 4,990.
    const StoredLine l = LoanStore::AmountsEdited(old, 110, 20);
    EXPECT_DOUBLE_EQ(l.total, 130);
    EXPECT_DOUBLE_EQ(l.balance, 4990);
    EXPECT_DOUBLE_EQ(l.stillDue, 120); // a line laid down keeps its StillDue
    // A line built with only a number and date has zero amounts, so its StillDue takes the new
    // total of 55 and its balance becomes 0 − 50.
    const StoredLine empty = LoanStore::AmountsEdited(StoredLine{2, QDate(2024, 3, 5)}, 50, 5);
    EXPECT_DOUBLE_EQ(empty.stillDue, 55);
    EXPECT_DOUBLE_EQ(empty.balance, -50);
}

TEST(LoanDetails, TheLoansFieldsShowAndStoreAsTheirKind)
{
    using K = LoanStore::FieldKind;
    // A rate shows as a percent with at least two decimals, money with a dollar sign, thousands
    // separators and cents, and a null value as blank.
    EXPECT_EQ(LoanStore::Shown(0.075, K::Rate), "7.50%");
    EXPECT_EQ(LoanStore::Shown(0.07125, K::Rate), "7.125%"); // a rate keeps its decimals
    EXPECT_EQ(LoanStore::Shown(10000.5, K::Money), "$10,000.50");
    EXPECT_EQ(LoanStore::Shown(12, K::Whole), "12");
    EXPECT_EQ(LoanStore::Shown(QVariant(), K::Money), "");
    struct Case {
        const char* text;
        K kind;
        bool ok;
        QVariant stored;
    };
    // Blank money is accepted and stored as null, and text keeps an apostrophe as typed.
    // 922337203685477 is the largest amount shown to pass, while 20 digits and 1e308 are refused.
    const Case cases[] = {{"7.5%", K::Rate, true, 0.075},         {"7.5", K::Rate, true, 0.075},
                          {"7,5", K::Rate, false, {}},            {"$12,000.00", K::Money, true, 12000.0},
                          {"-5", K::Money, false, {}},            {"12", K::Whole, true, 12},
                          {"twelve", K::Whole, false, {}},        {"", K::Money, true, {}},
                          {"O'Neil", K::Text, true, "O'Neil"},
                          // Amounts beyond what the grid's money cells hold are refused as they are there.
                          {"1e308", K::Money, false, {}},         {"99999999999999999999", K::Money, false, {}},
                          {"922337203685477", K::Money, true, 922337203685477.0}};
    for (const Case& c : cases) {
        // ok is again seeded with the opposite of the expected answer.
        bool ok = !c.ok;
        const QVariant v = LoanStore::Typed(c.text, c.kind, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!c.stored.isValid()) EXPECT_TRUE(v.isNull()) << c.text;
        else if (c.kind == K::Text) EXPECT_EQ(v.toString(), c.stored.toString());
        else EXPECT_DOUBLE_EQ(v.toDouble(), c.stored.toDouble()) << c.text;
    }
    // An over-large amount is refused with the column's name; any other bad input gets the general
    // invalid-value text.
    EXPECT_EQ(LoanStore::Refusal("1e308", K::Money, "Principal amount of loan"),
              "\"1e308\" is larger than the amounts the column \"Principal amount of loan\" can hold.");
    EXPECT_EQ(LoanStore::Refusal("-5", K::Money, "Principal amount of loan"), "The value you have entered is invalid: -5");
    // The question shows the scheduled date as day/month/year.
    EXPECT_EQ(LoanStore::PayQuestion(QDate(2024, 3, 5)),
              "Are you sure you want to manually transfer to the transaction area this loan payment scheduled for 05/03/2024 ?.");
}

class LoanStoreTest : public DataFileFixture {
protected:
    // Adds the lender the loans name and a user, gives every user the delete right, and fixes the
    // clock so that added lines get a known date and time.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('BANK01', 'Big Bank')");
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        services.clock = [] { return QDateTime(QDate(2024, 6, 3), QTime(9, 30)); };
    }

    // Creates through LoanWriter a 10,000 loan from BANK01 with 12 monthly lines in arrears at the
    // given percent. The result carries the loan number and its line numbers in order.
    LoanWriter::Created loan(const QString& name, const QString& rate = "6")
    {
        LoanWriter::Request r;
        r.name = name;
        r.lender = "BANK01";
        r.loanType = "Commercial Mortgage";
        r.paymentType = "Direct Debit";
        r.principal = "$10,000.00";
        r.residual = "$0.00";
        r.rate = rate;
        r.startDate = "05/01/2024";
        r.number = "12";
        r.frequency = "1";
        r.unit = 2;
        r.paymentTime = "arrears";
        return LoanWriter::Create(db(), r, env().UserName(), services.now());
    }

    // A rate change for an arrears commercial mortgage with no residual and a monthly unit. The
    // effective date is day/month/year text.
    LoanStore::RateChangeRequest change(qint64 number, const QString& rate, const QString& date)
    {
        LoanStore::RateChangeRequest r;
        r.loan = number;
        r.newRate = rate;
        r.effectiveDate = date;
        r.loanType = "Commercial Mortgage";
        r.paymentTime = "arrears";
        r.residual = "$0.00";
        r.unit = "m";
        return r;
    }

    // These helpers read single values back with SQL.
    double rateOf(qint64 number) { return Db::scalar(db(), "SELECT Rate FROM CLoanSchedules WHERE [Number] = ?", {number}).toDouble(); }
    int count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toInt(); }
};

TEST_F(LoanStoreTest, ARateChangeIsStoredWithItsLinesOrNotAtAll)
{
    // Both loans are reset to 6 % on each pass, so only a's rate changing shows that the change is
    // keyed by loan number. The rate text is accepted with or without the sign.
    const LoanWriter::Created a = loan("Truck");
    const LoanWriter::Created b = loan("Van");
    for (const QString text : {"7.25", "7.25%"}) {
        Db::exec(db(), "UPDATE CLoanSchedules SET Rate = 0.06");
        EXPECT_TRUE(LoanStore::ChangeRate(db(), change(a.loan, text, "05/06/2024")));
        EXPECT_DOUBLE_EQ(rateOf(a.loan), 0.0725) << text.toStdString();
        EXPECT_DOUBLE_EQ(rateOf(b.loan), 0.06);
    }
    // Lines dated before the change keep their figures.
    const QList<StoredLine> before = LoanStore::Lines(db(), a.loan);
    EXPECT_NEAR(before[0].interest, 50, 1e-9);
    EXPECT_EQ(before[5].interest, Money::Cents(before[4].balance * 0.0725 / 12));

    struct Bad {
        const char* rate;
        const char* date;
        const char* unit;
        const char* message;
    };
    // Each bad field throws an AppError with its own message and leaves the rate at 7.25 %.
    const Bad bad[] = {{"7,5", "05/06/2024", "m", LoanStore::InvalidRate},
                       {"8", "31/02/2024", "m", LoanStore::InvalidDate},
                       {"8", "", "m", LoanStore::InvalidDate},
                       {"8", "05/06/2024", "", LoanStore::NoUnit}};
    for (const Bad& x : bad) {
        LoanStore::RateChangeRequest r = change(a.loan, x.rate, x.date);
        r.unit = x.unit;
        try {
            LoanStore::ChangeRate(db(), r);
            ADD_FAILURE() << x.rate << " " << x.date;
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), x.message);
        }
        EXPECT_DOUBLE_EQ(rateOf(a.loan), 0.0725);
    }

    // A date after the last line changes nothing, not even the rate.
    EXPECT_FALSE(LoanStore::ChangeRate(db(), change(a.loan, "9", "06/12/2024")));
    EXPECT_DOUBLE_EQ(rateOf(a.loan), 0.0725);

    // A failure on the fifth line leaves the rate and every line as they were.
    Db::exec(db(), QString("CREATE TRIGGER Refuse BEFORE UPDATE ON CLoanScheduleLines WHEN OLD.LineNumber = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'locked'); END").arg(a.lines[4]));
    EXPECT_ANY_THROW(LoanStore::ChangeRate(db(), change(a.loan, "9", "05/01/2024")));
    EXPECT_DOUBLE_EQ(rateOf(a.loan), 0.0725);
    const QList<StoredLine> after = LoanStore::Lines(db(), a.loan);
    for (int i = 0; i < after.size(); ++i) expectSame(after[i], before[i]);
}

TEST_F(LoanStoreTest, DeletingALoanTakesItsCashbookRowsAndNoOtherLoansRows)
{
    // Paying lines writes cashbook rows: two payments for Truck and one for Van.
    const LoanWriter::Created a = loan("Truck"); // loan 1, lines 1 to 12
    const LoanWriter::Created b = loan("Van");   // loan 2, whose number one of Truck's lines also has
    LoanPayments::PayLoanScheduleLine(db(), a.lines[0], env().UserName(), services.now());
    LoanPayments::PayLoanScheduleLine(db(), a.lines[1], env().UserName(), services.now());
    LoanPayments::PayLoanScheduleLine(db(), b.lines[0], env().UserName(), services.now());
    // Truck's second line number equals Van's loan number, so a removal matching on the number
    // alone would also take Van's rows.
    ASSERT_EQ(b.loan, a.lines[1]);
    const int cashbook = count("SELECT COUNT(*) FROM BTransactions");

    // Answering No removes nothing. The question offers Yes/No with No as the default button.
    prompt.answers = {MsgBox::No};
    EXPECT_EQ(LoanStore::DeleteLoan(db(), a.loan, "Loan Schedules"), LoanStore::DeleteOutcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, LoanStore::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), cashbook);

    // A failure on the last step removes nothing, and is shown.
    Db::exec(db(), "CREATE TRIGGER Keep BEFORE DELETE ON CLoanSchedules BEGIN SELECT RAISE(ABORT, 'locked'); END");
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(LoanStore::DeleteLoan(db(), a.loan, "Loan Schedules"), LoanStore::DeleteOutcome::Failed);
    EXPECT_EQ(prompt.messages.last().title, "Loan Schedules");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), cashbook);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ?", {a.loan}), 12);
    Db::exec(db(), "DROP TRIGGER Keep");

    const int deletedAudits = count("SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'deleted'");
    prompt.answers = {MsgBox::Yes};
    // Passing "Ann" names that user in the audit rows of the removal.
    EXPECT_EQ(LoanStore::DeleteLoan(db(), a.loan, "Loan Schedules", "Ann"), LoanStore::DeleteOutcome::Deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), cashbook - 7); // the receipt and 2 x 3 repayment rows
    // Each cashbook row removed has its audit row, naming the user.
    EXPECT_EQ(count("SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'deleted' AND AuditUser = 'Ann'"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'deleted'"), deletedAudits + 7);
    // Van's payment rows and its own receipt remain, and only Van's schedule is left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'LOANPMT'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'LOAN' AND ReferenceNumber = ?", {b.loan}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ?", {a.loan}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanSchedules"), 1);
    EXPECT_TRUE(db().isOpen());

    // Without the delete right nothing is asked or removed.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    const int asked = prompt.messages.size();
    EXPECT_EQ(LoanStore::DeleteLoan(db(), b.loan, "Loan Schedules"), LoanStore::DeleteOutcome::NotAllowed);
    // The only new message is the access-denied notice; no confirmation is asked.
    EXPECT_EQ(prompt.messages.last().title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(prompt.messages.size(), asked + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanSchedules"), 1);
}

TEST_F(LoanStoreTest, LinesNamesAndTemplates)
{
    const LoanWriter::Created a = loan("Truck");
    // A paid line refuses deletion with PostedLineText, while an unpaid one is removed.
    LoanPayments::PayLoanScheduleLine(db(), a.lines[0], env().UserName(), services.now());
    try {
        LoanStore::DeleteLine(db(), a.lines[0]);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), LoanStore::PostedLineText);
    }
    LoanStore::DeleteLine(db(), a.lines[1]);
    // AddLine appends a line numbered after the loan's last one, with a zero total and dated at
    // the fixed clock's time.
    const qint64 added = LoanStore::AddLine(db(), a.loan, services.now());
    EXPECT_GT(added, a.lines.last());
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ? AND Total = 0 AND [Date] = '2024-06-03 09:30:00'",
                    {a.loan}),
              1);
    LoanStore::DeleteLine(db(), added); // an empty line was never posted
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ?", {a.loan}), 11);

    // Rename refuses an empty name by returning false.
    EXPECT_FALSE(LoanStore::Rename(db(), a.loan, ""));
    EXPECT_TRUE(LoanStore::Rename(db(), a.loan, "Ute"));
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM CLoanSchedules").toString(), "Ute");

    // A blank description creates no template and returns 0. Names get consecutive numbers, and
    // the apostrophe is stored as typed.
    EXPECT_EQ(LoanStore::AddInvoiceTemplate(db(), ""), 0);
    const qint64 rent = LoanStore::AddInvoiceTemplate(db(), "Rent");
    const qint64 oneil = LoanStore::AddInvoiceTemplate(db(), "O'Neil");
    EXPECT_EQ(oneil, rent + 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM CInvoiceTemplates WHERE [Number] = ?", {oneil}).toString(), "O'Neil");
}

TEST_F(LoanStoreTest, TheLoanReportListsEachLineAndTheTotals)
{
    const LoanWriter::Created a = loan("Truck");
    ReportParameters p;
    p.set("number", a.loan);
    // The report for one loan has twelve detail rows plus a Total row, and the last line's balance
    // cell shows zero.
    const ReportModel m = LoanReports::Loan().Build(p, db());
    ASSERT_NE(m.field("LoanName"), nullptr);
    EXPECT_EQ(m.field("LoanName")->value.toString(), "Truck");
    const Report::Section* s = m.section("Detail");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->rows.size(), 13);
    using K = Report::Kind;
    EXPECT_EQ(Report::formatValue(s->rows[11].cells[4], K::Money), "$0.00");
    const Report::Row& total = s->rows[12];
    EXPECT_EQ(total.cells[0].toString(), "Total");
    EXPECT_EQ(Report::formatValue(total.cells[1], K::Money), "$10,000.00");
    // The interest as it will be posted, line by line in whole cents.
    EXPECT_EQ(Report::formatValue(total.cells[2], K::Money), "$327.96");
    EXPECT_EQ(Report::formatValue(total.cells[3], K::Money), "$10,327.96");
    // Column 3, summed row by row, must equal the Total row's figure.
    double sum = 0;
    for (int i = 0; i < 12; ++i) sum += s->rows[i].cells[3].toDouble();
    EXPECT_NEAR(sum, total.cells[3].toDouble(), 1e-6);

    p.set("number", 999);
    // A loan number with no schedule yields an empty model.
    EXPECT_TRUE(LoanReports::Loan().Build(p, db()).isEmpty());
}

TEST_F(LoanStoreTest, ALoansRemovalReadsTheCashbookByIndexWhateverItsShape)
{
    const LoanWriter::Created a = loan("Truck");
    LoanPayments::PayLoanScheduleLine(db(), a.lines[0], env().UserName(), services.now());
    // ANALYZE fills sqlite_stat1 for every table; BTransactions' rows are then replaced with
    // made-up figures.
    Db::exec(db(), "ANALYZE").finish();
    // A large cashbook of top rows alone: every row has the same ParentNumber, so a look-up by
    // parent seems to the planner to read the whole table.
    Db::exec(db(), "DELETE FROM sqlite_stat1 WHERE tbl = 'BTransactions'");
    // In sqlite_stat1 the first figure is the table's row count, and each later one is the average
    // number of rows sharing the index's leading columns, so these figures make each index look
    // unselective.
    for (const auto& [index, stat] : {std::pair{"BTransactions_Month", "1000000 1000000 500000 2"},
                                      std::pair{"BTransactions_TopDate", "1000000 1000000 2"},
                                      std::pair{"BTransactions_Reference", "1000000 200 50"},
                                      std::pair{"BTransactions_Date", "1000000 2"}})
        Db::exec(db(), "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('BTransactions', ?, ?)", {index, stat});
    // ANALYZE sqlite_master makes SQLite reload the statistics, so the planner uses the faked
    // figures.
    Db::exec(db(), "ANALYZE sqlite_master").finish();
    for (const QString& sql : LoanStore::RemovalStatements()) {
        QStringList plan;
        // Each removal statement takes the loan number as its only parameter. Column 3 of the plan
        // rows is the detail text, where a read from end to end shows as SCAN and an index look-up
        // as SEARCH.
        QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql, {a.loan});
        while (q.next()) plan << q.value(3).toString();
        const QString text = plan.join("; ");
        EXPECT_FALSE(text.contains("SCAN ")) << text.toStdString();
    }
}
