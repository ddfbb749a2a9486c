#include "DataFileFixture.h"

#include "cashbook/InvoicePosting.h"
#include "platform/Db.h"

#include <QSqlRecord>

// The invoice posting: headers and lines numbered from their ledger's counters, audited when the
// caller gives an entry, in a transaction of its own or a savepoint of the caller's.
class InvoicePostingTest : public DataFileFixture {
protected:
    const QDateTime now{QDate(2025, 8, 4), QTime(10, 15, 30)};
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    QVariantMap one(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = Db::exec(db(), sql, values);
        QVariantMap out;
        if (!q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    qint64 next(const char* counter)
    {
        return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = ?", {QString::fromLatin1(counter)}).toLongLong();
    }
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
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 70 WHERE Counter = ?", {QString::fromLatin1(InvoicePosting::DebtorInvoiceCounter)});
    const qint64 lineBefore = next(InvoicePosting::DebtorInvoiceLineCounter);
    InvoicePosting posting(db(), InvoicePosting::Ledger::Debtor, "Ann", now);
    AuditWriter::Entry header{AuditWriter::Added, QVariant(), 0, QStringLiteral("debtor invoices"), 0, {}, 1};
    const qint64 invoice = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "BROWN"}, header);
    InvoiceLineRow taxed = line(55);
    taxed.Tax = 0.1;
    taxed.TaxAmount = 5;
    taxed.ReferenceNumber = QStringLiteral("12");
    const qint64 first = posting.AddLine(invoice, line(40));
    const qint64 second = posting.AddLine(invoice, taxed);
    posting.Commit();

    EXPECT_EQ(invoice, 70);
    EXPECT_EQ(next(InvoicePosting::DebtorInvoiceCounter), 71);
    EXPECT_EQ(first, lineBefore);
    EXPECT_EQ(second, lineBefore + 1);
    const QVariantMap h = one("SELECT * FROM DInvoices WHERE [Number] = 70");
    EXPECT_EQ(h["Date"].toString(), "2025-08-01");
    EXPECT_EQ(h["Client"].toString(), "BROWN");
    const QVariantMap plain = one("SELECT * FROM DInvoiceLines WHERE LineNumber = ?", {first});
    EXPECT_EQ(plain["InvoiceNumber"].toLongLong(), 70);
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
    const qint64 before = next(InvoicePosting::CreditorInvoiceCounter);
    Transaction outer(db());
    Db::exec(db(), "INSERT INTO BChequeBatches ([Number], [Name]) VALUES (1, 'Kept')");
    {
        InvoicePosting posting(db(), InvoicePosting::Ledger::Creditor, "Ann", now);
        const qint64 invoice = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "ACME", .ReferenceNumber = "A-1"});
        posting.AddLine(invoice, line(10));
        EXPECT_EQ(count("CInvoices"), 1);
        // no Commit: as when the caller's next step fails
    }
    outer.commit();
    EXPECT_EQ(count("CInvoices"), 0);
    EXPECT_EQ(count("CInvoiceLines"), 0);
    EXPECT_EQ(next(InvoicePosting::CreditorInvoiceCounter), before);
    EXPECT_EQ(count("BChequeBatches"), 1);
}

TEST_F(InvoicePostingTest, RemovingAnInvoiceTakesItsLinesAndNoOtherInvoices)
{
    InvoicePosting posting(db(), InvoicePosting::Ledger::Debtor, "Ann", now);
    const qint64 kept = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "BROWN"});
    const qint64 gone = posting.AddInvoice({.Date = QDate(2025, 8, 1), .Client = "GREEN"});
    posting.AddLine(kept, line(10));
    posting.AddLine(gone, line(20));
    posting.AddLine(gone, line(30));
    posting.RemoveInvoice(gone);
    posting.Commit();
    EXPECT_EQ(count("DInvoices"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT InvoiceNumber FROM DInvoiceLines").toLongLong(), kept);
    EXPECT_EQ(count("DInvoiceLines"), 1);
}
