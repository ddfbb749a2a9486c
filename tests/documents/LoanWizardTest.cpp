#include "Patience.h"
#include "ClientCodeGone.h"
#include "ClientListKeys.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "WindowPolls.h"

#include "controls/widgets/DropDownCombo.h"
#include "documents/LoanWriter.h"
#include "documents/screens/RegisterDocuments.h"
#include "documents/screens/wizLoan.h"
#include "invoices/screens/RegisterInvoices.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The loan wizard driven as the user does, on a new data file with the lender "Big Bank".
class LoanWizardTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        RegisterInvoices();
        RegisterDocuments();
        services.clock = [] { return QDateTime(QDate(2025, 3, 4), QTime(9, 30, 0)); };
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('BANK01', 'Big Bank', 1)");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('MUM01', 'Mum', 0)");
        showWizard();
    }
    // A new wizard in place of the one shown, shown as the menu shows it.
    void showWizard()
    {
        delete w;
        w = qobject_cast<wizLoan*>(WindowRegistry::instance().create("wizLoan"));
        ASSERT_NE(w, nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    }
    void TearDown() override
    {
        polls.endWithTest();
        delete w;
        DataFileFixture::TearDown();
    }
    void leave(QWidget* box, QWidget* next)
    {
        box->setFocus();
        next->setFocus();
        QApplication::processEvents();
    }
    void fillTruck()
    {
        w->txtName->setText("Truck");
        w->cboClient->setEditText("Big Bank");
        w->cboType->setCurrentIndex(0);
        w->cboPayment->setCurrentIndex(w->cboPayment->findText("Direct Debit"));
        w->txtPrincipal->setText("$10,000.00");
        w->txtRate->setText("12");
        leave(w->txtRate, w->txtStartDate);
        w->txtStartDate->setText("31/01/2024");
        w->txtNumber->setText("12");
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }

    wizLoan* w = nullptr;
    // The windows a test answers once they are up; the polls end with the test.
    WindowPolls polls;
};

// The lender's list (the lenders alone), however it is opened (by F4 or its arrow, before or after
// typing): Return chooses the lender the typing matches or the entry moved to, with nothing matched none.
TEST_F(LoanWizardTest, TheLendersListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db(), true);
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::With({{"Big Bank", "BANK01"}}));
}

TEST_F(LoanWizardTest, ThePageStartsWithItsDefaultsAndDoneWritesTheLoan)
{
    EXPECT_EQ(w->windowTitle(), " Loan payments wizard");
    EXPECT_EQ(w->txtName->text(), "New loan");
    EXPECT_EQ(w->cboFreqUnits->currentText(), "months");
    EXPECT_EQ(w->cboPaymentTime->currentText(), "arrears");
    EXPECT_EQ(w->txtRate->text(), "0");
    EXPECT_EQ(w->txtStartDate->text(), "04/03/2025");
    EXPECT_GT(w->cboPayment->count(), 0); // filled at load
    EXPECT_EQ(w->cboPayment->currentIndex(), -1);

    fillTruck();
    EXPECT_EQ(w->txtRate->text(), "12.000%");
    EXPECT_EQ(w->txtClient->text(), "BANK01");
    ASSERT_TRUE(w->grab().save(testOutputDir() + "/wizLoan.png"));
    QSignalSpy confirmed(w, &wizLoan::Confirmed);
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("CLoanSchedules"), 1);
    EXPECT_EQ(count("CLoanScheduleLines"), 12);
    EXPECT_NEAR(Db::scalar(db(), "SELECT Total FROM CLoanScheduleLines ORDER BY LineNumber LIMIT 1").toDouble(), 888.49, 1e-9);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Rate FROM CLoanSchedules").toDouble(), 0.12);
}

// The lender the wizard took for the name typed is checked again as Done writes the loan: when
// another user has given that client another code meanwhile, Done is refused with a message and
// nothing is written; the box takes the client's code now, and Done again writes the loan on it.
TEST_F(LoanWizardTest, TheLendersCodeIsCheckedAgainAsDoneWritesTheLoan)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('ACME', 'Acme Finance', 1)");
    const auto open = [this] {
        showWizard(); // a wizard of its own for each case
        fillTruck();
        return ClientCodeGone::Wizard{
            .names = w->cboClient,
            .code = w->txtClient,
            .done = w->cmdClose,
            .title = QString::fromLatin1(LoanWriter::Title),
            .written = [this] { return count("CLoanSchedules"); },
            .writtenClient = [this] {
                return Db::scalar(db(), "SELECT Client FROM CLoanSchedules ORDER BY [Number] DESC LIMIT 1").toString();
            }};
    };
    ClientCodeGone::RunOnDone(open, "ACME", "Acme Finance", db(), prompt, "client_gone_loan_wizard");
}

TEST_F(LoanWizardTest, DoneOnAnIncompletePageListsEveryMissingField)
{
    w->txtPrincipal->setText("$0.00");
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Loan");
    EXPECT_EQ(prompt.messages[0].text, "The information you provided is incomplete:\r\n\r\n - You must select a lender\r\n"
                                       " - You must select the type of payment\r\n"
                                       " - You must enter the principal amount of the loan\r\n");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(count("CLoanSchedules"), 0);
    EXPECT_EQ(count("BTransactions"), 0);
}

TEST_F(LoanWizardTest, AnyClientMayLendAndANewLenderIsAddedWithTheLenderFlag)
{
    w->cboClient->setEditText("Mum");
    EXPECT_EQ(w->txtClient->text(), "MUM01");
    // The list offers the lenders alone.
    w->cboClient->showPopup();
    w->cboClient->hidePopup();
    EXPECT_EQ(w->cboClient->count(), 1);
    EXPECT_EQ(w->cboClient->itemText(0), "Big Bank");

    prompt.answers = {MsgBox::Yes};
    polls.whenShown("frmClients", [](QWidget* form) { QMetaObject::invokeMethod(form, "CloseClientForm"); });
    w->cboClient->setFocus();
    w->cboClient->setEditText("Finance Co");
    w->txtPrincipal->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().title, "Question");
    const QString code = w->txtClient->text();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(Db::scalar(db(), "SELECT Lender FROM BClients WHERE [Number] = ?", {code}).toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT Lender FROM BClients WHERE [Number] = 'MUM01'").toInt(), 0);
}

TEST_F(LoanWizardTest, LeavingTheLenderOrThePaymentTypeEmptyIsRefused)
{
    leave(w->cboClient, w->txtPrincipal);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You have not selected a valid lender.");
    EXPECT_EQ(prompt.messages[0].title, "Warning");

    w->cboClient->setEditText("Big Bank");
    leave(w->cboPayment, w->txtPrincipal);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, "You have not selected a valid payment type.");
    EXPECT_TRUE(w->cboPayment->hasFocus());
    w->cboPayment->setCurrentIndex(0);

    w->txtRate->setText("7.5");
    leave(w->txtRate, w->txtNumber);
    EXPECT_EQ(w->txtRate->text(), "7.500%");
    leave(w->txtRate, w->txtNumber);
    EXPECT_EQ(w->txtRate->text(), "7.500%");
}

namespace {
// A click into the middle of a box, then the keys typed into the focused widget.
void clickAndType(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    QTest::keyClicks(QApplication::focusWidget(), text);
}
} // namespace

// What the user types after a click replaces the figure shown: the principal, the number of
// payments and the rate are stored as typed.
TEST_F(LoanWizardTest, TypingAfterAClickReplacesTheFigureAndTheLoanIsStoredAsTyped)
{
    fillTruck();
    const struct {
        QLineEdit* box;
        const char* typed;
    } boxes[] = {{w->txtPrincipal, "10000"}, {w->txtResidual, "500"}, {w->txtRate, "6"}, {w->txtNumber, "12"}, {w->txtFreq, "1"}};
    for (const auto& b : boxes) {
        clickAndType(b.box, QString::fromLatin1(b.typed));
        EXPECT_EQ(b.box->text(), QString::fromLatin1(b.typed)) << qPrintable(b.box->objectName());
    }
    clickAndType(w->txtName, "Truck"); // the last box is left by a click on another
    ASSERT_TRUE(w->grab().save(testOutputDir() + "/wizLoan_typed.png"));
    EXPECT_TRUE(prompt.messages.isEmpty());
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Principal FROM CLoanSchedules").toDouble(), 10000);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Residual FROM CLoanSchedules").toDouble(), 500);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Rate FROM CLoanSchedules").toDouble(), 0.06);
    EXPECT_EQ(Db::scalar(db(), "SELECT NumberOfPayments FROM CLoanSchedules").toInt(), 12);
    EXPECT_GE(count("CLoanScheduleLines"), 12);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Amount FROM BTransactions").toDouble(), 10000);
}

// A rate keeps the decimals typed, up to the page's three places, when the box is left (by Tab or a
// click on another box), and the loan and its schedule are worked out at that rate.
TEST_F(LoanWizardTest, ARateKeepsTheDecimalsTypedThroughLeavingAndStoring)
{
    fillTruck();
    const struct {
        const char* typed;
        const char* shown;
    } rates[] = {{"7.5", "7.500%"}, {"6.1256", "6.126%"}, {"7.125%", "7.125%"}, {"7.125", "7.125%"}};
    bool byTab = false;
    for (const auto& r : rates) {
        clickAndType(w->txtRate, QString::fromLatin1(r.typed));
        if ((byTab = !byTab)) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else QTest::mouseClick(w->txtName, Qt::LeftButton);
        EXPECT_EQ(w->txtRate->text(), QLatin1String(r.shown)) << r.typed;
    }
    EXPECT_TRUE(prompt.messages.isEmpty());
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(count("CLoanSchedules"), 1);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Rate FROM CLoanSchedules").toDouble(), 0.07125);
    // A month's interest on the whole principal: 10,000 x 7.125 % / 12 = 59.375, not 59.33 at 7.12 %.
    EXPECT_NEAR(Db::scalar(db(), "SELECT Interest FROM CLoanScheduleLines ORDER BY LineNumber LIMIT 1").toDouble(), 59.375, 0.006);
}

// A text that is no number is refused with the box's message when the user leaves the box, the
// focus stays in it with its text selected, and Done stores nothing.
TEST_F(LoanWizardTest, ATextThatIsNoNumberIsRefusedWhenTheBoxIsLeft)
{
    fillTruck();
    const struct {
        QLineEdit* box;
        const char* message;
        QStringList bad;
        QStringList tooLarge = {}; // amounts beyond what the grid's money cells hold, refused with its message
        const char* caption = "";
    } boxes[] = {
        {w->txtPrincipal, "You must enter the principal amount of the loan",
         {"abc", "200$0.00", "1..5", "12a", "$", "--5", "1,2,3"}, {"1e999", "1e308", "99999999999999999999"},
         "Principal amount of loan"},
        {w->txtResidual, "You must enter a valid residual amount", {"x", "5 5", "$5$"}, {"1e308", "99999999999999999999"},
         "Residual amount"},
        {w->txtRate, "You must enter a valid interest rate", {"abc", "5%%", "$5", ""}},
        {w->txtNumber, "You must enter the number of payments", {"", "1.5", "-2", "twelve", "1 2"}},
        {w->txtFreq, "You must specify the frequency of repayments", {"", "0.5", "x"}},
    };
    for (const auto& b : boxes) {
        bool first = true;
        for (const QString& bad : b.bad + b.tooLarge) {
            SCOPED_TRACE(qPrintable(b.box->objectName() + " " + bad));
            prompt.messages.clear();
            // The first text after a click; each later one replaces the refused text, left selected.
            if (first) clickAndType(b.box, bad);
            else QTest::keyClicks(QApplication::focusWidget(), bad);
            first = false;
            if (bad.isEmpty()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            // Left by a click on another box of the page, or by Tab.
            if (bad.size() % 2) QTest::mouseClick(w->txtName, Qt::LeftButton);
            else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text,
                      b.tooLarge.contains(bad)
                          ? QStringLiteral("\"%1\" is larger than the amounts the column \"%2\" can hold.").arg(bad, b.caption)
                          : QString::fromLatin1(b.message));
            EXPECT_TRUE(b.box->hasFocus());
            EXPECT_EQ(b.box->selectedText(), b.box->text());
        }
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        EXPECT_TRUE(w->txtName->hasFocus());
    }
    w->txtPrincipal->setFocus();
    w->txtPrincipal->setText("abc");
    prompt.messages.clear();
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(count("CLoanSchedules"), 0);
    EXPECT_EQ(count("BTransactions"), 0);
}

// While no client is marked as a lender, the Lender list offers every client.
TEST_F(LoanWizardTest, WithNoClientMarkedAsALenderTheListOffersEveryClient)
{
    Db::exec(db(), "UPDATE BClients SET Lender = 0");
    QTest::mouseClick(w->cboClient, Qt::LeftButton, {}, QPoint(w->cboClient->width() - 6, w->cboClient->height() / 2));
    w->cboClient->hidePopup();
    QStringList listed;
    for (int i = 0; i < w->cboClient->count(); ++i) listed << w->cboClient->itemText(i);
    EXPECT_EQ(listed, QStringList({"Big Bank", "Mum"}));
    w->cboClient->setEditText("Mum");
    EXPECT_EQ(w->txtClient->text(), "MUM01");
}
