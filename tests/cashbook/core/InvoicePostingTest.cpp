/*
 * Exercises InvoicePosting on a fresh data file for both ledgers: each header takes the next
 * number of its ledger's invoice counter and each line the next of its line counter, and an audit
 * row is written only where a call is handed an entry. A posting made inside the caller's
 * Transaction is undone, numbers included, when it is dropped without Commit, while the caller's
 * other writes survive. Later tests cover removing invoices, lines and template invoices, reducing
 * a line's still-due amount, and how dates, sort dates and table defaults land in the rows.
 */
#include "DataFileFixture.h"

#include "cashbook/InvoicePosting.h"
#include "platform/CounterNames.h"
#include "platform/Db.h"

#include <QSqlRecord>

// The invoice posting: headers and lines numbered from their ledger's counters, audited when the
// caller gives an entry, in a transaction of its own or a savepoint of the caller's.
class InvoicePostingTest : public DataFileFixture {
protected:
    // Fixed clock handed to every posting, so written times do not depend on when the test runs.
    const QDateTime now{QDate(2025, 8, 4), QTime(10, 15, 30)};
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    // Reads the first row of a query into a map keyed by column name; an empty map means no row
    // came back.
    QVariantMap one(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = Db::exec(db(), sql, values);
        QVariantMap out;
        if (!q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    qint64 next(const QString& counter)
    {
        return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = ?", {counter}).toLongLong();
    }
    // A line whose price, total due and still due all equal the amount, so a fresh line is wholly
    // unpaid.
    InvoiceLineRow line(double amount)
    {
        InvoiceLineRow l;
        l.Date = QDate(2025, 8, 1);
        l.Description = QStringLiteral("Item 23");
        l.Account = QStringLiteral("1001");
        l.Price = l.TotalDue = l.StillDue = amount;
        return l;
    }
};

TEST_F(InvoicePostingTest, AnInvoiceAndItsLinesAreNumberedFromOneCounterEachAndAudited)
{
    // Starting the invoice counter at 70 lets the test check both the header number and the
    // counter's step to 71.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 70 WHERE Counter = ?", {CounterName::DebtorInvoice});
    const qint64 lineBefore = next(CounterName::DebtorInvoiceLine);
    InvoicePosting posting(db(), InvoicePosting::Ledger::Debtors, "Ann", now);
    AuditWriter::Entry header{AuditWriter::Added, QVariant(), 0, QStringLiteral("debtor invoices"), 0, {}, 1};
    // The entry's record field is 0, yet the audit row below records 70: the posting fills in the
    // invoice number itself.
    const qint64 invoice = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "BROWN"}, header);
    InvoiceLineRow taxed = line(55);
    taxed.Tax = 0.1;
    taxed.TaxAmount = 5;
    taxed.ReferenceNumber = QStringLiteral("12");
    // Lines take consecutive numbers starting from the line counter's value read before posting.
    const qint64 first = posting.AddLine(invoice, line(40));
    const qint64 second = posting.AddLine(invoice, taxed);
    posting.Commit();

    EXPECT_EQ(invoice, 70);
    EXPECT_EQ(next(CounterName::DebtorInvoice), 71);
    EXPECT_EQ(first, lineBefore);
    EXPECT_EQ(second, lineBefore + 1);
    const QVariantMap h = one("SELECT * FROM DInvoices WHERE [Number] = 70");
    EXPECT_EQ(h["Date"].toString(), "2025-08-01");
    EXPECT_EQ(h["Client"].toString(), "BROWN");
    const QVariantMap plain = one("SELECT * FROM DInvoiceLines WHERE LineNumber = ?", {first});
    EXPECT_EQ(plain["InvoiceNumber"].toLongLong(), 70);
    // A line given only a Date gets that date as its SortDate.
    EXPECT_EQ(plain["SortDate"].toString(), "2025-08-01");
    EXPECT_DOUBLE_EQ(plain["StillDue"].toDouble(), 40);
    const QVariantMap t = one("SELECT * FROM DInvoiceLines WHERE LineNumber = ?", {second});
    EXPECT_DOUBLE_EQ(t["Tax"].toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(t["TaxAmount"].toDouble(), 5);
    EXPECT_EQ(t["ReferenceNumber"].toString(), "12");
    const QVariantMap a = one("SELECT AuditRecord, AuditUser, RecordKind FROM UAudit");
    EXPECT_EQ(a["AuditRecord"].toLongLong(), 70);
    EXPECT_EQ(a["AuditUser"].toString(), "Ann");
    EXPECT_EQ(count("UAudit"), 1); // the lines were given no entry
}

TEST_F(InvoicePostingTest, ASavepointInTheCallersTransactionTakesBackTheInvoiceAndItsNumbers)
{
    const qint64 before = next(CounterName::CreditorInvoice);
    // The outer transaction is opened first, so the posting below works inside it rather than in a
    // transaction of its own.
    Transaction outer(db());
    Db::exec(db(), "INSERT INTO BChequeBatches ([Number], [Name]) VALUES (1, 'Kept')");
    {
        InvoicePosting posting(db(), InvoicePosting::Ledger::Creditors, "Ann", now);
        const qint64 invoice = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "ACME", .ReferenceNumber = "A-1"});
        posting.AddLine(invoice, line(10));
        // Inside the savepoint the new header is already visible.
        EXPECT_EQ(count("CInvoices"), 1);
        // no Commit: as when the caller's next step fails
    }
    // The outer commit keeps the cheque batch while the posting's header, line and counter step
    // are gone, since the posting was destroyed without Commit.
    outer.commit();
    EXPECT_EQ(count("CInvoices"), 0);
    EXPECT_EQ(count("CInvoiceLines"), 0);
    EXPECT_EQ(next(CounterName::CreditorInvoice), before);
    EXPECT_EQ(count("BChequeBatches"), 1);
}

TEST_F(InvoicePostingTest, RemovingAnInvoiceTakesItsLinesAndNoOtherInvoices)
{
    InvoicePosting posting(db(), InvoicePosting::Ledger::Debtors, "Ann", now);
    const qint64 kept = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "BROWN"});
    const qint64 gone = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "GREEN"});
    posting.AddLine(kept, line(10));
    posting.AddLine(gone, line(20));
    posting.AddLine(gone, line(30));
    // Only the second invoice and its two lines go; the first invoice's line is left.
    posting.RemoveInvoice(gone);
    posting.Commit();
    EXPECT_EQ(count("DInvoices"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT InvoiceNumber FROM DInvoiceLines").toLongLong(), kept);
    EXPECT_EQ(count("DInvoiceLines"), 1);
}

TEST_F(InvoicePostingTest, AmendingAndRemovingTouchOnlyTheNamedRowsAndAuditWhenGivenAnEntry)
{
    InvoicePosting posting(db(), InvoicePosting::Ledger::Creditors, "Ann", now);
    // This header is given a Time rather than a Date and template 4; the next one gets template 5.
    const qint64 rent = posting.AddInvoice({.Time = now, .Client = "ACME", .TemplateNumber = 4});
    const qint64 other = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "ACME", .TemplateNumber = 5});
    const qint64 ordinary = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "O'Neil"});
    InvoiceLineRow templated = line(110);
    posting.AddLine(rent, templated);
    const qint64 b = posting.AddLine(other, templated);
    // The template grid files its lines under their template.
    Db::exec(db(), "UPDATE CInvoiceLines SET TemplateNumber = (SELECT TemplateNumber FROM CInvoices WHERE [Number] = InvoiceNumber)");
    InvoiceLineRow quoted = line(30);
    quoted.ReferenceNumber = QStringLiteral("O'Neil");
    posting.AddLine(ordinary, quoted);
    const qint64 d = posting.AddLine(ordinary, line(40));

    // ReduceStillDue returns the amount left: 40 - 15 = 25, then 25 - 25 = 0; only the second
    // call, given an entry, writes an audit row.
    EXPECT_DOUBLE_EQ(posting.ReduceStillDue(d, 15), 25);
    const AuditWriter::Entry amended{AuditWriter::Modified, QStringLiteral("1001"), -25, QStringLiteral("creditor invoices"), 0, {}, 1};
    EXPECT_DOUBLE_EQ(posting.ReduceStillDue(d, 25, amended), 0);
    // The condition's values are bound: a quote in them is an ordinary character.
    posting.RemoveLines(QStringLiteral("ReferenceNumber = ? AND InvoiceNumber = ?"), {QStringLiteral("O'Neil"), ordinary});
    // Removes the rent invoice and its line; the invoice of template 5 and its line b stay.
    posting.RemoveTemplateInvoices(4);
    posting.Commit();

    EXPECT_EQ(one("SELECT [Date] FROM CInvoices WHERE [Number] = ?", {other})["Date"].toString(), "2025-08-01");
    EXPECT_EQ(count("CInvoices WHERE [Number] = " + QString::number(rent)), 0);
    EXPECT_EQ(count("CInvoices"), 2);
    QStringList left;
    QSqlQuery q = Db::exec(db(), "SELECT LineNumber, StillDue FROM CInvoiceLines ORDER BY LineNumber");
    while (q.next()) left << QString("%1:%2").arg(q.value(0).toLongLong()).arg(q.value(1).toDouble());
    // Left are b, still owing its full 110, and d, reduced to 0; the quoted 30 line went with
    // RemoveLines.
    EXPECT_EQ(left, QStringList({QString("%1:110").arg(b), QString("%1:0").arg(d)}));
    const QVariantMap audit = one("SELECT AuditRecord, AuditAction, AuditAmount FROM UAudit");
    EXPECT_EQ(audit["AuditRecord"].toLongLong(), d);
    EXPECT_EQ(audit["AuditAction"].toString(), AuditWriter::Modified);
    EXPECT_EQ(count("UAudit"), 1);
}

TEST_F(InvoicePostingTest, ATemplateHeaderKeepsItsTimeAndACreditLineSortsAsTheLineItCredits)
{
    InvoicePosting posting(db(), InvoicePosting::Ledger::Debtors, "Ann", now);
    // A header given a Time keeps its time of day in Date, as the stored '2025-08-02 00:00:00'
    // shows.
    const qint64 made = posting.AddInvoice({.Time = QDateTime(QDate(2025, 8, 2), QTime(0, 0)), .Client = "ACME", .TemplateNumber = 4});
    const qint64 invoice = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "ACME"});
    const qint64 sold = posting.AddLine(invoice, line(33));
    // Gives the sold line a SortDate with a time, different from its Date, so the credit's copy of
    // it can be recognised.
    Db::exec(db(), "UPDATE DInvoiceLines SET SortDate = '2025-08-01 14:05:09' WHERE LineNumber = ?", {sold});
    InvoiceLineRow credit = line(-11);
    credit.Date = QDate(2025, 9, 1);
    credit.StillDue = 0;
    credit.Quantity = -1;
    credit.Payed = credit.Credit = true;
    credit.CreditedLineNumber = sold;
    // SortedWith names the sold line, so the credit takes that line's SortDate while keeping its
    // own Date of 1 September.
    credit.SortedWith = sold;
    const qint64 n = posting.AddLine(invoice, credit);
    posting.Commit();

    const QVariantMap h = one("SELECT [Date], TemplateNumber FROM DInvoices WHERE [Number] = ?", {made});
    EXPECT_EQ(h["Date"].toString(), "2025-08-02 00:00:00");
    EXPECT_EQ(h["TemplateNumber"].toLongLong(), 4);
    // A header posted without a template number stores 0.
    EXPECT_EQ(one("SELECT TemplateNumber FROM DInvoices WHERE [Number] = ?", {invoice})["TemplateNumber"].toLongLong(), 0);
    const QVariantMap c = one("SELECT [Date], SortDate, Quantity, Payed, Credit, CreditedLineNumber FROM DInvoiceLines "
                              "WHERE LineNumber = ?",
                              {n});
    EXPECT_EQ(c["Date"].toString(), "2025-09-01");
    EXPECT_EQ(c["SortDate"].toString(), "2025-08-01 14:05:09");
    EXPECT_DOUBLE_EQ(c["Quantity"].toDouble(), -1);
    EXPECT_EQ(c["Payed"].toInt(), 1);
    EXPECT_EQ(c["Credit"].toInt(), 1);
    EXPECT_EQ(c["CreditedLineNumber"].toLongLong(), sold);
    const QVariantMap plain = one("SELECT Quantity, Payed, Credit, CreditedLineNumber FROM DInvoiceLines WHERE LineNumber = ?", {sold});
    EXPECT_DOUBLE_EQ(plain["Quantity"].toDouble(), 1); // the table's own default
    EXPECT_EQ(plain["Payed"].toInt(), 0);
    EXPECT_EQ(plain["CreditedLineNumber"].toLongLong(), 0);
}
