/*
 * Tests the payment and invoice-header rules, mostly as plain functions and partly against a data
 * file through DataFileFixture. The PaymentRules cases cover the payment option choice, the amount
 * box built from ticked lines, the label and cheque number for a payment type and ledger, and the
 * Confirm check of type, date and amount. The HeaderRules cases read a payee's latest cheque from
 * BTransactions, decide what a typed client code does to the shown name, take the freight tax rate
 * from the ledger's freight account, and compute freight tax. They also cover trimming notes and
 * routing a picked value to the grid or the date box. Only the fixture tests use db(); the plain
 * TEST cases need no data file.
 */
#include "DataFileFixture.h"

#include "base/AppError.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/PaymentRules.h"
#include "platform/Db.h"

#include <QDate>

namespace HR = InvoiceHeaderRules;

// choose returns true only when the kept option changes. Before any choice chosen() is -1 and
// PaymentOption reads 1. Choosing 5 reads as 1, and choose(1) afterwards counts as no change.
// clear goes back to the unchosen state.
TEST(PaymentRulesTest, OptionsRaiseAChangeOnlyWhenTheyChange)
{
    PaymentRules r;
    EXPECT_EQ(r.PaymentOption(), 1); // nothing chosen reads as the whole invoice
    EXPECT_TRUE(r.choose(0));
    EXPECT_EQ(r.PaymentOption(), 0);
    EXPECT_FALSE(r.choose(0));
    EXPECT_TRUE(r.choose(5));
    EXPECT_EQ(r.PaymentOption(), 1);
    EXPECT_FALSE(r.choose(1));
    r.clear();
    EXPECT_EQ(r.chosen(), -1);
    EXPECT_EQ(r.PaymentOption(), 1);
    EXPECT_TRUE(r.choose(1)); // after the reset the same option counts as a change
}

// Tick adds a ticked line's amount to the box, or subtracts an unticked one, and returns currency
// text with thousands separators. For example "0" + "$10.00" + "5" gives "$15.00", and "$1,200.00"
// + "$1,000.50" gives "$2,200.50". LeaveAmount formats a readable number, turns empty text into
// "$0.00" and keeps unreadable text as typed.
TEST(PaymentRulesTest, TickedLinesAndTheAmountBox)
{
    QString amount = "0";
    amount = PaymentRules::Tick(amount, "$10.00", true);
    amount = PaymentRules::Tick(amount, "5", true);
    EXPECT_EQ(amount, "$15.00");
    EXPECT_EQ(PaymentRules::Tick(amount, "$10.00", false), "$5.00");
    EXPECT_EQ(PaymentRules::Tick("$1,200.00", "$1,000.50", true), "$2,200.50");
    EXPECT_EQ(PaymentRules::LeaveAmount(""), "$0.00");
    EXPECT_EQ(PaymentRules::LeaveAmount("1234.5"), "$1,234.50");
    EXPECT_EQ(PaymentRules::LeaveAmount("abc"), "abc"); // left for Confirm to refuse
}

// Supplies the next cheque number; PaymentNumberFor returns its value as text whenever it draws
// one.
qint64 nextCheque() { return 1042; }

// NumberLabel matches "Cheque" only in that exact case, while PaymentNumberFor compares the type
// ignoring case. A number is drawn only for the creditors ledger with a cheque type. The debtors
// ledger, an unset ledger or any other type gives empty text.
TEST(PaymentRulesTest, PaymentTypesAndNumbers)
{
    EXPECT_EQ(PaymentRules::NumberLabel("Cheque"), "Cheque number");
    EXPECT_EQ(PaymentRules::NumberLabel("cheque"), "Payment reference number");
    EXPECT_EQ(PaymentRules::NumberLabel("EFT"), "Payment reference number");
    using InvoiceLedger::Ledger;
    EXPECT_EQ(PaymentRules::PaymentNumberFor(Ledger::Creditors, "Cheque", nextCheque), "1042");
    EXPECT_EQ(PaymentRules::PaymentNumberFor(Ledger::Creditors, "CHEQUE", nextCheque), "1042");
    EXPECT_EQ(PaymentRules::PaymentNumberFor(Ledger::Debtors, "Cheque", nextCheque), "");
    EXPECT_EQ(PaymentRules::PaymentNumberFor(std::nullopt, "Cheque", nextCheque), ""); // before a ledger was set
    EXPECT_EQ(PaymentRules::PaymentNumberFor(Ledger::Creditors, "EFT", nextCheque), "");
}

// Each case fails on its first bad field, in the order type, date, amount, with that field's title
// and text. 31/02/2024 is no date, while 29/02/2024 is one because 2024 is a leap year. The last
// case passes with an empty title and text.
TEST(PaymentRulesTest, ConfirmChecksTypeDateAndAmount)
{
    const struct {
        const char* type;
        const char* date;
        const char* amount;
        const char* title;
        const char* text;
    } cases[] = {
        {"", "01/02/2024", "$5.00", "Error", "You must select a payment type."},
        {"Cash", "31/02/2024", "$5.00", "Date",
         "The date you have entered is invalid. Please check the value and try again."},
        {"Cash", "", "$5.00", "Date", "The date you have entered is invalid. Please check the value and try again."},
        {"Cash", "29/02/2024", "five", "Error", "The amount you have entered is not a valid amount."},
        {"Cash", "29/02/2024", "$1,205.10", "", ""},
    };
    for (const auto& c : cases) {
        const PaymentRules::Check check = PaymentRules::Confirm(c.type, c.date, c.amount);
        // ok is expected exactly when the case's text is empty; the date and amount are streamed
        // so a failing case can be told apart.
        EXPECT_EQ(check.ok, QString(c.text).isEmpty()) << c.date << " " << c.amount;
        EXPECT_EQ(check.text, c.text);
        EXPECT_EQ(check.title, c.title);
    }
}

class HeaderRulesTest : public DataFileFixture {};

// The payee is looked up in another case and with a double quote in its name, so the match must
// ignore case and survive the quote. The newest Timestamp wins: row 2 (March) beats row 3, which
// has the higher number but a February stamp.
TEST_F(HeaderRulesTest, TheLatestChequeOfAPayee)
{
    Db::exec(db(), "INSERT INTO BTransactions ([Number], ChequeName, ChequeBank, ChequeBSB, ChequeAccount, [Timestamp]) "
                   "VALUES (1, 'O\"Brien', 'ANZ', '012-003', '111', '2024-01-01 10:00:00'), "
                   "(2, 'O\"Brien', 'NAB', '082-001', '222', '2024-03-01 10:00:00'), "
                   "(3, 'O\"Brien', 'CBA', NULL, '333', '2024-02-01 10:00:00')");
    const PaymentRules::Cheque c = PaymentRules::LastCheque(db(), "o\"brien");
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.bank, "NAB");
    EXPECT_EQ(c.bsb, "082-001");
    EXPECT_EQ(c.account, "222");
    EXPECT_FALSE(PaymentRules::LastCheque(db(), "Nobody").found);
}

// "[NEW]" blanks the name and disables the buttons. An unknown code leaves the typed name alone. A
// known code, matched here in lower case, sets its name, enables the buttons and takes the default
// while the name and address are empty.
TEST_F(HeaderRulesTest, TheClientOfTheCode)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme \"Best\" Pty')");
    HR::ClientShown s = HR::ForClientCode(db(), "[NEW]", "typed", "");
    EXPECT_TRUE(s.setName);
    EXPECT_EQ(s.name, "");
    EXPECT_FALSE(s.buttonsEnabled);
    s = HR::ForClientCode(db(), "NOBODY", "typed", "");
    EXPECT_FALSE(s.setName);
    EXPECT_FALSE(s.buttonsEnabled);
    EXPECT_FALSE(s.useDefault);
    s = HR::ForClientCode(db(), "acme", "", "");
    EXPECT_TRUE(s.setName);
    EXPECT_EQ(s.name, "Acme \"Best\" Pty");
    EXPECT_TRUE(s.buttonsEnabled);
    EXPECT_TRUE(s.useDefault);
    // With the client's name and an address already filled in, nothing is set and the default is
    // not taken.
    s = HR::ForClientCode(db(), "ACME", "Acme \"Best\" Pty", "1 Long St");
    EXPECT_FALSE(s.setName);
    EXPECT_FALSE(s.useDefault);
}

// An invoice's freight is taxed at its ledger's freight account's rate, the setting's only while
// the chart has no freight account.
TEST_F(HeaderRulesTest, TheFreightIsTaxedAtItsAccountsRate)
{
    // On a new data file both ledgers give the rate passed in, 0.1.
    EXPECT_EQ(HR::FreightRate(db(), InvoiceLedger::Ledger::Debtors, "0.1"), "0.1");
    EXPECT_EQ(HR::FreightRate(db(), InvoiceLedger::Ledger::Creditors, "0.1"), "0.1");
    // Tax code FRE on the debtors' freight account makes its rate 0, so 100 of freight carries no
    // tax; the creditors' rate stays 0.1.
    Db::exec(db(), "UPDATE BAccounts SET TaxCode = 'FRE' WHERE SpecialRole = 'DebtorFreight'");
    EXPECT_EQ(HR::FreightRate(db(), InvoiceLedger::Ledger::Debtors, "0.1"), "0");
    EXPECT_EQ(HR::FreightOnLeave("100", HR::FreightRate(db(), InvoiceLedger::Ledger::Debtors, "0.1")).tax, "0");
    EXPECT_EQ(HR::FreightRate(db(), InvoiceLedger::Ledger::Creditors, "0.1"), "0.1");
    // With no account in the CreditorFreight role, the rate passed in, 0.125, comes back
    // unchanged.
    Db::exec(db(), "UPDATE BAccounts SET SpecialRole = NULL WHERE SpecialRole = 'CreditorFreight'");
    EXPECT_EQ(HR::FreightRate(db(), InvoiceLedger::Ledger::Creditors, "0.125"), "0.125");
}

// Tax is freight times rate: 100 at 0.1 is 10, and $1,200.00 at 0.1 is 120. The freight comes back
// as currency text. On leave, unreadable freight becomes 0 with tax 0; on enter it is reported as
// not handled. An empty rate taxes nothing.
TEST(HeaderRulesFreightTest, FreightAndItsTax)
{
    HR::Freight f = HR::FreightOnEnter("100", "0.1");
    EXPECT_TRUE(f.handled);
    EXPECT_EQ(f.tax, "10");
    EXPECT_EQ(f.freight, "$100.00");
    f = HR::FreightOnLeave("$1,200.00", "0.1");
    EXPECT_EQ(f.tax, "120");
    EXPECT_EQ(f.freight, "$1,200.00");
    f = HR::FreightOnLeave("abc", "0.1");
    EXPECT_EQ(f.freight, "0");
    EXPECT_EQ(f.tax, "0");
    EXPECT_FALSE(HR::FreightOnEnter("abc", "0.1").handled);
    EXPECT_EQ(HR::FreightOnLeave("50", "").tax, "0");
}

// Spaces and CR LF pairs go from both ends, but blank lines between text stay; input made only of
// blank lines becomes empty.
TEST(HeaderRulesNotesTest, NotesLoseTheirOuterBlankLines)
{
    EXPECT_EQ(HR::TrimNotes("\r\n text \r\n\r\n"), "text");
    EXPECT_EQ(HR::TrimNotes("  first\r\n\r\nsecond  \r\n "), "first\r\n\r\nsecond");
    EXPECT_EQ(HR::TrimNotes("\r\n\r\n"), "");
    EXPECT_EQ(HR::TrimNotes(""), "");
}

// Grid picks of action 1 or 2 go to the cell only when the value differs from the cell; an empty
// cell counts as differing. Action 8 is never routed. For action 1, combo and init picks go to the
// date box, while a combo pick of action 2 goes nowhere.
TEST(HeaderRulesPickTest, APickGoesWhereItWasAskedFor)
{
    using T = HR::PickTarget;
    const QDate d(2025, 3, 4);
    const struct {
        const char* tag;
        int action;
        QVariant cell;
        QVariant value;
        T target;
    } cases[] = {
        {"grid", 1, QDate(2025, 3, 1), d, T::GridCell}, {"grid", 1, d, d, T::None},
        {"grid", 1, QVariant(), d, T::GridCell},        {"grid", 2, "1001", "1002", T::GridCell},
        {"grid", 2, "1001", "1001", T::None},           {"grid", 8, "X", "Y", T::None},
        {"combo", 1, QVariant(), d, T::DateBox},        {"init", 1, QVariant(), d, T::DateBox},
        {"combo", 2, QVariant(), "1001", T::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HR::RoutePick(c.tag, c.action, c.cell, c.value), c.target) << c.tag << " " << c.action;
}
