/*
 * Drives the scheduled payments wizard and the start-up list of due payments through their
 * widgets, and checks what each writes to the database and which messages it raises. The fixture
 * adds the supplier RENT01 for every test. wizard() builds and shows a wizard that closing does
 * not delete, fillRent() fills every field Done needs, and dueRent() creates two due instalments
 * and keeps their line numbers in lines. Messages collect in prompt and queued answers come from
 * prompt.answers. Windows shown modally are handled by whenShown callbacks, which must be
 * registered before the call that opens them.
 */
#include "ClientCodeGone.h"
#include "ClientListKeys.h"
#include "InvoicesScreenFixture.h"

#include "base/AppError.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DropDownCombo.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/screens/frmAutoPayments.h"
#include "invoices/screens/wizSchedule.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

// The scheduled payments wizard and the start-up list of due payments, driven as the user does.
class ScheduledPaymentsScreenTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        // Every test gets the supplier Landlord with code RENT01, the one fillRent types and
        // dueRent uses.
        client("RENT01", "Landlord");
    }

    wizSchedule* wizard()
    {
        auto* w = make<wizSchedule>("wizSchedule");
        // Without this, Done closing the wizard would also delete it, and the tests could no
        // longer read isVisible or its fields afterwards.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        show(w);
        return w;
    }
    // Fills the page with Rent: 3 x 100 monthly from 15/01/2024 on 4008, paid by cheque.
    void fillRent(wizSchedule* w)
    {
        // The supplier's name is typed rather than set, so the box's check on leaving runs and
        // fills txtClient with RENT01, as the first test expects.
        type(w->txtName, "Rent", w->cboClient);
        type(w->cboClient, "Landlord", w->cboAccount);
        w->cboAccount->setEditText("4008");
        // The popup is opened once before choosing, as the payment type order test does before
        // reading the list, so that findText can find Cheque.
        w->cboPayment->showPopup();
        w->cboPayment->hidePopup();
        w->cboPayment->setCurrentIndex(w->cboPayment->findText("Cheque"));
        w->txtStartDate->setText("15/01/2024");
        w->txtNumber->setText("3");
        w->txtAmount->setText("100");
        // Index 2 gives monthly spacing: three payments from 15/01/2024 put the last line on
        // 15/03/2024, which the first test checks.
        w->cboFreqUnits->setCurrentIndex(2);
    }
    // Due lines: a 100.00 instalment and a 99.99 one, both of "Rent", due in January 2025.
    void dueRent()
    {
        ScheduledPayments::Schedule s;
        s.name = "Rent";
        s.supplier = "RENT01";
        s.account = "4008";
        s.paymentType = "Cash";
        s.startDate = "15/01/2025";
        s.number = "2";
        s.amount = "100";
        s.frequency = "1";
        // With frequency 1 and unit 1, the two instalments fall on 15/01/2025 and 22/01/2025, the
        // dates the failure and other-user messages name.
        s.unit = 1;
        // Created as of 1 January 2025, so neither line is due yet; they are listed only once the
        // clock passes them, as on 01/02/2025 but not on 31/12/2024.
        const ScheduledPayments::Created c = ScheduledPayments::Create(db(), s, QDate(2025, 1, 1));
        lines = c.lines;
        // Lowering the second line to 99.99 lets the two lines be told apart by amount.
        Db::exec(db(), "UPDATE CInvoiceLines SET StillDue = 99.99 WHERE LineNumber = ?", {lines[1]});
    }
    // Line numbers of the instalments, in the order Create returned them; tests match list keys
    // against them and use them to pick the line that fails.
    QList<qint64> lines;
};

TEST_F(ScheduledPaymentsScreenTest, TheWizardWritesTheScheduleOnDoneAndCloses)
{
    wizSchedule* w = wizard();
    EXPECT_EQ(w->windowTitle(), " Scheduled payments wizard");
    EXPECT_EQ(w->txtName->text(), "New scheduled payment");
    // The start date defaults to the fixture's today, the same date the written invoice carries in
    // the first test.
    EXPECT_EQ(w->txtStartDate->text(), "04/03/2025");
    EXPECT_EQ(w->txtAmount->text(), "$0.00");
    EXPECT_EQ(w->cboFreqUnits->currentIndex(), -1);
    EXPECT_EQ(GetPicker()->Tag(), "init");

    fillRent(w);
    EXPECT_EQ(w->txtClient->text(), "RENT01");
    shot(w, "wizSchedule.png");
    QSignalSpy confirmed(w, &wizSchedule::Confirmed);
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("CInvoiceSchedules"), 1);
    EXPECT_EQ(count("CInvoiceLines"), 3);
    // The lines keep the schedule's own dates, while the invoice holding them is dated today.
    EXPECT_EQ(Db::scalar(db(), "SELECT MAX([Date]) FROM CInvoiceLines").toString(), "2024-03-15");
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM CInvoices").toString(), "2025-03-04");
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(ScheduledPaymentsScreenTest, DoneWithTheDefaultsListsWhatIsMissingAndWritesNothing)
{
    wizSchedule* w = wizard();
    QSignalSpy confirmed(w, &wizSchedule::Confirmed);
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Schedule");
    // Each missing item is on its own line, with CR LF separators; the name and start date are
    // absent because their defaults pass.
    EXPECT_EQ(prompt.messages[0].text, "The information you provided is incomplete:\r\n\r\n"
                                       " - You must select an account\r\n - You must select a supplier\r\n"
                                       " - The amount of each repayment must be more than $0.00\r\n"
                                       " - You must specify the frequency of repayments\r\n"
                                       " - You must select the type of payment\r\n");
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(count("CInvoiceSchedules"), 0);

    // The payment types are offered in name order, whatever order they were added in.
    Db::exec(db(), "INSERT INTO BPaymentTypes (PaymentType) VALUES ('Zip Pay'), ('Affirm')");
    w->cboPayment->showPopup();
    QStringList types;
    for (int i = 0; i < w->cboPayment->count(); ++i) types << w->cboPayment->itemText(i);
    w->cboPayment->hidePopup();
    QStringList sorted = types;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_GT(types.size(), 3);
    EXPECT_EQ(types, sorted);

    // Two and a half payments are refused as well.
    fillRent(w);
    // With every other field valid, the fractional count is the only reason for refusal, and no
    // line is written.
    w->txtNumber->setText("2.5");
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(prompt.messages[1].text.contains(" - The number of payments must be a whole number"));
    EXPECT_EQ(count("CInvoiceLines"), 0);
}

TEST_F(ScheduledPaymentsScreenTest, TheSupplierBoxChecksItsNameOnLeavingAndAddsANewSupplier)
{
    wizSchedule* w = wizard();
    // Nothing typed: refused, and the focus comes back.
    w->cboClient->setFocus();
    // Moving the focus away from the empty supplier box runs its check on leaving; processEvents
    // lets the warning and the refocus happen before the assertions.
    w->txtStartDate->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You have not selected a valid supplier.");
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    // The focus may land on the combo box or on its line edit, so either counts.
    EXPECT_TRUE(w->cboClient->hasFocus() || w->cboClient->lineEdit()->hasFocus());

    // A new name: added on Yes, the client form opens modally and gives its code back.
    prompt.answers = {MsgBox::Yes};
    whenShown("frmClients", [](QWidget* form) { QMetaObject::invokeMethod(form, "CloseClientForm"); });
    type(w->cboClient, "Zed Cleaning", w->txtStartDate);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].title, "Question");
    const QString code = w->txtClient->text();
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(clientField(code, "Name").toString(), "Zed Cleaning");
    // The new client is stored as a supplier, with Lender 0.
    EXPECT_EQ(clientField(code, "Lender").toInt(), 0);
    EXPECT_EQ(w->cboClient->currentText(), "Zed Cleaning");
}

// The supplier's list: Return chooses the client the typing matches or the entry moved to with the
// arrow keys, and with nothing matched none, however the list was opened.
TEST_F(ScheduledPaymentsScreenTest, TheSupplierListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    wizSchedule* w = wizard();
    // RunTable plays the shared key sequences against the supplier box and checks the code left in
    // txtClient, with Landlord mapping to RENT01.
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::With({{"Landlord", "RENT01"}}));
}

// The supplier the wizard took for the name typed is checked again as Done writes the schedule:
// when another user has given that client another code meanwhile, Done is refused with a message and
// nothing is written; the box takes the client's code now, and Done again writes the schedule on it.
TEST_F(ScheduledPaymentsScreenTest, TheSuppliersCodeIsCheckedAgainAsDoneWritesTheSchedule)
{
    client("ACME", "Acme Pty Ltd");
    // Each call opens a fresh filled wizard and hands RunOnDone the boxes, the Done button, the
    // message title and two queries, so it can repeat Done after changing the client's code.
    const auto open = [this] {
        wizSchedule* w = wizard();
        fillRent(w);
        return ClientCodeGone::Wizard{
            .names = w->cboClient,
            .code = w->txtClient,
            .done = w->cmdClose,
            .title = QString::fromLatin1(ScheduledPayments::ScheduleTitle),
            .written = [this] { return count("CInvoiceSchedules"); },
            .writtenClient = [this] {
                // The newest template by Number is the one the latest Done wrote, so its
                // DefaultClient shows which code the schedule took.
                return Db::scalar(db(), "SELECT DefaultClient FROM CInvoiceTemplates ORDER BY [Number] DESC LIMIT 1").toString();
            }};
    };
    ClientCodeGone::RunOnDone(open, "ACME", "Acme Pty Ltd", db(), prompt, "client_gone_schedule_wizard");
}

TEST_F(ScheduledPaymentsScreenTest, EnterMovesOnAndTheAccountBoxTakesOnlyItsOwnPicks)
{
    wizSchedule* w = wizard();
    w->txtName->setFocus();
    // Return in the name box moves on to the supplier box instead of pressing Done.
    QTest::keyClick(w->txtName, Qt::Key_Return);
    EXPECT_TRUE(w->cboClient->lineEdit()->hasFocus() || w->cboClient->hasFocus());

    // A pick for another screen does not reach the box.
    frmPicker* picker = GetPicker();
    picker->setTag("combo");
    picker->setAction(2);
    picker->setValue("1001");
    EXPECT_EQ(w->cboAccount->currentText(), "");
    picker->Dismiss();

    w->cboAccount->setEditText("40");
    w->cboAccount->showPopup();
    // The box's own request uses action 2, extra data P and tag combo, the same tag as the foreign
    // pick above; so the request from the box, not the tag alone, is what lets 4008 through.
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "P");
    EXPECT_EQ(picker->Tag(), "combo");
    picker->setValue("4008");
    EXPECT_EQ(w->cboAccount->currentText(), "4008");
    picker->Dismiss();
}

TEST_F(ScheduledPaymentsScreenTest, NothingDueShowsNoListAndCancelPostsNothing)
{
    // On 31/12/2024 nothing is due, since the first instalment falls on 15/01/2025.
    services.clock = [] { return QDateTime(QDate(2024, 12, 31), QTime(8, 0)); };
    dueRent();
    // The list is shown modally, within the run: one shown would be closed and noticed by this
    // poll, which ends with the run.
    bool shown = false;
    {
        WindowPolls guard;
        guard.whenShown("frmAutoPayments", [&](QWidget* w) {
            shown = true;
            w->hide();
        });
        frmAutoPayments::ProcessDueScheduledPayments();
    }
    EXPECT_FALSE(shown);

    services.clock = [] { return QDateTime(QDate(2025, 2, 1), QTime(8, 0)); };
    // By 01/02/2025 both lines are due and the list opens; Cancel posts nothing.
    whenShown("frmAutoPayments", [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); });
    frmAutoPayments::ProcessDueScheduledPayments();
    EXPECT_EQ(count("BTransactions"), 0);
    // The close box posts nothing either.
    whenShown("frmAutoPayments", [](QWidget* w) { w->close(); });
    frmAutoPayments::ProcessDueScheduledPayments();
    EXPECT_EQ(count("BTransactions"), 0);
}

TEST_F(ScheduledPaymentsScreenTest, TheDueListPostsTheTickedLinesAndTheUntickedOneComesBack)
{
    services.clock = [] { return QDateTime(QDate(2025, 2, 1), QTime(8, 0)); };
    dueRent();
    QStringList keys;
    QString amountText;
    whenShown("frmAutoPayments", [&](QWidget* w) {
        auto* list = w->findChild<QTreeWidget*>("Lines");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // Each row keeps a key of kind and line number in column 0's user role, such as SCHED:
            // followed by the first line's number.
            keys << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
            EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
        }
        amountText = list->topLevelItem(0)->text(2);
        EXPECT_TRUE(list->isColumnHidden(3) && list->isColumnHidden(4) && list->isColumnHidden(5));
        EXPECT_EQ(w->windowTitle(), "Scheduled payments");
        shot(w, "frmAutoPayments.png");
        // Only the first line stays ticked, so one transaction is posted and the second line is
        // still due afterwards.
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    frmAutoPayments::ProcessDueScheduledPayments();
    EXPECT_EQ(keys, QStringList({"SCHED:" + QString::number(lines[0]), "SCHED:" + QString::number(lines[1])}));
    EXPECT_EQ(amountText, "$110.00");
    EXPECT_EQ(count("BTransactions"), 1);
    const QList<ScheduledPayments::DueLine> still = ScheduledPayments::DueLines(db(), QDate(2025, 2, 1));
    ASSERT_EQ(still.size(), 1);
    EXPECT_EQ(still[0].LineNumber, lines[1]);
}

TEST_F(ScheduledPaymentsScreenTest, TheAmountHeadingSortsByTheHiddenPaddedAmount)
{
    frmAutoPayments dialog;
    ScheduledPayments::DueLine a{1, "2025-01-10", 100.00, "Sched: A", "SCHED"};
    ScheduledPayments::DueLine b{2, "2025-01-20", 99.99, "Loan: B", "LOAN"};
    dialog.AddLine(a);
    dialog.AddLine(b);
    auto order = [&] {
        return QStringList{dialog.Lines->topLevelItem(0)->text(2), dialog.Lines->topLevelItem(1)->text(2)};
    };
    // The first click sorts ascending by a hidden padded amount, so $99.99 comes before $100.00; a
    // plain text sort would put "$100.00" first. A second click reverses the order.
    dialog.Lines_ColumnClick(2);
    EXPECT_EQ(order(), QStringList({"$99.99", "$100.00"}));
    dialog.Lines_ColumnClick(2);
    EXPECT_EQ(order(), QStringList({"$100.00", "$99.99"}));
    // Sorting by description puts "Loan: B" first, and its key is built from its kind and number,
    // LOAN:2.
    dialog.Lines_ColumnClick(1);
    EXPECT_EQ(dialog.Lines->topLevelItem(0)->text(1), "Loan: B");
    EXPECT_EQ(dialog.Lines->topLevelItem(0)->data(0, Qt::UserRole).toString(), "LOAN:2");
}

TEST_F(ScheduledPaymentsScreenTest, AFailingLineStopsTheRunWithAMessageNamingIt)
{
    services.clock = [] { return QDateTime(QDate(2025, 2, 1), QTime(8, 0)); };
    dueRent();
    // The trigger aborts only the payment insert for the second line, so the first line posts and
    // the run then fails on the second.
    Db::exec(db(), "CREATE TRIGGER failSecond BEFORE INSERT ON CInvoicePayments WHEN NEW.InvoiceLineNumber = " +
                       QString::number(lines[1]) + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    whenShown("frmAutoPayments", [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton); });
    // The run is started through its registered command, and the failure must come out as an
    // AppError naming the line by description and due date.
    const auto command = services.commands.get(CommandKeys::ProcessDueScheduledPayments);
    ASSERT_TRUE(command);
    try {
        command();
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("\"Sched: Rent\" due on 22/01/2025")) << e.description().toStdString();
    }
    // The first line's posting stays, and only the failing line remains due.
    EXPECT_EQ(count("BTransactions"), 1);
    EXPECT_EQ(ScheduledPayments::DueLines(db(), QDate(2025, 2, 1)).size(), 1);
}

// Another user's run posts a line while this user's list is open: this run posts the rest and
// then says which line the other user posted, instead of a failure.
TEST_F(ScheduledPaymentsScreenTest, ALineAnotherUserPostedMeanwhileIsNamedAfterTheRun)
{
    services.clock = [] { return QDateTime(QDate(2025, 2, 1), QTime(8, 0)); };
    dueRent();
    whenShown("frmAutoPayments", [&](QWidget* w) {
        // Posting the first line before Confirm makes this run find it already paid, so it posts
        // only the second line and then names the skipped one.
        ScheduledPayments::PayInvoiceScheduleLine(db(), lines[0], "Other", services.now()); // the other user's run
        QTest::mouseClick(w->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    frmAutoPayments::ProcessDueScheduledPayments();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "These scheduled payments were posted by another user while this list was open, "
                                       "and were not posted again:\r\n\r\n\"Sched: Rent\" due on 15/01/2025");
    EXPECT_EQ(prompt.messages[0].title, "Scheduled payments");
    // One transaction comes from the other user's posting and one from this run.
    EXPECT_EQ(count("BTransactions"), 2);
    EXPECT_TRUE(ScheduledPayments::DueLines(db(), QDate(2025, 2, 1)).isEmpty());
}
