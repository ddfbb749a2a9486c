#include "DataFileFixture.h"
#include "TableDump.h"

#include "cashbook/CashbookRecord.h"
#include "platform/Db.h"

// Cashbook rows with the invoice lines their payment lines paid. The tests delete a top row as the
// cashbook grid does, then call DeleteRelated with its number.
class DeleteRelatedTest : public DataFileFixture {
protected:
    void row(qint64 number, qint64 parent, const QVariant& code = QVariant(), qint64 reference = 0)
    {
        QVariantMap r{{"Number", number}, {"ParentNumber", parent}, {"Date", QDate(2024, 3, 12)}, {"Amount", 1.0}};
        if (!code.isNull()) {
            r.insert("ReferenceCode", code);
            r.insert("ReferenceNumber", reference);
        }
        CashbookRecord::Insert(db(), r);
    }
    void line(const QString& ledger, qint64 number, double totalDue, double stillDue)
    {
        Db::exec(db(), QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, TotalDue, StillDue) "
                                      "VALUES (?, 1, ?, ?)").arg(ledger),
                 {number, totalDue, stillDue});
    }
    void paid(const QString& ledger, qint64 line, qint64 transaction, double amount)
    {
        Db::exec(db(), QStringLiteral("INSERT INTO %1InvoicePayments (InvoiceLineNumber, TransactionNumber, "
                                      "InvoiceNumber, Amount) VALUES (?, ?, 1, ?)").arg(ledger),
                 {line, transaction, amount});
    }
    double stillDue(const QString& ledger, qint64 line)
    {
        return Db::scalar(db(), QStringLiteral("SELECT StillDue FROM %1InvoiceLines WHERE LineNumber = ?").arg(ledger),
                          {line}).toDouble();
    }
    QList<qint64> payments(const QString& ledger)
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), QStringLiteral("SELECT TransactionNumber FROM %1InvoicePayments ORDER BY rowid").arg(ledger));
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
    QList<qint64> rows()
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), "SELECT [Number] FROM BTransactions ORDER BY [Number]");
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
    void deleteTop(qint64 number)
    {
        Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {number});
        CashbookRecord::DeleteRelated(db(), number);
    }
    QStringList everything()
    {
        return DumpTables(db(), {"BTransactions", "DInvoiceLines", "DInvoicePayments", "CInvoiceLines", "CInvoicePayments"});
    }
};

TEST_F(DeleteRelatedTest, AnInvoicePaymentGivesItsLinesTheirPaymentsBack)
{
    line("D", 1, 100, 60);
    line("D", 2, 60, 0);
    row(100, 0, "DINV", 1);
    row(101, 100, "DINVLINE", 1);
    row(102, 100, "DINVLINE", 2);
    paid("D", 1, 101, 15); // one line paid in two parts by the same payment line
    paid("D", 1, 101, 25);
    paid("D", 2, 102, 60);
    row(200, 0);
    paid("D", 1, 200, 10); // another payment of the same line stays

    deleteTop(100);

    EXPECT_DOUBLE_EQ(stillDue("D", 1), 100);
    EXPECT_DOUBLE_EQ(stillDue("D", 2), 60);
    EXPECT_EQ(payments("D"), (QList<qint64>{200}));
    EXPECT_EQ(rows(), (QList<qint64>{200}));
}

TEST_F(DeleteRelatedTest, ABankRowTakesEveryLevelBeneathItInTheRightLedger)
{
    line("D", 5, 80, 0);
    line("D", 6, 50, 30);
    line("C", 5, 70, 0);  // same line number in the other ledger
    row(300, 0);          // "Bank" grouping parent
    row(310, 300, "DINV", 1);
    row(311, 310, "DINVLINE", 5);
    row(312, 310, "DINVLINE", 6);
    row(320, 300, "CINV", 1);
    row(321, 320, "CINVLINE", 5);
    row(322, 321);        // a line below a paid line
    paid("D", 5, 311, 80);
    paid("D", 6, 312, 20);
    paid("C", 5, 321, 70);

    deleteTop(300);

    EXPECT_DOUBLE_EQ(stillDue("D", 5), 80);
    EXPECT_DOUBLE_EQ(stillDue("D", 6), 50);
    EXPECT_DOUBLE_EQ(stillDue("C", 5), 70);
    EXPECT_TRUE(payments("D").isEmpty());
    EXPECT_TRUE(payments("C").isEmpty());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(DeleteRelatedTest, OtherLinesGoWithoutTouchingInvoices)
{
    line("D", 1, 100, 0);
    row(400, 0);
    row(401, 400, "PAYG", 400);
    row(402, 400, "SUPER", 400);
    row(500, 0);
    row(501, 500);
    paid("D", 1, 501, 100); // a payment of a row that stays
    const QStringList invoices = DumpTables(db(), {"DInvoiceLines", "DInvoicePayments"});

    deleteTop(400);

    EXPECT_EQ(DumpTables(db(), {"DInvoiceLines", "DInvoicePayments"}), invoices);
    EXPECT_EQ(rows(), (QList<qint64>{500, 501}));
}

// A payment record that names a deleted row is given back whatever the row's code: the row deleted
// on its own included (a paid line deleted inside its split), and a row of any code at any depth.
TEST_F(DeleteRelatedTest, EveryPaymentNamingADeletedRowIsGivenBackTheDeletedRowItselfIncluded)
{
    line("D", 1, 100, 40);
    line("D", 2, 50, 0);
    line("C", 3, 70, 0);
    row(100, 0, "DINV", 1);
    row(101, 100, "DINVLINE", 1);
    row(102, 100, "DINVLINE", 2);
    paid("D", 1, 101, 60);
    paid("D", 2, 102, 50);
    row(300, 0);
    row(301, 300);          // no code at all
    row(302, 301, "CINV", 9);
    paid("C", 3, 301, 30);
    paid("C", 3, 302, 40);

    // A paid line deleted on its own, as the grid deletes a line of an open split.
    deleteTop(101);
    EXPECT_DOUBLE_EQ(stillDue("D", 1), 100);
    EXPECT_DOUBLE_EQ(stillDue("D", 2), 0);
    EXPECT_EQ(payments("D"), (QList<qint64>{102}));

    // A row whose own code names no paid line, with a line beneath it.
    deleteTop(301);
    EXPECT_DOUBLE_EQ(stillDue("C", 3), 70);
    EXPECT_TRUE(payments("C").isEmpty());
    EXPECT_EQ(rows(), (QList<qint64>{100, 102, 300}));
}

TEST_F(DeleteRelatedTest, NothingOrAllChanges)
{
    line("D", 1, 100, 60);
    row(100, 0, "DINV", 1);
    row(101, 100, "DINVLINE", 1);
    row(102, 0);
    paid("D", 1, 101, 40);

    // 0 numbers no row: the top rows, whose parent number is 0, stay.
    QStringList before = everything();
    CashbookRecord::DeleteRelated(db(), 0);
    EXPECT_EQ(everything(), before);

    // The rows' delete fails after the invoice tables were written.
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = 100");
    before = everything();
    Db::exec(db(), "CREATE TEMP TRIGGER refuse BEFORE DELETE ON BTransactions BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(CashbookRecord::DeleteRelated(db(), 100), DbError);
    Db::exec(db(), "DROP TRIGGER refuse");
    EXPECT_EQ(everything(), before);

    // A parent without lines.
    CashbookRecord::DeleteRelated(db(), 102);
    EXPECT_EQ(everything(), before);
}
