#include "DataFileFixture.h"
#include "RentSchedule.h"
#include "TableDump.h"

#include "invoices/InvoiceLineCredit.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/TemplateLineRules.h"
#include "invoices/TemplateStore.h"
#include "platform/Db.h"

// What the writers of invoice lines and headers outside the invoice screens store, field by field
// with SQLite's own storage types: a date with or without its time, a whole number or a real, a
// null. The rows below are those the writers stored when each wrote its own statements; the
// posting they share must keep them to the byte.
class InvoiceWritersStoredRowsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme Pty')");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('RENT01', 'Landlord')");
        services.clock = [this] { return now; };
    }
    // A line of quantity 3 at 10 as an invoice screen or an upgraded file leaves it.
    void line(const QString& t, qint64 number, const QVariant& sortDate, const QVariant& tax, double totalDue,
              double stillDue)
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) "
                         "VALUES (?, 77, '2025-01-10', ?, 'Widgets', '1001', 3, 10, ?, 1, ?, ?)")
                     .arg(t),
                 {number, sortDate, tax, totalDue, stillDue});
    }
    QStringList stored(const QStringList& tables)
    {
        QStringList all;
        for (const QString& t : tables) all << "== " + t << DumpTableAsStored(db(), t);
        return all;
    }
    QStringList counters()
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT Counter || '=' || quote(NextNumber) FROM UNumbers WHERE Counter LIKE '%Invoice%' "
                                     "OR Counter IN ('Transaction', 'audit') ORDER BY Counter");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

TEST_F(InvoiceWritersStoredRowsTest, CreditLinesAndTheirAmendedLinesAreStoredAsBefore)
{
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 900 WHERE Counter = 'DInvoiceLine'");
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 950 WHERE Counter = 'CInvoiceLine'");
    // Partly paid, sorted by a date with its time: the excess over what was unpaid goes to the
    // cashbook and the line owes nothing.
    line("D", 500, "2025-01-10 14:05:09", 0.1, 33, 5);
    // Unpaid, without a sort date or a tax rate.
    line("D", 501, QVariant(), QVariant(), 30, 30);
    // A creditor line credited for a part of one item.
    line("C", 600, "2025-02-01", 0.1, 33, 33);

    ASSERT_EQ(InvoiceLineCredit::Post(db(), InvoiceLedger::Ledger::Debtors, 500, "1", "$11.00", now), InvoiceLineCredit::Outcome::Posted);
    ASSERT_EQ(InvoiceLineCredit::Post(db(), InvoiceLedger::Ledger::Debtors, 501, "2", "20", now), InvoiceLineCredit::Outcome::Posted);
    ASSERT_EQ(InvoiceLineCredit::Post(db(), InvoiceLedger::Ledger::Creditors, 600, "1.5", "16.5", now), InvoiceLineCredit::Outcome::Posted);

    const QStringList expected = {
        "== DInvoiceLines",
        "500|77|'2025-01-10'|'2025-01-10 14:05:09'|'Widgets'|'1001'|3.0|10.0|0.1|1.0|33.0|0.0|0|0|0|0.0|NULL|0|NULL",
        "501|77|'2025-01-10'|NULL|'Widgets'|'1001'|3.0|10.0|NULL|1.0|30.0|10.0|0|0|0|0.0|NULL|0|NULL",
        "900|77|'2025-03-04'|'2025-01-10 14:05:09'|'Widgets'|'1001'|-1.0|10.0|0.1|1.0|-11.0|0.0|1|1|500|0.0|NULL|0|NULL",
        "901|77|'2025-03-04'|NULL|'Widgets'|'1001'|-2.0|10.0|0.0|0.0|-20.0|0.0|1|1|501|0.0|NULL|0|NULL",
        "== CInvoiceLines",
        "600|77|'2025-01-10'|'2025-02-01'|'Widgets'|'1001'|3.0|10.0|0.1|1.0|33.0|16.5|0|0|0|0.0|NULL|0|NULL",
        "950|77|'2025-03-04'|'2025-02-01'|'Widgets'|'1001'|-1.5|9.99999999999999822364e+00|0.1|1.00000000000000111022e+00|-16.5|0.0|1|1|600|0.0|NULL|0|NULL",
        "== BTransactions",
        // The refund is on the credited line's account and recorded against the line.
        "1|0|'2025-03-04'|'2025-03-04'|'Other'|NULL|'Credit for inv. 77'|'1001'|6.0|-1|1|0|'CINVREV'|500|0|NULL|0|NULL|NULL|0.0|0|0|0.0|0|NULL|NULL|NULL|NULL|'2025-03-04 09:30:00'|0|0|NULL",
        "== DInvoicePayments",
        "500|1|77|-6.0",
        "== UAudit",
        "audit=1",
        "CInvoice=1",
        "CInvoiceLine=951",
        "CInvoiceSchedule=1",
        "CInvoiceTemplate=1",
        "DInvoice=1",
        "DInvoiceLine=902",
        "DInvoiceTemplate=1",
        "Transaction=2",
    };
    EXPECT_EQ(stored({"DInvoiceLines", "CInvoiceLines", "BTransactions", "DInvoicePayments", "UAudit"}) + counters(), expected);
}

TEST_F(InvoiceWritersStoredRowsTest, TemplateInvoicesAndScheduledInstalmentsPaidAndRenamedAreStoredAsBefore)
{
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 40 WHERE Counter = 'DInvoice'");
    EXPECT_EQ(TemplateLineRules::TemplateInvoice(db(), InvoiceLedger::Ledger::Debtors, 4, "ACME", true, now), 40);
    // The header takes the time of its making, midnight written out too.
    EXPECT_EQ(TemplateLineRules::TemplateInvoice(db(), InvoiceLedger::Ledger::Creditors, 7, "ACME", true, QDateTime(QDate(2025, 3, 5), QTime(0, 0))), 1);
    EXPECT_EQ(TemplateLineRules::TemplateInvoice(db(), InvoiceLedger::Ledger::Debtors, 4, "ACME", true, now), 40);

    now = QDateTime(QDate(2024, 6, 3), QTime(9, 30));
    const ScheduledPayments::Created c = ScheduledPayments::Create(db(), RentSchedule(), QDate(2024, 6, 3));
    ScheduledPayments::PayInvoiceScheduleLine(db(), c.lines[1], env().UserName(), now);
    // Renaming the template renames its lines.
    const ScheduledPayments::Created other = ScheduledPayments::Create(db(), RentSchedule(true), QDate(2024, 6, 4));
    TemplateStore::Rename(db(), InvoiceLedger::Ledger::Creditors, other.templateNumber, "Lease \"B\"");

    const QStringList expected = {
        "== DInvoices",
        "40|'2025-03-04 09:30:00'|'ACME'|NULL|4|NULL|0.0|0.0|NULL|NULL|NULL|NULL|NULL|NULL",
        "== CInvoices",
        "1|'2025-03-05 00:00:00'|'ACME'|NULL|7|NULL|0.0|0.0|NULL|NULL|NULL|NULL|NULL|NULL",
        "2|'2024-06-03'|'RENT01'|NULL|1|NULL|0.0|0.0|NULL|NULL|NULL|NULL|NULL|NULL",
        "3|'2024-06-04'|'RENT01'|NULL|2|NULL|0.0|0.0|NULL|NULL|NULL|NULL|NULL|NULL",
        "== CInvoiceLines",
        "1|2|'2024-01-15'|NULL|'Rent #1'|'4008'|1.0|100.0|0.1|10.0|110.0|110.0|0|0|0|0.0|NULL|1|'RENT01'",
        "2|2|'2024-02-15'|NULL|'Rent #2'|'4008'|1.0|100.0|0.1|10.0|110.0|0.0|0|0|0|0.0|NULL|1|'RENT01'",
        "3|2|'2024-03-15'|NULL|'Rent #3'|'4008'|1.0|100.0|0.1|10.0|110.0|110.0|0|0|0|0.0|NULL|1|'RENT01'",
        "4|3|'2024-01-15'|NULL|'Lease \"B\"'|'4008'|1.0|100.0|0.1|30.0|130.0|130.0|0|0|0|18.18|NULL|2|'RENT01'",
        "5|3|'2024-02-15'|NULL|'Lease \"B\"'|'4008'|1.0|100.0|0.1|0.0|100.0|100.0|0|0|0|-9.09|NULL|2|'RENT01'",
        "6|3|'2024-03-15'|NULL|'Lease \"B\"'|'4008'|1.0|100.0|0.1|0.0|100.0|100.0|0|0|0|-9.09|NULL|2|'RENT01'",
        "== CInvoicePayments",
        "2|1|2|110.0",
        "== UAudit",
        "1|'2024-06-03 09:30:00'|'Tester'|'added'|'4008'|110.0|'transactions (payments)'|1|0.0|110.0|0",
        "audit=2",
        "CInvoice=4",
        "CInvoiceLine=7",
        "CInvoiceSchedule=3",
        "CInvoiceTemplate=3",
        "DInvoice=41",
        "DInvoiceLine=1",
        "DInvoiceTemplate=1",
        "Transaction=2",
    };
    EXPECT_EQ(stored({"DInvoices", "CInvoices", "CInvoiceLines", "CInvoicePayments", "UAudit"}) + counters(), expected);
}
