/*
 * Tests template payments in both invoice ledgers: posting a whole template or ticked lines, the
 * proposals for each option, and the details text. SetUp seeds creditor template 1 with two lines
 * and debtor template 2 with three lines, all with StillDue equal to TotalDue. Each test builds a
 * TP::Request, usually from creditor(), calls TP::Post with the fixed clock now, and then reads
 * BTransactions, the InvoicePayments tables, UAudit and each line's StillDue through the small
 * query helpers. Failure cases use a SQLite trigger or a second connection to change the database
 * during a post, then check what was rolled back or prompted.
 */
#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "invoices/TemplatePayment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace TP = TemplatePayment;
namespace IP = InvoicePayment;

// Creditor template 1 "Rent" of ACME with two lines under its template invoice 50: line 11 due
// 110 on account 4008 and line 12 due 220 on account 4010; debtor template 2 "Rent" of ACME with
// three lines of 10 under template invoice 60.
class TemplatePaymentTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, DefaultClient) VALUES (1, 'Rent', 'ACME')");
        Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2024-01-01', 'ACME', 1)");
        line("C", 11, 50, 1, "2024-01-15", "4008", 110, "R1");
        line("C", 12, 50, 1, "2024-02-15", "4010", 220, "");
        Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient) VALUES (2, 'Rent', 'ACME')");
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (60, '2024-01-01', 'ACME', 2)");
        for (int i = 0; i < 3; ++i) line("D", 21 + i, 60, 2, QString("2024-0%1-01").arg(i + 1), "1001", 10, "");
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 500 WHERE Counter = 'Transaction'");
    }
    // t is "C" or "D" and picks the CInvoiceLines or DInvoiceLines table. StillDue starts equal to
    // TotalDue, SortDate equals Date, and TemplateClient is always ACME.
    void line(const QString& t, qint64 n, qint64 invoice, qint64 templ, const QString& date, const QString& account,
              double due, const QString& reference)
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "TotalDue, StillDue, TemplateNumber, TemplateClient, ReferenceNumber) "
                         "VALUES (?, ?, ?, ?, 'Rent', ?, ?, ?, ?, 'ACME', ?)")
                     .arg(t),
                 {n, invoice, date, date, account, due, due, templ, reference});
    }
    // Builds a whole-template EFT payment of template 1 / invoice 50 dated 4 March 2024 on account
    // 4008. The details have no closing parenthesis; the posted parent's Details are expected to
    // come out closed as "ACME Pty (Rent template)".
    TP::Request creditor(const QString& amount)
    {
        TP::Request r;
        r.ledger = InvoiceLedger::Ledger::Creditors;
        r.templateNumber = 1;
        r.templateName = "Rent";
        r.invoiceNumber = 50;
        r.amountText = amount;
        r.dateText = "04/03/2024";
        r.type = "EFT";
        r.details = "ACME Pty (Rent template";
        r.account = "4008";
        return r;
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    // The argument follows "FROM", so callers pass a table name with an optional WHERE clause.
    int count(const QString& sql) { return value("SELECT COUNT(*) FROM " + sql).toInt(); }
    double stillDue(const QString& t, qint64 line)
    {
        return value(QString("SELECT StillDue FROM %1InvoiceLines WHERE LineNumber = ?").arg(t), {line}).toDouble();
    }
    const QDateTime now{QDate(2024, 3, 4), QTime(9, 30, 0)};
};

// The whole template paid with various amounts: the children in the grid's order, each named by
// its allocation, what stays due, and any excess on the dialog's account.
TEST_F(TemplatePaymentTest, TheWholeTemplateIsPaidLineByLineInTheGridsOrder)
{
    struct Child {
        double amount;
        QString account;
        QString code;
        qint64 line;
    };
    struct Case {
        QString amount;
        QList<Child> children;
        double due11, due12, excess;
    };
    const QList<Case> cases = {
        {"$330.00", {{110, "4008", "CINVLINE", 11}, {220, "4010", "CINVLINE", 12}}, 0, 0, 0},
        {"$200.00", {{110, "4008", "CINVLINE", 11}, {90, "4010", "CINVLINE", 12}}, 0, 130, 0},
        {"$400.00", {{110, "4008", "CINVLINE", 11}, {220, "4010", "CINVLINE", 12}, {70, "4008", "", 0}}, 0, 0, 70},
        {"$110.00", {{110, "4008", "CINVLINE", 11}}, 0, 220, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        // Each case starts from full dues and no posted rows, so the children and counts belong to
        // this case alone.
        Db::exec(db(), "DELETE FROM BTransactions");
        Db::exec(db(), "DELETE FROM CInvoicePayments");
        Db::exec(db(), "UPDATE CInvoiceLines SET StillDue = TotalDue");
        const IP::Result res = TP::Post(db(), creditor(c.amount), env().UserName(), now);
        ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
        QString text = IP::PostedText;
        if (c.excess > 0)
            text += "\r\n\r\nThere was an excess of $70.00 while processing this payment. It has been posted to account "
                    "4008 as an unallocated amount.";
        EXPECT_EQ(res.text, text);
        EXPECT_DOUBLE_EQ(res.excess, c.excess);

        // For a creditor payment the parent is a CINV row on invoice 50 carrying the full amount,
        // with Payment 1, multiplier -1 and HasChildren set.
        QSqlQuery p = Db::exec(db(), "SELECT ReferenceCode, ReferenceNumber, Amount, AmountMultiplier, Payment, HasChildren, "
                                     "Details, SortDate, Account FROM BTransactions WHERE [Number] = ?",
                               {res.parent});
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.value(0).toString(), "CINV");
        EXPECT_EQ(p.value(1).toLongLong(), 50);
        EXPECT_DOUBLE_EQ(p.value(2).toDouble(), vb::ToNumber(c.amount));
        EXPECT_EQ(p.value(3).toInt(), -1);
        EXPECT_EQ(p.value(4).toInt(), 1);
        EXPECT_EQ(p.value(5).toInt(), 1);
        EXPECT_EQ(p.value(6).toString(), "ACME Pty (Rent template)");
        EXPECT_EQ(p.value(7).toString(), "2024-03-04");

        QSqlQuery ch = Db::exec(db(), "SELECT [Number], Amount, Account, COALESCE(ReferenceCode, ''), "
                                      "COALESCE(ReferenceNumber, 0), Details, SortDate FROM BTransactions "
                                      "WHERE ParentNumber = ? ORDER BY [Number]",
                                {res.parent});
        for (const Child& want : c.children) {
            ASSERT_TRUE(ch.next());
            EXPECT_DOUBLE_EQ(ch.value(1).toDouble(), want.amount);
            EXPECT_EQ(ch.value(2).toString(), want.account);
            EXPECT_EQ(ch.value(3).toString(), want.code);
            EXPECT_EQ(ch.value(4).toLongLong(), want.line);
            EXPECT_EQ(ch.value(6).toString(), "2024-03-04");
            // Each line's child names its allocation; the excess has none.
            EXPECT_EQ(count(QString("CInvoicePayments WHERE TransactionNumber = %1 AND InvoiceLineNumber = %2 "
                                    "AND InvoiceNumber = 50 AND Amount = %3")
                                .arg(ch.value(0).toLongLong())
                                .arg(want.line)
                                .arg(want.amount)),
                      want.line ? 1 : 0);
            if (want.line == 11) {
                EXPECT_EQ(ch.value(5).toString(), "ACME (ref. R1)");
            }
        }
        EXPECT_FALSE(ch.next());
        // Every child except the excess has exactly one allocation row.
        EXPECT_EQ(count("CInvoicePayments"), c.children.size() - (c.excess > 0 ? 1 : 0));
        EXPECT_DOUBLE_EQ(stillDue("C", 11), c.due11);
        EXPECT_DOUBLE_EQ(stillDue("C", 12), c.due12);
        // Every row written has its audit row.
        EXPECT_EQ(count(QString("UAudit WHERE AuditRecord >= %1").arg(res.parent)), c.children.size() + 1);
        // Clears the audit table so the next case's count starts from nothing.
        Db::exec(db(), "DELETE FROM UAudit");
    }

    // Nothing to pay writes nothing; a date that is none is refused before anything is written.
    EXPECT_EQ(TP::Post(db(), creditor("$0.00"), env().UserName(), now).outcome, IP::Outcome::Nothing);
    // 31/02/2024 is not a real date. The post must fail with InvalidDateText and leave no row of
    // amount 10.
    TP::Request bad = creditor("$10.00");
    bad.dateText = "31/02/2024";
    const IP::Result refused = TP::Post(db(), bad, env().UserName(), now);
    EXPECT_EQ(refused.outcome, IP::Outcome::Failed);
    EXPECT_EQ(refused.text, TP::InvalidDateText);
    EXPECT_EQ(count("BTransactions WHERE Amount = 10"), 0);
}

TEST_F(TemplatePaymentTest, DebtorChequesAreNumberedOnAndAFailureLeavesEverythingAsItWas)
{
    // A debtor cheque receipt of $30.00 that covers the three lines of 10 in template 2.
    TP::Request r;
    r.ledger = InvoiceLedger::Ledger::Debtors;
    r.templateNumber = 2;
    r.templateName = "Rent";
    r.invoiceNumber = 60;
    r.amountText = "$30.00";
    r.dateText = "04/03/2024";
    r.type = "Cheque";
    r.number = "500";
    r.details = "ACME (Rent template";
    r.account = "1001";

    // The second child's insert fails: nothing stays.
    Db::exec(db(), "CREATE TRIGGER fail_second BEFORE INSERT ON BTransactions "
                   "WHEN NEW.ReferenceNumber = 22 AND NEW.ReferenceCode = 'DINVLINE' "
                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const IP::Result failed = TP::Post(db(), r, env().UserName(), now);
    EXPECT_EQ(failed.outcome, IP::Outcome::Failed);
    EXPECT_TRUE(failed.title.startsWith("Error #"));
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("DInvoicePayments"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_DOUBLE_EQ(stillDue("D", 21), 10);
    Db::exec(db(), "DROP TRIGGER fail_second");

    const IP::Result res = TP::Post(db(), r, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
    QSqlQuery p = Db::exec(db(), "SELECT Details, PaymentNumber, Payment, AmountMultiplier, ReferenceCode FROM BTransactions "
                                 "WHERE [Number] = ?",
                           {res.parent});
    ASSERT_TRUE(p.next());
    // A debtor receipt has Payment 0 and multiplier 1, and the cheque number is appended inside
    // the details' parentheses.
    EXPECT_EQ(p.value(0).toString(), "ACME (Rent template, Cheque 500)");
    EXPECT_EQ(p.value(1).toString(), "500");
    EXPECT_EQ(p.value(2).toInt(), 0);
    EXPECT_EQ(p.value(3).toInt(), 1);
    EXPECT_EQ(p.value(4).toString(), "DINV");
    QStringList numbers;
    QSqlQuery c = Db::exec(db(), "SELECT PaymentNumber FROM BTransactions WHERE ParentNumber = ? ORDER BY [Number]", {res.parent});
    while (c.next()) numbers << c.value(0).toString();
    // Children extend the parent's cheque number with a two-digit suffix per line, in order.
    EXPECT_EQ(numbers, QStringList({"500.01", "500.02", "500.03"}));
}

TEST_F(TemplatePaymentTest, SelectedLinesAndTheProposalsOfBothOptions)
{
    // Option 1 proposes the whole template's due (110 + 220 = 330). Option 0 starts at $0.00 and
    // lists one entry per line for ticking.
    const QList<TP::Line> lines = TP::ReadLines(db(), InvoiceLedger::Ledger::Creditors, 1);
    ASSERT_EQ(lines.size(), 2);
    const IP::Proposal whole = TP::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 1, lines);
    EXPECT_EQ(whole.amount, "$330.00");
    EXPECT_EQ(whole.account, "4008"); // mixed accounts: the default payment account
    const IP::Proposal selected = TP::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 0, lines);
    EXPECT_EQ(selected.amount, "$0.00");
    ASSERT_EQ(selected.entries.size(), 2);
    // Entry keys are the line number followed by a colon, dates are shown as dd/MM/yyyy, and
    // descriptions are the client, a dash and the reference.
    EXPECT_EQ(selected.entries[0].key, "11:");
    EXPECT_EQ(selected.entries[0].date, "15/01/2024");
    EXPECT_EQ(selected.entries[0].description, "ACME - R1");
    EXPECT_EQ(selected.entries[1].amount, "$220.00");
    Db::exec(db(), "UPDATE CInvoiceLines SET Account = '4010'");
    // Once every line is on 4010, the whole-template proposal takes that account.
    EXPECT_EQ(TP::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 1, TP::ReadLines(db(), InvoiceLedger::Ledger::Creditors, 1)).account, "4010");

    // Ticking the second line pays it alone; the first keeps what is due. A single child is kept.
    TP::Request r = creditor("$220.00");
    r.option = 0;
    r.tickedKeys = {"12:"};
    const IP::Result res = TP::Post(db(), r, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted);
    EXPECT_DOUBLE_EQ(stillDue("C", 11), 110);
    EXPECT_DOUBLE_EQ(stillDue("C", 12), 0);
    EXPECT_EQ(count(QString("BTransactions WHERE ParentNumber = %1 AND ReferenceCode = 'CINVLINE'").arg(res.parent)), 1);
    EXPECT_EQ(TP::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 0, TP::ReadLines(db(), InvoiceLedger::Ledger::Creditors, 1)).entries.size(), 1);

    // Details of a template without a default client: no unmatched parenthesis.
    TP::Request plain = creditor("$1.00");
    // With no client in the details, DetailsText adds no parenthesis. For a debtor cheque the
    // number is added in its own parentheses.
    plain.details = "Rent template";
    EXPECT_EQ(TP::DetailsText(plain), "Rent template");
    plain.ledger = InvoiceLedger::Ledger::Debtors;
    plain.type = "Cheque";
    plain.number = "500";
    EXPECT_EQ(TP::DetailsText(plain), "Rent template (Cheque 500)");
}

// An amount that pays some lines exactly leaves nothing for the next line, even where the binary
// fractions leave a sliver: no child of no money and no allocation of it.
TEST_F(TemplatePaymentTest, AnExactPaymentOfSomeLinesLeavesTheNextLineUntouched)
{
    Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, DefaultClient) VALUES (3, 'Fees', 'ACME')");
    Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client, TemplateNumber) VALUES (70, '2024-01-01', 'ACME', 3)");
    // 0.3 + 33.33 is exactly the $33.63 paid in cents, but the same sum in doubles may not be,
    // which is what the test guards.
    line("C", 31, 70, 3, "2024-01-01", "4008", 0.3, "");
    line("C", 32, 70, 3, "2024-01-02", "4008", 33.33, "");
    line("C", 33, 70, 3, "2024-01-03", "4008", 10, "");
    TP::Request r = creditor("$33.63");
    r.templateNumber = 3;
    r.invoiceNumber = 70;
    const IP::Result res = TP::Post(db(), r, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
    EXPECT_EQ(count(QString("BTransactions WHERE ParentNumber = %1").arg(res.parent)), 2);
    EXPECT_EQ(count("CInvoicePayments WHERE InvoiceLineNumber = 33"), 0);
    EXPECT_DOUBLE_EQ(stillDue("C", 31), 0);
    EXPECT_DOUBLE_EQ(stillDue("C", 32), 0);
    EXPECT_DOUBLE_EQ(stillDue("C", 33), 10);
}

// Another user stores a cheque payment with the number this user's template payment proposes
// while it posts: the posting finds it inside its transaction, rolls back and asks; Yes takes the
// next cheque number, which the lines' numbers then extend.
TEST_F(TemplatePaymentTest, AChequeNumberAnotherUserTookMeanwhileIsAskedAbout)
{
    // A creditor cheque numbered 300 for the whole template.
    TP::Request r = creditor("$330.00");
    r.type = "Cheque";
    r.number = "300";
    {
        // The callback inserts a cheque payment numbered 300 through its own connection to the
        // same file.
        AnotherUserSaving other(db().databaseName(), [](QSqlDatabase on) {
            CashbookRecord::Insert(on, {{"Number", 900}, {"Date", QDate(2024, 3, 1)}, {"Payment", true}, {"PaymentType", "Cheque"},
                                        {"PaymentNumber", "300"}, {"Account", "4008"}, {"Amount", 5.0}, {"AmountMultiplier", -1}});
        });
        // Answers Yes to the single prompt, which accepts the next number.
        prompt.answers = {MsgBox::Yes};
        const IP::Result res = TP::Post(db(), r, env().UserName(), now);
        ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
        EXPECT_TRUE(other.join());
        EXPECT_EQ(res.number, "301");
        QStringList numbers;
        QSqlQuery c = Db::exec(db(), "SELECT PaymentNumber FROM BTransactions WHERE [Number] = ? OR ParentNumber = ? "
                                     "ORDER BY [Number]",
                               {res.parent, res.parent});
        while (c.next()) numbers << c.value(0).toString();
        EXPECT_EQ(numbers, QStringList({"301", "301.01", "301.02"}));
    }
    ASSERT_EQ(prompt.messages.size(), 1);
    // Checks that the user was asked exactly once, with the old and the proposed numbers in the
    // message.
    EXPECT_EQ(prompt.messages[0].text, "Cheque number 300 is already used by another payment. Use 301 instead?");
    EXPECT_EQ(count("CInvoicePayments"), 2);
    // The retried post still allocates both lines and clears their whole due.
    EXPECT_DOUBLE_EQ(stillDue("C", 11) + stillDue("C", 12), 0);
}
