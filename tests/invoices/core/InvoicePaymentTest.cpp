/*
 * Tests how a payment against an invoice is posted, chosen, reversed and shown.
 * InvoicePayment::Post turns a Request into a parent cashbook row with one child per line or
 * freight paid. It also writes a DInvoicePayments allocation per paid item, lowers each line's
 * StillDue and adds one audit row. The fixture seeds debtor invoice 7 and sets the next
 * transaction number to 500. Each test then calls Post and reads the tables back to check amounts,
 * links and messages. Other tests cover ChangeOption proposals, cheque fields, similar-row
 * matching and Reversal, including one reversal racing another user's.
 */
#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/Reversal.h"
#include "cashbook/SimilarRows.h"
#include "invoices/InvoicePayment.h"
#include "ledger/AccountTotals.h"
#include "platform/Db.h"

#include <QSqlQuery>
#include <functional>

namespace IP = InvoicePayment;

// Debtor invoice 7 of "Acme" with two lines due (100 on line 11, 50 on line 12), and creditor
// invoice 8 of three lines for the cheque numbers.
class InvoicePaymentTest : public DataFileFixture {
protected:
    // Seeds every test with invoice 7, its two lines and a known next transaction number, on top
    // of the base fixture's database.
    void SetUp() override
    {
        // Runs first so that db() and the base tables exist before anything is inserted.
        DataFileFixture::SetUp();
        // Freight 10 plus FreightTax 1 make the 11 that FreightDue reports before any payment.
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, Freight, FreightTax) VALUES (7, '2025-03-01', 'ACME', 10, 1)");
        line("D", 11, 7, "2025-03-01", "Widgets", "1001", 100);
        line("D", 12, 7, "2025-03-02", "Say \"hello\"", "1001", 50);
        // The first parent Post creates is therefore numbered 500, which later tests query by that
        // number.
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 500 WHERE Counter = 'Transaction'");
    }
    // Inserts one invoice line into the table prefixed by t, with both dates set to date and both
    // TotalDue and StillDue set to stillDue, so the line starts wholly unpaid. Values are bound,
    // so a description with quotes goes in as written.
    void line(const QString& t, qint64 n, qint64 invoice, const QString& date, const QString& description,
              const QString& account, double stillDue)
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "TotalDue, StillDue) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(t),
                 {n, invoice, date, date, description, account, stillDue, stillDue});
    }
    // Builds a debtor cash payment of invoice 7 on account 1001, dated 4 March 2025 in day/month
    // text. Details is left open at "(invoice 7" because Post appends the type and number and
    // closes it, giving "Acme (invoice 7, Cash)".
    IP::Request request(const QString& amount, const QString& type = "Cash", const QString& number = QString())
    {
        IP::Request r;
        r.ledger = InvoiceLedger::Ledger::Debtors;
        r.invoiceNumber = 7;
        r.invoiceText = "7";
        r.amountText = amount;
        r.dateText = "04/03/2025";
        r.type = type;
        r.number = number;
        r.details = "Acme (invoice 7";
        r.account = "1001";
        return r;
    }
    // Returns the first column of the first row of sql, with v bound to its placeholders.
    QVariant value(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    // The table name is concatenated rather than bound, so only fixed names from these tests are
    // passed.
    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }
    double stillDue(qint64 line) { return value("SELECT StillDue FROM DInvoiceLines WHERE LineNumber = ?", {line}).toDouble(); }
    // A fixed clock on the same day as the request's date, so the stored dates do not depend on
    // when the tests run.
    const QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

// A payment that names no ledger is refused with its reason and writes nothing, rather than being
// posted to the debtors'.
TEST_F(InvoicePaymentTest, APaymentThatNamesNoLedgerIsRefusedAndWritesNothing)
{
    IP::Request r = request("$120.00");
    // Clears the optional ledger, the only field this test changes from a normal request.
    r.ledger.reset();
    const IP::Result res = IP::Post(db(), r, 0, env().UserName(), now);
    EXPECT_NE(res.outcome, IP::Outcome::Posted);
    EXPECT_TRUE(res.text.contains("No ledger")) << res.text.toStdString();
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("DInvoicePayments"), 0);
}

TEST_F(InvoicePaymentTest, APaymentIsAParentWithOneChildAndOneAllocationPerLinePaid)
{
    const IP::Result res = IP::Post(db(), request("$120.00"), 0, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
    EXPECT_EQ(res.text, IP::PostedText);
    EXPECT_EQ(res.title, "Information");
    // The parent takes the number 500 set in SetUp.
    EXPECT_EQ(res.parent, 500);

    // The parent holds the whole receipt: code DINV with the invoice number, Payment 0 for a
    // debtor receipt, HasChildren 1 and ParentNumber 0.
    QSqlQuery p = Db::exec(db(), "SELECT ReferenceCode, ReferenceNumber, Amount, AmountMultiplier, Payment, HasChildren, "
                                 "Details, [Date], SortDate, ParentNumber, Account FROM BTransactions WHERE [Number] = 500");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toString(), "DINV");
    EXPECT_EQ(p.value(1).toLongLong(), 7);
    EXPECT_DOUBLE_EQ(p.value(2).toDouble(), 120);
    EXPECT_EQ(p.value(3).toInt(), 1);
    EXPECT_EQ(p.value(4).toInt(), 0);
    EXPECT_EQ(p.value(5).toInt(), 1);
    EXPECT_EQ(p.value(6).toString(), "Acme (invoice 7, Cash)");
    EXPECT_EQ(p.value(7).toString(), "2025-03-04");
    EXPECT_EQ(p.value(8).toString(), "2025-03-04");
    EXPECT_EQ(p.value(9).toLongLong(), 0);

    // Children are read in number order, which is the order the lines were allocated.
    QSqlQuery c = Db::exec(db(), "SELECT [Number], ReferenceCode, ReferenceNumber, Amount, Details, Account FROM BTransactions "
                                 "WHERE ParentNumber = 500 ORDER BY [Number]");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(1).toString(), "DINVLINE");
    EXPECT_EQ(c.value(2).toLongLong(), 11);
    EXPECT_DOUBLE_EQ(c.value(3).toDouble(), 100);
    const qint64 c1 = c.value(0).toLongLong();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(2).toLongLong(), 12);
    EXPECT_DOUBLE_EQ(c.value(3).toDouble(), 20);
    // A child's Details is its line's description, with the quotes kept.
    EXPECT_EQ(c.value(4).toString(), "Say \"hello\"");
    const qint64 c2 = c.value(0).toLongLong();
    EXPECT_FALSE(c.next());

    // Each allocation ties a line to the child transaction that paid it, the invoice and the
    // amount.
    QSqlQuery a = Db::exec(db(), "SELECT InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount FROM DInvoicePayments "
                                 "ORDER BY InvoiceLineNumber");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(QVariantList({a.value(0).toLongLong(), a.value(1).toLongLong(), a.value(2).toLongLong(), a.value(3).toDouble()}),
              QVariantList({11, c1, 7, 100.0}));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(QVariantList({a.value(0).toLongLong(), a.value(1).toLongLong(), a.value(2).toLongLong(), a.value(3).toDouble()}),
              QVariantList({12, c2, 7, 20.0}));
    EXPECT_DOUBLE_EQ(stillDue(11), 0);
    EXPECT_DOUBLE_EQ(stillDue(12), 30);

    // Only the parent is audited: one row with the full 120 against record 500, and none for the
    // children.
    QSqlQuery u = Db::exec(db(), "SELECT RecordKind, AuditArea, AuditAction, AuditAmount, AuditRecord, Account FROM UAudit");
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value(0).toInt(), 0);
    EXPECT_EQ(u.value(1).toString(), "transactions (posted from inv. 7)");
    EXPECT_EQ(u.value(2).toString(), "added");
    EXPECT_DOUBLE_EQ(u.value(3).toDouble(), 120);
    EXPECT_EQ(u.value(4).toLongLong(), 500);
    EXPECT_FALSE(u.next());
}

TEST_F(InvoicePaymentTest, AnExcessBecomesAnUnallocatedChildSoTheChildrenAddUpToTheParent)
{
    // The lines (150) and the freight with its tax (11) take 161.
    const IP::Result res = IP::Post(db(), request("$211.00"), 0, env().UserName(), now);
    // 211 - 161 = 50 is left once the lines and freight are paid.
    ASSERT_EQ(res.outcome, IP::Outcome::Posted);
    EXPECT_DOUBLE_EQ(res.excess, 50);
    EXPECT_EQ(res.text, QString(IP::PostedText) +
                            "\r\n\r\nThere was an excess of $50.00 while processing this payment. It has been posted to "
                            "account 1001 as an unallocated amount.");
    // Because the excess is posted as a child, the children's sum equals the parent's 211.
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Amount) FROM BTransactions WHERE ParentNumber = 500").toDouble(), 211);
    // The unallocated child is the only one with no ReferenceCode, and its ReferenceNumber is 0.
    QSqlQuery x = Db::exec(db(), "SELECT Amount, Account, ReferenceCode, ReferenceNumber FROM BTransactions "
                                 "WHERE ParentNumber = 500 AND ReferenceCode IS NULL");
    ASSERT_TRUE(x.next());
    EXPECT_DOUBLE_EQ(x.value(0).toDouble(), 50);
    EXPECT_EQ(x.value(1).toString(), "1001");
    EXPECT_EQ(x.value(3).toLongLong(), 0);
    EXPECT_EQ(count("DInvoicePayments"), 3);

    // The account totals count all of it: the bank gains the whole receipt under the cash model.
    Db::exec(db(), "UPDATE USettings SET [Value] = 'Cash Accounting' WHERE [Name] = 'AccountingModel'");
    // The 211 payment is counted in full, 50 of it unallocated, not just the 161 that was
    // allocated.
    CalculateAccountTotals(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 3, 1), QDate(2025, 3, 31), 0);
    EXPECT_NEAR(value("SELECT SUM(Amount) FROM ZAccountTotals WHERE Username = 'Tester' AND Account = '5001'").toDouble(), 211,
                1e-9);

    // The threshold: a remainder of 0.01 is an excess; of less, none.
    line("D", 13, 7, "2025-03-03", "More", "1001", 10);
    EXPECT_DOUBLE_EQ(IP::Post(db(), request("$10.01"), 0, env().UserName(), now).excess, 0.01);
    line("D", 14, 7, "2025-03-04", "Last", "1001", 10);
    // A new line of 10 paid with 10.004 leaves 0.004, below the threshold, so there is no excess
    // and the text carries no excess notice.
    const IP::Result exact = IP::Post(db(), request("$10.004"), 0, env().UserName(), now);
    EXPECT_DOUBLE_EQ(exact.excess, 0);
    EXPECT_EQ(exact.text, IP::PostedText);

    // Selected lines with nothing ticked but the freight, which is paid already: the whole amount
    // is unallocated.
    IP::Request freight = request("$11.00");
    // Option 0 pays only the ticked entries.
    freight.option = 0;
    freight.tickedKeys = {"Freight"};
    const IP::Result f = IP::Post(db(), freight, 0, env().UserName(), now);
    // The 211 payment already paid the freight, so nothing of the 11 is allocated.
    EXPECT_DOUBLE_EQ(f.excess, 11);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Amount) FROM BTransactions WHERE ParentNumber = ?", {f.parent}).toDouble(), 11);
}

// The freight of 10 with its tax of 1 is paid like one more line, after the lines: on the
// freight account, with an allocation under the freight's line number (minus the invoice's); what
// is due of it is what its allocations leave, so removing the payment as the cashbook removes it
// makes it due again.
TEST_F(InvoicePaymentTest, TheFreightIsPaidLikeALineAfterTheLinesAndRemovingThePaymentGivesItBack)
{
    struct Case {
        const char* name;
        QString amount;
        int option;
        QStringList ticked;
        double freightPaid, excess, linesDue;
    };
    const Case cases[] = {
        {"the whole invoice", "$161.00", 1, {}, 11, 0, 0},
        {"the whole invoice, short by 6", "$155.00", 1, {}, 5, 0, 0},
        {"the whole invoice, short of the freight", "$120.00", 1, {}, 0, 0, 30},
        {"the whole invoice and more", "$170.00", 1, {}, 11, 9, 0},
        {"the freight's entry alone", "$11.00", 0, {"Freight"}, 11, 0, 150},
        {"the freight's entry and more", "$20.00", 0, {"Freight"}, 11, 9, 150},
        {"a line, then the freight's entry", "$61.00", 0, {"12:", "Freight"}, 11, 0, 100},
    };
    // The freight is posted to whichever account has the DebtorFreight role, so the test reads it
    // rather than fixing it.
    const QString freightAccount = value("SELECT Account FROM BAccounts WHERE SpecialRole = 'DebtorFreight'").toString();
    ASSERT_FALSE(freightAccount.isEmpty());
    EXPECT_DOUBLE_EQ(IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7), 11);
    // All cases share invoice 7; each undoes its payment at the end, so every case starts from 150
    // due on the lines and 11 on the freight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IP::Request r = request(c.amount);
        r.option = c.option;
        r.tickedKeys = c.ticked;
        const IP::Result res = IP::Post(db(), r, 0, env().UserName(), now);
        ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
        EXPECT_DOUBLE_EQ(res.excess, c.excess);
        // The freight child is a DINVLINE whose ReferenceNumber is minus the invoice number.
        // SQLite's TOTAL gives 0.0 where no row matches, where SUM would give null, so the cases
        // that pay no freight compare cleanly.
        EXPECT_DOUBLE_EQ(value("SELECT TOTAL(Amount) FROM BTransactions WHERE ParentNumber = ? AND Account = ? "
                               "AND ReferenceCode = 'DINVLINE' AND ReferenceNumber = -7",
                               {res.parent, freightAccount})
                             .toDouble(),
                         c.freightPaid);
        EXPECT_DOUBLE_EQ(value("SELECT TOTAL(Amount) FROM DInvoicePayments WHERE InvoiceLineNumber = -7 AND InvoiceNumber = 7")
                             .toDouble(),
                         c.freightPaid);
        // The freight due is 11 less what its allocations hold, e.g. 11 - 5 = 6 in the short-by-6
        // case.
        EXPECT_DOUBLE_EQ(IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7), 11 - c.freightPaid);
        EXPECT_DOUBLE_EQ(stillDue(11) + stillDue(12), c.linesDue);
        // With the freight paid in full its entry is no longer offered.
        const IP::Proposal some = IP::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 0, IP::ReadLines(db(), InvoiceLedger::Ledger::Debtors, 7), QDate(2025, 3, 1),
                                                   IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7));
        EXPECT_EQ(std::count_if(some.entries.begin(), some.entries.end(), [](const IP::Entry& e) { return e.key == "Freight"; }),
                  c.freightPaid == 11 ? 0 : 1);

        // Removes the parent's related rows as the cashbook does, and then the parent itself. The
        // freight and lines are then due again in full, which shows their due amounts are restored
        // when the allocations go.
        CashbookRecord::DeleteRelated(db(), res.parent);
        Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {res.parent});
        EXPECT_DOUBLE_EQ(IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7), 11);
        EXPECT_DOUBLE_EQ(stillDue(11) + stillDue(12), 150);
    }
}

TEST_F(InvoicePaymentTest, ChequeChildrenAreNumberedOnAndTickedLinesArePaidInListOrder)
{
    // A third line of 30, so 180 pays 100 + 50 + 30 across three children.
    line("D", 13, 7, "2025-03-03", "Third", "1001", 30);
    IP::Request r = request("$180.00", "CHEQUE", "1234");
    ASSERT_EQ(IP::Post(db(), r, 0, env().UserName(), now).outcome, IP::Outcome::Posted);
    QStringList numbers;
    QSqlQuery q = Db::exec(db(), "SELECT PaymentNumber FROM BTransactions WHERE ParentNumber = 500 ORDER BY [Number]");
    while (q.next()) numbers << q.value(0).toString();
    // For a cheque, each child gets the parent's number with a two-digit suffix counting up from
    // .01.
    EXPECT_EQ(numbers, QStringList({"1234.01", "1234.02", "1234.03"}));
    EXPECT_EQ(value("SELECT PaymentNumber FROM BTransactions WHERE [Number] = 500").toString(), "1234");
    // The suffix after .09 is .10, written without its trailing zero.
    EXPECT_EQ(IP::NextChequeNumber("1234.09"), "1234.1");

    // Selected lines: the ticked entries, in list order; a payment of another type keeps its number.
    line("D", 21, 7, "2025-03-05", "A", "1001", 5);
    line("D", 22, 7, "2025-03-06", "B", "1001", 7);
    IP::Request s = request("$12.00", "EFT", "77");
    s.option = 0;
    s.tickedKeys = {"22:", "21:"};
    const IP::Result res = IP::Post(db(), s, 0, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted);
    QSqlQuery c = Db::exec(db(), "SELECT ReferenceNumber, Amount, PaymentNumber FROM BTransactions WHERE ParentNumber = ? "
                                 "ORDER BY [Number]",
                           {res.parent});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toLongLong(), 22);
    // An EFT child carries the payment number as given, with no suffix.
    EXPECT_EQ(c.value(2).toString(), "77");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toLongLong(), 21);
}

TEST_F(InvoicePaymentTest, AFailureLeavesEverythingAsItWasAndZeroWritesNothing)
{
    // The second child's insert fails.
    Db::exec(db(), "CREATE TRIGGER fail_second BEFORE INSERT ON BTransactions "
                   "WHEN NEW.ReferenceNumber = 12 AND NEW.ReferenceCode = 'DINVLINE' "
                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const IP::Result res = IP::Post(db(), request("$120.00"), 0, env().UserName(), now);
    EXPECT_EQ(res.outcome, IP::Outcome::Failed);
    EXPECT_TRUE(res.title.startsWith("Error #")) << res.title.toStdString();
    EXPECT_TRUE(res.text.contains("forced failure"));
    // Nothing written before the failure is kept: no rows, allocations or audit, and both lines
    // are due in full again.
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("DInvoicePayments"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_DOUBLE_EQ(stillDue(11), 100);
    EXPECT_DOUBLE_EQ(stillDue(12), 50);
    // A failure is shown to the user as one message with the result's title.
    IP::Show(res);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, res.title);

    // A zero amount posts nothing, and Show displays nothing for it, so the message count stays at
    // 1.
    const IP::Result zero = IP::Post(db(), request("$0.00"), 0, env().UserName(), now);
    EXPECT_EQ(zero.outcome, IP::Outcome::Nothing);
    IP::Show(zero);
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(count("BTransactions"), 0);

    // The new parent row cannot be written: the system's own message, nothing kept.
    Db::exec(db(), "DROP TRIGGER fail_second");
    // Fails the parent's own insert; the result then carries a fixed text and title instead of the
    // database's message.
    Db::exec(db(), "CREATE TRIGGER fail_parent BEFORE INSERT ON BTransactions WHEN NEW.ReferenceCode = 'DINV' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const IP::Result noParent = IP::Post(db(), request("$120.00"), 0, env().UserName(), now);
    EXPECT_EQ(noParent.outcome, IP::Outcome::Failed);
    EXPECT_EQ(noParent.text, "Error creating a transaction record.");
    EXPECT_EQ(noParent.title, "Critical Error");
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_DOUBLE_EQ(stillDue(11), 100);
    Db::exec(db(), "DROP TRIGGER fail_parent");

    // Texts with quotes are bound: a client named O"Brien can be paid.
    IP::Request quoted = request("$1,000.50", "Chq \"x\"", "5'6");
    quoted.details = "O\"Brien (invoice 7";
    quoted.chequeName = "O'Brien \"Pty\"";
    const IP::Result ok = IP::Post(db(), quoted, 0, env().UserName(), now);
    ASSERT_EQ(ok.outcome, IP::Outcome::Posted) << ok.text.toStdString();
    EXPECT_EQ(value("SELECT Details FROM BTransactions WHERE [Number] = ?", {ok.parent}).toString(),
              "O\"Brien (invoice 7, Chq \"x\" 5'6)");
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {ok.parent}).toDouble(), 1000.5);
}

TEST_F(InvoicePaymentTest, SimilarRowsAreOfferedAndAnAssignedRowBecomesTheParent)
{
    // Inserts a bank row of type EFT, number B77 and account 1001, with an optional parent and
    // reference code, so the rows below differ only in date, amount, payment flag and link.
    auto row = [&](qint64 n, const QString& date, double amount, int payment, qint64 parent = 0, const QVariant& code = {}) {
        Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Amount, Payment, Account, "
                       "PaymentType, PaymentNumber, ReferenceCode, Details) VALUES (?, ?, ?, ?, ?, ?, '1001', 'EFT', 'B77', ?, 'bank')",
                 {n, parent, date, date, amount, payment, code});
    };
    row(1, "2025-03-02", 120, 0);             // two days earlier: offered
    row(2, "2025-03-04", 120, 1);             // a payment: never for a debtor invoice
    row(3, "2025-03-08", 120, 0);             // four days later: too far
    row(4, "2025-03-03", 120, 0, 90, "DINVLINE"); // an earlier payment's child: never
    row(5, "2025-03-05", 120, 0);             // the day after: nearest
    row(6, "2025-03-04", 110, 0);             // another amount
    // For 120 on 4 March within 3 days, only rows 5 and 1 qualify, nearest first: 1 day before 2
    // days.
    QList<SimilarRows::Row> found = SimilarRows::ForPayment(db(), false, 120, QDate(2025, 3, 4), 3, 0);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].Number, 5);
    EXPECT_EQ(found[0].Days, 1);
    EXPECT_EQ(found[1].Number, 1);
    EXPECT_EQ(found[1].Days, 2);
    // With a window of 0, no receipt of 120 falls on the day itself, so nothing is found.
    EXPECT_EQ(SimilarRows::ForPayment(db(), false, 120, QDate(2025, 3, 4), 0, 0).size(), 0);
    EXPECT_EQ(SimilarRows::ForPayment(db(), false, 120, QDate(2025, 3, 4), 3, -1).size(), 0);
    // Passing true finds only row 2, the one row with Payment 1.
    EXPECT_EQ(SimilarRows::ForPayment(db(), true, 120, QDate(2025, 3, 4), 3, 0).size(), 1);

    const int audits = count("UAudit");
    // Row 1 is passed as the assigned row, so it becomes the parent instead of a new row.
    const IP::Result res = IP::Post(db(), request("$120.00"), 1, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
    // The parent number is the assigned row's, not the 500 from the counter.
    EXPECT_EQ(res.parent, 1);
    QSqlQuery p = Db::exec(db(), "SELECT HasChildren, ReferenceCode, ReferenceNumber, Amount, [Date] FROM BTransactions WHERE [Number] = 1");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toInt(), 1);
    EXPECT_EQ(p.value(1).toString(), "DINV");
    EXPECT_EQ(p.value(2).toLongLong(), 7);
    EXPECT_DOUBLE_EQ(p.value(3).toDouble(), 120);
    // The assigned row keeps its own date, while its new children are dated from the request.
    EXPECT_EQ(p.value(4).toString(), "2025-03-02");
    // Becoming the parent is an amendment of the row: one audit row, its amount unchanged.
    EXPECT_EQ(count("UAudit"), audits + 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'modified' AND AuditRecord = 1 AND AuditAmount = 0").toInt(), 1);
    // Both children copy the assigned row's payment type and number.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 1 AND PaymentType = 'EFT' AND PaymentNumber = 'B77' "
                    "AND [Date] = '2025-03-04'")
                  .toInt(),
              2);
    // No second DINV parent is created alongside the assigned row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'DINV'").toInt(), 1);

    // Assigned again (now linked): refused, nothing written.
    const int rows = count("BTransactions");
    // Row 1 is now a parent, so assigning it again is refused with AssignedGoneText.
    const IP::Result again = IP::Post(db(), request("$120.00"), 1, env().UserName(), now);
    EXPECT_EQ(again.outcome, IP::Outcome::Failed);
    EXPECT_EQ(again.text, IP::AssignedGoneText);
    EXPECT_EQ(count("BTransactions"), rows);
}

TEST_F(InvoicePaymentTest, TheOptionsProposeTheAccountTheAmountAndTheLinesToTick)
{
    QList<IP::Line> lines = IP::ReadLines(db(), InvoiceLedger::Ledger::Debtors, 7);
    ASSERT_EQ(lines.size(), 2);
    // Option 1 proposes the whole amount, 150 on the lines plus 11 freight = 161, with nothing to
    // tick.
    IP::Proposal whole = IP::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 1, lines, QDate(2025, 3, 1), IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7));
    EXPECT_EQ(whole.account, "1001");
    EXPECT_EQ(whole.amount, "$161.00");
    EXPECT_TRUE(whole.entries.isEmpty());

    // The proposed account does not come from the lines' own accounts.
    lines[0].Account = "4000";
    lines[1].Account = "4001";
    EXPECT_EQ(IP::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 1, lines, QDate(2025, 3, 1), 11).account, "1001"); // DefaultReceipt
    EXPECT_EQ(IP::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 1, lines, QDate(2025, 3, 1), 0).account, "4008"); // DefaultPayment

    // A line with nothing due is not offered.
    lines[0].StillDue = 0;
    const IP::Proposal some = IP::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 0, lines, QDate(2025, 3, 1), 11);
    // Under option 0 the amount starts at zero, since nothing is ticked yet.
    EXPECT_EQ(some.amount, "$0.00");
    EXPECT_EQ(some.account, "1001");
    ASSERT_EQ(some.entries.size(), 2);
    EXPECT_EQ(some.entries[0].key, "12:");
    // Entry dates are shown in day/month/year form.
    EXPECT_EQ(some.entries[0].date, "02/03/2025");
    EXPECT_EQ(some.entries[0].amount, "$50.00");
    EXPECT_EQ(some.entries[1].key, "Freight");
    EXPECT_EQ(some.entries[1].description, "Freight and delivery");
    EXPECT_EQ(some.entries[1].amount, "$11.00");
    EXPECT_EQ(IP::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 0, lines, QDate(2025, 3, 1), 0).entries.size(), 1);
}

TEST_F(InvoicePaymentTest, TheChequeFormGetsTheStoredChequeOrThePayment)
{
    // No cheque 1234 is stored yet, so the fields come from the arguments and the body is empty.
    IP::Cheque c = IP::ChequeFields(db(), "1234", "O\"Brien", "$1,234.50", QDate(2025, 3, 4));
    EXPECT_EQ(c.Number, "1234");
    EXPECT_EQ(c.Payee, "O\"Brien");
    EXPECT_EQ(c.Amount, "$1,234.50");
    EXPECT_EQ(c.Date, "04/03/2025");
    EXPECT_EQ(c.Body, "");
    // Once cheque 1234 is stored, its payee, amount and date replace the ones passed in.
    Db::exec(db(), "INSERT INTO BCheques ([Number], [Date], Payee, Amount, Body) VALUES (1234, '2025-02-01', 'Acme', 99, 'b')");
    c = IP::ChequeFields(db(), "1234", "x", "$1.00", QDate(2025, 3, 4));
    EXPECT_EQ(c.Payee, "Acme");
    EXPECT_EQ(c.Amount, "$99.00");
    EXPECT_EQ(c.Date, "01/02/2025");
    // A number that is not numeric comes back as given.
    EXPECT_EQ(IP::ChequeFields(db(), "12a4", "x", "$1.00", QDate(2025, 3, 4)).Number, "12a4");
}

TEST_F(InvoicePaymentTest, ANegativeAmountGoesOnTheFirstLineAndStops)
{
    const IP::Result res = IP::Post(db(), request("-10"), 0, env().UserName(), now);
    ASSERT_EQ(res.outcome, IP::Outcome::Posted);
    EXPECT_DOUBLE_EQ(stillDue(11), 110);
    EXPECT_DOUBLE_EQ(stillDue(12), 50);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Amount) FROM BTransactions WHERE ParentNumber = ?", {res.parent}).toDouble(), -10);
    EXPECT_DOUBLE_EQ(res.excess, 0);
}

// A payment of the whole invoice (its two lines and the freight) is reversed once: a second press
// on it, or on one of its lines, is refused with the reversal that stands and gives nothing back
// again. Its reversal may be reversed, once, which leaves the lines and the freight paid as
// before. Two users reversing a payment at once: the second, whose press waited for the first's
// transaction, is refused.
TEST_F(InvoicePaymentTest, APaymentIsReversedOnceAndItsReversalReversedPaysTheLinesAgain)
{
    // Pays the whole invoice, 161, and returns the new parent's number.
    const auto pay = [&] {
        IP::Request r = request("$161.00");
        r.option = 1;
        const IP::Result res = IP::Post(db(), r, 0, env().UserName(), now);
        EXPECT_EQ(res.outcome, IP::Outcome::Posted) << res.text.toStdString();
        return res.parent;
    };
    const auto due = [&] {
        return QStringLiteral("%1 %2 %3").arg(stillDue(11)).arg(stillDue(12)).arg(IP::FreightDue(db(), InvoiceLedger::Ledger::Debtors, 7));
    };
    const QDateTime march20(QDate(2025, 3, 20), QTime(10, 0)), march21(QDate(2025, 3, 21), QTime(10, 0));
    // Two users at once: this user's press waits for the other's reversal and is then refused.
    const qint64 together = pay();
    ASSERT_EQ(due(), "0 0 0");
    {
        // Runs the other user's reversal of the same payment on its own connection to the same
        // database.
        AnotherUserSaving other(db().databaseName(), [&](QSqlDatabase on) {
            Reversal::Reverse(on, together, false, "Other", march20);
        });
        // This user's reversal is refused by an AppError, and join reports that the other user's
        // work completed.
        EXPECT_THROW(Reversal::Reverse(db(), together, false, env().UserName(), march20), AppError);
        EXPECT_TRUE(other.join());
    }
    // Only one reversal of the payment stands, and it makes the lines and freight due again.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'REV' AND ReferenceNumber = ?", {together}).toInt(), 1);
    EXPECT_EQ(due(), "100 50 11");

    const qint64 payment = pay();
    const qint64 paymentLine = value("SELECT MIN([Number]) FROM BTransactions WHERE ParentNumber = ?", {payment}).toLongLong();
    const auto reversalOf = [&](qint64 n) {
        return value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'REV' AND ReferenceNumber = ?", {n}).toLongLong();
    };
    // Builds the refusal text that names the reversal that already stands.
    const auto already = [](const char* reversal) {
        return QStringLiteral("This row has already been reversed: its reversal of %1 stands. A row is reversed only "
                              "once; to undo the reversal, reverse or delete the reversal itself.").arg(QLatin1String(reversal));
    };
    struct Press {
        const char* name;
        std::function<qint64()> row;
        QDateTime at;
        QString refusal; // empty: reversed
        QString due;     // lines 11 and 12, the freight
    };
    // The presses run in this order, each against the state the previous one left: the reversal in
    // the fourth press is the one the first press created.
    const Press presses[] = {
        {"the payment", [&] { return payment; }, march20, {}, "100 50 11"},
        {"the payment again", [&] { return payment; }, march21, already("-$161.00 dated 20/03/2025"), "100 50 11"},
        // Its reversal stands as a line of the payment's reversal.
        {"a line of the payment", [&] { return paymentLine; }, march21, already("-$100.00 dated 20/03/2025"), "100 50 11"},
        {"the reversal", [&] { return reversalOf(payment); }, march21, {}, "0 0 0"},
        {"the reversal again", [&] { return reversalOf(payment); }, march21, already("$161.00 dated 21/03/2025"), "0 0 0"},
        {"the payment once more", [&] { return payment; }, march21, already("-$161.00 dated 20/03/2025"), "0 0 0"},
    };
    // A press either returns a non-empty result or throws an AppError. The error's description is
    // compared with the expected refusal, which is empty when the press succeeds.
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        const int rows = count("BTransactions"), audits = count("UAudit");
        QString refusal;
        try {
            EXPECT_FALSE(Reversal::Reverse(db(), p.row(), false, env().UserName(), p.at).isEmpty());
        } catch (const AppError& e) {
            refusal = e.description();
        }
        EXPECT_EQ(refusal, p.refusal);
        // A refused press adds no cashbook or audit rows.
        if (!p.refusal.isEmpty()) {
            EXPECT_EQ(count("BTransactions"), rows);
            EXPECT_EQ(count("UAudit"), audits);
        }
        EXPECT_EQ(due(), p.due);
    }
}
