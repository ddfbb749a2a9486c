#include "../invoices/InvoicesScreenFixture.h"

#include "StatementsSent.h"
#include "UserInput.h"

#include "controls/widgets/RecordNavigator.h"
#include "documents/screens/RegisterDocuments.h"
#include "invoices/screens/DocumentScreen.h"
#include "platform/Recordset.h"

#include <QPushButton>
#include <QRegularExpression>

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

// Add new on a quotation and on a purchase order writes the document and shows it reading the list
// once: the navigator asks the data file for the new document's row, not for the list again (here
// longer than a page).
TEST_F(LedgerScreensTest, AddNewShowsTheNewDocumentReadingTheListOnce)
{
    client("ACME", "Acme Pty Ltd");
    const struct {
        const char* screen;
        const char* letter;
        const char* table;
        const char* counter;
    } cases[] = {
        {"frmQuotes", "D", "DQuotes", "DQuote"},
        {"frmPurchaseOrders", "C", "CPurchaseOrders", "CPurchaseOrder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        for (int n = 1; n <= 150; ++n)
            Db::exec(db(), QString("INSERT INTO %1 ([Number], [Date], Client) VALUES (?, '2025-02-01', 'ACME')").arg(c.table), {n});
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 151 WHERE Counter = ?", {c.counter});
        auto* w = qobject_cast<DocumentScreen*>(make<QWidget>(c.screen));
        ASSERT_NE(w, nullptr);
        w->setProperty("Table", c.letter);
        show(w);
        ASSERT_EQ(w->adoSource->recordset()->Value("Number").toInt(), 150);
        const QStringList sent = StatementsSent(db(), [&] { ASSERT_TRUE(UserInput::click(w->cmdAddNew)); });
        EXPECT_EQ(sent.filter(QRegularExpression(QString("FROM %1 ORDER BY rowid\\) LIMIT \\S+ OFFSET").arg(c.table))).size(), 1)
            << sent.join("\n").toStdString();
        EXPECT_EQ(w->adoSource->recordset()->Value("Number").toInt(), 151);
        EXPECT_EQ(w->adoSource->Position(), 151);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        w->close();
    }
}
