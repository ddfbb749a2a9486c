#include "TableDump.h"
#include "WrittenRows.h"

#include "accounts/BookReports.h"
#include "base/AppError.h"
#include "cashbook/CashbookReports.h"
#include "cashbook/Reversal.h"
#include "documents/LoanPayments.h"
#include "documents/LoanWriter.h"
#include "invoices/ScheduledPayments.h"
#include "ledger/FinancialStatements.h"
#include "platform/AppEnvironment.h"
#include "platform/Money.h"
#include "startup/modUpgrade.h"

#include <QSqlRecord>
#include <cmath>

namespace {

ReportParameters dates(const QDate& to)
{
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", to.toString("dd/MM/yyyy"));
    p.set("ShowYTD", true);
    p.set("Detail", 9);
    return p;
}

double field(const ReportModel& m, const QString& id)
{
    const Report::Field* f = m.field(id);
    if (!f) return 0;
    return f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(0).toDouble() : f->value.toDouble();
}

// The amount of a statement's line whose label starts with the code; nothing for no such line.
std::optional<double> printed(const ReportModel& m, const QString& section, const QString& code)
{
    if (const Report::Section* s = m.section(section))
        for (const Report::Row& r : s->rows)
            if (r.style == Report::Style::Detail && r.cells.value(0).toString().trimmed().remove(QChar(0x00A0)).startsWith(code + " "))
                return r.cells.value(1).toDouble();
    return std::nullopt;
}

} // namespace

// A loan taken through the loan wizard's writer and repaid through the repayment posting, on
// books opening 1 July 2024 with bank and proprietors' funds of 10,000: the statements, the trial
// balance and the cashbook agree in both models, the loan account being owed what was borrowed
// less the principal repaid.
class LoanBooksTest : public WrittenRows {
protected:
    void SetUp() override
    {
        WrittenRows::SetUp();
        lender();
    }
    void lender()
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('BANK01', 'Big Bank')");
        loanAccount = AppEnvironment::GetSystemAccount(db(), "CommercialLoan");
        interestAccount = AppEnvironment::GetSystemAccount(db(), "DefaultInterest");
    }
    LoanWriter::Request ute() const
    {
        LoanWriter::Request r;
        r.name = "Ute";
        r.lender = "BANK01";
        r.paymentType = "Direct Debit";
        r.principal = "$12,000.00";
        r.residual = "$0.00";
        r.rate = "6.000%";
        r.startDate = "01/08/2024";
        r.number = "12";
        r.frequency = "1";
        r.unit = 2;
        r.paymentTime = "arrears";
        return r;
    }
    struct Books {
        double debits = 0, credits = 0;             // the trial balance's totals
        double assets = 0, liabilities = 0, funds = 0; // the balance sheet's
        double bank = 0, cashbook = 0;               // the balance sheet's bank and the cashbook's
        double loan = 0;                             // the balance sheet's loan line
        double loanTrial = 0;                        // the trial balance's loan line, debit positive
    };
    Books books(const QDate& to)
    {
        Books b;
        const ReportParameters p = dates(to);
        const ReportModel bs = BalanceSheetReport().Build(p, db());
        b.assets = field(bs, "AssetTotal");
        b.liabilities = field(bs, "LiabilityTotal");
        b.funds = field(bs, "ProprietorTotal");
        b.bank = printed(bs, "AssetDetail", "5001").value_or(0);
        b.loan = printed(bs, "LiabilityDetail", loanAccount).value_or(0);
        b.cashbook = CashbookReports::Reconcile(db(), QDate(2024, 7, 1), to).cashbook;
        const ReportModel tb = BookReports::TrialBalanceSummary().Build(p, db());
        if (const Report::Section* s = tb.section("Detail"))
            for (const Report::Row& row : s->rows) {
                if (row.style == Report::Style::GrandTotal) {
                    b.debits = row.cells.value(1).toDouble();
                    b.credits = row.cells.value(2).toDouble();
                } else if (row.cells.value(0).toString().section(' ', 0, 0) == loanAccount) {
                    b.loanTrial = row.cells.value(1).toDouble() - row.cells.value(2).toDouble();
                }
            }
        return b;
    }
    // The signed amount (Amount x AmountMultiplier) of the loan's rows on one account, as the
    // cashbook export and the bank reconciliation read them.
    double signedOn(const QString& account)
    {
        return Db::scalar(db(), "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE Account = ? AND HasChildren = 0",
                          {account})
            .toDouble();
    }
    QString loanAccount, interestAccount;
};

TEST_F(LoanBooksTest, ALoanCreditsTheLoanAccountAndItsRepaymentsDebitItInBothModels)
{
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(model);
        freshFile();
        lender();
        openYear(model);
        const LoanWriter::Created c = LoanWriter::Create(db(), ute(), env().UserName(), now());
        const double repayment = Db::scalar(db(), "SELECT Total FROM CLoanScheduleLines WHERE LineNumber = ?", {c.lines[0]}).toDouble();
        const double principal = Db::scalar(db(), "SELECT Principal FROM CLoanScheduleLines WHERE LineNumber = ?", {c.lines[0]}).toDouble();
        EXPECT_EQ(repayment, 1032.80); // 1,032.7971… to the cent
        EXPECT_EQ(principal, 972.80);  // less 60.00 interest

        struct Step {
            const char* what;
            double owed, bank;
        };
        qint64 parent = 0;
        const Step steps[] = {{"borrowed", 12000, 22000},
                              {"one repayment", 12000 - principal, 22000 - repayment},
                              {"the repayment reversed", 12000, 22000}};
        for (int i = 0; i < 3; ++i) {
            const Step& s = steps[i];
            if (i == 1) parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), now());
            if (i == 2) Reversal::Reverse(db(), parent, true, env().UserName(), QDateTime(QDate(2024, 8, 15), QTime(9, 0)));
            // The drawdown is money in and the principal money out for every reader of the rows.
            EXPECT_DOUBLE_EQ(Money::Cents(signedOn(loanAccount)), s.owed) << s.what;
            for (const QDate& to : {QDate(2024, 9, 30), QDate(2025, 6, 30)}) {
                const Books b = books(to);
                const std::string at = std::string(s.what) + " at " + to.toString("dd/MM/yyyy").toStdString();
                EXPECT_NEAR(b.debits, b.credits, 0.005) << at;
                EXPECT_NEAR(b.assets - b.liabilities, b.funds, 0.005) << at;
                EXPECT_NEAR(b.bank, b.cashbook, 0.005) << at;
                EXPECT_NEAR(b.bank, s.bank, 0.005) << at;
                EXPECT_NEAR(b.loan, s.owed, 0.005) << at;       // owed, on the liabilities side
                EXPECT_NEAR(b.loanTrial, -s.owed, 0.005) << at; // a credit on the trial balance
            }
        }
        // The interest is an expense paid out of the bank.
        EXPECT_DOUBLE_EQ(signedOn(interestAccount), 0); // paid, then reversed
    }
}

// The wizard's figures: a residual above the principal, a principal or a count that is not a
// finite number above 0, and a rate below 0 or not finite are refused with their line and
// nothing is written; a rate of 0 and a residual equal to the principal are taken.
TEST_F(LoanBooksTest, TheWizardRefusesFiguresNoScheduleCanBeMadeOf)
{
    const QString principal = " - You must enter the principal amount of the loan";
    const QString residual = " - You must enter a valid residual amount";
    const QString above = " - The residual amount cannot be more than the principal";
    const QString rate = " - You must enter a valid interest rate";
    const QString count = " - You must enter the number of payments";
    struct Case {
        const char *principal, *residual, *rate, *number;
        QStringList lines; // empty: taken
    };
    const Case cases[] = {
        {"$10,000.00", "$20,000.00", "12", "12", {above}},
        {"$10,000.00", "$10,000.01", "12", "12", {above}},
        {"$10,000.00", "$10,000.00", "12", "12", {}},
        {"$10,000.00", "$0.00", "0", "12", {}},
        {"$0.00", "$0.00", "12", "12", {principal}},
        {"-5", "$0.00", "12", "12", {principal}},
        {"1e309", "$0.00", "12", "12", {principal}},
        {"nan", "$0.00", "12", "12", {principal}},
        {"$10,000.00", "-1", "12", "12", {residual}},
        {"$10,000.00", "inf", "12", "12", {residual}},
        {"$10,000.00", "$0.00", "-0.5", "12", {rate}},
        {"$10,000.00", "$0.00", "1e400", "12", {rate}},
        {"$10,000.00", "$0.00", "12", "0", {count}},
        {"$10,000.00", "$0.00", "12", "1e309", {count}},
        {"$10,000.00", "$0.00", "12", "2.5", {count}},
    };
    for (const Case& c : cases) {
        LoanWriter::Request r = ute();
        r.principal = c.principal;
        r.residual = c.residual;
        r.rate = c.rate;
        r.number = c.number;
        const std::string name = std::string(c.principal) + " / " + c.residual + " / " + c.rate + " / " + c.number;
        EXPECT_EQ(LoanWriter::Check(r), c.lines) << name;
        const int loans = Db::scalar(db(), "SELECT COUNT(*) FROM CLoanSchedules").toInt();
        const int rows = Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt();
        if (c.lines.isEmpty()) {
            const LoanWriter::Created made = LoanWriter::Create(db(), r, env().UserName(), now());
            EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CLoanSchedules").toInt(), loans + 1) << name;
            // A residual equal to the principal: the residual line repays it all.
            if (QString(c.residual) == c.principal) {
                EXPECT_EQ(Db::scalar(db(), "SELECT TOTAL(Principal) FROM CLoanScheduleLines WHERE LoanNumber = ?", {made.loan})
                              .toDouble(),
                          10000);
            }
            continue;
        }
        try {
            LoanWriter::Create(db(), r, env().UserName(), now());
            ADD_FAILURE() << "written: " << name;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().contains(c.lines.first())) << name;
        }
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CLoanSchedules").toInt(), loans) << name;
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), rows) << name;
    }
}

// A file whose loan rows and lines were written by earlier versions (the drawdown with multiplier
// -1, the principal line with 1, a reversal of the repayment copying them, amounts at fifteen
// digits) reads after the upgrade as the writers now write it.
TEST_F(LoanBooksTest, TheUpgradeTurnsEarlierLoanRowsAndLinesIntoWholeCentsInTheirDirection)
{
    openYear("Cash Accounting");
    const LoanWriter::Created c = LoanWriter::Create(db(), ute(), env().UserName(), now());
    const qint64 parent = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), now());
    Reversal::Reverse(db(), parent, true, env().UserName(), now());
    const qint64 kept = LoanPayments::PayLoanScheduleLine(db(), c.lines[0], env().UserName(), now());
    const auto table = [&](const QString& sql) {
        QStringList out;
        QSqlQuery q = Db::exec(db(), sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    };
    const QString rowsSql = "SELECT [Number], Amount, AmountMultiplier, Payment FROM BTransactions ORDER BY [Number]";
    const QString linesSql = "SELECT LineNumber, Principal, Interest, Total, StillDue, Balance FROM CLoanScheduleLines ORDER BY LineNumber";
    const QStringList rowsNow = table(rowsSql), linesNow = table(linesSql);
    const Books booksNow = books(QDate(2025, 6, 30));

    // What earlier versions wrote: the schedule unrounded (the instalment 1,032.797156485…), the
    // drawdown signed -1, the principal lines +1 and their reversal too.
    const double exact = 12000 * 0.005 / (1 - std::pow(1.005, -12));
    Db::exec(db(), "UPDATE CLoanScheduleLines SET Total = ?, StillDue = CASE WHEN StillDue > 0 THEN ? ELSE 0 END, "
                   "Principal = ? - Interest, Balance = Balance + 0.002843515 WHERE LineNumber = ?",
             {exact, exact, exact, c.lines[1]});
    Db::exec(db(), "UPDATE BTransactions SET Amount = Amount + 0.002843515 WHERE [Number] IN (?, ?) OR ([Number] IN (?, ?) AND HasChildren <> 0)",
             {parent + 1, kept + 1, parent, kept});
    Db::exec(db(), "UPDATE BTransactions SET Amount = Amount - 0.002843515 WHERE ReferenceCode = 'REV' AND ReferenceNumber IN (?, ?)",
             {parent, parent + 1});
    Db::exec(db(), "UPDATE BTransactions SET AmountMultiplier = -1 WHERE ReferenceCode = 'LOAN'");
    Db::exec(db(), "UPDATE BTransactions SET AmountMultiplier = 1 WHERE Details LIKE 'Principal: %'");
    ASSERT_NE(table(rowsSql), rowsNow);
    env().SaveSetting("VersionRevision", "128");
    ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));

    EXPECT_EQ(table(rowsSql), rowsNow);
    QStringList lines = table(linesSql);
    EXPECT_EQ(lines.takeFirst(), linesNow.first()); // posted, and in cents already
    EXPECT_EQ(lines.first(), linesNow[1]);          // 1,032.80 again
    const Books after = books(QDate(2025, 6, 30));
    EXPECT_NEAR(after.loan, booksNow.loan, 0.005);
    EXPECT_NEAR(after.bank, after.cashbook, 0.005);
    EXPECT_NEAR(after.debits, after.credits, 0.005);
}

// Instalments of a schedule written by earlier versions (123.45 + GST as 135.795, its GST as
// 12.345), one of them paid at that figure: after the upgrade every instalment, the row that paid
// one and its allocation are whole cents, and what is still due is the instalment's total.
TEST_F(LoanBooksTest, TheUpgradeRoundsEarlierInstalmentsAndWhatPaidThem)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('RENT01', 'Landlord')");
    const ScheduledPayments::Schedule s{.name = "Rent", .supplier = "RENT01", .account = "4008", .paymentType = "Cheque",
                                        .startDate = "15/01/2024", .number = "3", .amount = "123.45", .unit = 2};
    const ScheduledPayments::Created c = ScheduledPayments::Create(db(), s, QDate(2024, 1, 2));
    Db::exec(db(), "UPDATE CInvoiceLines SET TaxAmount = 12.345, TotalDue = 135.795, StillDue = 135.8");
    const qint64 paid = ScheduledPayments::PayInvoiceScheduleLine(db(), c.lines[0], env().UserName(), now());
    Db::exec(db(), "UPDATE BTransactions SET Amount = 135.795 WHERE [Number] = ?", {paid}); // as earlier versions posted it
    Db::exec(db(), "UPDATE CInvoicePayments SET Amount = 135.795");

    env().SaveSetting("VersionRevision", "128");
    ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    // 135.795 is a half cent only in decimal: whichever cent it comes to, the instalments, the row
    // and the allocation come to the same one.
    const double total = Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = ?", {paid}).toDouble();
    EXPECT_EQ(total, Money::Cents(total));
    EXPECT_NEAR(total, 135.795, 0.0051);
    EXPECT_EQ(Db::scalar(db(), "SELECT Amount FROM CInvoicePayments").toDouble(), total);
    for (const qint64 l : c.lines) {
        const QVariantMap m = RowOf(db(), "SELECT * FROM CInvoiceLines WHERE LineNumber = ?", {l});
        EXPECT_EQ(m["TotalDue"].toDouble(), total) << l;
        EXPECT_EQ(m["TaxAmount"].toDouble(), Money::Cents(m["TaxAmount"].toDouble())) << l;
        EXPECT_EQ(m["StillDue"].toDouble(), l == c.lines[0] ? 0 : total) << l;
    }
}
