#include "InvoicesScreenFixture.h"
#include "StatementsSent.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "invoices/InvoiceLineCredit.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmPayment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>

// The payment dialog as its owners drive it: made by name, given a ledger letter and an option,
// filled while answering ChangeOption, confirmed by the user.
class PaymentDialogTest : public InvoicesScreenFixture {
protected:
    frmPayment* dialog(const QString& table)
    {
        auto* p = make<frmPayment>("frmPayment");
        p->setProperty("Table", table);
        // The owner lists two lines when the selected lines are asked for.
        QObject::connect(p, &frmPayment::ChangeOption, p, [p](int index) {
            if (index != 0) return;
            for (const auto& [description, due] : {std::pair{"Widgets", "$10.00"}, std::pair{"Freight", "$5.00"}}) {
                auto* item = new QTreeWidgetItem(p->Lines, {"04/03/2025", description, due});
                item->setCheckState(0, Qt::Unchecked);
            }
            p->Amount->setText("0");
        });
        return p;
    }
    void chooseType(frmPayment* p, const QString& type)
    {
        p->PaymentType_DropDown();
        p->PaymentType->setCurrentIndex(p->PaymentType->findText(type));
    }
};

TEST_F(PaymentDialogTest, ConfirmChecksTheTypeTheDateAndTheAmount)
{
    frmPayment* p = dialog("D");
    QSignalSpy confirmed(p, &frmPayment::Confirmed);
    p->setProperty("PaymentOption", 1);
    p->PaymentDate->setText("31/02/2024");
    p->Amount->setText("$12.00");
    show(p);
    p->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You must select a payment type.");
    EXPECT_EQ(prompt.messages[0].title, "Error");
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Exclamation);
    chooseType(p, "Cash");
    p->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].title, "Date");
    p->PaymentDate->setText("29/02/2024");
    p->Amount->setText("twelve");
    p->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 3);
    EXPECT_EQ(prompt.messages[2].text, "The amount you have entered is not a valid amount.");
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->PaymentDate->text(), "29/02/2024"); // entries kept
    EXPECT_EQ(p->PaymentType->currentText(), "Cash");

    // An owner that cancels gets the dialog back as it was; otherwise it is reset and hidden.
    p->Amount->setText("$12.00");
    bool keep = true;
    QObject::connect(p, &frmPayment::Confirmed, p, [&](bool& Cancel) {
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->property("PaymentOption").toInt(), 1);
        Cancel = keep;
    });
    p->cmdConfirm->click();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->Amount->text(), "$12.00");
    keep = false;
    QSignalSpy cleared(p, &frmPayment::Cleared);
    p->cmdConfirm->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(p->Amount->text(), "");
    EXPECT_EQ(p->PaymentType->currentIndex(), -1);
    EXPECT_FALSE(p->optionPayment[1]->isChecked());
    EXPECT_EQ(p->property("PaymentOption").toInt(), 1);
}

TEST_F(PaymentDialogTest, ChequesOfCreditorsAndDebtors)
{
    // A cheque payment made earlier (a cheque received does not count for our next number).
    Db::exec(db(), "INSERT INTO BTransactions ([Number], Payment, PaymentType, PaymentNumber, ChequeName, ChequeBank, ChequeBSB, "
                   "ChequeAccount, [Timestamp]) VALUES (1, 1, 'Cheque', '1041', 'O\"Brien', 'NAB', '082-001', '1234', "
                   "'2025-01-01 10:00:00')");
    frmPayment* c = dialog("creditors");
    EXPECT_EQ(c->property("Table").toString(), "C");
    EXPECT_TRUE(c->chkCheque->isEnabled());
    c->setProperty("PaymentOption", 1);
    show(c);
    EXPECT_FALSE(c->ChequeName->isEnabled());
    chooseType(c, "Cheque");
    EXPECT_EQ(c->PaymentNumber->text(), "1042");
    EXPECT_EQ(UserInput::shownText(c->Label6->text()), "Cheque number");
    EXPECT_TRUE(c->ChequeName->isEnabled());
    // A payee used before is completed and brings the particulars of the latest cheque written
    // to it; a deleted letter is not completed again.
    c->ChequeName->setFocus();
    QTest::keyClicks(c->ChequeName, "o");
    EXPECT_EQ(c->ChequeName->text(), "O\"Brien");
    EXPECT_EQ(c->ChequeName->selectedText(), "\"Brien");
    QTest::keyClick(c->ChequeName, Qt::Key_Backspace);
    QTest::keyClick(c->ChequeName, Qt::Key_Backspace);
    EXPECT_EQ(c->ChequeName->text(), "");
    QTest::keyClicks(c->ChequeName, "O\"B");
    EXPECT_EQ(c->ChequeName->text(), "O\"Brien");
    QTest::keyClick(c->ChequeName, Qt::Key_Return);
    EXPECT_FALSE(c->ChequeName->hasFocus());
    EXPECT_EQ(c->ChequeBank->currentText(), "NAB");
    EXPECT_EQ(c->ChequeBSB->text(), "082-001");
    EXPECT_EQ(c->ChequeAccount->text(), "1234");
    chooseType(c, "Cash");
    EXPECT_EQ(c->PaymentNumber->text(), "");
    EXPECT_EQ(UserInput::shownText(c->Label6->text()), "Payment reference number");
    EXPECT_FALSE(c->ChequeName->isEnabled());

    frmPayment* d = dialog("D");
    d->setProperty("PaymentOption", 1);
    show(d);
    d->PaymentNumber->setText("99");
    chooseType(d, "Cheque");
    EXPECT_EQ(d->PaymentNumber->text(), "");
    EXPECT_EQ(UserInput::shownText(d->Label6->text()), "Cheque number");
    EXPECT_FALSE(d->chkCheque->isEnabled());
}

// The payee typed into the cheque's name is completed from the payees of the cashbook read once
// while the box has the focus, whatever the number of keys; a payee stored meanwhile is offered
// once the box is left and typed into again.
TEST_F(PaymentDialogTest, TheChequesPayeeIsCompletedFromOneReadingOfThePayeesWhileTheBoxHasTheFocus)
{
    using namespace UserInput;
    const auto payee = [&](int number, const QString& name) {
        Db::exec(db(), "INSERT INTO BTransactions ([Number], Payment, PaymentType, PaymentNumber, ChequeName, [Timestamp]) "
                       "VALUES (?, 1, 'Cheque', ?, ?, '2025-01-01 10:00:00')",
                 {number, QString::number(1040 + number), name});
    };
    payee(1, "Harbour Lights");
    payee(2, "Hammond Bros");
    frmPayment* c = dialog("creditors");
    c->setProperty("PaymentOption", 1);
    show(c);
    chooseType(c, "Cheque");
    ASSERT_TRUE(takesKeys(c));
    const auto readings = [](const QStringList& sent) {
        return int(std::count_if(sent.begin(), sent.end(), [](const QString& sql) { return sql.contains("ChequeName from BTransactions"); }));
    };
    const struct {
        const char* keys;
        const char* shown;
        const char* selected;
    } visits[] = {{"harb", "Harbour Lights", "our Lights"}, {"Hamm", "Hammond Bros", "ond Bros"}, {"Ho", "Hoyts Cinemas", "yts Cinemas"}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.keys);
        if (QString(v.keys) == "Ho") payee(3, "Hoyts Cinemas"); // stored while the box was left
        ASSERT_TRUE(click(c->ChequeName));
        ASSERT_TRUE(keysGoInto(c->ChequeName));
        ASSERT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(key(Qt::Key_Delete));
        const QStringList sent = StatementsSent(db(), [&] { EXPECT_TRUE(UserInput::type(QString::fromUtf8(v.keys))); });
        EXPECT_EQ(c->ChequeName->text(), v.shown);
        EXPECT_EQ(c->ChequeName->selectedText(), v.selected);
        EXPECT_EQ(readings(sent), 1) << sent.join("\n").toStdString();
        ASSERT_TRUE(key(Qt::Key_Tab));
        EXPECT_FALSE(c->ChequeName->hasFocus());
    }
}

// A text that names no ledger is refused with a message, never taken for either ledger: the dialog
// keeps the ledger it had and the cheque box that goes with it.
TEST_F(PaymentDialogTest, ATextOfNoLedgerIsRefusedAndTheLedgerKept)
{
    frmPayment* c = dialog("C");
    ASSERT_TRUE(prompt.messages.isEmpty());
    c->setProperty("Table", "B");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "\"B\" is not a ledger letter.");
    EXPECT_EQ(c->property("Table").toString(), "C");
    EXPECT_TRUE(c->chkCheque->isEnabled());
}

TEST_F(PaymentDialogTest, TickedLinesMakeTheAmountAndTheBottomEdgeStays)
{
    frmPayment* p = dialog("D");
    QSignalSpy changes(p, &frmPayment::ChangeOption);
    p->setProperty("PaymentOption", 1);
    p->PaymentDate->setText("04/03/2025");
    // Shown with room above it on the screen for the lines it grows by (the screen fit keeps a
    // window from opening past the screen's edges).
    p->move(200, 400);
    show(p);
    shot(p, "frmPayment_whole.png");
    const int bottom = p->frameGeometry().bottom();
    p->optionPayment[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(p->property("PaymentOption").toInt(), 0);
    ASSERT_EQ(p->Lines->topLevelItemCount(), 2);
    EXPECT_TRUE(p->Lines->isVisible());
    EXPECT_EQ(p->frameGeometry().bottom(), bottom);
    p->optionPayment[0]->click(); // the option chosen already: nothing changes
    EXPECT_EQ(changes.count(), 2);

    p->Lines->topLevelItem(0)->setCheckState(0, Qt::Checked);
    p->Lines->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(p->Amount->text(), "$15.00");
    p->Lines->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(p->Amount->text(), "$5.00");
    shot(p, "frmPayment_lines.png");

    p->cmdExplain->click();
    EXPECT_FALSE(p->Details->isVisible());
    EXPECT_TRUE(p->Label3->isVisible());
    p->cmdExplain->click();
    EXPECT_TRUE(p->Details->isVisible());
    EXPECT_TRUE(p->Lines->isVisible());

    p->Amount->setFocus();
    p->Amount->setText("");
    p->PaymentDate->setFocus();
    EXPECT_EQ(p->Amount->text(), "$0.00");

    p->cmdCancel->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->property("PaymentOption").toInt(), 1);
    EXPECT_EQ(p->Lines->topLevelItemCount(), 2); // the reset leaves the list
}

// The credit dialog with its owner's two handlers, as the invoice screen wires them: Change
// explains and proposes, Confirmed posts the credit and the screen then re-reads its lines.
class CreditDialogTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                       "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) "
                       "VALUES (500, 77, '2025-01-10', '2025-01-10', 'Widgets', '1001', 3, 10, 0.1, 1, 33, 33)");
        r = make<frmInvoiceReverse>("frmInvoiceReverse");
        QObject::connect(r, &frmInvoiceReverse::Change, r, [this] {
            const InvoiceLineCredit::Line line = InvoiceLineCredit::ReadLine(db(), InvoiceLedger::Ledger::Debtors, 500);
            r->Info->setText(InvoiceLineCredit::InfoText(line));
            const InvoiceLineCredit::Proposal p = InvoiceLineCredit::Propose(line, r->Quantity->text(), r->MaxQuantity);
            if (!p.changed) return;
            if (r->Quantity->text() != p.quantity) r->Quantity->setText(p.quantity);
            r->Amount->setText(p.amount);
        });
        QObject::connect(r, &frmInvoiceReverse::Confirmed, r, [this](bool&) {
            InvoiceLineCredit::Post(db(), InvoiceLedger::Ledger::Debtors, 500, r->Quantity->text(), r->Amount->text(), services.now());
        });
        r->MaxQuantity = 3;
        r->MaxAmount = 33;
    }
    frmInvoiceReverse* r = nullptr;
};

TEST_F(CreditDialogTest, ChecksThenPostsTheCredit)
{
    r->Quantity->setText("3");
    r->Amount->setText("$33.00");
    show(r);
    EXPECT_EQ(r->Info->text(), "This line item has not been paid, no credit note will be created.");
    r->Amount->setText("40");
    r->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The maximum amount that can be credited for this line item is $33.00.");
    EXPECT_EQ(prompt.messages[0].title, "Notice");
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Information);
    r->Quantity->setText("0");
    r->Amount->setText("$11.00");
    r->cmdConfirm->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, "The quantity must be positive.");
    EXPECT_TRUE(r->isVisible());

    r->Quantity->setText("5");
    EXPECT_EQ(r->Quantity->text(), "3");
    EXPECT_EQ(r->Amount->text(), "$33.00");
    r->Quantity->setText("1");
    EXPECT_EQ(r->Amount->text(), "$11.00");
    shot(r, "frmInvoiceReverse.png");
    QSignalSpy cleared(r, &frmInvoiceReverse::Cleared);
    r->cmdConfirm->click();
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(r->Quantity->text(), "0");
    EXPECT_EQ(r->Info->text(), "");
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT TotalDue FROM DInvoiceLines WHERE Credit <> 0").toDouble(), -11);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines WHERE LineNumber = 500").toDouble(), 22);
}

TEST_F(CreditDialogTest, AnotherWindowResetsTheDialog)
{
    r->Quantity->setText("2");
    show(r);
    clickElsewhere();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r->isVisible(); }));
    EXPECT_EQ(r->Quantity->text(), "0");
    EXPECT_EQ(r->Amount->text(), "0");
    EXPECT_EQ(count("DInvoiceLines"), 1);
}
