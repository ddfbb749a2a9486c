/*
 * Tests the invoice template rules. They cover how a new template line is filled in and how its
 * amounts are worked out. They also cover how the line check numbers a line and files it under one
 * template invoice per template and client, and how templates are made, renamed and deleted. The
 * fixture adds two clients and gives every user the right to delete. Its saveLine helper runs the
 * check and then writes the line as the grid would, so later steps can count what landed in
 * CInvoices and CInvoiceLines.
 */
#include "DataFileFixture.h"

#include "invoices/TemplateLineRules.h"
#include "invoices/TemplateStore.h"
#include "platform/Db.h"

#include <QSqlQuery>

namespace TL = TemplateLineRules;
namespace TS = TemplateStore;

class TemplateRulesTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Both clients exist so that lines for either pass the client check.
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme Pty')");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('BOLT', 'Bolt Ltd')");
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
        // Every user, not only Tester, may delete; the delete test turns this off and on again to
        // try the right.
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    int count(const QString& sql) { return value("SELECT COUNT(*) FROM " + sql).toInt(); }
    // Checks and writes a line of the template as the grid would.
    qint64 saveLine(qint64 templ, const QString& client, double due)
    {
        // Only date, client, account and rate are set; the check fills in the line, invoice and
        // template numbers and the description that the insert below writes.
        TL::Line l;
        l.Date = QDate(2024, 1, 15);
        l.TemplateClient = client;
        l.Account = "4008";
        l.Tax = 0.1;
        EXPECT_EQ(TL::Check(db(), InvoiceLedger::Ledger::Creditors, templ, "Rent", l, now), "");
        // TotalDue and StillDue both take due, so a saved line starts with nothing paid.
        Db::exec(db(),
                 "INSERT INTO CInvoiceLines (LineNumber, InvoiceNumber, [Date], Description, Account, TotalDue, StillDue, "
                 "TemplateNumber, TemplateClient) VALUES (?, ?, '2024-01-15', ?, ?, ?, ?, ?, ?)",
                 {l.LineNumber, l.InvoiceNumber, l.Description, l.Account, due, due, l.TemplateNumber, l.TemplateClient});
        return l.LineNumber;
    }
    // A fixed time, so the date of a new line can be compared exactly.
    const QDateTime now{QDate(2024, 3, 4), QTime(9, 30, 0)};
};

TEST_F(TemplateRulesTest, ANewLineAndTheArithmeticOfItsAmounts)
{
    // A new line is dated now, for one unit, with nothing still due.
    const QVariantList cells = TL::NewLine("ACME", "4008", 0.1, now);
    ASSERT_EQ(cells.size(), TL::ColumnCount);
    EXPECT_EQ(cells[TL::DateCol].toDateTime(), now);
    EXPECT_EQ(cells[TL::ClientCol].toString(), "ACME");
    EXPECT_EQ(cells[TL::AccountCol].toString(), "4008");
    EXPECT_EQ(cells[TL::QtyCol].toInt(), 1);
    EXPECT_DOUBLE_EQ(cells[TL::RateCol].toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(cells[TL::StillDueCol].toDouble(), 0);

    struct Case {
        int column;
        InvoiceLineRules::Figures in;
        double price, taxAmount, total, stillDue;
    };
    // The figures read as quantity, price, rate, tax per unit, total and still due. First: 3 at 10
    // with 10% gives tax 1 and total 3 x 11 = 33. Second: 70 was paid (110 less 40), so a price of
    // 200 gives 220 and 220 - 70 = 150 still due. Third: 110 over 2 units at 10% gives a price of
    // 110 / 2 / 1.1 = 50.
    const QList<Case> cases = {
        {TL::PriceCol, {3, 10, 0.1, 0, 0, 0}, 10, 1, 33, 33},
        {TL::PriceCol, {1, 200, 0.1, 10, 110, 40}, 200, 20, 220, 150}, // 70 paid stays paid
        {TL::TotalCol, {2, 0, 0.1, 0, 110, 0}, 50, 5, 110, 110},
    };
    for (const Case& c : cases) {
        const auto out = TL::Recalculate(c.column, c.in);
        ASSERT_TRUE(out.has_value());
        EXPECT_NEAR(out->Price, c.price, 1e-9);
        EXPECT_NEAR(out->TaxAmount, c.taxAmount, 1e-9);
        EXPECT_NEAR(out->TotalDue, c.total, 1e-9);
        EXPECT_NEAR(out->StillDue, c.stillDue, 1e-9);
    }
    EXPECT_FALSE(TL::Recalculate(TL::TotalCol, {0, 5, 0.1, 0.5, 110, 0}).has_value()); // quantity 0: refused
    // A change in the client column is not an amount edit, so nothing is worked out.
    EXPECT_FALSE(TL::Recalculate(TL::ClientCol, {1, 5, 0.1, 0.5, 5.5, 5.5}).has_value());
}

TEST_F(TemplateRulesTest, TheLineCheckNumbersTheLineAndFilesItUnderItsClientsTemplateInvoice)
{
    // The counters are set so the numbers the check hands out can be asserted.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 70 WHERE Counter = 'CInvoiceLine'");
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 900 WHERE Counter = 'CInvoice'");
    // Without a client: the message stands once and no invoice is made.
    TL::Line none;
    none.Date = now;
    none.Account = "4008";
    none.Tax = 0.1;
    EXPECT_EQ(TL::Check(db(), InvoiceLedger::Ledger::Creditors, 1, "Rent", none, now), "You must select a client.\r\n");
    // The line is numbered from the counter even though the check fails.
    EXPECT_EQ(none.LineNumber, 70);
    EXPECT_EQ(none.TemplateNumber, 1);
    EXPECT_EQ(none.Description, "Rent");
    EXPECT_EQ(count("CInvoices"), 0);
    // A bad date and no account: both, in the line table's order.
    TL::Line bad;
    bad.LineNumber = 5;
    bad.Description = "Rent";
    bad.Date = "31/02/2024";
    bad.TemplateClient = "ACME";
    // Each message ends with CRLF, and they are simply joined.
    EXPECT_EQ(TL::Check(db(), InvoiceLedger::Ledger::Creditors, 1, "Rent", bad, now), "The date you have entered is invalid.\r\nAccount cannot be empty.\r\n");
    // A GST rate other than the one the account's tax code carries, as on an invoice's line:
    // refused naming the account, its code and the code's rate; at the code's rate the line may
    // be written.
    struct RateCase {
        const char* account;
        double typed, carried;
        const char* refusal;
    } rates[] = {
        {"4004", 0.1, 0,
         "Account 4004 has the tax code INP, which carries no GST, so a line on it cannot charge GST at 10%. Choose an "
         "account whose tax code carries GST at 10%, or set the GST Rate to 0%.\r\n"},
        {"4008", 0.05, 0.1,
         "Account 4008 has the tax code GST, which carries GST at 10%, so a line on it cannot charge GST at 5%. Choose an "
         "account whose tax code carries GST at 5%, or set the GST Rate to 10%.\r\n"},
        {"4008", 0, 0.1,
         "Account 4008 has the tax code GST, which carries GST at 10%, so a line on it cannot charge GST at 0%. Choose an "
         "account whose tax code carries no GST, or set the GST Rate to 10%.\r\n"},
    };
    for (const RateCase& c : rates) {
        // Each case copies the bad line with a valid date, so only the rate is in question.
        TL::Line taxed = bad;
        taxed.Date = now;
        taxed.Account = c.account;
        taxed.Tax = c.typed;
        EXPECT_EQ(TL::Check(db(), InvoiceLedger::Ledger::Creditors, 1, "Rent", taxed, now), c.refusal) << c.account;
        taxed.Tax = c.carried;
        EXPECT_EQ(TL::Check(db(), InvoiceLedger::Ledger::Creditors, 1, "Rent", taxed, now), "") << c.account;
    }

    // One template invoice per template and client.
    saveLine(1, "ACME", 110);
    saveLine(1, "ACME", 220);
    saveLine(2, "ACME", 10);
    saveLine(1, "BOLT", 5);
    // Two ACME lines on template 1 share one invoice; template 2 and BOLT each get their own,
    // three in all.
    EXPECT_EQ(count("CInvoices WHERE TemplateNumber = 1 AND Client = 'ACME'"), 1);
    EXPECT_EQ(count("CInvoices WHERE TemplateNumber = 2 AND Client = 'ACME'"), 1);
    EXPECT_EQ(count("CInvoices"), 3);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT InvoiceNumber) FROM CInvoiceLines WHERE TemplateNumber = 1 AND TemplateClient = 'ACME'")
                  .toInt(),
              1);
    // The client match ignores case; a name holding a double quote is simply not found.
    EXPECT_TRUE(TL::ClientExists(db(), "acme"));
    EXPECT_FALSE(TL::ClientExists(db(), "O\"Neil"));
}

TEST_F(TemplateRulesTest, NewRenameAndDeleteOfATemplate)
{
    EXPECT_TRUE(TS::Templates(db(), InvoiceLedger::Ledger::Debtors).isEmpty());
    // An empty name makes no template and returns 0, and the counter is left alone, so the first
    // real template is numbered 1.
    EXPECT_EQ(TS::NewTemplate(db(), InvoiceLedger::Ledger::Debtors, ""), 0);
    EXPECT_EQ(value("SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoiceTemplate'").toInt(), 1);
    const qint64 first = TS::NewTemplate(db(), InvoiceLedger::Ledger::Debtors, "O'Neil's rent");
    EXPECT_EQ(first, 1);
    TS::NewTemplate(db(), InvoiceLedger::Ledger::Debtors, "Rent");
    TS::NewTemplate(db(), InvoiceLedger::Ledger::Debtors, "o'neil's RENT");
    const QList<TS::Template> all = TS::Templates(db(), InvoiceLedger::Ledger::Debtors);
    ASSERT_EQ(all.size(), 3);
    // FirstNamed gives 0 for this name even though a later name differs from it only in case.
    EXPECT_EQ(TS::FirstNamed(all, "O'Neil's rent"), 0);

    // Rename carries the name into every line.
    const qint64 c = TS::NewTemplate(db(), InvoiceLedger::Ledger::Creditors, "Rent");
    saveLine(c, "ACME", 110);
    const qint64 paid = saveLine(c, "BOLT", 220);
    TS::Rename(db(), InvoiceLedger::Ledger::Creditors, c, "Lease \"A\"");
    // Both lines, for ACME and BOLT, take the new name.
    EXPECT_EQ(count("CInvoiceLines WHERE Description = 'Lease \"A\"'"), 2);
    EXPECT_EQ(value("SELECT Description FROM CInvoiceTemplates WHERE [Number] = ?", {c}).toString(), "Lease \"A\"");

    // A paid line stops the delete; without the right nothing goes either.
    Db::exec(db(), "INSERT INTO CInvoicePayments VALUES (?, 1, 0, 5)", {paid});
    EXPECT_TRUE(TS::LineHasPayments(db(), InvoiceLedger::Ledger::Creditors, paid));
    // The refusal throws AppError and leaves both lines in place.
    EXPECT_THROW(TS::Delete(db(), InvoiceLedger::Ledger::Creditors, c, env().UserName()), AppError);
    EXPECT_EQ(count("CInvoiceLines"), 2);
    Db::exec(db(), "DELETE FROM CInvoicePayments");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    // With no payments left, the missing delete right alone refuses the delete.
    EXPECT_THROW(TS::Delete(db(), InvoiceLedger::Ledger::Creditors, c, env().UserName()), AppError);
    EXPECT_EQ(count("CInvoiceTemplates"), 1);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");

    // The template goes with its lines, its template invoices and its schedule.
    Db::exec(db(), "INSERT INTO CInvoiceSchedules ([Number]) VALUES (7)");
    Db::exec(db(), "UPDATE CInvoiceTemplates SET ScheduleNumber = 7 WHERE [Number] = ?", {c});
    TS::Delete(db(), InvoiceLedger::Ledger::Creditors, c, env().UserName());
    EXPECT_EQ(count("CInvoiceTemplates"), 0);
    EXPECT_EQ(count("CInvoiceLines"), 0);
    EXPECT_EQ(count("CInvoices"), 0);
    // Schedule 7 was the only one, so zero shows the linked schedule went.
    EXPECT_EQ(count("CInvoiceSchedules"), 0);
}
