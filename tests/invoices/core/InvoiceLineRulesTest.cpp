/*
 * Tests the invoice line rules: the arithmetic that recomputes a line's figures when one column is
 * edited, and the LineSave object that checks, numbers and audits a line around a recordset
 * change. It also tests a line's credit offer, the bill looked up for an invoice, and the rate a
 * line takes when its account changes. InvoiceLineSaveTest drives LineSave the way a grid does:
 * NewLine or RowEntered, then BeforeUpdate, Update, AfterUpdate, or BeforeDelete, Delete,
 * AfterDelete. A message from BeforeUpdate cancels the edit.
 */
#include "DataFileFixture.h"

#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QSqlQuery>

namespace LR = InvoiceLineRules;

// Figures are read as quantity, price, rate, tax amount, total due and still due. TaxAmount is
// price x rate per unit (110 x 0.1 = 11), and TotalDue is quantity x price x (1 + rate). StillDue
// moves by the change in TotalDue, so 220 with 170 due becomes 242 with 192 due. A typed total
// sets price = total / (quantity x (1 + rate)) = 330 / 3.3 = 100, and StillDue moves from 297 by 3
// x 1.1 x 10 to 330.
TEST(InvoiceLineArithmetic, KeepsTotalsTaxAndWhatWasPaid)
{
    struct Case {
        const char* what;
        int column;
        LR::Figures in;
        LR::Figures out;
    };
    const Case cases[] = {
        // a new line: Qty 2, Price 100 at 10 %
        {"price on a new line", LR::PriceCol, {2, 100, 0.1, 0, 0, 0}, {2, 100, 0.1, 10, 220, 220}},
        // 50 of 220 paid, the price changed to 110: what was paid stays paid
        {"price on a part-paid line", LR::PriceCol, {2, 110, 0.1, 10, 220, 170}, {2, 110, 0.1, 11, 242, 192}},
        {"quantity", LR::QtyCol, {3, 100, 0.1, 10, 220, 220}, {3, 100, 0.1, 10, 330, 330}},
        {"rate", LR::RateCol, {2, 100, 0, 10, 220, 220}, {2, 100, 0, 0, 200, 200}},
        // Total 330 typed with Qty 3 at 10 % (the old price 90): Price 100, Still Due moves by 1.1 x 3 x 10
        {"typed total", LR::TotalCol, {3, 90, 0.1, 9, 330, 297}, {3, 100, 0.1, 10, 330, 330}},
    };
    for (const Case& c : cases) {
        // The result is empty for a column that does not take part in the arithmetic.
        const std::optional<LR::Figures> f = LR::Recalculate(c.column, c.in);
        ASSERT_TRUE(f.has_value()) << c.what;
        EXPECT_NEAR(f->Price, c.out.Price, 1e-9) << c.what;
        EXPECT_NEAR(f->TaxAmount, c.out.TaxAmount, 1e-9) << c.what;
        EXPECT_NEAR(f->TotalDue, c.out.TotalDue, 1e-9) << c.what;
        EXPECT_NEAR(f->StillDue, c.out.StillDue, 1e-9) << c.what;
    }
    EXPECT_FALSE(LR::Recalculate(LR::DescriptionCol, {2, 100, 0.1, 10, 220, 220}).has_value());
    // A total cannot be worked back to a price with no quantity or a rate of -100 %.
    EXPECT_FALSE(LR::Recalculate(LR::TotalCol, {0, 100, 0.1, 10, 330, 0}).has_value());
    EXPECT_FALSE(LR::Recalculate(LR::TotalCol, {1, 100, -1, 10, 330, 0}).has_value());
    // TotalAccepted takes the quantity and the rate, and refuses a zero quantity.
    EXPECT_FALSE(LR::TotalAccepted(0, 0.1));
    EXPECT_TRUE(LR::TotalAccepted(1, 0.1));
}

// Debtor invoice 7 and a recordset over its lines, as the grid has it.
class InvoiceLineSaveTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        // A Tester user with the delete right, invoice 7, and a line counter at 40, so the first
        // new line is numbered 40.
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client) VALUES (7, '2025-03-01', 'ACME')");
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 40 WHERE Counter = 'DInvoiceLine'");
        // The account's cashbook total, which the audit row records.
        Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount) "
                       "VALUES (1, '2025-01-05', '2025-01-05', '1001', 75)");
        // Each test starts with a recordset over invoice 7's lines.
        open();
    }
    void open()
    {
        // A new recordset replaces the old one, so a reopen sees rows written directly.
        rs = std::make_unique<Recordset>();
        rs->Open(db(), InvoiceStore::LinesSql(InvoiceLedger::Ledger::Debtors), {7});
    }
    // A refused edit is cancelled and its message kept. An accepted edit is written first, and
    // then AfterUpdate audits it with the user and the fixed time.
    bool save()
    {
        const QString message = save_.BeforeUpdate(db(), InvoiceLedger::Ledger::Debtors, *rs, 7);
        if (!message.isEmpty()) {
            lastMessage = message;
            rs->CancelUpdate();
            return false;
        }
        rs->Update();
        save_.AfterUpdate(db(), InvoiceLedger::Ledger::Debtors, *rs, env().UserName(), now);
        return true;
    }
    int audits() { return Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt(); }

    std::unique_ptr<Recordset> rs;
    LR::LineSave save_;
    QString lastMessage;
    const QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

TEST_F(InvoiceLineSaveTest, ANewLineIsNumberedAndAuditedAndAChangeOfStillDueToo)
{
    // NewLine marks the next saved row as a new line.
    save_.NewLine();
    rs->AddNew();
    rs->setValue("Date", QDate(2025, 3, 2));
    rs->setValue("Description", "Widgets");
    rs->setValue("Account", "1001");
    rs->setValue("Quantity", 2);
    rs->setValue("Price", 100);
    rs->setValue("Tax", 0.1);
    rs->setValue("TotalDue", 220);
    rs->setValue("StillDue", 220);
    ASSERT_TRUE(save());
    QSqlQuery line = Db::exec(db(), "SELECT LineNumber, InvoiceNumber, SortDate FROM DInvoiceLines");
    ASSERT_TRUE(line.next());
    // The new line takes the counter's 40 and invoice 7, and its SortDate comes from Date.
    EXPECT_EQ(line.value(0).toLongLong(), 40);
    EXPECT_EQ(line.value(1).toLongLong(), 7);
    EXPECT_EQ(line.value(2).toString(), "2025-03-02");
    QSqlQuery a = Db::exec(db(), "SELECT AuditAction, Account, AuditAmount, AuditArea, AuditRecord, PreviousTotal, "
                                 "NewTotal, RecordKind, AuditUser FROM UAudit");
    ASSERT_TRUE(a.next());
    // The audit is "added" for the StillDue of 220 on record 40, with the cashbook total of 75 as
    // NewTotal.
    EXPECT_EQ(a.value(0).toString(), "added");
    EXPECT_EQ(a.value(1).toString(), "1001");
    EXPECT_DOUBLE_EQ(a.value(2).toDouble(), 220);
    EXPECT_EQ(a.value(3).toString(), "debtor invoice lines");
    EXPECT_EQ(a.value(4).toLongLong(), 40);
    EXPECT_DOUBLE_EQ(a.value(5).toDouble(), 0);
    EXPECT_DOUBLE_EQ(a.value(6).toDouble(), 75);
    EXPECT_EQ(a.value(7).toInt(), 1);
    EXPECT_EQ(a.value(8).toString(), "Tester");
    // Afterwards the line is no longer new, and nothing is left to write.
    EXPECT_FALSE(save_.IsNewLine);
    EXPECT_FALSE(save_.WritePending());

    // A price change: "modified" with the change of StillDue; a description change alone: nothing.
    rs->setValue("Price", 110);
    rs->setValue("TotalDue", 242);
    rs->setValue("StillDue", 242);
    ASSERT_TRUE(save());
    // 220 to 242 due is audited as "modified" 22. The description change below adds no audit, so
    // the count stays at 2.
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction || ' ' || AuditAmount FROM UAudit ORDER BY AuditNumber DESC").toString(),
              "modified 22.0");
    rs->setValue("Description", "Blue widgets");
    ASSERT_TRUE(save());
    EXPECT_EQ(audits(), 2);
}

TEST_F(InvoiceLineSaveTest, ChecksFollowTheFieldOrderAndARefusedRowWritesNothing)
{
    save_.NewLine();
    rs->AddNew();
    rs->setValue("Date", QVariant());
    rs->setValue("StillDue", 10);
    EXPECT_FALSE(save());
    // Every failing check is listed in field order, each ending in CR LF, and FailingField names
    // the first.
    EXPECT_EQ(lastMessage, "The date you have entered is invalid.\r\nDescription cannot be empty.\r\nAccount cannot be empty.\r\n");
    EXPECT_EQ(save_.FailingField, "Date");
    EXPECT_FALSE(save_.WritePending());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines").toInt(), 0);
    EXPECT_EQ(audits(), 0);
    // An abandoned new row is no longer new: the next change of a stored line is "modified".
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, StillDue, "
                   "TotalDue) VALUES (5, 7, '2025-03-01', '2025-03-01', 'Old', '1001', 30, 30)");
    open();
    // RowEntered takes the row's StillDue on entry as the base, so 30 to 20 is audited as -10.
    save_.RowEntered(rs->Value("StillDue"), false);
    EXPECT_FALSE(save_.IsNewLine);
    rs->setValue("StillDue", 20);
    ASSERT_TRUE(save());
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction || ' ' || AuditAmount FROM UAudit").toString(), "modified -10.0");
    // The stored line has no GST on 1001, whose code carries 10 %: saved again as printed, but a
    // rate or an account changed to one that does not match is refused, the account failing.
    struct Change {
        const char* field;
        QVariant value;
        const char* refusal; // empty: taken
    } changes[] = {
        {"Description", "Old stock", ""},
        {"Tax", 0.05, "Account 1001 has the tax code GST, which carries GST at 10%, so a line on it cannot charge GST at 5%."},
        {"Account", "1001.2", "Account 1001.2 has the tax code GST, which carries GST at 10%, so a line on it cannot charge GST at 0%."},
        {"Tax", 0.1, ""},
    };
    // The changes apply to the same row one after another. A refusal cancels the edit, so the next
    // change starts from the stored row.
    for (const Change& c : changes) {
        rs->setValue(c.field, c.value);
        EXPECT_EQ(save(), QString(c.refusal).isEmpty()) << c.field;
        if (QString(c.refusal).isEmpty()) continue;
        EXPECT_TRUE(lastMessage.startsWith(c.refusal)) << lastMessage.toStdString();
        // The account is named as failing even when the rate was the field changed.
        EXPECT_EQ(save_.FailingField, "Account") << c.field;
    }
    // The accepted description and rate were stored, and the refused account was not.
    EXPECT_EQ(Db::scalar(db(), "SELECT Description || ' ' || Account || ' ' || Tax FROM DInvoiceLines").toString(),
              "Old stock 1001 0.1");
}

TEST_F(InvoiceLineSaveTest, RemovalAuditsWhatWasDueAndRefusesPaidLinesAndUsersWithoutTheRight)
{
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, StillDue) "
                   "VALUES (5, 7, '2025-03-01', '2025-03-01', 'Paid', '1001', 0), "
                   "(6, 7, '2025-03-02', '2025-03-02', 'Due', '1001', 30), "
                   "(8, 7, '2025-03-03', '2025-03-03', 'Allocated', '1001', 10)");
    Db::exec(db(), "INSERT INTO DInvoicePayments VALUES (8, 99, 7, 5)");
    open();
    // Requeries so each removal sees the current rows. BeforeDelete returns true to stop the
    // removal; otherwise the row goes and AfterDelete audits it.
    auto remove = [&](qint64 line) {
        rs->Requery();
        rs->MoveFirst();
        ASSERT_TRUE(rs->Find(QString("LineNumber = %1").arg(line)));
        if (save_.BeforeDelete(db(), InvoiceLedger::Ledger::Debtors, *rs, false, "Debtor Invoices")) return;
        rs->Delete();
        save_.AfterDelete(db(), InvoiceLedger::Ledger::Debtors, env().UserName(), now);
    };
    remove(5);
    EXPECT_EQ(audits(), 0);
    remove(6);
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction || ' ' || AuditAmount || ' ' || AuditRecord FROM UAudit").toString(),
              "deleted -30.0 6");
    remove(8);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, LR::HasPaymentsText);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE LineNumber = 8").toInt(), 1);

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    Db::exec(db(), "DELETE FROM DInvoicePayments");
    remove(8);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].title, "Access denied");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines").toInt(), 1);
}

TEST_F(InvoiceLineSaveTest, ACreditOffersWhatIsLeftAndRefusesCreditLinesAndEmptyLines)
{
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, Quantity, TotalDue, StillDue, Credit, "
                   "CreditedLineNumber) VALUES (5, 7, 3, 330, 330, 0, 0), (6, 7, -1, -110, 0, 1, 5), "
                   "(9, 7, 1, 0, 0, 0, 0), (10, 7, 3, 330, 330, 0, 0), (11, 7, -3, -300, 0, 1, 10)");
    const LR::CreditOffer offer = LR::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, 5);
    ASSERT_TRUE(offer.ok);
    EXPECT_DOUBLE_EQ(offer.MaxQuantity, 2);
    EXPECT_DOUBLE_EQ(offer.MaxAmount, 220);
    // A credit line, and a line with a zero total, both count as fully reversed.
    EXPECT_EQ(LR::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, 6).text, LR::FullyReversedText);
    EXPECT_EQ(LR::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, 9).text, LR::FullyReversedText);
    // Every unit credited but not the whole amount: one unit is still offered.
    EXPECT_DOUBLE_EQ(LR::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, 10).MaxQuantity, 1);
    EXPECT_DOUBLE_EQ(LR::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, 10).MaxAmount, 30);

    // With no bill for invoice 7 there is no result; once one exists, its sheet number, sheet line
    // and bound column are returned.
    EXPECT_FALSE(LR::BillOf(db(), 7).has_value());
    Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, InvoiceNumber) VALUES (1, 3, 4, 2, 7)");
    const std::optional<LR::Bill> bill = LR::BillOf(db(), 7);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->SheetNumber, 3);
    EXPECT_EQ(bill->SheetLineNumber, 4);
    EXPECT_EQ(bill->BoundColumn, 2);
}

// A line's GST rate follows its account (the seeded chart: 1001 sales at GST 10 %, 1002 GST-free
// sales), unless a rate was typed on the line; what was paid stays paid.
TEST_F(InvoiceLineSaveTest, TheRateFollowsTheAccountUnlessOneWasTyped)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        LR::Figures in;
        std::optional<double> rate; // the line's new rate, nothing when it stays as it is
        double total, stillDue;
    };
    // The rate changes only when the line's rate matches the old account's rate and the new
    // account's rate is known and differs. A new line with no old account also takes the new rate.
    // Then TaxAmount, TotalDue and StillDue are recomputed, so 200 with 150 due becomes 220 with
    // 170 due. A typed 5 %, an account outside the chart, or a new account at the same rate gives
    // no result.
    const Case cases[] = {
        {"a new line on a GST-free account", "", "1002", {1, 800, 0.1, 80, 880, 880}, 0.0, 800, 800},
        {"from GST to GST-free", "1001", "1002", {2, 100, 0.1, 10, 220, 220}, 0.0, 200, 200},
        {"back to GST, 50 paid", "1002", "1001", {2, 100, 0, 0, 200, 150}, 0.1, 220, 170},
        {"a typed rate stays", "1001", "1002", {1, 100, 0.05, 5, 105, 105}, std::nullopt, 105, 105},
        {"an account not in the chart", "1001", "9999", {1, 100, 0.1, 10, 110, 110}, std::nullopt, 110, 110},
        {"the same rate", "1001", "1005", {1, 100, 0.1, 10, 110, 110}, std::nullopt, 110, 110},
    };
    // The seeded chart gives 0 for 1002 and 0.1 for 1001; -1 only shows up if no rate is found.
    ASSERT_DOUBLE_EQ(LR::AccountRate(db(), "1002").value_or(-1), 0.0);
    ASSERT_DOUBLE_EQ(LR::AccountRate(db(), "1001").value_or(-1), 0.1);
    for (const Case& c : cases) {
        const std::optional<LR::Figures> f = LR::AfterAccountChange(db(), c.from, c.to, c.in, 0.1);
        ASSERT_EQ(f.has_value(), c.rate.has_value()) << c.what;
        if (!f) continue;
        EXPECT_DOUBLE_EQ(f->Tax, *c.rate) << c.what;
        // The tax amount follows the new rate per unit: price x rate.
        EXPECT_NEAR(f->TaxAmount, c.in.Price * *c.rate, 1e-9) << c.what;
        EXPECT_NEAR(f->TotalDue, c.total, 1e-9) << c.what;
        EXPECT_NEAR(f->StillDue, c.stillDue, 1e-9) << c.what;
    }
}
