#include "base/AppError.h"
#include "ledger/InvoiceFreight.h"
#include "platform/SystemRoles.h"

#include <gtest/gtest.h>

namespace {

// The freight's account and lines belong to the ledger the letter names, whichever way a caller
// writes it; a text that names no ledger is refused rather than read as the debtors'.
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
            EXPECT_THROW(InvoiceFreight::Role(QString::fromLatin1(c.letter)), AppError);
            EXPECT_THROW(InvoiceFreight::FreightLines(QString::fromLatin1(c.letter)), AppError);
            EXPECT_THROW(InvoiceFreight::Lines(QString::fromLatin1(c.letter)), AppError);
            EXPECT_THROW(InvoiceFreight::LineSources(QString::fromLatin1(c.letter)), AppError);
        } else {
            EXPECT_EQ(InvoiceFreight::Role(QString::fromLatin1(c.letter)), c.role);
            const QString table = c.role == SystemRole::CreditorFreight ? "CInvoices" : "DInvoices";
            EXPECT_TRUE(InvoiceFreight::FreightLines(QString::fromLatin1(c.letter)).contains(table));
            EXPECT_EQ(InvoiceFreight::LineSources(QString::fromLatin1(c.letter)).value(0), table.left(1) + "InvoiceLines");
        }
    }
}

} // namespace
