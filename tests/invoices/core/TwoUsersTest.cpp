#include "InvoiceBooksFixture.h"
#include "InterruptingPrompt.h"

#include "invoices/ClientRules.h"
#include "invoices/InvoiceLineCredit.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceStore.h"
#include "platform/ChequeNumbers.h"
#include "platform/OwnConnection.h"

#include <optional>

namespace LC = InvoiceLineCredit;

// Two users on one data file. The first user's command is held at its question (after it has
// read what it checks, before its transaction) while the second user, on a connection of their
// own, writes through the program's own postings.
class TwoUsersTest : public InvoiceBooksFixture {
protected:
    void SetUp() override
    {
        InvoiceBooksFixture::SetUp();
        services.prompt = &held;
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
        client("ACME", "Acme");
        invoice("D", 77, "2025-01-10", "ACME");
        // Quantity 3 at 10 with tax 0.1: 33 due.
        lineNumber = line("D", 77, "2025-01-10", "Widgets", "1001", 3, 10);
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 900 WHERE Counter = 'DInvoiceLine'");
        other.emplace(db().databaseName(), false);
    }
    void TearDown() override
    {
        other.reset();
        InvoiceBooksFixture::TearDown();
    }
    // The second user pays the amount on invoice 77.
    void otherPays(const QString& amount)
    {
        InvoicePayment::Request r;
        r.ledger = InvoiceLedger::Ledger::Debtors;
        r.invoiceNumber = 77;
        r.invoiceText = "77";
        r.amountText = amount;
        r.dateText = "04/03/2025";
        r.type = "Cash";
        r.details = "Acme (invoice 77";
        r.account = "5001";
        const InvoicePayment::Result res = InvoicePayment::Post(other->db(), r, 0, env().UserName(), now);
        ASSERT_EQ(res.outcome, InvoicePayment::Outcome::Posted) << res.text.toStdString();
    }
    void otherCredits(const QString& quantity, const QString& amount)
    {
        ASSERT_EQ(LC::Post(other->db(), InvoiceLedger::Ledger::Debtors, lineNumber, quantity, amount, now), LC::Outcome::Posted);
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    double stillDue() { return value("SELECT StillDue FROM DInvoiceLines WHERE LineNumber = ?", {lineNumber}).toDouble(); }
    // What the line should still have due from everything written against it.
    double owed()
    {
        const double allocated = value("SELECT COALESCE(SUM(Amount), 0) FROM DInvoicePayments WHERE InvoiceLineNumber = ?",
                                       {lineNumber})
                                     .toDouble();
        const double credited = -value("SELECT COALESCE(SUM(TotalDue), 0) FROM DInvoiceLines WHERE CreditedLineNumber = ?",
                                       {lineNumber})
                                      .toDouble();
        // A refund of what was paid on a credited line is among the allocations, as a payment of
        // minus the refund.
        return 33 - allocated - credited;
    }
    int credits() { return value("SELECT COUNT(*) FROM DInvoiceLines WHERE Credit <> 0").toInt(); }

    InterruptingPrompt held;
    std::optional<OwnConnection> other;
    qint64 lineNumber = 0;
    const QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

TEST_F(TwoUsersTest, ACreditLowersWhatIsStillDueAfterAPaymentMadeMeanwhile)
{
    // A credit of a fraction of a unit asks first; while it asks, the other user pays in full.
    held.answers = {MsgBox::Yes};
    held.meanwhile = [&] { otherPays("$33.00"); };
    ASSERT_EQ(LC::Post(db(), InvoiceLedger::Ledger::Debtors, lineNumber, "1", "$16.50", now), LC::Outcome::Posted);
    EXPECT_DOUBLE_EQ(stillDue(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE ReferenceCode = 'CINVREV'").toDouble(), 16.5);
    EXPECT_NEAR(stillDue(), owed(), 1e-9);
}

TEST_F(TwoUsersTest, WhatMayStillBeCreditedIsCheckedAgainWhenTheCreditIsPosted)
{
    // The dialog offered the whole line; the other user credits all of it before it is confirmed.
    ASSERT_DOUBLE_EQ(InvoiceLineRules::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, lineNumber).MaxAmount, 33);
    otherCredits("3", "$33.00");
    held.messages.clear();
    EXPECT_EQ(LC::Post(db(), InvoiceLedger::Ledger::Debtors, lineNumber, "3", "$33.00", now), LC::Outcome::Refused);
    ASSERT_EQ(held.messages.size(), 1);
    EXPECT_EQ(held.messages[0].text, InvoiceLineRules::FullyReversedText);
    EXPECT_EQ(credits(), 1);
    EXPECT_NEAR(stillDue(), owed(), 1e-9);

    // Part of it credited meanwhile (while the fraction question is open): what remains is named.
    Db::exec(db(), "DELETE FROM DInvoiceLines WHERE Credit <> 0");
    Db::exec(db(), "UPDATE DInvoiceLines SET StillDue = 33");
    otherPays("$33.00");
    held.messages.clear();
    held.answers = {MsgBox::Yes};
    held.meanwhile = [&] { otherCredits("2", "$22.00"); };
    EXPECT_EQ(LC::Post(db(), InvoiceLedger::Ledger::Debtors, lineNumber, "3", "$32.00", now), LC::Outcome::Refused);
    ASSERT_EQ(held.messages.size(), 2);
    EXPECT_EQ(held.messages[1].text, LC::StillCreditableText(11));
    EXPECT_TRUE(held.messages[1].text.contains("$11.00"));
    EXPECT_EQ(credits(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'CINVREV'").toInt(), 1);
    EXPECT_NEAR(stillDue(), owed(), 1e-9);

    // What remains may still be credited.
    EXPECT_EQ(LC::Post(db(), InvoiceLedger::Ledger::Debtors, lineNumber, "1", "$11.00", now), LC::Outcome::Posted);
    EXPECT_EQ(InvoiceLineRules::CreditCheck(db(), InvoiceLedger::Ledger::Debtors, lineNumber).text, InvoiceLineRules::FullyReversedText);
    EXPECT_NEAR(stillDue(), owed(), 1e-9);
    EXPECT_NEAR(value("SELECT SUM(Amount) FROM BTransactions WHERE ReferenceCode = 'CINVREV'").toDouble(), 33, 1e-9);
}

TEST_F(TwoUsersTest, ADeleteIsRefusedWhenTheRecordWasUsedWhileItsQuestionWasOpen)
{
    // The invoice is paid while the delete question is open.
    held.answers = {MsgBox::Yes};
    held.meanwhile = [&] { otherPays("$10.00"); };
    EXPECT_EQ(InvoiceStore::DeleteInvoice(db(), InvoiceLedger::Ledger::Debtors, 77, "Debtor Invoices", env().UserName(), now), InvoiceStore::DeleteOutcome::HasPayments);
    ASSERT_EQ(held.messages.size(), 2);
    EXPECT_EQ(held.messages[1].text, InvoiceStore::HasPaymentsText);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DInvoices WHERE [Number] = 77").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DInvoiceLines").toInt(), 1);

    // A client given an invoice while its delete question is open.
    client("NEWCO", "New Co");
    held.messages.clear();
    held.answers = {MsgBox::Yes};
    held.meanwhile = [&] { InvoiceStore::AddInvoice(other->db(), InvoiceLedger::Ledger::Debtors, "NEWCO", now.date(), env().UserName(), now); };
    EXPECT_EQ(ClientRules::Delete(db(), "NEWCO", false, "Client"), ClientRules::DeleteOutcome::InUse);
    ASSERT_EQ(held.messages.size(), 2);
    EXPECT_TRUE(held.messages[1].text.startsWith("This client cannot be deleted because invoices refer to it."));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BClients WHERE [Number] = 'NEWCO'").toInt(), 1);
}

// Two users propose the same next cheque number and both pay a creditor invoice with it. The
// second posting finds the number taken inside its transaction, rolls back and asks; Yes takes
// the next cheque number as it is when answered, No keeps the number.
TEST_F(TwoUsersTest, AChequeNumberAnotherPaymentTookMeanwhileIsAskedAbout)
{
    client("SUPP", "Supplier");
    for (qint64 n : {81, 82, 83, 84}) {
        invoice("C", n, "2025-01-10", "SUPP");
        line("C", n, "2025-01-10", "Paper", "2001", 1, 100);
    }
    auto pay = [&](QSqlDatabase on, qint64 invoiceNumber, const QString& number) {
        InvoicePayment::Request r;
        r.ledger = InvoiceLedger::Ledger::Creditors;
        r.invoiceNumber = invoiceNumber;
        r.invoiceText = QString::number(invoiceNumber);
        r.amountText = "$110.00";
        r.dateText = "04/03/2025";
        r.type = "Cheque";
        r.number = number;
        r.details = "Supplier";
        r.account = "5001";
        return InvoicePayment::Post(on, r, 0, env().UserName(), now);
    };
    auto numberOf = [&](qint64 invoiceNumber) {
        return value("SELECT PaymentNumber FROM BTransactions WHERE ReferenceCode = 'CINV' AND ReferenceNumber = ?",
                     {invoiceNumber})
            .toString();
    };

    // Both propose the same number; the other user posts first. A payment's own lines extend its
    // number and are no clash.
    const QString proposed = QString::number(ChequeNumbers::Next(db()));
    ASSERT_EQ(QString::number(ChequeNumbers::Next(other->db())), proposed);
    ASSERT_EQ(pay(other->db(), 82, proposed).outcome, InvoicePayment::Outcome::Posted);
    ASSERT_TRUE(held.messages.isEmpty());

    // While the question is open the file is free: the other user pays with the number offered,
    // so the Yes is checked again and asked about once more, offering the one after it.
    const qint64 next = proposed.toLongLong() + 1;
    const QString clash("Cheque number %1 is already used by another payment. Use %2 instead?");
    held.answers = {MsgBox::Yes, MsgBox::Yes};
    held.meanwhile = [&] { ASSERT_EQ(pay(other->db(), 83, QString::number(next)).outcome, InvoicePayment::Outcome::Posted); };
    const InvoicePayment::Result yes = pay(db(), 81, proposed);
    ASSERT_EQ(yes.outcome, InvoicePayment::Outcome::Posted) << yes.text.toStdString();
    ASSERT_EQ(held.messages.size(), 2);
    EXPECT_EQ(held.messages[0].text, clash.arg(proposed).arg(next));
    EXPECT_EQ(held.messages[1].text, clash.arg(next).arg(next + 1));
    EXPECT_EQ(held.messages[0].flags & 0xFF, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(numberOf(81), QString::number(next + 1));
    EXPECT_EQ(yes.number, QString::number(next + 1));
    EXPECT_EQ(numberOf(83), QString::number(next));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'CINV'").toInt(), 3);

    // No keeps the number: two payments then share it, written once each.
    held.messages.clear();
    held.answers = {MsgBox::No};
    const InvoicePayment::Result no = pay(db(), 84, proposed);
    ASSERT_EQ(no.outcome, InvoicePayment::Outcome::Posted) << no.text.toStdString();
    ASSERT_EQ(held.messages.size(), 1);
    EXPECT_EQ(numberOf(84), proposed);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND PaymentNumber = ?", {proposed}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CInvoicePayments").toInt(), 4);
}
