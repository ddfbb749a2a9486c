#include "base/AppError.h"
#include "ledger/InvoiceFreight.h"
#include "platform/SystemRoles.h"

#include <gtest/gtest.h>

namespace {

// The freight's account and lines belong to the ledger the letter names, whichever way a caller
// writes it; a text that names no ledger is refused where it is read, rather than taken for the
// debtors'.
TEST(InvoiceFreightLedgerTest, ALetterOfNoLedgerIsRefusedNotTakenForTheDebtors)
{
    const struct {
        const char* letter;
        QString role; // empty: refused
    } cases[] = {
        {"D", SystemRole::DebtorFreight}, {"C", SystemRole::CreditorFreight}, {" c", SystemRole::CreditorFreight},
        {"d", SystemRole::DebtorFreight}, {"X", QString()},                   {"", QString()},
        {"B", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        if (c.role.isEmpty()) {
            EXPECT_THROW(InvoiceLedger::Parse(QString::fromLatin1(c.letter)), AppError);
        } else {
            const InvoiceLedger::Ledger ledger = InvoiceLedger::Parse(QString::fromLatin1(c.letter));
            EXPECT_EQ(InvoiceFreight::Role(ledger), c.role);
            const QString table = c.role == SystemRole::CreditorFreight ? "CInvoices" : "DInvoices";
            EXPECT_TRUE(InvoiceFreight::FreightLines(ledger).contains(table));
            EXPECT_TRUE(InvoiceFreight::Lines(ledger).contains(table.left(1) + "InvoiceLines"));
            EXPECT_EQ(InvoiceFreight::LineSources(ledger).value(0), table.left(1) + "InvoiceLines");
        }
    }
}

} // namespace
