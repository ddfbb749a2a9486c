#include "../invoices/InvoicesScreenFixture.h"

#include "documents/screens/RegisterDocuments.h"

// Every screen of one ledger reads the letter its opener gives once. A text that names no ledger,
// or the ledger a screen's documents are not kept in, is refused with a message: the screen keeps
// the ledger, the caption and the documents it had, and nothing is opened under a made-up name.
class LedgerScreensTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        RegisterDocuments();
    }
};

TEST_F(LedgerScreensTest, ATextOfNoLedgerOrOfTheOtherLedgerIsRefusedAndTheLedgerKept)
{
    const struct {
        const char* screen;
        const char* opened;
        const char* given;
        const char* message;
    } cases[] = {
        {"frmInvoices", "D", "B", "\"B\" is not a ledger letter."},
        {"frmInvoices", "C", "", "\"\" is not a ledger letter."},
        {"frmInvoiceTemplates", "C", "X", "\"X\" is not a ledger letter."},
        {"frmQuotes", "D", "C", "Quotations are kept for the debtor ledger only."},
        {"frmPurchaseOrders", "C", "D", "Purchase orders are kept for the creditor ledger only."},
        {"frmPurchaseOrders", "C", "1", "\"1\" is not a ledger letter."},
        {"frmLoanSchedules", "C", "Q", "\"Q\" is not a ledger letter."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " given \"" + c.given + "\"");
        auto* w = make<QWidget>(c.screen);
        ASSERT_NE(w, nullptr);
        w->setProperty("Table", c.opened);
        show(w);
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages[0].text.toStdString();
        const QString title = w->windowTitle();

        w->setProperty("Table", c.given);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, c.message);
        EXPECT_EQ(w->property("Table").toString(), c.opened);
        EXPECT_EQ(w->windowTitle(), title);
        prompt.messages.clear();
        w->close();
    }
}
