/*
 * Tests the invoice screen's line grid, credits and payments against invoice 7 of client ACME,
 * whose lines are written straight into the database before the screen opens. SetUp adds the
 * invoice with no lines, line() adds each line, and open() creates the screen for the debtor ("D")
 * or supplier ("C") tables. The tests then act through the screen and check its prompts, dialogs,
 * displayed cells and stored rows. Answers to message boxes are queued in prompt.answers, and each
 * dialog's handler is registered with whenShown before the action that shows it.
 */
#include "Patience.h"
#include "InvoicesScreenFixture.h"
#include "UserInput.h"

#include "accounts/screens/RegisterAccounts.h"
#include "cashbook/screens/RegisterCashbook.h"
#include "cashbook/screens/frmSimilar.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoicePayment.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmPayment.h"

#include <QAbstractItemModel>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace LR = InvoiceLineRules;

// Debtor invoice 7 of Acme on the invoice screen: its lines edited in the grid, credited and paid
// through the line strip.
class InvoiceLinesScreenTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        RegisterCashbook();
        client("ACME", "Acme");
        // Every test starts from invoice 7 of ACME dated 1 March 2025 with no lines; only line()
        // adds them.
        Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client) VALUES (7, '2025-03-01', 'ACME')");
    }
    // Works price and GST back from the GST-inclusive total per unit at a fixed 10 % on account
    // 1001: total 110 and qty 1 give price 100 and tax 10, and total -110 with qty -1 gives the
    // same. TaxAmount is therefore per unit. The letter picks the D or C line table, and credited
    // names the line a credit line reverses.
    void line(qint64 n, const QString& description, double qty, double total, double stillDue, bool credit = false,
              qint64 credited = 0, const QString& letter = "D")
    {
        Db::exec(db(),
                 "INSERT INTO " + letter + "InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
                 "Price, Tax, TaxAmount, TotalDue, StillDue, Credit, CreditedLineNumber) "
                 "VALUES (?, 7, '2025-03-01', '2025-03-01', ?, '1001', ?, ?, 0.1, ?, ?, ?, ?, ?)",
                 {n, description, qty, total / qty / 1.1, total / qty / 11, total, stillDue, credit ? 1 : 0, credited});
    }
    frmInvoices* open(const QString& letter = "D")
    {
        auto* w = make<frmInvoices>("frmInvoices");
        // The Table letter is set before show(), so it is in place when the screen first appears.
        w->setProperty("Table", letter);
        show(w);
        return w;
    }
    // Types into a cell of the current row and leaves the cell, as the user does.
    void typeCell(frmInvoices* w, int col, const QString& text) { typeGridCell(w->dgLines, col, text); }
    // Reads the current row's raw value, e.g. 0.1 for a rate that the grid displays as "10%".
    double value(frmInvoices* w, int col) { return w->dgLines->ColumnValue(col).toDouble(); }
    QString cell(frmInvoices* w, int row, int column)
    {
        // Reads the displayed, formatted text of any row, such as "10%" or "$0.00", rather than
        // the raw value.
        return w->dgLines->innerGrid()->model()->index(row, column).data().toString();
    }
};

TEST_F(InvoiceLinesScreenTest, ANewLineTakesItsDefaultsAndTheArithmeticAndIsStoredWithItsAuditRow)
{
    line(5, "Credited widgets", 1, 110, 110);
    line(6, "Credit", -1, -110, 0, true, 5);
    frmInvoices* w = open();
    // With a stored line and its credit, all four strip buttons are enabled.
    for (QPushButton* b : {w->cmdAddLine, w->cmdDeleteLine, w->cmdPay, w->cmdReverse}) EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(w->cmdShowBill->isVisible());

    w->cmdAddLine->click();
    EXPECT_TRUE(w->LineState.IsNewLine);
    EXPECT_EQ(w->dgLines->ColumnValue(LR::DateCol).toDate(), QDate(2025, 3, 1));
    EXPECT_DOUBLE_EQ(value(w, LR::QtyCol), 1);
    // "SalesTaxRate" holds the fraction 0.1: shown as 10 %, read back as 0.1.
    EXPECT_DOUBLE_EQ(value(w, LR::RateCol), 0.1);
    // The new line is row 2, after the two stored rows 0 and 1.
    EXPECT_EQ(cell(w, 2, LR::RateCol), "10%");

    w->dgLines->setColumnValue(LR::DescriptionCol, "Widgets");
    w->dgLines->setColumnValue(LR::AccountCol, "1001");
    typeCell(w, LR::QtyCol, "2");
    typeCell(w, LR::PriceCol, "100");
    // Price 100 at 10 % gives 10 of GST per unit, so 2 units make 220 with a per-unit tax amount
    // of 10, as line() stores it.
    EXPECT_DOUBLE_EQ(value(w, LR::TotalCol), 220);
    EXPECT_DOUBLE_EQ(value(w, LR::TaxAmountCol), 10);
    EXPECT_DOUBLE_EQ(value(w, LR::StillDueCol), 220);
    // A total typed where no price can be worked back is refused and the old total stays.
    typeCell(w, LR::QtyCol, "0");
    typeCell(w, LR::TotalCol, "330");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, LR::TotalRefusedText);
    EXPECT_DOUBLE_EQ(value(w, LR::TotalCol), 0);
    typeCell(w, LR::QtyCol, "3");
    // With 3 units the same 330 gives a price of 330 / 3 / 1.1 = 100.
    typeCell(w, LR::TotalCol, "330");
    EXPECT_NEAR(value(w, LR::PriceCol), 100, 1e-9);
    EXPECT_NEAR(value(w, LR::StillDueCol), 330, 1e-9);

    ASSERT_TRUE(w->dgLines->Commit());
    const qint64 number = Db::scalar(db(), "SELECT LineNumber FROM DInvoiceLines WHERE Description = 'Widgets'").toLongLong();
    EXPECT_GT(number, 0);
    // The audit row records the action, the 330.0 total, the area and the new line's number.
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction || ' ' || AuditAmount || ' ' || AuditArea || ' ' || AuditRecord FROM UAudit")
                  .toString(),
              QString("added 330.0 debtor invoice lines %1").arg(number));
    EXPECT_FALSE(w->LineState.IsNewLine);
    EXPECT_FALSE(w->LineState.WritePending());

    // A credited line cannot be edited.
    w->dgLines->setRow(1);
    w->dgLines->core().setCol(LR::DescriptionCol);
    w->dgLines->core().BeginCellEdit();
    EXPECT_FALSE(w->dgLines->core().isEditing());
    w->dgLines->setRow(0);
    w->dgLines->core().BeginCellEdit();
    EXPECT_TRUE(w->dgLines->core().isEditing());
    // The edit is closed before the screenshot so the grid is shown at rest.
    w->dgLines->core().EndCellEdit();
    QApplication::processEvents();
    shot(w, "frmInvoices_lines.png");
}

TEST_F(InvoiceLinesScreenTest, CreditLineOffersWhatIsLeftAndRefusesCreditLines)
{
    line(5, "Widgets", 3, 330, 330);
    line(6, "Credit", -1, -110, 0, true, 5);
    frmInvoices* w = open();
    QString quantity, amount;
    // Registers the reverse dialog's handler, which records what is offered and cancels; it is
    // called again before each click that should open the dialog.
    auto answer = [&] {
        whenShown("frmInvoiceReverse", [&](QWidget* d) {
            auto* r = static_cast<frmInvoiceReverse*>(d);
            quantity = r->Quantity->text();
            amount = r->Amount->text();
            r->cmdCancel->click();
        });
    };
    answer();
    w->dgLines->setRow(0);
    w->cmdReverse->click();
    // 3 units less the 1 credited leave 2, and 330 less 110 leave 220.
    EXPECT_EQ(quantity, "2");
    EXPECT_EQ(amount, "$220.00");

    w->dgLines->setRow(1);
    // The second click opens no dialog, only the refusal message, so no handler is registered for
    // it.
    w->cmdReverse->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, LR::FullyReversedText);

    // Every unit credited but not the whole amount: one unit and what is left of the amount.
    answer();
    // All 3 units credited but only 300 of 330: the dialog offers 1 unit and the 30 still left.
    Db::exec(db(), "UPDATE DInvoiceLines SET Quantity = -3, TotalDue = -300 WHERE LineNumber = 6");
    w->dgLines->setRow(0);
    w->cmdReverse->click();
    EXPECT_EQ(quantity, "1");
    EXPECT_EQ(amount, "$30.00");
}

TEST_F(InvoiceLinesScreenTest, ALineWithPaymentsCannotBeDeletedAndAPaidLineGoesWithoutAnAuditRow)
{
    line(5, "Allocated", 1, 110, 10);
    line(6, "Paid", 1, 110, 0);
    Db::exec(db(), "INSERT INTO DInvoicePayments VALUES (5, 99, 7, 100)");
    frmInvoices* w = open();
    w->dgLines->setRow(0);
    w->cmdDeleteLine->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, LR::HasPaymentsText);
    w->dgLines->setRow(1);
    w->cmdDeleteLine->click();
    EXPECT_EQ(count("DInvoiceLines"), 1);
    EXPECT_EQ(count("UAudit"), 0);
}

TEST_F(InvoiceLinesScreenTest, PayingTheInvoiceOffersTheSimilarReceiptAndAssignsIt)
{
    line(5, "Widgets", 1, 100, 100);
    line(6, "Gadgets", 1, 50, 50);
    // A receipt uploaded from the bank two days before, of the same amount.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Amount, Payment, Account, Details, "
                   "PaymentType) VALUES (300, 0, '2025-03-02', '2025-03-02', 150, 0, '1001', 'Bank deposit', 'EFT')");
    frmInvoices* w = open();
    QString proposed, account;
    bool assignEnabled = true;
    // The similar-receipt dialog only appears on the payment dialog's confirm, so its handler is
    // registered inside the payment handler before that click.
    whenShown("frmPayment", [&](QWidget* d) {
        auto* p = static_cast<frmPayment*>(d);
        proposed = p->Amount->text();
        account = p->Account;
        p->PaymentType_DropDown();
        p->PaymentType->setCurrentIndex(p->PaymentType->findText("Cash"));
        whenShown("frmSimilar", [&](QWidget* s) {
            auto* similar = static_cast<frmSimilar*>(s);
            assignEnabled = similar->cmdConfirm->isEnabled();
            similar->Lines->setCurrentItem(similar->Lines->topLevelItem(0));
            QApplication::processEvents();
            shot(similar, "frmSimilar_payment.png");
            similar->cmdConfirm->click();
        });
        p->cmdConfirm->click();
    });
    w->cmdPay->click();
    // The proposal is the 100 + 50 still due on the two lines.
    EXPECT_EQ(proposed, "$150.00");
    EXPECT_EQ(account, "1001");
    // Confirm is disabled until a receipt row is chosen.
    EXPECT_FALSE(assignEnabled);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoicePayment::PostedText);
    EXPECT_EQ(Db::scalar(db(), "SELECT HasChildren || ReferenceCode || ReferenceNumber FROM BTransactions WHERE [Number] = 300")
                  .toString(),
              "1DINV7");
    // The children of receipt 300 keep its EFT type, not the Cash chosen on the payment dialog.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 300 AND PaymentType = 'EFT'").toInt(), 2);
    EXPECT_EQ(cell(w, 0, LR::StillDueCol), "$0.00");
    // The assigned row becoming the parent is its one audit row, its amount unchanged.
    EXPECT_EQ(count("UAudit"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction || AuditRecord || AuditAmount FROM UAudit").toString(), "modified3000.0");
}

TEST_F(InvoiceLinesScreenTest, ACommittedChequePaymentStaysWhenTheChequeFormIsNotAvailable)
{
    // A supplier's invoice, paid by cheque.
    Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client) VALUES (7, '2025-03-01', 'ACME')");
    line(5, "Widgets", 1, 100, 100, false, 0, "C");
    // Registers frmCheque with an empty entry, so the cheque form cannot be opened.
    WindowRegistry::instance().registerScreen("frmCheque", {});
    frmInvoices* w = open("C");
    whenShown("frmPayment", [&](QWidget* d) {
        auto* p = static_cast<frmPayment*>(d);
        p->PaymentType_DropDown();
        p->PaymentType->setCurrentIndex(p->PaymentType->findText("Cheque"));
        p->PaymentNumber->setText("1234");
        EXPECT_TRUE(p->chkCheque->isEnabled());
        p->chkCheque->setChecked(true);
        p->cmdConfirm->click();
    });
    w->cmdPay->click();
    // The first message is informational, and the second reports the missing cheque form; the
    // payment is kept all the same.
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].title, "Information");
    EXPECT_EQ(prompt.messages[1].text, InvoicePayment::NoChequeFormText);
    // The child's payment number is the typed cheque number with ".01" appended.
    EXPECT_EQ(Db::scalar(db(), "SELECT PaymentNumber FROM BTransactions WHERE ParentNumber <> 0").toString(), "1234.01");
    EXPECT_EQ(Db::scalar(db(), "SELECT ReferenceCode || Payment FROM BTransactions WHERE ParentNumber = 0").toString(), "CINV1");
    EXPECT_EQ(cell(w, 0, LR::StillDueCol), "$0.00");
}

TEST_F(InvoiceLinesScreenTest, AnIncompleteLineIsAskedForAndThePaymentDialogListsTheLinesDue)
{
    line(5, "Widgets", 1, 100, 100);
    line(6, "Paid", 1, 50, 0);
    Db::exec(db(), "UPDATE DInvoices SET Freight = 10, FreightTax = 1 WHERE [Number] = 7");
    frmInvoices* w = open();
    w->cmdAddLine->click();
    w->dgLines->setColumnValue(LR::AccountCol, "1001");
    // Retry keeps the incomplete new line and moves the cursor to the first missing field.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(w->dgLines->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Description cannot be empty.\r\n"));
    EXPECT_EQ(w->dgLines->Col(), LR::DescriptionCol);
    prompt.answers = {MsgBox::Cancel};
    // Cancel lets the commit succeed by dropping the new line, so only the two stored lines
    // remain.
    EXPECT_TRUE(w->dgLines->Commit());
    EXPECT_FALSE(w->LineState.IsNewLine);
    EXPECT_EQ(count("DInvoiceLines"), 2);

    // The automatic debit and credit view is a setting of its own.
    w->mnuAutoDebitsCredits->trigger();
    EXPECT_EQ(env().GetLocalSetting("AutoShowDebitsCredits"), "1");
    w->mnuAutoDebitsCredits->trigger();
    EXPECT_EQ(env().GetLocalSetting("AutoShowDebitsCredits"), "0");

    QStringList keys;
    QString whole, some;
    whenShown("frmPayment", [&](QWidget* d) {
        auto* p = static_cast<frmPayment*>(d);
        whole = p->Amount->text();
        p->optionPayment[0]->click();
        some = p->Amount->text();
        for (int i = 0; i < p->Lines->topLevelItemCount(); ++i) keys << p->Lines->topLevelItem(i)->data(0, Qt::UserRole).toString();
        QApplication::processEvents();
        shot(p, "frmPayment_lines.png");
        p->cmdCancel->click();
    });
    w->cmdPay->click();
    EXPECT_EQ(whole, "$111.00");
    EXPECT_EQ(some, "$0.00");
    EXPECT_EQ(keys, QStringList({"5:", "Freight"}));
    // Cancel writes no bank rows.
    EXPECT_EQ(count("BTransactions"), 0);
}

TEST_F(InvoiceLinesScreenTest, TheDateAndAccountCellsOpenThePickerAndItsChoiceFillsTheCell)
{
    line(5, "Widgets", 1, 100, 100);
    frmInvoices* w = open();
    DataFlexGridCore& grid = w->dgLines->core();
    w->dgLines->setRow(0);
    // The drop-down button of an open cell, as the user presses it.
    auto dropDown = [&](int col) { pressDropDown(w->dgLines, col); };
    // The Qty cell's drop-down sets no picker action, unlike the Account and Date cells below.
    dropDown(LR::QtyCol);
    EXPECT_EQ(GetPicker()->Action(), 0);
    // Closes the Qty cell before the next cell is opened.
    grid.EndCellEdit();
    dropDown(LR::AccountCol);
    frmPicker* picker = GetPicker();
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 2);
    picker->setValue("4008");
    picker->Dismiss();
    // CommitCell writes the picked value into the cell.
    grid.CommitCell();
    EXPECT_EQ(w->dgLines->ColumnValue(LR::AccountCol).toString(), "4008");
    dropDown(LR::DateCol);
    // The same picker object serves the Date cell, so it is not fetched again.
    EXPECT_EQ(picker->Action(), 1);
    picker->setValue(QDate(2025, 3, 9));
    picker->Dismiss();
    grid.CommitCell();
    ASSERT_TRUE(w->dgLines->Commit());
    // The picked date is stored in SortDate as well.
    EXPECT_EQ(Db::scalar(db(), "SELECT Account || ' ' || SortDate FROM DInvoiceLines").toString(), "4008 2025-03-09");
}

TEST_F(InvoiceLinesScreenTest, WithTheAutomaticViewEverySaveShowsTheLinesDebitsAndCredits)
{
    RegisterAccounts();
    line(5, "Widgets", 1, 100, 100);
    // The setting is saved before the screen opens.
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    frmInvoices* w = open();
    QVariant type, transaction;
    whenShown("frmDebitCredit", [&](QWidget* view) {
        type = view->property("TransactionType");
        transaction = view->property("transaction");
        view->findChild<QPushButton*>("cmdOK")->click();
    });
    // A new description alone writes no audit row, but the view still shows.
    w->dgLines->setRow(0);
    typeCell(w, LR::DescriptionCol, "Blue widgets");
    ASSERT_TRUE(w->dgLines->Commit());
    // Waits for the view, since it may show after Commit returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return transaction.isValid(); }));
    EXPECT_EQ(type.toString(), "DINV");
    // The view receives the line's number, 5, as its transaction.
    EXPECT_EQ(transaction.toLongLong(), 5);
    EXPECT_EQ(count("UAudit"), 0);
}

// Freight typed on the screen and not yet saved is part of what "Pay..." proposes, whether the
// user clicks the button or presses its access key with the focus still in the freight box; the
// freight and its tax are stored first.
TEST_F(InvoiceLinesScreenTest, PayProposesTheFreightTypedOnTheScreen)
{
    line(5, "Widgets", 1, 4180, 4180);
    struct Case {
        const char* name;
        std::function<testing::AssertionResult(frmInvoices*)> pay;
    };
    const Case cases[] = {
        {"its access key",
         [](frmInvoices* w) { return UserInput::accessKey(w->cmdPay, Qt::Key_Y); }},
        {"a click on the button", [](frmInvoices* w) { return UserInput::click(w->cmdPay); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the freight, since each case stores the 110 typed in the previous one.
        Db::exec(db(), "UPDATE DInvoices SET Freight = 0, FreightTax = 0 WHERE [Number] = 7");
        frmInvoices* w = open();
        ASSERT_TRUE(UserInput::click(w->txtFreight));
        ASSERT_TRUE(UserInput::type("110"));
        QString whole, freightEntry;
        whenShown("frmPayment", [&](QWidget* d) {
            auto* p = static_cast<frmPayment*>(d);
            whole = p->Amount->text();
            p->optionPayment[0]->click();
            for (int i = 0; i < p->Lines->topLevelItemCount(); ++i)
                if (p->Lines->topLevelItem(i)->data(0, Qt::UserRole).toString() == "Freight")
                    freightEntry = p->Lines->topLevelItem(i)->text(2);
            p->cmdCancel->click();
        });
        ASSERT_TRUE(c.pay(w));
        // 4180 due plus freight 110 and its GST of 11 give 4301.
        EXPECT_EQ(whole, "$4,301.00");
        EXPECT_EQ(freightEntry, "$121.00");
        EXPECT_EQ(Db::scalar(db(), "SELECT Freight || '+' || FreightTax FROM DInvoices WHERE [Number] = 7").toString(), "110.0+11.0");
        // Closes this screen before the next case opens a new one.
        w->close();
    }
}

// A line's GST rate is its account's, as the user enters the line: typed into the account cell,
// the GST-free account 1002 takes the 10 % a new line starts with off, 1001 puts it back; a rate
// typed on the line stays when the account changes. Stored at a rate its account's code does not
// carry, the line is refused, naming the account, its code and the code's rate: the line is stored
// as shown once its rate is its account's.
TEST_F(InvoiceLinesScreenTest, ALineTakesTheGstRateOfItsAccountUnlessARateWasTyped)
{
    frmInvoices* w = open();
    w->activateWindow();
    // The window must be active for the simulated keys and clicks to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    ASSERT_TRUE(UserInput::click(w->cmdAddLine));
    QTableView* grid = w->dgLines->innerGrid();
    // Enters a cell as the user does: the click must open the editor, Ctrl+A selects the old text,
    // and Tab leaves the cell.
    const auto enter = [&](int col, const QString& text) {
        ASSERT_TRUE(UserInput::clickCell(grid, 0, col));
        ASSERT_TRUE(w->dgLines->core().isEditing()) << col;
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(text));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    };
    enter(LR::DescriptionCol, "Books");
    enter(LR::PriceCol, "800");
    struct Step {
        int col;
        const char* typed;
        // Expected displayed rate, GST and total after each entry; the total and still-due must
        // match.
        const char* rate, *tax, *total;
    } steps[] = {
        {LR::AccountCol, "1002", "0%", "$0.00", "$800.00"},   // GST-free
        {LR::AccountCol, "1001", "10%", "$80.00", "$880.00"}, // sales with GST
        {LR::RateCol, "5", "5%", "$40.00", "$840.00"},     // a rate of the user's own
        {LR::AccountCol, "1002", "5%", "$40.00", "$840.00"},  // ... stays
    };
    for (const Step& s : steps) {
        enter(s.col, s.typed);
        EXPECT_EQ(cell(w, 0, LR::RateCol), QString(s.rate)) << s.typed;
        EXPECT_EQ(cell(w, 0, LR::TaxAmountCol), QString(s.tax)) << s.typed;
        EXPECT_EQ(cell(w, 0, LR::TotalCol), QString(s.total)) << s.typed;
        EXPECT_EQ(cell(w, 0, LR::StillDueCol), QString(s.total)) << s.typed;
    }
    // Stored, the line is refused and kept for editing, the account cell taking the cursor: on 1002,
    // then on 1001, which keeps the rate typed and carries 10 %, until the rate is 1001's.
    struct Refusal {
        const char* account;
        const char* text;
    } refusals[] = {
        {"1002", "Account 1002 has the tax code FRE, which carries no GST, so a line on it cannot charge GST at 5%. Choose "
                 "an account whose tax code carries GST at 5%, or set the GST Rate to 0%.\r\n"},
        {"1001", "Account 1001 has the tax code GST, which carries GST at 10%, so a line on it cannot charge GST at 5%. "
                 "Choose an account whose tax code carries GST at 5%, or set the GST Rate to 10%.\r\n"},
    };
    for (const Refusal& r : refusals) {
        // Types the account only when the cell does not already hold it; the rate typed earlier
        // must stay at 5%.
        if (QString(r.account) != cell(w, 0, LR::AccountCol)) {
            enter(LR::AccountCol, r.account);
            EXPECT_EQ(cell(w, 0, LR::RateCol), "5%") << r.account;
            EXPECT_EQ(cell(w, 0, LR::TaxAmountCol), "$40.00") << r.account;
        }
        const qsizetype before = prompt.messages.size();
        // Two Retry answers, because the store may raise more than one message; each must start
        // with the expected text.
        prompt.answers = {MsgBox::Retry, MsgBox::Retry};
        // Add line first tries to store the current line, which is refused here.
        ASSERT_TRUE(UserInput::click(w->cmdAddLine));
        ASSERT_GT(prompt.messages.size(), before) << r.account;
        for (qsizetype i = before; i < prompt.messages.size(); ++i)
            EXPECT_TRUE(prompt.messages[i].text.startsWith(r.text)) << prompt.messages[i].text.toStdString();
        EXPECT_EQ(w->dgLines->Col(), LR::AccountCol) << r.account;
        EXPECT_EQ(count("DInvoiceLines"), 0) << r.account;
    }
    const qsizetype asked = prompt.messages.size();
    // At 10 % the 800 gives 80 of GST and 880 in all, matching account 1001, so the next store
    // raises no message.
    enter(LR::RateCol, "10");
    EXPECT_EQ(cell(w, 0, LR::TaxAmountCol), "$80.00");
    EXPECT_EQ(cell(w, 0, LR::TotalCol), "$880.00");
    ASSERT_TRUE(UserInput::click(w->cmdAddLine)); // stores the line and starts the next
    EXPECT_EQ(prompt.messages.size(), asked);
    // The rate is stored as the fraction 0.1.
    EXPECT_EQ(Db::scalar(db(), "SELECT Account || ' ' || Tax || ' ' || TaxAmount || ' ' || TotalDue FROM DInvoiceLines "
                               "WHERE Description = 'Books'")
                  .toString(),
              "1001 0.1 80.0 880.0");

    // The next line on GST-free sales charges no GST.
    const auto enterNext = [&](int col, const QString& text) {
        // Same as enter() but on row 1, the line Add line started.
        ASSERT_TRUE(UserInput::clickCell(grid, 1, col));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(text));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    };
    enterNext(LR::DescriptionCol, "Maps");
    enterNext(LR::AccountCol, "1002");
    enterNext(LR::PriceCol, "800");
    // On GST-free 1002 the new line takes 0 % from its account, so it carries no GST and 800 stays
    // due.
    ASSERT_TRUE(w->dgLines->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Tax || ' ' || TaxAmount || ' ' || TotalDue || ' ' || StillDue FROM DInvoiceLines "
                               "WHERE Description = 'Maps'")
                  .toString(),
              "0.0 0.0 800.0 800.0");
}

// A text that is no date, typed into a stored line's Date and accepted: Esc, the window's, finds
// the line's save refusing it and puts the user in that cell; Esc there gives the cell back the
// stored date, and the next Esc closes the window with the line as it was.
TEST_F(InvoiceLinesScreenTest, EscGivesALinesDateBackWhenItsSaveRefusedIt)
{
    line(5, "Widgets", 1, 110, 110);
    // A QPointer, because the window may be deleted once it closes.
    QPointer<frmInvoices> w = open();
    ASSERT_TRUE(UserInput::clickCell(w->dgLines->innerGrid(), 0, LR::DateCol));
    ASSERT_TRUE(UserInput::type("o"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    // The text "o" is accepted and the cursor moves to the next column; it is only refused when
    // the line is saved.
    EXPECT_EQ(w->dgLines->Col(), LR::DateCol + 1);

    // The first Esc tries to save the line, so the refusal message appears and the cursor returns
    // to the date cell, still showing "o".
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The value \"o\" of the column \"Date\" cannot be saved.");
    EXPECT_EQ(w->dgLines->Col(), LR::DateCol);
    EXPECT_EQ(w->dgLines->Text(), "o");
    shot(w, "frmInvoices_refused_date.png");

    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    ASSERT_TRUE(w && w->isVisible());
    // The second Esc restores the stored date.
    EXPECT_EQ(w->dgLines->Text(), "01/03/2025");
    EXPECT_EQ(cell(w, 0, LR::DateCol), "01/03/2025");

    // The third Esc closes the window with no further message.
    ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(prompt.messages.size(), 1);
    // The stored date is unchanged and no audit row was written.
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM DInvoiceLines WHERE LineNumber = 5").toString(), "2025-03-01");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UAudit").toInt(), 0);
}
