#include "DataFileFixture.h"

#include "invoices/InvoiceLineCredit.h"
#include "platform/Db.h"

#include <QSqlQuery>

namespace LC = InvoiceLineCredit;

// One invoice line of quantity 3 at 10 with tax 0.1 (33 in all) in either ledger.
class InvoiceLineCreditTest : public DataFileFixture {
protected:
    // The line is 3 x 10 at a rate of 0.1: TaxAmount 1 per unit and TotalDue 33. The description
    // is bound, so quotes in it are stored as given.
    void line(const QString& t, double stillDue, const QString& description = "Widgets")
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) "
                         "VALUES (500, 77, '2025-01-10', '2025-01-10', ?, '1001', 3, 10, 0.1, 1, 33, ?)")
                     .arg(t),
                 {description, stillDue});
        // The counter is named after the ledger letter, such as "DInvoiceLine".
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 900 WHERE Counter = ?", {t + "InvoiceLine"});
    }
    QVariant value(const QString& sql) { return Db::scalar(db(), sql); }
    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }
    LC::Outcome post(const QString& t, const QString& quantity, const QString& amount)
    {
        return LC::Post(db(), InvoiceLedger::Parse(t), 500, quantity, amount, now);
    }
    const QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

TEST_F(InvoiceLineCreditTest, AnUnpaidLineGetsACreditLineAndNoCashbookRow)
{
    line("D", 33);
    const LC::Line l = LC::ReadLine(db(), InvoiceLedger::Ledger::Debtors, 500);
    // StillDue 33 covers the credit of 11, so no cashbook row is needed.
    EXPECT_EQ(LC::InfoText(l), "This line item has not been paid, no credit note will be created.");
    // A quantity of 1 at 11 a unit (10 plus 1 tax) gives $11.00. A quantity above the third
    // argument is cut to it, so 5 gives 3, and an empty quantity changes nothing.
    const LC::Proposal p = LC::Propose(l, "1", 3);
    EXPECT_EQ(p.quantity, "1");
    EXPECT_EQ(p.amount, "$11.00");
    EXPECT_EQ(LC::Propose(l, "5", 3).quantity, "3");
    EXPECT_FALSE(LC::Propose(l, "", 3).changed);

    ASSERT_EQ(post("D", "1", "$11.00"), LC::Outcome::Posted);
    QSqlQuery q = Db::exec(db(), "SELECT LineNumber, InvoiceNumber, Quantity, Price, Tax, TaxAmount, TotalDue, StillDue, "
                                 "Payed, Credit, CreditedLineNumber, [Date], SortDate, Description, Account "
                                 "FROM DInvoiceLines WHERE Credit <> 0");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 900);
    EXPECT_EQ(q.value(1).toLongLong(), 77);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), -1);
    EXPECT_NEAR(q.value(3).toDouble(), 10, 1e-9);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0.1);
    EXPECT_NEAR(q.value(5).toDouble(), 1, 1e-9);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), -11);
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 0);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_EQ(q.value(10).toLongLong(), 500);
    EXPECT_EQ(q.value(11).toString(), "2025-03-04");
    EXPECT_EQ(q.value(12).toString(), "2025-01-10");
    EXPECT_EQ(q.value(13).toString(), "Widgets");
    EXPECT_EQ(q.value(14).toString(), "1001");
    // The original line goes from 33 to 33 - 11 = 22 due.
    EXPECT_DOUBLE_EQ(value("SELECT StillDue FROM DInvoiceLines WHERE LineNumber = 500").toDouble(), 22);
    EXPECT_EQ(count("BTransactions"), 0);
}

// Crediting 11 when nothing is due refunds all 11. With 5 due, 11 - 5 = 6 is refunded and StillDue
// drops to 0. The debtor refund is a payment (multiplier -1), and the creditor refund is a receipt
// (multiplier 1).
TEST_F(InvoiceLineCreditTest, TheExcessOverWhatWasUnpaidGoesToTheCashbook)
{
    const struct {
        const char* ledger;
        double stillDue;
        double excess;
        int payment;
        int multiplier;
        const char* info;
    } cases[] = {
        // The refund is on the line's own account and moves money its own way: out of the bank to
        // a customer, into it from a supplier; it is recorded against the line as a payment of
        // minus the refund.
        {"D", 0, 11, 1, -1, "paid in full"},
        {"C", 0, 11, 0, 1, "paid in full"},
        {"D", 5, 6, 1, -1, "paid partially"},
        {"C", 5, 6, 0, 1, "paid partially"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the single-row reads below see only this case's rows.
        for (const char* table : {"DInvoiceLines", "CInvoiceLines", "BTransactions", "DInvoicePayments", "CInvoicePayments"})
            Db::exec(db(), QString("DELETE FROM %1").arg(table));
        line(c.ledger, c.stillDue, "O\"Brien's widgets");
        // The info text says whether the line was paid in full or in part.
        EXPECT_TRUE(LC::InfoText(LC::ReadLine(db(), InvoiceLedger::Parse(c.ledger), 500)).contains(c.info)) << c.ledger;
        ASSERT_EQ(post(c.ledger, "1", "$11.00"), LC::Outcome::Posted) << c.ledger;
        QSqlQuery q = Db::exec(db(), "SELECT Amount, Details, PaymentType, ReferenceCode, ReferenceNumber, Payment, "
                                     "Account, AmountMultiplier, ParentNumber, [Date], SortDate, [Timestamp], [Number] "
                                     "FROM BTransactions");
        ASSERT_TRUE(q.next()) << c.ledger;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.excess);
        EXPECT_EQ(q.value(1).toString(), "Credit for inv. 77");
        EXPECT_EQ(q.value(2).toString(), "Other");
        EXPECT_EQ(q.value(3).toString(), "CINVREV");
        EXPECT_EQ(q.value(4).toLongLong(), 500);
        EXPECT_EQ(q.value(5).toInt(), c.payment);
        EXPECT_EQ(q.value(6).toString(), "1001");
        EXPECT_EQ(q.value(7).toInt(), c.multiplier);
        EXPECT_EQ(q.value(8).toInt(), 0);
        EXPECT_EQ(q.value(9).toString(), "2025-03-04");
        EXPECT_EQ(q.value(10).toString(), "2025-03-04");
        EXPECT_EQ(q.value(11).toString(), "2025-03-04 09:30:00");
        // Kept to check that the allocation points at this refund.
        const qint64 refund = q.value(12).toLongLong();
        EXPECT_FALSE(q.next());
        QSqlQuery a = Db::exec(db(), QString("SELECT InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount FROM "
                                             "%1InvoicePayments").arg(c.ledger));
        ASSERT_TRUE(a.next()) << c.ledger;
        EXPECT_EQ(a.value(0).toLongLong(), 500);
        EXPECT_EQ(a.value(1).toLongLong(), refund);
        EXPECT_EQ(a.value(2).toLongLong(), 77);
        // The allocation is minus the refund: -11 or -6.
        EXPECT_DOUBLE_EQ(a.value(3).toDouble(), -c.excess);
        EXPECT_FALSE(a.next());
        EXPECT_DOUBLE_EQ(value(QString("SELECT StillDue FROM %1InvoiceLines WHERE LineNumber = 500").arg(c.ledger))
                             .toDouble(),
                         0);
        // Both kinds of quote are copied unchanged onto the credit line.
        EXPECT_EQ(value(QString("SELECT Description FROM %1InvoiceLines WHERE Credit <> 0").arg(c.ledger)).toString(),
                  "O\"Brien's widgets");
    }
}

TEST_F(InvoiceLineCreditTest, AFailedExcessRowLeavesBothTablesAsTheyWere)
{
    line("D", 0);
    // The cashbook number the counter gives next is taken already.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], Details) VALUES (40, 'taken')");
    // The transaction counter now gives 40, which is already taken, so writing the refund fails.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 40 WHERE Counter = 'Transaction'");
    // The failure shows one "Error" message.
    ASSERT_EQ(post("D", "1", "$11.00"), LC::Outcome::Failed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Error");
    // The credit line is gone again, so the line and the refund are written together or not at
    // all.
    EXPECT_EQ(count("DInvoiceLines"), 1);
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT StillDue FROM DInvoiceLines").toDouble(), 0);
    // The line counter is also back at 900.
    EXPECT_EQ(value("SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoiceLine'").toInt(), 900);
}

// CheckEntry takes the amount, the quantity and the most that may be credited (33). An amount over
// 33, even $33.01, is refused. 33.005 passes. A zero quantity and a zero or negative amount are
// refused, and an accepted entry has empty text.
TEST_F(InvoiceLineCreditTest, TheDialogChecksAndTheFractionQuestion)
{
    const struct {
        const char* amount;
        const char* quantity;
        bool ok;
        const char* text;
    } cases[] = {
        {"40", "1", false, "The maximum amount that can be credited for this line item is $33.00."},
        {"$33.01", "1", false, "The maximum amount that can be credited for this line item is $33.00."},
        {"33.005", "3", true, ""},
        {"11", "0", false, "The quantity must be positive."},
        {"0", "1", false, "The amount must be positive."},
        {"-5", "1", false, "The amount must be positive."},
        {"$11.00", "1", true, ""},
    };
    for (const auto& c : cases) {
        const LC::Check check = LC::CheckEntry(c.amount, c.quantity, 33);
        EXPECT_EQ(check.ok, c.ok) << c.amount << " " << c.quantity;
        EXPECT_EQ(check.text, c.text) << c.amount << " " << c.quantity;
    }

    line("D", 33);
    prompt.answers = {MsgBox::No};
    // 7.50 is not a whole number of units at 11, so Post asks first. No writes nothing.
    EXPECT_EQ(post("D", "1", "7.50"), LC::Outcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_TRUE(prompt.messages[0].text.startsWith("You are trying to credit an amount which comprises a fraction"));
    EXPECT_EQ(count("DInvoiceLines"), 1);

    prompt.answers = {MsgBox::Yes};
    // After Yes the credit line's TotalDue is -7.5, and the original line's StillDue goes from 33
    // to 25.5.
    EXPECT_EQ(post("D", "1", "7.50"), LC::Outcome::Posted);
    EXPECT_DOUBLE_EQ(value("SELECT TotalDue FROM DInvoiceLines WHERE Credit <> 0").toDouble(), -7.5);
    EXPECT_DOUBLE_EQ(value("SELECT StillDue FROM DInvoiceLines WHERE LineNumber = 500").toDouble(), 25.5);
}
