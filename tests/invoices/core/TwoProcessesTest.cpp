/*
 * Runs a payer and a crediter as two child processes on one data file, then checks that every
 * invoice line balances. The parent builds 120 invoices of ten lines each and closes its own
 * connection. It then starts the TwoProcessesChild.Post test once per role. Each child posts a
 * seeded random series of payments or credits on its own connection and writes its counts to a
 * file the parent reads back. The parent requires that nothing failed, that every attempt was
 * posted or refused, and that each original line's still-due figure matches its total less its
 * payments and credits.
 */
#include "ChildTestProcess.h"
#include "InvoiceBooksFixture.h"

#include "invoices/InvoiceLineCredit.h"
#include "invoices/InvoicePayment.h"
#include "platform/OwnConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

// Two users in two processes on one data file: one pays invoices, the other credits their lines,
// on a shared pool of lines, each through the program's own postings. Whatever the order, every
// line ends with what is still due equal to its total less its allocations (the refunds of its
// credits among them, as payments of less than nothing) and credits.
namespace {

constexpr int Invoices = 120;
constexpr int LinesPerInvoice = 10; // 1,200 lines of 2 x 55
// The upper bound for any line's still-due figure at the end.
constexpr double LineTotal = 110;

int postings()
{
    // Both the children and the parent read this, so the parent's count check uses the same
    // number; unset, zero or negative means 400.
    const int n = qEnvironmentVariableIntValue("QV_TWO_PROCESS_POSTINGS");
    return n > 0 ? n : 400;
}

} // namespace

// Runs in a child process: "pay" or "credit" the given number of times, then writes its counts.
TEST(TwoProcessesChild, Post)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    // Without the parent's environment the child test skips, so a plain run of the suite posts
    // nothing.
    if (file.isEmpty()) GTEST_SKIP() << "only run by TwoProcessesTest";
    const QString role = qEnvironmentVariable("QV_CHILD_ROLE");
    const int times = postings();
    TestServices services; // records what the postings say, so a failure can be told
    OwnConnection own(file, false);
    waitForChildStart();
    // A fixed seed per role makes each role's series of postings repeatable.
    QRandomGenerator random(role == QLatin1String("pay") ? 7 : 11);
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 30));
    int posted = 0, refused = 0, failed = 0;
    QStringList failures;
    for (int i = 0; i < times; ++i) {
        if (role == QLatin1String("pay")) {
            InvoicePayment::Request r;
            r.ledger = InvoiceLedger::Ledger::Debtors;
            r.invoiceNumber = 1 + random.bounded(Invoices);
            r.invoiceText = QString::number(r.invoiceNumber);
            // Amounts run from $1.00 to $300.99 with the cents padded to two digits, so 7 and 5
            // give "$7.05".
            r.amountText = QStringLiteral("$%1.%2").arg(1 + random.bounded(300)).arg(random.bounded(100), 2, 10, QChar('0'));
            r.dateText = "04/03/2025";
            r.type = "Cash";
            r.details = "Client";
            r.account = "5001";
            const InvoicePayment::Result res = InvoicePayment::Post(own.db(), r, 0, env().UserName(), now);
            if (res.outcome == InvoicePayment::Outcome::Posted) ++posted;
            else {
                ++failed;
                failures << res.text;
            }
        } else {
            // Any of the 1,200 lines, numbered 1 to 1,200.
            const qint64 line = 1 + random.bounded(Invoices * LinesPerInvoice);
            // Each credit is one unit at $55, half a line; a refusal is counted apart from
            // failures.
            switch (InvoiceLineCredit::Post(own.db(), InvoiceLedger::Ledger::Debtors, line, "1", "$55.00", now)) {
            case InvoiceLineCredit::Outcome::Posted: ++posted; break;
            case InvoiceLineCredit::Outcome::Refused: ++refused; break;
            default:
                ++failed;
                if (!services.scripted.messages.isEmpty()) failures << services.scripted.messages.last().text;
                break;
            }
        }
    }
    QFile out(qEnvironmentVariable("QV_CHILD_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first line holds the posted, refused and failed counts; each line after it holds one
    // failure text, which the parent splits apart.
    out.write(QStringLiteral("%1 %2 %3\n%4").arg(posted).arg(refused).arg(failed).arg(failures.join('\n')).toUtf8());
}

class TwoProcessesTest : public InvoiceBooksFixture {};

TEST_F(TwoProcessesTest, PaymentsAndCreditsOfTheSameLinesKeepEveryLineInBalance)
{
    client("ACME", "Acme");
    {
        Transaction tx(db());
        for (int i = 1; i <= Invoices; ++i) {
            invoice("D", i, "2025-01-10", "ACME");
            for (int l = 0; l < LinesPerInvoice; ++l) line("D", i, "2025-01-10", "Widgets", "1001", 2, 55, 0);
        }
        tx.commit();
    }
    // Lines made from here on are numbered from 5000, clear of the 1,200 original lines.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 5000 WHERE Counter = 'DInvoiceLine'");
    const QString file = db().databaseName();
    // The parent's connection is closed before the children open the file.
    env().CloseConnection();

    const QStringList roles{"pay", "credit"};
    const QStringList outputs = runChildTests("TwoProcessesChild.Post", file, roles, dir.path());
    for (int i = 0; i < outputs.size(); ++i) {
        const QStringList lines = outputs[i].split('\n');
        const QStringList counts = lines.value(0).split(' ');
        std::printf("%s: %s posted, %s refused, %s failed\n", qPrintable(roles[i]), qPrintable(counts.value(0)),
                    qPrintable(counts.value(1)), qPrintable(counts.value(2)));
        EXPECT_EQ(counts.value(2), "0") << lines.join('\n').toStdString();
        // Every attempt must have been either posted or refused.
        EXPECT_EQ(counts.value(0).toInt() + counts.value(1).toInt(), postings());
    }

    // TOTAL yields 0 when there are no payments or credits, so an untouched line compares 110 with
    // 110. Credit lines carry a negative TotalDue, so adding them lowers the figure: paid 30 and
    // credited 55 gives 110 - 30 - 55 = 25.
    QSqlQuery q = Db::exec(
        db(), "SELECT l.LineNumber, l.StillDue, l.TotalDue "
              "- (SELECT TOTAL(p.Amount) FROM DInvoicePayments AS p WHERE p.InvoiceLineNumber = l.LineNumber) "
              "+ (SELECT TOTAL(c.TotalDue) FROM DInvoiceLines AS c WHERE c.CreditedLineNumber = l.LineNumber) "
              "FROM DInvoiceLines AS l WHERE COALESCE(l.Credit, 0) = 0");
    int checked = 0, offBalance = 0;
    while (q.next()) {
        ++checked;
        if (std::abs(q.value(1).toDouble() - q.value(2).toDouble()) > 1e-6) {
            // Only the first five mismatches are reported; offBalance still counts them all.
            if (++offBalance <= 5)
                ADD_FAILURE() << "line " << q.value(0).toLongLong() << ": StillDue " << q.value(1).toDouble()
                              << ", by its postings " << q.value(2).toDouble();
        }
        EXPECT_GE(q.value(1).toDouble(), -1e-6);
        EXPECT_LE(q.value(1).toDouble(), LineTotal + 1e-6);
    }
    // The filter keeps only lines that are not credits, so all 1,200 must be seen.
    EXPECT_EQ(checked, Invoices * LinesPerInvoice);
    EXPECT_EQ(offBalance, 0);
}
