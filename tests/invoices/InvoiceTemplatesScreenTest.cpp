#include "InvoicesScreenFixture.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/TemplateStore.h"
#include "invoices/screens/frmInvoiceTemplates.h"
#include "invoices/screens/frmPayment.h"
#include "platform/Recordset.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// The invoice templates screen driven as the user does.
class InvoiceTemplatesScreenTest : public InvoicesScreenFixture {
protected:
    frmInvoiceTemplates* screen(const QString& letter)
    {
        auto* w = make<frmInvoiceTemplates>("frmInvoiceTemplates");
        w->setTable(letter);
        show(w);
        return w;
    }
    void templateLine(const QString& t, qint64 templ, qint64 line, const QString& date, double due)
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue, TemplateNumber, TemplateClient) "
                         "VALUES (?, 50, ?, ?, 'Rent', '4008', 1, ?, 0.1, ?, ?, ?, ?, 'ACME')")
                     .arg(t),
                 {line, date, date, due / 1.1, due / 11, due, due, templ});
    }
};

TEST_F(InvoiceTemplatesScreenTest, AnEmptyLedgerThenANewTemplateRenamedAndDeleted)
{
    frmInvoiceTemplates* w = screen("D");
    EXPECT_EQ(w->windowTitle(), "Debtor Invoice Templates");
    EXPECT_EQ(w->adoSource->Caption(), " no templates");
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_TRUE(w->Label3->isVisible());
    EXPECT_FALSE(w->cmdActions->isEnabled());

    // Cancelling the name takes no number.
    prompt.texts = {QVariant()};
    w->cmdAddNew_Click();
    EXPECT_EQ(count("DInvoiceTemplates"), 0);
    prompt.texts = {QString("O'Neil's rent")};
    w->cmdAddNew_Click();
    EXPECT_EQ(w->adoSource->Caption(), " template 1 of 1");
    EXPECT_TRUE(w->TheLot->isVisible());
    EXPECT_EQ(w->cboTemplates->currentText(), "O'Neil's rent");
    EXPECT_EQ(Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoiceTemplate'").toInt(), 2);

    // A line: qty 3, price 10 at 10 % is 33 due.
    client("ACME", "Acme Pty");
    w->cmdAddLine_Click();
    w->dgLines->setColumnValue(2, "ACME");
    w->dgLines->setColumnValue(3, "1001");
    w->dgLines->setColumnValue(6, 0.1);
    w->dgLines->setColumnValue(4, 3);
    w->dgLines->setColumnValue(5, 10);
    ASSERT_TRUE(w->SaveCurrentRecord(true));
    shot(w, "frmInvoiceTemplates_debtor.png");

    prompt.texts = {QString("Lease")};
    w->RenameTemplate();
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM DInvoiceTemplates").toString(), "Lease");

    prompt.answers = {MsgBox::Yes};
    w->DeleteTemplate();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().text, "Are you sure you want to permanently delete this invoice template ?..");
    EXPECT_EQ(prompt.messages.last().title, "Confirmation");
    EXPECT_EQ(count("DInvoiceTemplates"), 0);
    EXPECT_EQ(w->adoSource->Caption(), " no templates");
}

TEST_F(InvoiceTemplatesScreenTest, TheGridWorksOutTheLineAndPayingTheWholeTemplatePostsIt)
{
    client("ACME", "Acme Pty");
    Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Rent', 'ACME', '4008')");
    Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2024-01-01', 'ACME', 1)");
    templateLine("C", 1, 11, "2024-01-15", 110);
    templateLine("C", 1, 12, "2024-02-15", 220);
    frmInvoiceTemplates* w = screen("C");
    EXPECT_EQ(w->windowTitle(), "Creditor Invoice Templates");
    EXPECT_EQ(w->cmdClientDetails->text(), "Supp&lier details");
    EXPECT_EQ(w->cboClient->currentText(), "Acme Pty");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());
    EXPECT_EQ(w->dgLines->Recordset()->RecordCount(), 2);
    shot(w, "frmInvoiceTemplates_creditor.png");

    bool shown = false;
    whenShown("frmPayment", [&](QWidget* dialog) {
        auto* p = qobject_cast<frmPayment*>(dialog);
        EXPECT_EQ(p->Amount->text(), "$330.00");
        EXPECT_EQ(p->PaymentDetails, "Acme Pty (Rent template");
        shot(p, "frmInvoiceTemplates_payment.png");
        shown = true;
        p->PaymentType_DropDown();
        p->PaymentType->setCurrentIndex(p->PaymentType->findText("Cash"));
        p->cmdConfirm->click();
        if (p->isVisible()) static_cast<QDialog*>(p)->done(0); // a refused confirmation must not hold the test
    });
    w->cmdPay_Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Db::scalar(db(), "SELECT Details FROM BTransactions WHERE ParentNumber = 0").toString(),
              "Acme Pty (Rent template)");
    EXPECT_EQ(Db::scalar(db(), "SELECT SUM(StillDue) FROM CInvoiceLines").toDouble(), 0);
    EXPECT_EQ(count("CInvoicePayments"), 2);
    // A template with a paid line cannot go.
    prompt.answers = {MsgBox::Yes};
    w->DeleteTemplate();
    EXPECT_EQ(prompt.messages.last().text, TemplateStore::HasPaymentsText);
    EXPECT_EQ(count("CInvoiceTemplates"), 1);
}
