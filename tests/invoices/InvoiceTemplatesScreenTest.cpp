#include "Patience.h"
#include "ClientBoxLeaves.h"
#include "ClientCodeGone.h"
#include "ClientFormDrops.h"
#include "ClientListKeys.h"
#include "GridClicks.h"
#include "InvoicesScreenFixture.h"
#include "ProgramMessages.h"
#include "RefusedLineDeleted.h"
#include "TableDump.h"
#include "UserInput.h"

#include "cashbook/CashbookRecord.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/TemplateLineRules.h"
#include "invoices/TemplateStore.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceTemplates.h"
#include "invoices/screens/frmPayment.h"
#include "ledger/AccountTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>

namespace TL = TemplateLineRules;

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
    void typeCell(frmInvoiceTemplates* w, int col, const QString& text) { typeGridCell(w->dgLines, col, text); }
    // The user clicks a cell of the lines where the grid draws it, types text over what it holds
    // and leaves it by Tab.
    testing::AssertionResult typeOver(frmInvoiceTemplates* w, int row, int col, const QString& text)
    {
        if (testing::AssertionResult r = UserInput::clickCell(w->dgLines->innerGrid(), row, col); !r) return r;
        if (testing::AssertionResult r = UserInput::key(Qt::Key_A, Qt::ControlModifier); !r) return r;
        if (testing::AssertionResult r = UserInput::type(text); !r) return r;
        return UserInput::key(Qt::Key_Tab);
    }
    // Two debtor templates and nothing else: the second, "Office lease", for ACME, with ACME's
    // template invoice 50 and its line 11.
    void twoTemplates()
    {
        Db::exec(db(), "DELETE FROM DInvoiceTemplates");
        Db::exec(db(), "DELETE FROM DInvoiceLines");
        Db::exec(db(), "DELETE FROM DInvoices");
        Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                       "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', 'ACME', '1002')");
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2025-01-01', 'ACME', 2)");
        templateLine("D", 2, 11, "2025-02-10", 110);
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
    typeCell(w, TL::QtyCol, "3");
    typeCell(w, TL::PriceCol, "10");
    EXPECT_NEAR(w->dgLines->ColumnValue(TL::TotalCol).toDouble(), 33, 1e-9);
    EXPECT_NEAR(w->dgLines->ColumnValue(TL::TaxAmountCol).toDouble(), 1, 1e-9);
    EXPECT_NEAR(w->dgLines->ColumnValue(TL::StillDueCol).toDouble(), 33, 1e-9);
    ASSERT_TRUE(w->SaveCurrentRecord(true));
    // A typed total works the price back: 110 for two at 10 % is 50 each with 5 GST.
    w->cmdAddLine_Click();
    w->dgLines->setColumnValue(2, "ACME");
    w->dgLines->setColumnValue(3, "1001");
    w->dgLines->setColumnValue(6, 0.1);
    typeCell(w, TL::QtyCol, "2");
    typeCell(w, TL::TotalCol, "110");
    EXPECT_NEAR(w->dgLines->ColumnValue(TL::PriceCol).toDouble(), 50, 1e-9);
    EXPECT_NEAR(w->dgLines->ColumnValue(TL::TaxAmountCol).toDouble(), 5, 1e-9);
    ASSERT_TRUE(w->SaveCurrentRecord(true));
    QApplication::processEvents(); // the empty page has gone: let the layout settle before the picture
    EXPECT_EQ(w->dgLines->Recordset()->RecordCount(), 2);
    shot(w, "frmInvoiceTemplates_debtor.png");

    prompt.texts = {QString("Lease")};
    w->RenameTemplate();
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM DInvoiceTemplates").toString(), "Lease");

    // A name typed into "Template Name" is the template's name once the screen saves, its lines' too.
    w->cboTemplates->lineEdit()->setFocus();
    w->cboTemplates->lineEdit()->selectAll();
    QTest::keyClicks(w->cboTemplates->lineEdit(), "Shop lease");
    w->cmdPrint_Click();
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM DInvoiceTemplates").toString(), "Shop lease");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE Description = 'Shop lease'").toInt(), 2);
    EXPECT_EQ(w->cboTemplates->currentText(), "Shop lease");
    // An emptied box renames nothing and shows the name again.
    w->cboTemplates->lineEdit()->selectAll();
    QTest::keyClick(w->cboTemplates->lineEdit(), Qt::Key_Delete);
    w->cmdPrint_Click();
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM DInvoiceTemplates").toString(), "Shop lease");
    EXPECT_EQ(w->cboTemplates->currentText(), "Shop lease");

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

// Lines entered in the grid and paid through the dialog, the payment then removed as the
// cashbook removes a row: the lines get their money back, and under accruals the totals count
// the lines' expense once whether the payment is there or not.
TEST_F(InvoiceTemplatesScreenTest, APaymentRemovedInTheCashbookGivesItsLinesBackAndAccrualsCountTheLinesOnce)
{
    env().SaveSetting("AccountingModel", "Accruals Accounting");
    client("ACME", "Acme Pty");
    frmInvoiceTemplates* w = screen("C");
    prompt.texts = {QString("Rent")};
    w->NewTemplate();
    ASSERT_EQ(w->adoSource->Caption(), " template 1 of 1");
    for (const auto& [account, price] : {std::pair<QString, double>{"4007", 100}, {"4009", 200}}) {
        w->cmdAddLine_Click();
        w->dgLines->setColumnValue(TL::ClientCol, "ACME");
        w->dgLines->setColumnValue(TL::AccountCol, account);
        w->dgLines->setColumnValue(TL::RateCol, 0.1);
        typeCell(w, TL::PriceCol, QString::number(price));
        ASSERT_TRUE(w->SaveCurrentRecord(true));
    }
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT SUM(StillDue) FROM CInvoiceLines").toDouble(), 330);
    EXPECT_EQ(count("CInvoices WHERE TemplateNumber = 1 AND Client = 'ACME'"), 1);

    auto expenses = [&] {
        CalculateAccountTotals(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 3, 1), QDate(2025, 3, 31), 0);
        auto value = [&](const char* account) {
            return Db::scalar(db(), "SELECT RealAmount FROM ZAccountTotals WHERE Username = 'Tester' AND Account = ?", {account})
                .toDouble();
        };
        return std::make_pair(value("4007"), value("4009"));
    };
    const auto before = expenses();
    EXPECT_NEAR(std::abs(before.first), 100, 1e-9);
    EXPECT_NEAR(std::abs(before.second), 200, 1e-9);

    whenShown("frmPayment", [&](QWidget* dialog) {
        auto* p = qobject_cast<frmPayment*>(dialog);
        p->PaymentType_DropDown();
        p->PaymentType->setCurrentIndex(p->PaymentType->findText("Cash"));
        p->cmdConfirm->click();
        if (p->isVisible()) static_cast<QDialog*>(p)->done(0);
    });
    w->cmdPay_Click();
    const qint64 parent = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'CINV'").toLongLong();
    ASSERT_NE(parent, 0);
    EXPECT_EQ(count("CInvoicePayments"), 2);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT SUM(StillDue) FROM CInvoiceLines").toDouble(), 0);
    // The grid shows what is left after the payment.
    EXPECT_DOUBLE_EQ(w->dgLines->ColumnValue(TL::StillDueCol).toDouble(), 0);
    const auto paid = expenses();
    EXPECT_NEAR(paid.first, before.first, 1e-9);
    EXPECT_NEAR(paid.second, before.second, 1e-9);

    // The cashbook removes the parent row, then what hangs on it.
    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {parent});
    CashbookRecord::DeleteRelated(db(), parent);
    QSqlQuery back = Db::exec(db(), "SELECT StillDue FROM CInvoiceLines ORDER BY [Date], LineNumber");
    QList<double> due;
    while (back.next()) due << back.value(0).toDouble();
    EXPECT_EQ(due, (QList<double>{110, 220}));
    EXPECT_EQ(count("CInvoicePayments"), 0);
    EXPECT_EQ(count("BTransactions"), 0);
    const auto removed = expenses();
    EXPECT_NEAR(removed.first, before.first, 1e-9);
    EXPECT_NEAR(removed.second, before.second, 1e-9);
}

TEST_F(InvoiceTemplatesScreenTest, PayingAScheduledTemplateTransfersTheCurrentInstalmentAfterTheQuestion)
{
    client("RENT01", "Harbour Rentals");
    ScheduledPayments::Schedule s;
    s.name = "Rent";
    s.supplier = "RENT01";
    s.account = "4008";
    s.paymentType = "Cheque";
    s.startDate = "15/02/2024";
    s.number = "3";
    s.amount = "100";
    s.frequency = "1";
    s.unit = 2;
    const ScheduledPayments::Created c = ScheduledPayments::Create(db(), s, QDate(2024, 2, 1));
    frmInvoiceTemplates* w = screen("C");
    ASSERT_TRUE(w->IsScheduled());
    ASSERT_EQ(w->dgLines->Recordset()->RecordCount(), 3);
    w->dgLines->setRow(0);

    prompt.answers = {MsgBox::No};
    w->cmdPay_Click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "Are you sure you want to manually transfer to the transaction area this payment scheduled for 15/02/2024 ?.");
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(count("BTransactions"), 0);

    prompt.answers = {MsgBox::Yes};
    w->cmdPay_Click();
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT StillDue FROM CInvoiceLines WHERE LineNumber = ?", {c.lines[0]}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(w->dgLines->ColumnValue(TL::StillDueCol).toDouble(), 0); // the grid shows it at once
    EXPECT_FALSE(w->Payment); // no payment dialog for a scheduled template

    // Pay again on the posted instalment: refused at once, nothing asked.
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    w->cmdPay_Click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, ScheduledPayments::AlreadyPostedText);
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Exclamation));
    EXPECT_EQ(count("BTransactions"), 1);

    // Print saves what was typed, says so, and opens nothing.
    const QWidgetList before = QApplication::topLevelWidgets();
    w->dgLines->setRow(1);
    w->dgLines->setColumnValue(TL::RefCol, "Feb");
    prompt.messages.clear();
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT ReferenceNumber FROM CInvoiceLines WHERE LineNumber = ?", {c.lines[1]}).toString(), "Feb");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "A template is not printed: its invoices are. The template has been saved.");
    EXPECT_EQ(w->cmdPrint->toolTip(), "Saves the template (a template is not printed)");
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_TRUE(before.contains(t) || !t->isVisible()) << t->objectName().toStdString();
}

TEST_F(InvoiceTemplatesScreenTest, TheDeleteNeedsTheRightAndTakesTheLinesAndTemplateInvoiceAlong)
{
    client("ACME", "Acme Pty");
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient) VALUES (1, 'Rent', 'ACME')");
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2024-01-01', 'ACME', 1)");
    templateLine("D", 1, 11, "2024-01-15", 110);
    frmInvoiceTemplates* w = screen("D");

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.answers = {MsgBox::Yes};
    w->DeleteTemplate();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(count("DInvoiceTemplates"), 1);
    EXPECT_EQ(count("DInvoiceLines"), 1);
    // Nor does a line go.
    w->dgLines->setRow(0);
    w->cmdDeleteLine_Click();
    EXPECT_EQ(count("DInvoiceLines"), 1);

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    w->DeleteTemplate();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, TemplateStore::DeleteQuestion);
    EXPECT_TRUE(prompt.messages[0].flags & int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("DInvoiceTemplates"), 0);
    EXPECT_EQ(count("DInvoiceLines"), 0);
    EXPECT_EQ(count("DInvoices"), 0);
    EXPECT_EQ(w->adoSource->Caption(), " no templates");
}

// The pop-up lists of the grid's date, client and account cells and of the account box, the
// client form opened from a line, and a client code that no client has.
TEST_F(InvoiceTemplatesScreenTest, ThePickersTheClientFormOfALineAndAnUnknownClientCode)
{
    client("ACME", "Acme Pty");
    client("BOLT", "Bolt Bros");
    Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Rent', 'ACME', '4008')");
    Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2024-01-01', 'ACME', 1)");
    templateLine("C", 1, 11, "2024-01-15", 110);
    frmInvoiceTemplates* w = screen("C");
    frmPicker* picker = GetPicker();

    // The account box offers the payment accounts on the creditor screen.
    w->cboAccount->showPopup();
    EXPECT_EQ(picker->Tag(), "combo");
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "P");
    picker->setValue("4009");
    picker->Dismiss();
    EXPECT_EQ(w->cboAccount->currentText(), "4009");
    ASSERT_TRUE(w->SaveCurrentRecord(false));
    EXPECT_EQ(Db::scalar(db(), "SELECT DefaultAccount FROM CInvoiceTemplates").toString(), "4009");

    DataFlexGridCore& grid = w->dgLines->core();
    w->dgLines->setRow(0);
    auto dropDown = [&](int col) { pressDropDown(w->dgLines, col); };
    dropDown(TL::AccountCol);
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "P");
    picker->setValue("4007");
    picker->Dismiss();
    grid.CommitCell();
    dropDown(TL::ClientCol);
    EXPECT_EQ(picker->Action(), 8);
    picker->setValue("BOLT");
    picker->Dismiss();
    grid.CommitCell();
    dropDown(TL::DateCol);
    EXPECT_EQ(picker->Action(), 1);
    picker->setValue(QDate(2024, 1, 20));
    picker->Dismiss();
    grid.CommitCell();
    ASSERT_TRUE(w->dgLines->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Account || ' ' || TemplateClient || ' ' || date([Date]) FROM CInvoiceLines").toString(),
              "4007 BOLT 2024-01-20");

    // A double click on the client cell shows that client; the template keeps its default client.
    QString shownClient;
    bool openFlag = false;
    whenShown("frmClients", [&](QWidget* f) {
        auto* form = static_cast<frmClients*>(f);
        shownClient = form->CurrentNumber();
        openFlag = w->ClientFormOpen;
        form->cmdClose->click();
    });
    w->dgLines->setCol(TL::ClientCol);
    w->dgLines->events().DblClick();
    EXPECT_EQ(shownClient, "BOLT");
    EXPECT_TRUE(openFlag);
    EXPECT_FALSE(w->ClientFormOpen);
    EXPECT_EQ(w->txtClient->text(), "ACME");
    EXPECT_EQ(w->cboClient->currentText(), "Acme Pty");

    // A code of no client: No keeps the old code; Yes adds the client through its form.
    prompt.answers = {MsgBox::No};
    typeCell(w, TL::ClientCol, "ZED");
    EXPECT_EQ(prompt.messages.last().text, TL::UnknownClientText);
    EXPECT_EQ(w->dgLines->ColumnValue(TL::ClientCol).toString(), "BOLT");
    QString added;
    whenShown("frmClients", [&](QWidget* f) {
        auto* form = static_cast<frmClients*>(f);
        added = form->CurrentNumber();
        form->cmdClose->click();
    });
    prompt.answers = {MsgBox::Yes};
    typeCell(w, TL::ClientCol, "Zed Co");
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(w->dgLines->ColumnValue(TL::ClientCol).toString(), added);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Name] FROM BClients WHERE [Number] = ?", {added}).toString(), "Zed Co");
    ASSERT_TRUE(w->dgLines->Commit());
    EXPECT_EQ(w->txtClient->text(), "ACME");
    // Every client of the template has its own template invoice.
    EXPECT_EQ(count("CInvoices WHERE TemplateNumber = 1"), 3);
}

// The Default Account box's arrow opens the account tree, and a second click on it closes the tree
// and does nothing more: the tree does not open again, the account stays.
TEST_F(InvoiceTemplatesScreenTest, TheAccountBoxsArrowClosesItsOpenTree)
{
    client("ACME", "Acme Pty");
    Db::exec(db(), "INSERT INTO CInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Rent', 'ACME', '4008')");
    frmInvoiceTemplates* w = screen("C");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    frmPicker* picker = GetPicker();
    QComboBox* box = w->cboAccount;
    const QPoint arrow(box->width() - 6, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(picker->isVisible()) << "the arrow opens the tree";
    ASSERT_EQ(picker->Action(), 2);
    UserInput::clickPast(picker, box, arrow);
    QTest::qWait(20);
    EXPECT_FALSE(picker->isVisible()) << "the tree opened again";
    EXPECT_EQ(box->currentText(), "4008");
    picker->Dismiss();
}

// The default client box: a name of no client, when left, may be added; No leaves the template
// without a default client and the focus goes on.
TEST_F(InvoiceTemplatesScreenTest, ADefaultClientOfNoClientMayBeAddedWhenTheBoxIsLeft)
{
    client("ACME", "Acme Pty");
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient) VALUES (1, 'Rent', 'ACME')");
    frmInvoiceTemplates* w = screen("D");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());
    // Enter moves on as Tab does.
    w->cboClient->setFocus();
    QTest::keyClick(w->cboClient->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(w->cboClient->hasFocus());
    EXPECT_TRUE(prompt.messages.isEmpty());

    prompt.answers = {MsgBox::No};
    QTest::keyClick(w->cboClient->lineEdit(), Qt::Key_Backspace); // no completion of what is typed next
    type(w->cboClient, "Nobody Ltd", w->cboAccount);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(prompt.messages[0].title, "Question");
    EXPECT_TRUE(w->cboAccount->hasFocus());
    EXPECT_EQ(w->cboClient->currentText(), "Nobody Ltd");
    EXPECT_TRUE(w->txtClient->text().isEmpty());
    EXPECT_FALSE(w->cmdClientDetails->isEnabled());
    ASSERT_TRUE(w->SaveCurrentRecord(false));
    EXPECT_EQ(Db::scalar(db(), "SELECT COALESCE(DefaultClient, '') FROM DInvoiceTemplates").toString(), "");

    whenShown("frmClients", [](QWidget* f) { static_cast<frmClients*>(f)->cmdClose->click(); });
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    type(w->cboClient, "Nobody Pty", w->cboAccount);
    ASSERT_EQ(prompt.messages.size(), 1);
    const QString code = Db::scalar(db(), "SELECT [Number] FROM BClients WHERE [Name] = 'Nobody Pty'").toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(w->txtClient->text(), code);
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());
    ASSERT_TRUE(w->SaveCurrentRecord(false));
    EXPECT_EQ(Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates").toString(), code);
}

// The default client's list, however it is opened (by F4 or its arrow, before or after typing):
// Return chooses the client the typing matches or the entry moved to with the arrow keys, and with
// nothing matched none; the template stores that client, or none for a name not added.
TEST_F(InvoiceTemplatesScreenTest, TheDefaultClientsListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    frmInvoiceTemplates* w = screen("D");
    int made = 0;
    for (const ClientListKeys::Case& c : ClientListKeys::Table()) {
        SCOPED_TRACE(c.name);
        prompt.texts = {QStringLiteral("Rent %1").arg(++made)};
        ASSERT_TRUE(UserInput::click(w->cmdAddNew));
        ASSERT_EQ(w->cboTemplates->currentText(), QStringLiteral("Rent %1").arg(made));
        const auto look = [&] {
            if (c.opened == ClientListKeys::Opened::ArrowThenTyped && c.typed == "harbour c") {
                EXPECT_TRUE(GridClicks::withPopup(w, w->cboClient->view()->window())
                                .save(testOutputDir() + "/frmInvoiceTemplates_default_client_list.png"));
            }
        };
        ASSERT_TRUE(ClientListKeys::drive(w->cboClient, c, look));
        EXPECT_EQ(w->cboClient->currentText(), c.shown);
        EXPECT_EQ(w->txtClient->text(), c.code);
        prompt.answers = {MsgBox::No}; // a name of no client is not added
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
        EXPECT_EQ(prompt.messages.size(), c.code.isEmpty() && !c.shown.isEmpty() ? 1 : 0);
        ASSERT_TRUE(w->SaveCurrentRecord(false));
        EXPECT_EQ(Db::scalar(db(), "SELECT COALESCE(DefaultClient, '') FROM DInvoiceTemplates WHERE Description = ?",
                             {w->cboTemplates->currentText()})
                      .toString(),
                  c.code);
        prompt.messages.clear();
        prompt.answers.clear();
    }
}

// A client begun in the client form (Client details, Add new) and given up again leaves the
// template's default client as it was; one kept and then deleted there leaves the template
// without a default client when the user moves on.
TEST_F(InvoiceTemplatesScreenTest, AClientGivenUpInTheClientFormLeavesTheTemplatesClient)
{
    ClientListKeys::AddClients(db());
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', 'WESTSI', '1002')");
    frmInvoiceTemplates* w = screen("D");
    ASSERT_EQ(w->cboTemplates->currentText(), "Office lease");
    ASSERT_EQ(w->cboClient->currentText(), "Westside Finance");
    const auto stored = [this] { return Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates WHERE [Number] = 2").toString(); };
    ClientFormDrops::RunTable(ClientFormDrops::ByDetailsButton(w, stored), "WESTSI", "Westside Finance", db(), prompt);
}

// The template's default client, also named by its line, given a new code in the client form
// opened by Client details: the template and its line show the client by the new code, and the
// template is left by the arrow and by closing without a word, it and its line naming it.
TEST_F(InvoiceTemplatesScreenTest, AClientsCodeChangedInTheClientFormIsTheTemplatesClient)
{
    client("ACME", "Acme Pty Ltd");
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', 'ACME', '1002')");
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2025-01-01', 'ACME', 2)");
    templateLine("D", 2, 11, "2025-02-10", 110);
    frmInvoiceTemplates* w = screen("D");
    ASSERT_EQ(w->cboTemplates->currentText(), "Office lease");
    ASSERT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
    const auto stored = [this] { return Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates WHERE [Number] = 2").toString(); };
    const auto line = [this] { return Db::scalar(db(), "SELECT TemplateClient FROM DInvoiceLines").toString(); };
    ClientFormDrops::CodeChanged(ClientFormDrops::ByDetailsButton(w, stored), "ACME", "Acme Pty Ltd", {"ACMEP", "ACMEQ"}, db(),
                                 prompt, [&](const QString& now) {
                                     EXPECT_EQ(line(), now);
                                     EXPECT_EQ(w->dgLines->innerGrid()->model()->index(0, TL::ClientCol).data().toString(), now)
                                         << "the line shows the client by its new code";
                                 });
    EXPECT_EQ(line(), "ACMEQ");
}

// A template's second line still being typed (its price typed, the row not left) when the client it
// names, also the template's default client and its first line's, is given a new code in the
// client form opened from the screen: by Client details clicked or by its key, by a double click on
// the default client, or by a double click on the line's client (the price typed before or after,
// the grid standing on the line). The line keeps what was typed and is saved without a word, it,
// the other line and the template naming the client by the new code.
TEST_F(InvoiceTemplatesScreenTest, ALineBeingTypedWhenItsClientsCodeChangesFromTheScreenIsSaved)
{
    enum class Way { DetailsClicked, DetailsKey, DefaultClientDoubleClicked, LineClientDoubleClicked };
    const struct {
        const char* name;
        Way way;
        bool typedFirst; // the price typed before the form opened, else after it closed
    } cases[] = {{"Client details clicked", Way::DetailsClicked, true},
                 {"Client details by its key", Way::DetailsKey, true},
                 {"a double click on the default client", Way::DefaultClientDoubleClicked, true},
                 {"a double click on the line's client", Way::LineClientDoubleClicked, true},
                 {"a double click on the line's client, the price typed after", Way::LineClientDoubleClicked, false}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("ACME%1").arg(++number);
        const QString now = code + 'P';
        client(code, QStringLiteral("Acme Pty %1").arg(number));
        Db::exec(db(), "DELETE FROM DInvoiceLines");
        Db::exec(db(), "DELETE FROM DInvoices");
        Db::exec(db(), "DELETE FROM DInvoiceTemplates");
        Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                       "VALUES (1, 'Office lease', ?, '1002')",
                 {code});
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2025-01-01', ?, 1)", {code});
        templateLine("D", 1, 11, "2025-02-10", 110);
        templateLine("D", 1, 12, "2025-03-10", 220);
        Db::exec(db(), "UPDATE DInvoiceLines SET TemplateClient = ?", {code});
        prompt.messages.clear();
        frmInvoiceTemplates* w = screen("D");
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        ASSERT_EQ(w->txtClient->text(), code);
        QTableView* grid = w->dgLines->innerGrid();
        const auto typePrice = [&] {
            GridClicks::clickCell(w->dgLines, 1, TL::PriceCol);
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            ASSERT_TRUE(UserInput::type("300"));
            ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
            ASSERT_TRUE(w->dgLines->isAncestorOf(QApplication::focusWidget())) << "the focus left the grid";
        };
        if (c.typedFirst) {
            typePrice();
            if (HasFatalFailure()) return;
        }

        // The client form: the code typed over, then OK.
        QPointer<frmClients> form;
        int row = -1, col = -1; // where the grid stands as the form opens
        if (c.way == Way::LineClientDoubleClicked) {
            // The form is shown modally by the double click.
            testing::AssertionResult changed = testing::AssertionFailure() << "no client form showed";
            form = ClientFormDrops::inModalForm(
                polls, [&] { GridClicks::doubleClick(grid->viewport(), GridClicks::cellRect(w->dgLines, 1, TL::ClientCol).center()); },
                [&](frmClients* shown) {
                    row = w->dgLines->Row();
                    col = w->dgLines->Col();
                    changed = ClientFormDrops::changeCode(shown, code, now);
                });
            ASSERT_TRUE(changed);
        } else {
            row = w->dgLines->Row();
            col = w->dgLines->Col();
            if (c.way == Way::DetailsClicked) ASSERT_TRUE(UserInput::click(w->cmdClientDetails));
            else if (c.way == Way::DetailsKey) ASSERT_TRUE(UserInput::accessKey(w->cmdClientDetails, Qt::Key_L));
            else GridClicks::doubleClick(w->cboClient->lineEdit(), w->cboClient->lineEdit()->rect().center());
            form = ClientFormDrops::shownForm();
            ASSERT_TRUE(ClientFormDrops::changeCode(form, code, now));
        }
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        EXPECT_EQ(row, 1);
        EXPECT_EQ(std::make_pair(w->dgLines->Row(), w->dgLines->Col()), std::make_pair(row, col)) << "the grid stands where it stood";
        if (!c.typedFirst) {
            typePrice();
            if (HasFatalFailure()) return;
        }

        // The row left for the default account: nothing said, the line as typed on the new code.
        ASSERT_TRUE(UserInput::click(w->cboAccount->lineEdit()));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(Db::scalar(db(), "SELECT group_concat(TemplateClient || '|' || printf('%.2f', Price) || '|' || "
                                   "printf('%.2f', TotalDue), ' ') FROM (SELECT * FROM DInvoiceLines ORDER BY LineNumber)")
                      .toString(),
                  QStringLiteral("%1|100.00|110.00 %1|300.00|330.00").arg(now));
        EXPECT_EQ(grid->model()->index(0, TL::ClientCol).data().toString(), now);
        EXPECT_EQ(grid->model()->index(1, TL::ClientCol).data().toString(), now);
        EXPECT_EQ(grid->model()->index(1, TL::PriceCol).data().toString(), "$300.00");
        EXPECT_EQ(Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates").toString(), now);
        EXPECT_EQ(w->txtClient->text(), now);
        QApplication::processEvents();
        shot(w, QStringLiteral("frmInvoiceTemplates_line_after_code_%1.png").arg(now));
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        delete w;
    }
}

// The template's default client, also named by its line, given another code by another user while
// the client form opened by Client details stands on it: the form says so and closes, and the
// template and its line show the client by the code it has now, the template left without a word.
TEST_F(InvoiceTemplatesScreenTest, AClientsCodeChangedByAnotherUserIsTheTemplatesClient)
{
    client("ACME", "Acme Pty Ltd");
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', 'ACME', '1002')");
    templateLine("D", 2, 11, "2025-02-10", 110);
    frmInvoiceTemplates* w = screen("D");
    ASSERT_EQ(w->cboTemplates->currentText(), "Office lease");
    const auto stored = [this] { return Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates WHERE [Number] = 2").toString(); };
    ClientFormDrops::RecodedByAnotherUser(ClientFormDrops::ByDetailsButton(w, stored), "ACME", "Acme Pty Ltd", "ACME2", db(), prompt,
                                          [&](const QString& now) {
                                              EXPECT_EQ(w->dgLines->innerGrid()->model()->index(0, TL::ClientCol).data().toString(), now)
                                                  << "the line shows the client by its new code";
                                          });
    EXPECT_EQ(Db::scalar(db(), "SELECT TemplateClient FROM DInvoiceLines").toString(), "ACME2");
}

// Another user gives a client another code while the templates are open: the template that names
// it as its default client, gone to by the navigator's arrows or chosen from the template list,
// shows the client's name under its new code with the details button enabled, in both ledgers
// (Default Client, Default Supplier), also when the arrow passes a template the other user deleted
// to the next one of that client; a template whose default client is a code no client has shows
// none, its details button greyed.
TEST_F(InvoiceTemplatesScreenTest, ATemplateGoneToShowsItsClientAfterAnotherUserChangedItsCode)
{
    client("FENCE", "100% Fencing");
    client("ACME", "Acme Pty Ltd");
    const QStringList names = {"Fence repairs", "Office lease", "Old rent", "Shop lease", "Yard lease", "Shed lease"};
    for (const char* letter : {"D", "C"})
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                         "VALUES (1, ?, 'FENCE', '1002'), (2, ?, 'ACME', '1002'), (3, ?, 'GONE', '1002'), "
                         "(4, ?, 'ACME', '1002'), (5, ?, 'ACME', '1002'), (6, ?, 'ACME', '1002')")
                     .arg(letter),
                 {names[0], names[1], names[2], names[3], names[4], names[5]});
    const auto open = [this, names](const QString& letter, bool byList) {
        return [this, names, letter, byList] {
            frmInvoiceTemplates* w = screen(letter);
            ClientCodeGone::MovedTo m = byList ? ClientCodeGone::Listed(w, names) : ClientCodeGone::Arrows(w);
            m.removeFourth = [letter](QSqlDatabase theirs) {
                const auto ledger = letter == "C" ? InvoiceLedger::Ledger::Creditors : InvoiceLedger::Ledger::Debtors;
                const qint64 fourth =
                    ClientCodeGone::FourthOf(theirs, QString("SELECT * FROM %1 ORDER BY rowid").arg(TemplateStore::Table(ledger)));
                TemplateStore::Delete(theirs, ledger, fourth, env().UserName());
            };
            return m;
        };
    };
    ClientCodeGone::RunMovedTo({{"debtors, the arrows", open("D", false)},
                                {"debtors, the template list", open("D", true)},
                                {"creditors, the arrows", open("C", false)},
                                {"creditors, the template list", open("C", true)}},
                               "FENCE", "100% Fencing", "ACME", "Acme Pty Ltd", db(), prompt, "client_recoded_templates");
}

// A default client retyped on a template is checked again as the template is written: when another
// user has given that client another code meanwhile, the save is refused with a message and nothing
// is written; the box takes the client's code now, and the next try stores that. A default client
// the user did not retype is written as it is stored, whatever became of it, the account typed
// beside it written.
TEST_F(InvoiceTemplatesScreenTest, ATemplatesRetypedDefaultClientIsCheckedAgainAsTheTemplateIsWritten)
{
    client("ACME", "Acme Pty Ltd");
    client("BETA", "Beta Traders");
    const auto open = [this](const QString& stored) {
        Db::exec(db(), "DELETE FROM DInvoiceTemplates");
        Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                       "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', ?, '1002')",
                 {stored});
        frmInvoiceTemplates* w = screen("D");
        const auto client = [this] { return Db::scalar(db(), "SELECT DefaultClient FROM DInvoiceTemplates WHERE [Number] = 2").toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, client)};
    };
    ClientCodeGone::RunTable([&] { return open("BETA"); }, "BETA", "ACME", "Acme Pty Ltd", db(), prompt, "client_gone_templates");
    if (HasFatalFailure()) return;

    const auto account = [](QWidget* window) {
        ASSERT_TRUE(UserInput::click(static_cast<frmInvoiceTemplates*>(window)->cboAccount->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type("1001"));
    };
    const auto accountWritten = [this] {
        return Db::scalar(db(), "SELECT DefaultAccount FROM DInvoiceTemplates WHERE [Number] = 2").toString() == "1001";
    };
    ClientCodeGone::RunUntouched(open, "ACME", account, accountWritten, db(), prompt);
}

// A template line's client, typed over the stored one or on a new line, is checked again as the
// line is written: when another user has given that client another code meanwhile (stored before
// the line is left, or being saved as it is left), the line is refused with a message and nothing
// is written: no line, no template invoice for the code given up, no line number taken. The cell
// keeps the code typed; the client's code now, typed, is written with the line and its template
// invoice. A line whose client the user did not change is written as it is stored, a code no
// client has included.
TEST_F(InvoiceTemplatesScreenTest, ATemplateLinesClientIsCheckedAgainAsTheLineIsWritten)
{
    client("ACME", "Acme Pty Ltd");
    client("BETA", "Beta Traders");
    const struct {
        const char* name;
        bool newLine; // a line added, else the stored line typed over
        ClientCodeGone::Meanwhile other;
    } cases[] = {{"the stored line's client typed over, then the arrow", false, ClientCodeGone::Meanwhile::Stored},
                 {"a new line's client typed, then the arrow while the other user's change is being saved", true,
                  ClientCodeGone::Meanwhile::BeingSaved}};
    const auto lines = [this] { return Db::scalar(db(), "SELECT GROUP_CONCAT(TemplateClient, ' ') FROM DInvoiceLines").toString(); };
    const auto invoicesOf = [this](const QString& code) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM DInvoices WHERE TemplateNumber = 2 AND Client = ?", {code}).toInt();
    };
    const auto lineCounter = [this] { return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoiceLine'").toInt(); };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoTemplates();
        frmInvoiceTemplates* w = screen("D");
        ASSERT_EQ(w->adoSource->Caption(), " template 2 of 2");
        QTableView* grid = w->dgLines->innerGrid();
        int row = 0;
        if (c.newLine) {
            ASSERT_TRUE(UserInput::click(w->cmdAddLine));
            row = 1;
        }
        const int counter = lineCounter();
        ASSERT_TRUE(typeOver(w, row, TL::ClientCol, "BETA"));
        prompt.messages.clear();
        {
            std::optional<AnotherUserSaving> saving;
            ClientCodeGone::ChangeCode(db(), "BETA", "BETA2", c.other, saving);
            ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
            if (saving) {
                EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
            }
        }
        ClientCodeGone::Refused(prompt, "BETA", w->windowTitle());
        if (HasFatalFailure()) return;
        EXPECT_EQ(w->adoSource->Caption(), " template 2 of 2") << "the template was left";
        EXPECT_EQ(lines(), "ACME") << "a line was written";
        EXPECT_EQ(invoicesOf("BETA") + invoicesOf("BETA2"), 0) << "a template invoice was made";
        EXPECT_EQ(lineCounter(), counter) << "a line number was taken";
        EXPECT_EQ(grid->model()->index(row, TL::ClientCol).data().toString(), "ACME") << "the line's client as stored";
        EXPECT_TRUE(withMessage(w, prompt.messages[0]).save(QStringLiteral("%1/client_gone_template_line_%2.png").arg(testOutputDir()).arg(++number)));

        // The client's code now, typed, is written: the line and its template invoice name it.
        prompt.messages.clear();
        ASSERT_TRUE(typeOver(w, row, TL::ClientCol, "BETA2"));
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(w->adoSource->Caption(), " template 1 of 2");
        EXPECT_EQ(lines(), c.newLine ? "ACME BETA2" : "BETA2");
        EXPECT_EQ(invoicesOf("BETA2"), 1);
        delete w;
        ClientRules::ChangeCode(db(), "BETA2", "BETA");
    }
    if (HasFatalFailure()) return;

    // The stored line names a code no client has; its quantity is typed over.
    Db::exec(db(), "DELETE FROM DInvoiceLines");
    Db::exec(db(), "UPDATE DInvoices SET Client = 'GONE' WHERE [Number] = 50");
    templateLine("D", 2, 11, "2025-02-10", 110);
    Db::exec(db(), "UPDATE DInvoiceLines SET TemplateClient = 'GONE'");
    frmInvoiceTemplates* w = screen("D");
    prompt.messages.clear();
    ASSERT_TRUE(typeOver(w, 0, TL::QtyCol, "2"));
    ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(w->adoSource->Caption(), " template 1 of 2");
    EXPECT_EQ(Db::scalar(db(), "SELECT TemplateClient || ' ' || Quantity || ' ' || InvoiceNumber FROM DInvoiceLines").toString(),
              "GONE 2.0 50");
}

// A line's client typed over, and its price, then another user gives that client another code
// (stored before the user leaves, or still being saved as they do): the way out is refused with the
// message once, nothing is written, and the client cell shows the line's client as stored (a new
// line's, the template's client it was given). The same way out again stores the line with the
// price typed and that client, without a word: the navigator's arrow, Esc in the cell, the close
// box, the arrow key to the next line.
TEST_F(InvoiceTemplatesScreenTest, ATemplateLinesClientRefusedShowsTheStoredClientAndTheNextWayOutStoresTheLine)
{
    client("ACME", "Acme Pty Ltd");
    client("BETA", "Beta Traders");
    enum class Way { Navigator, Escape, CloseBox, ArrowKey };
    const struct {
        const char* name;
        Way way;
        bool newLine; // a line added, else the first stored line typed over
        ClientCodeGone::Meanwhile other = ClientCodeGone::Meanwhile::Stored;
    } cases[] = {
        {"the stored line, the navigator's arrow", Way::Navigator, false},
        {"the stored line, Esc in the cell", Way::Escape, false},
        {"the stored line, the close box", Way::CloseBox, false},
        {"the stored line, the arrow key to the next line", Way::ArrowKey, false},
        {"the stored line, Esc while the other user's change is being saved", Way::Escape, false,
         ClientCodeGone::Meanwhile::BeingSaved},
        {"a new line, the navigator's arrow while the other user's change is being saved", Way::Navigator, true,
         ClientCodeGone::Meanwhile::BeingSaved},
        {"a new line, the close box", Way::CloseBox, true},
    };
    // The stored lines, 11 and 12 first, then a line added.
    const auto stored = [this] {
        return Db::scalar(db(), "SELECT GROUP_CONCAT(TemplateClient || ' ' || Price || ' ' || InvoiceNumber, ', ') FROM "
                                "(SELECT * FROM DInvoiceLines ORDER BY LineNumber NOT IN (11, 12), LineNumber)")
            .toString();
    };
    const auto invoicesOf = [this](const QString& code) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM DInvoices WHERE Client = ?", {code}).toInt();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoTemplates();
        templateLine("D", 2, 12, "2025-03-10", 110);
        const QString before = stored();
        ASSERT_EQ(before, "ACME 100.0 50, ACME 100.0 50");
        frmInvoiceTemplates* w = screen("D");
        QPointer<QWidget> window(w);
        ASSERT_EQ(w->adoSource->Caption(), " template 2 of 2");
        QTableView* grid = w->dgLines->innerGrid();
        int row = 0;
        if (c.newLine) {
            ASSERT_TRUE(UserInput::click(w->cmdAddLine));
            row = 2;
        }
        ASSERT_TRUE(typeOver(w, row, TL::PriceCol, "200"));
        ASSERT_TRUE(typeOver(w, row, TL::ClientCol, "BETA"));
        const QString title = w->windowTitle();
        const auto leave = [&] {
            switch (c.way) {
            case Way::Navigator: ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious)); break;
            case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
            case Way::CloseBox: ClientFormDrops::closeBox(w); break;
            case Way::ArrowKey: ASSERT_TRUE(UserInput::key(Qt::Key_Down)); break;
            }
        };
        prompt.messages.clear();
        ClientCodeGone::ChangeCodeWhile(db(), "BETA", "BETA2", c.other, leave);
        if (HasFatalFailure()) return;
        ClientCodeGone::Refused(prompt, "BETA", title);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(window && window->isVisible()) << "the window closed";
        EXPECT_EQ(w->adoSource->Caption(), " template 2 of 2") << "the template was left";
        EXPECT_EQ(grid->currentIndex().row(), row) << "the line was left";
        EXPECT_EQ(stored(), before) << "a line was written";
        EXPECT_EQ(invoicesOf("BETA") + invoicesOf("BETA2"), 0) << "a template invoice was made";
        EXPECT_EQ(grid->model()->index(row, TL::ClientCol).data().toString(), "ACME") << "the line's client as stored";
        EXPECT_EQ(grid->model()->index(row, TL::PriceCol).data().toString(), "$200.00") << "the price typed is kept";

        // The same way out again stores the line, its price and its client as stored, without a word.
        prompt.messages.clear();
        leave();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        switch (c.way) {
        case Way::Navigator: EXPECT_EQ(w->adoSource->Caption(), " template 1 of 2") << "the template was not left"; break;
        case Way::Escape:
        case Way::CloseBox: EXPECT_TRUE(closes(window)) << "the window does not close"; break;
        case Way::ArrowKey: EXPECT_EQ(grid->currentIndex().row(), row + 1) << "the line was not left"; break;
        }
        EXPECT_EQ(stored(), c.newLine ? before + ", ACME 200.0 50" : "ACME 200.0 50, ACME 100.0 50");
        EXPECT_EQ(invoicesOf("BETA") + invoicesOf("BETA2"), 0) << "a template invoice was made";
        delete window.data();
        ClientRules::ChangeCode(db(), "BETA2", "BETA");
        prompt.messages.clear();
    }
}

// A date that is no date typed into a template's line is refused as the window is closed; the line
// is then deleted by its access key. Every way out works at once from then on, with no word, and
// stores nothing more: the deleted line took the edit refused along. The template's other line, if
// it has one, stays as stored. The program's own message window answers, as the user sees it.
TEST_F(InvoiceTemplatesScreenTest, EveryWayOutWorksAfterTheLineWhoseEditWasRefusedIsDeleted)
{
    enum class Way { Escape, CloseBox, Navigator, AddNew, AddLine };
    const struct {
        const char* name;
        Way way;
        const char* letter;
        bool twoLines; // the template has a second line, after the one deleted
    } cases[] = {
        {"Esc", Way::Escape, "D", false},
        {"the close box or Alt+F4", Way::CloseBox, "D", false},
        {"the navigator's arrow", Way::Navigator, "D", false},
        {"Add new", Way::AddNew, "D", false},
        {"Add line", Way::AddLine, "D", false},
        {"the close box of the creditor templates", Way::CloseBox, "C", false},
        {"the close box, a second line left", Way::CloseBox, "D", true},
        {"the navigator's arrow, a second line left", Way::Navigator, "D", true},
    };
    client("ACME", "Acme Pty Ltd");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << ", " << c.name);
        const QString t = c.letter;
        for (const char* table : {"InvoiceTemplates", "InvoiceLines", "Invoices"}) Db::exec(db(), "DELETE FROM " + t + table);
        Db::exec(db(), QString("INSERT INTO %1InvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                               "VALUES (1, 'Shop lease', '', '1002'), (2, 'Office lease', 'ACME', '1002')")
                           .arg(t));
        Db::exec(db(), QString("INSERT INTO %1Invoices ([Number], [Date], Client, TemplateNumber) VALUES (50, '2025-01-01', 'ACME', 2)").arg(t));
        templateLine(t, 2, 11, "2025-02-10", 110);
        if (c.twoLines) templateLine(t, 2, 12, "2025-03-10", 220);
        const QStringList tables = {t + "InvoiceTemplates", t + "InvoiceLines", t + "Invoices"};
        const auto linesStored = [&] { return Db::scalar(db(), QString("SELECT COUNT(*) FROM %1InvoiceLines").arg(t)).toInt(); };

        frmInvoiceTemplates* w = screen(t);
        QPointer<QWidget> window(w);
        ASSERT_EQ(w->adoSource->Caption(), " template 2 of 2");
        RefusedLineDeleted::TypeCloseAndDelete(services, polls, w, w->dgLines, 0, TL::DateCol, "31/02/2026", w->cmdDeleteLine, Qt::Key_D);
        if (HasFatalFailure()) return;
        ASSERT_EQ(linesStored(), c.twoLines ? 1 : 0) << "the line was not deleted";
        const QStringList after = DumpTables(db(), tables);
        if (c.twoLines) {
            ASSERT_EQ(Db::scalar(db(), QString("SELECT LineNumber || ' ' || [Date] || ' ' || TotalDue FROM %1InvoiceLines").arg(t)).toString(),
                      "12 2025-03-10 220.0");
        }

        {
            ProgramMessages messages(services, polls, QMessageBox::Ok);
            switch (c.way) {
            case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
            case Way::CloseBox: ClientFormDrops::closeBox(w); break;
            case Way::Navigator: ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious)); break;
            case Way::AddNew: ASSERT_TRUE(UserInput::click(w->cmdAddNew)); break;
            case Way::AddLine: ASSERT_TRUE(UserInput::click(w->cmdAddLine)); break;
            }
            QApplication::processEvents();
            EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).text.toStdString();
            // Add new asks the new template's name (given up here); no other way opens a window.
            EXPECT_EQ(messages.opened.size(), c.way == Way::AddNew ? 1 : 0) << messages.opened.join(", ").toStdString();
        }
        switch (c.way) {
        case Way::Escape:
        case Way::CloseBox: EXPECT_TRUE(closes(window)) << "the window stays"; break;
        case Way::Navigator: EXPECT_EQ(w->adoSource->Caption(), " template 1 of 2") << "the template was not left"; break;
        case Way::AddNew: EXPECT_EQ(w->adoSource->Caption(), " template 2 of 2"); break;
        case Way::AddLine:
            EXPECT_TRUE(w->dgLines->core().isNewRow()) << "no line was added";
            EXPECT_EQ(w->dgLines->innerGrid()->model()->rowCount(), 1);
            break;
        }
        EXPECT_EQ(DumpTables(db(), tables), after) << "stored";
        delete window.data();
    }
}

// A template line's GST rate is its account's: a new line on the template's GST-free account 1002
// charges none, and the account typed over to 1001 gives it 10 %, worked into its total.
TEST_F(InvoiceTemplatesScreenTest, ALineTakesTheGstRateOfItsAccount)
{
    client("ACME", "Acme Pty");
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Books', 'ACME', '1002')");
    frmInvoiceTemplates* w = screen("D");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    ASSERT_EQ(w->cboAccount->currentText(), "1002");
    ASSERT_TRUE(UserInput::click(w->cmdAddLine));
    QTableView* grid = w->dgLines->innerGrid();
    const auto enter = [&](int col, const QString& text) {
        ASSERT_TRUE(UserInput::clickCell(grid, 0, col));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(text));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    };
    const auto shown = [&](int col) { return grid->model()->index(0, col).data().toString(); };
    EXPECT_EQ(shown(TL::RateCol), "0%");
    enter(TL::PriceCol, "100");
    EXPECT_EQ(shown(TL::TotalCol), "$100.00");
    enter(TL::AccountCol, "1001");
    EXPECT_EQ(shown(TL::RateCol), "10%");
    EXPECT_EQ(shown(TL::TotalCol), "$110.00");
    EXPECT_EQ(shown(TL::StillDueCol), "$110.00");
    ASSERT_TRUE(w->dgLines->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Account || ' ' || Tax || ' ' || TotalDue FROM DInvoiceLines").toString(), "1001 0.1 110.0");
}

// Another user changes the template's default account, or renames it, while this user types
// another: the save is refused with the grids' message alone, the template shows what is stored,
// and the next save writes nothing over it.
TEST_F(InvoiceTemplatesScreenTest, ATemplateAnotherUserChangedMeanwhileIsNotWrittenOver)
{
    const struct {
        const char* name;
        const char* other;
        bool account; // the account typed, else the name
    } cases[] = {{"the default account", "UPDATE DInvoiceTemplates SET DefaultAccount = '4001'", true},
                 {"the name", "UPDATE DInvoiceTemplates SET Description = 'Their rent'", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "DELETE FROM DInvoiceTemplates");
        Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultAccount) VALUES (1, 'Rent', '4008')");
        prompt.messages.clear();
        frmInvoiceTemplates* w = screen("D");
        ASSERT_EQ(w->adoSource->Caption(), " template 1 of 1");
        QLineEdit* box = c.account ? w->cboAccount->lineEdit() : w->cboTemplates->lineEdit();
        ASSERT_TRUE(UserInput::click(box));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(c.account ? "4002" : "Our rent"));
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), c.other);
        }
        const auto stored = [&] {
            return Db::scalar(db(), "SELECT Description || '|' || DefaultAccount FROM DInvoiceTemplates").toString();
        };
        const QString theirs = stored();
        EXPECT_FALSE(w->SaveCurrentRecord(false));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(w->cboTemplates->currentText() + '|' + w->cboAccount->currentText(), theirs);
        // Nothing is pending: the next save is quiet and leaves theirs.
        EXPECT_TRUE(w->SaveCurrentRecord(false));
        EXPECT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(stored(), theirs);
        EXPECT_TRUE(w->close());
    }
}
