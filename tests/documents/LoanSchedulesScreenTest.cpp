#include "Patience.h"
#include "ClientBoxLeaves.h"
#include "ClientCodeGone.h"
#include "ClientFormDrops.h"
#include "ClientListKeys.h"
#include "DataFileFixture.h"
#include "PdfTools.h"
#include "TestPaths.h"
#include "WindowPolls.h"

#include "cktButton.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/RecordNavigator.h"
#include "documents/LoanPayments.h"
#include "documents/LoanStore.h"
#include "documents/LoanWriter.h"
#include "documents/screens/RegisterDocuments.h"
#include "documents/screens/frmLoanSchedules.h"
#include "documents/screens/wizLoan.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/screens/RegisterInvoices.h"
#include "platform/CommandKeys.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Recordset.h"
#include "platform/OwnConnection.h"
#include "platform/Services.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using LoanStore::StoredLine;

// The loan schedules screen on a data file with the lender "Big Bank", its loans laid down by the
// loan wizard's writer, as the menu opens it.
class LoanSchedulesScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        RegisterInvoices();
        RegisterDocuments();
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('BANK01', 'Big Bank', 1)");
        services.clock = [] { return QDateTime(QDate(2024, 6, 3), QTime(9, 30)); };
    }
    void TearDown() override
    {
        polls.endWithTest();
        delete screen.data();
        DataFileFixture::TearDown();
    }
    // 10,000 over 12 months at 6 % in arrears from 5 January 2024.
    LoanWriter::Created loan(const QString& name)
    {
        LoanWriter::Request r;
        r.name = name;
        r.lender = "BANK01";
        r.loanType = "Commercial Mortgage";
        r.paymentType = "Direct Debit";
        r.principal = "$10,000.00";
        r.residual = "$0.00";
        r.rate = "6";
        r.startDate = "05/01/2024";
        r.number = "12";
        r.frequency = "1";
        r.unit = 2;
        r.paymentTime = "arrears";
        return LoanWriter::Create(db(), r, env().UserName(), services.now());
    }
    // The loans "Truck", lent by no one, and "Van", lent by ACME ("Acme Finance"); the screen opened
    // on the Van, with the Van's stored lender.
    std::pair<frmLoanSchedules*, std::function<QString()>> vanLentByAcme()
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('ACME', 'Acme Finance', 1)");
        const LoanWriter::Created none = loan("Truck");
        Db::exec(db(), "UPDATE CLoanSchedules SET Client = '' WHERE [Number] = ?", {none.loan});
        const LoanWriter::Created lent = loan("Van");
        Db::exec(db(), "UPDATE CLoanSchedules SET Client = 'ACME' WHERE [Number] = ?", {lent.loan});
        frmLoanSchedules* w = open();
        EXPECT_EQ(w->cboTemplates->currentText(), "Van");
        EXPECT_EQ(w->cboClient->currentText(), "Acme Finance");
        return {w, [this, lent] { return scalar("SELECT Client FROM CLoanSchedules WHERE [Number] = ?", {lent.loan}).toString(); }};
    }
    frmLoanSchedules* open()
    {
        screen = qobject_cast<frmLoanSchedules*>(WindowRegistry::instance().create("frmLoanSchedules"));
        EXPECT_NE(screen.data(), nullptr);
        screen->setProperty("Table", "C");
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen, kPatienceMs));
        if (!screen->isActiveWindow()) QApplication::setActiveWindow(screen);
        return screen;
    }
    void typeCell(DataFlexGrid* g, int col, const QString& text)
    {
        DataFlexGridCore& c = g->core();
        c.setCol(col);
        ASSERT_TRUE(c.BeginCellEdit()) << col;
        c.setText(text);
        c.CommitCell();
    }
    // The colour a data row (counted from 0) is drawn in.
    quint32 rowColour(DataFlexGrid* g, int row) { return g->core().cellBackColour(row + 1, LoanStore::PrincipalCol + 1); }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    void shot(QWidget* w, const QString& file) { ASSERT_TRUE(w->grab().save(testOutputDir() + "/" + file)); }
    QAction* action(const char* name) { return screen->mnuActions->findChild<QAction*>(name); }

    QPointer<frmLoanSchedules> screen;
    WindowPolls polls;
};

TEST_F(LoanSchedulesScreenTest, TheScreenOpensOnTheLastLoanOrSaysThereAreNone)
{
    frmLoanSchedules* w = open();
    EXPECT_EQ(w->windowTitle(), "Loan Schedules");
    EXPECT_EQ(w->adoSource->Caption(), " no loans");
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_TRUE(w->NoLoans->isVisible());
    EXPECT_FALSE(w->cmdActions->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_TRUE(w->cmdAddNew->isEnabled());
    delete screen.data();

    loan("Truck");
    loan("Van");
    const LoanWriter::Created ute = loan("Ute");
    w = open();
    EXPECT_EQ(w->adoSource->Caption(), " loan 3 of 3");
    EXPECT_EQ(w->cboTemplates->currentText(), "Ute");
    EXPECT_EQ(w->cboClient->currentText(), "Big Bank");
    EXPECT_EQ(w->txtClient->text(), "BANK01");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());
    EXPECT_EQ(w->dgLines->Recordset()->RecordCount(), 12);
    EXPECT_EQ(w->txtRate->text(), "6.00%");
    EXPECT_EQ(w->txtPrincipal->text(), "$10,000.00");
    EXPECT_EQ(w->cboFreqUnits->currentText(), "months");
    EXPECT_EQ(w->cboType->currentText(), "Commercial Mortgage");
    EXPECT_EQ(w->cboPayment->currentText(), "Direct Debit");
    EXPECT_EQ(w->CurrentNumber(), ute.loan);

    // The chooser lists the loans by name and moves to the one picked.
    w->cboTemplates->showPopup();
    w->cboTemplates->hidePopup();
    ASSERT_EQ(w->cboTemplates->count(), 3);
    EXPECT_EQ(w->cboTemplates->itemText(0), "Truck");
    w->cboTemplates->setCurrentIndex(0);
    emit w->cboTemplates->activated(0);
    EXPECT_EQ(w->adoSource->Caption(), " loan 1 of 3");
    EXPECT_EQ(w->cboTemplates->currentText(), "Truck");
}

TEST_F(LoanSchedulesScreenTest, PayPostsTheLineAfterTheQuestionAndPaintsIt)
{
    const LoanWriter::Created a = loan("Truck");
    LoanPayments::PayLoanScheduleLine(db(), a.lines[0], env().UserName(), services.now());
    LoanPayments::PayLoanScheduleLine(db(), a.lines[1], env().UserName(), services.now());
    frmLoanSchedules* w = open();
    DataFlexGrid* g = w->dgLines;
    g->setRow(0);
    EXPECT_FALSE(w->cmdPay->isEnabled());
    EXPECT_EQ(rowColour(g, 0), LoanStore::PaidColour);
    g->setRow(2); // due 05/03/2024
    EXPECT_TRUE(w->cmdPay->isEnabled());
    EXPECT_NE(rowColour(g, 2), LoanStore::PaidColour);
    const int rows = scalar("SELECT COUNT(*) FROM BTransactions").toInt();

    prompt.answers = {MsgBox::No};
    w->cmdPay->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "Are you sure you want to manually transfer to the transaction area this loan payment scheduled for 05/03/2024 ?.");
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BTransactions").toInt(), rows);
    EXPECT_GT(scalar("SELECT StillDue FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[2]}).toDouble(), 0);

    prompt.answers = {MsgBox::Yes};
    w->cmdPay->click();
    EXPECT_EQ(scalar("SELECT StillDue FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[2]}).toDouble(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BTransactions").toInt(), rows + 3);
    // The line's parent row names the loan, its two lines the line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'LOANPMT' AND ReferenceNumber = ? AND "
                     "COALESCE(ParentNumber, 0) = 0",
                     {a.loan})
                  .toInt(),
              3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'LOANPMT' AND ReferenceNumber = ? AND ParentNumber <> 0",
                     {a.lines[2]})
                  .toInt(),
              2);
    EXPECT_EQ(rowColour(g, 2), LoanStore::PaidColour);
    EXPECT_FALSE(w->cmdPay->isEnabled());
    QApplication::processEvents();
    shot(w, "frmLoanSchedules_paid.png");
}

TEST_F(LoanSchedulesScreenTest, LinesAreEditedAddedAndCheckedInTheGrid)
{
    const LoanWriter::Created a = loan("Truck");
    Db::exec(db(), "UPDATE CLoanScheduleLines SET Principal = 100, Interest = 20, Total = 120, StillDue = 120, Balance = 5000 "
                   "WHERE LineNumber = ?",
             {a.lines[0]});
    frmLoanSchedules* w = open();
    DataFlexGrid* g = w->dgLines;
    g->setRow(0);
    typeCell(g, LoanStore::PrincipalCol, "110");
    EXPECT_DOUBLE_EQ(g->ColumnValue(LoanStore::TotalCol).toDouble(), 130);
    EXPECT_DOUBLE_EQ(g->ColumnValue(LoanStore::BalanceCol).toDouble(), 4990);
    ASSERT_TRUE(g->Commit());
    EXPECT_DOUBLE_EQ(scalar("SELECT Total FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[0]}).toDouble(), 130);
    EXPECT_DOUBLE_EQ(scalar("SELECT StillDue FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[0]}).toDouble(), 120);

    // A new line: dated now, nothing in it, numbered from the loan lines' counter.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 500 WHERE Counter = 'CLoanScheduleLine'");
    w->cmdAddLine->click();
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LineNumber = 500 AND LoanNumber = ? AND Principal = 0 "
                     "AND Interest = 0 AND Total = 0 AND Balance = 0 AND [Date] = '2024-06-03 09:30:00'",
                     {a.loan})
                  .toInt(),
              1);

    // A line without a date is refused; Retry keeps it in the grid.
    w->cmdAddLine->click();
    typeCell(g, LoanStore::DateCol, "");
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(g->Commit());
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().title, "Validation");
    EXPECT_TRUE(prompt.messages.last().text.startsWith("The date you have entered is invalid.\r\n"));
    typeCell(g, LoanStore::DateCol, "10/06/2024");
    typeCell(g, LoanStore::PrincipalCol, "50");
    ASSERT_TRUE(g->Commit());
    // A line added by hand is due for what it comes to.
    EXPECT_DOUBLE_EQ(scalar("SELECT StillDue FROM CLoanScheduleLines WHERE LoanNumber = ? AND [Date] LIKE '2024-06-10%'",
                            {a.loan})
                         .toDouble(),
                     50);

    // A posted line cannot be removed; one still due can.
    LoanPayments::PayLoanScheduleLine(db(), a.lines[1], env().UserName(), services.now());
    delete screen.data();
    w = open();
    g = w->dgLines;
    g->setRow(1);
    w->cmdDeleteLine->click();
    EXPECT_EQ(prompt.messages.last().text, LoanStore::PostedLineText);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[1]}).toInt(), 1);
    g->setRow(2);
    w->cmdDeleteLine->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LineNumber = ?", {a.lines[2]}).toInt(), 0);
    EXPECT_EQ(g->Recordset()->RecordCount(), 13);
}

TEST_F(LoanSchedulesScreenTest, TheRatePanelChangesTheRateFromADate)
{
    const LoanWriter::Created a = loan("Truck");
    const LoanWriter::Created b = loan("Van");
    for (int i = 0; i < 3; ++i) LoanPayments::PayLoanScheduleLine(db(), b.lines[i], env().UserName(), services.now());
    frmLoanSchedules* w = open();
    w->cmdLoanDetails->click();
    EXPECT_TRUE(w->Loan->isVisible());
    EXPECT_FALSE(w->LoanChange->isVisible());
    w->chkChangeRate->click();
    EXPECT_TRUE(w->LoanChange->isVisible());
    EXPECT_EQ(w->txtChangeRate[0]->text(), "6.00%");
    EXPECT_EQ(w->txtChangeDate->text(), "03/06/2024");

    // Refused texts change nothing and keep the panel open.
    struct Bad {
        const char* rate;
        const char* date;
        const char* message;
    };
    for (const Bad& x : {Bad{"7,5", "05/02/2024", LoanStore::InvalidRate}, Bad{"7.25", "31/02/2024", LoanStore::InvalidDate}}) {
        w->txtChangeRate[1]->setText(x.rate);
        w->txtChangeDate->setText(x.date);
        w->cmdLoanClose->click();
        EXPECT_EQ(prompt.messages.last().text, x.message);
        EXPECT_EQ(prompt.messages.last().flags & 0x70, int(MsgBox::Exclamation)) << "invalid input, not a failure";
        EXPECT_TRUE(w->Loan->isVisible());
        EXPECT_DOUBLE_EQ(scalar("SELECT Rate FROM CLoanSchedules WHERE [Number] = ?", {b.loan}).toDouble(), 0.06);
    }
    w->txtChangeRate[1]->setText("7.25%");
    w->txtChangeDate->setText("05/02/2024");
    QApplication::processEvents();
    shot(w, "frmLoanSchedules_rate.png");
    w->cmdLoanClose->click();
    EXPECT_FALSE(w->Loan->isVisible());
    EXPECT_DOUBLE_EQ(scalar("SELECT Rate FROM CLoanSchedules WHERE [Number] = ?", {b.loan}).toDouble(), 0.0725);
    EXPECT_DOUBLE_EQ(scalar("SELECT Rate FROM CLoanSchedules WHERE [Number] = ?", {a.loan}).toDouble(), 0.06);
    EXPECT_EQ(w->txtRate->text(), "7.25%");
    EXPECT_EQ(w->adoSource->Caption(), " loan 2 of 2");
    // The three posted lines keep their figures; the fourth is worked out over what is left.
    const QList<StoredLine> lines = LoanStore::Lines(db(), b.loan);
    EXPECT_EQ(lines[2].stillDue, 0);
    // In whole cents, as it will be posted (45.649787, 865.100985 and 6736.37568 unrounded).
    EXPECT_EQ(lines[3].interest, 45.65);
    EXPECT_EQ(lines[3].total, 865.10);
    EXPECT_EQ(lines[3].balance, 6736.39);
    EXPECT_EQ(lines[11].balance, 0);
    EXPECT_NEAR(w->dgLines->Recordset()->RecordCount(), 12, 0);
}

// A new rate typed with three decimals keeps them when its box is left, is stored and shown so, and
// the lines from the date are worked out at it.
TEST_F(LoanSchedulesScreenTest, ARateChangeKeepsTheDecimalsTyped)
{
    const LoanWriter::Created a = loan("Truck");
    frmLoanSchedules* w = open();
    QTest::mouseClick(w->cmdLoanDetails, Qt::LeftButton);
    const QPoint onTheBox(8, w->chkChangeRate->height() / 2);
    QTest::mouseClick(w->chkChangeRate, Qt::LeftButton, {}, onTheBox);
    ASSERT_TRUE(w->LoanChange->isVisible());
    const auto clickAndType = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    clickAndType(w->txtChangeRate[1], "7.125");
    QTest::mouseClick(w->txtChangeDate, Qt::LeftButton);
    UserInput::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "05/02/2024");
    EXPECT_EQ(w->txtChangeRate[1]->text(), "7.125%");
    QTest::mouseClick(w->cmdLoanClose, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(w->Loan->isVisible());
    EXPECT_DOUBLE_EQ(scalar("SELECT Rate FROM CLoanSchedules WHERE [Number] = ?", {a.loan}).toDouble(), 0.07125);
    EXPECT_EQ(w->txtRate->text(), "7.125%");
    // The first line from the date: a month's interest at 7.125 % on the balance before it.
    const QList<StoredLine> lines = LoanStore::Lines(db(), a.loan);
    EXPECT_NEAR(lines[1].interest, Money::Cents(lines[0].balance * 0.07125 / 12), 0.005);
    // The panel opened again shows the stored rate as the old one.
    QTest::mouseClick(w->cmdLoanDetails, Qt::LeftButton);
    QTest::mouseClick(w->cmdLoanDetails, Qt::LeftButton);
    QTest::mouseClick(w->chkChangeRate, Qt::LeftButton, {}, onTheBox);
    EXPECT_EQ(w->txtChangeRate[0]->text(), "7.125%");
}

TEST_F(LoanSchedulesScreenTest, DeletingRenamingAndTemplatesFromThePopup)
{
    const LoanWriter::Created a = loan("Truck");
    const LoanWriter::Created b = loan("Van");
    LoanPayments::PayLoanScheduleLine(db(), b.lines[0], env().UserName(), services.now());
    LoanPayments::PayLoanScheduleLine(db(), b.lines[1], env().UserName(), services.now());
    const int rows = scalar("SELECT COUNT(*) FROM BTransactions").toInt();
    frmLoanSchedules* w = open();

    // Rename: an empty answer keeps the name.
    prompt.texts = {QString()};
    action("mnuActionRename")->trigger();
    EXPECT_EQ(prompt.questions.last().text, "Please enter a new name for this loan schedule");
    EXPECT_EQ(prompt.questions.last().title, "Rename");
    EXPECT_EQ(prompt.questions.last().extra, "Van");
    EXPECT_EQ(scalar("SELECT Description FROM CLoanSchedules WHERE [Number] = ?", {b.loan}).toString(), "Van");
    prompt.texts = {QString("Delivery van")};
    action("mnuActionRename")->trigger();
    EXPECT_EQ(w->cboTemplates->currentText(), "Delivery van");

    // Templates, numbered from their own counter; a quote in the name is kept.
    prompt.texts = {QString("Rent"), QString("O'Neil")};
    action("mnuActionNew")->trigger();
    action("mnuActionNew")->trigger();
    EXPECT_EQ(prompt.questions.last().text, "Enter the name of the new template");
    EXPECT_EQ(prompt.questions.last().title, "New");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CInvoiceTemplates WHERE Description IN ('Rent', 'O''Neil')").toInt(), 2);
    EXPECT_EQ(w->adoSource->Caption(), " loan 2 of 2");

    // Delete: No, or no delete right, removes nothing.
    prompt.answers = {MsgBox::No};
    action("mnuActionRemove")->trigger();
    EXPECT_EQ(prompt.messages.last().text, LoanStore::DeleteQuestion);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanSchedules").toInt(), 2);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    action("mnuActionRemove")->trigger();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanSchedules").toInt(), 2);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    prompt.answers = {MsgBox::Yes};
    action("mnuActionRemove")->trigger();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanSchedules").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BTransactions").toInt(), rows - 7);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ?", {b.loan}).toInt(), 0);
    EXPECT_EQ(w->adoSource->Caption(), " loan 1 of 1");
    EXPECT_EQ(w->cboTemplates->currentText(), "Truck");
    prompt.answers = {MsgBox::Yes};
    action("mnuActionRemove")->trigger();
    EXPECT_EQ(w->adoSource->Caption(), " no loans");
    EXPECT_TRUE(w->NoLoans->isVisible());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLoanScheduleLines WHERE LoanNumber = ?", {a.loan}).toInt(), 0);
}

TEST_F(LoanSchedulesScreenTest, TheLenderBoxFindsAndAddsLenders)
{
    loan("Truck");
    frmLoanSchedules* w = open();
    w->cboClient->setFocus();
    w->cboClient->setEditText("big bank");
    EXPECT_EQ(w->txtClient->text(), "BANK01");

    // An unknown name asks once for each time the box is left; No keeps the typed name.
    w->cboClient->setFocus();
    w->cboClient->setEditText("Finance Co");
    EXPECT_EQ(w->txtClient->text(), "");
    prompt.answers = {MsgBox::No};
    w->cboTemplates->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(prompt.messages[0].title, "Question");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(w->cboClient->currentText(), "Finance Co");
    w->cmdLoanDetails->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(prompt.messages.size(), 1);

    prompt.answers = {MsgBox::Yes};
    w->cboClient->setFocus();
    w->cboTemplates->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompt.messages.size(), 2);
    const QString code = scalar("SELECT [Number] FROM BClients WHERE [Name] = 'Finance Co'").toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(scalar("SELECT Lender FROM BClients WHERE [Number] = ?", {code}).toInt(), 1);
    ASSERT_TRUE(w->Client);
    EXPECT_TRUE(w->Client->isVisible());
    bool closed = false;
    QMetaObject::invokeMethod(w->Client, "CloseClientForm", Q_RETURN_ARG(bool, closed));
    EXPECT_EQ(w->txtClient->text(), code);
    ASSERT_TRUE(w->CommitChanges());
    EXPECT_EQ(scalar("SELECT Client FROM CLoanSchedules").toString(), code);
}

// A loan's lender list, however it is opened (by F4 or its arrow, before or after typing): Return
// chooses the client the typing matches or the entry moved to, with nothing matched none.
TEST_F(LoanSchedulesScreenTest, ALoansLenderListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db(), true);
    loan("Truck");
    frmLoanSchedules* w = open();
    ASSERT_EQ(w->cboClient->currentText(), "Big Bank");
    prompt.answers = {MsgBox::No, MsgBox::No, MsgBox::No};
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::With({{"Big Bank", "BANK01"}}), "[NEW]");
}

// A lender begun in the client form (Client details, Add new) and given up again leaves the
// loan's lender as it was; one kept and then deleted there leaves the loan without a lender when
// the user moves on.
TEST_F(LoanSchedulesScreenTest, ALenderGivenUpInTheClientFormLeavesTheLoansLender)
{
    ClientListKeys::AddClients(db(), true);
    const LoanWriter::Created none = loan("Truck");
    Db::exec(db(), "UPDATE CLoanSchedules SET Client = '' WHERE [Number] = ?", {none.loan}); // its lender long gone
    const LoanWriter::Created lent = loan("Van");
    Db::exec(db(), "UPDATE CLoanSchedules SET Client = 'WESTSI' WHERE [Number] = ?", {lent.loan});
    frmLoanSchedules* w = open();
    ASSERT_EQ(w->cboTemplates->currentText(), "Van");
    ASSERT_EQ(w->cboClient->currentText(), "Westside Finance");
    const auto stored = [this, lent] { return scalar("SELECT Client FROM CLoanSchedules WHERE [Number] = ?", {lent.loan}).toString(); };
    ClientFormDrops::RunTable(ClientFormDrops::ByDetailsButton(w, stored), "WESTSI", "Westside Finance", db(), prompt);
}

// The loan's lender given a new code in the client form opened by Client details: the loan shows
// the lender by the new code, and is left by the arrow and by closing without a word, naming it.
TEST_F(LoanSchedulesScreenTest, ALendersCodeChangedInTheClientFormIsTheLoansLender)
{
    const auto [w, stored] = vanLentByAcme();
    ASSERT_FALSE(HasFailure());
    ClientFormDrops::CodeChanged(ClientFormDrops::ByDetailsButton(w, stored), "ACME", "Acme Finance", {"ACMEP", "ACMEQ"}, db(),
                                 prompt);
}

// The loan's lender given another code by another user while the client form opened by Client
// details stands on it: the form says so and closes, and the loan shows the lender by the code it
// has now, left without a word.
TEST_F(LoanSchedulesScreenTest, ALendersCodeChangedByAnotherUserIsTheLoansLender)
{
    const auto [w, stored] = vanLentByAcme();
    ASSERT_FALSE(HasFailure());
    ClientFormDrops::RecodedByAnotherUser(ClientFormDrops::ByDetailsButton(w, stored), "ACME", "Acme Finance", "ACME2", db(), prompt);
}

// Another user gives a lender another code while the loans are open: the loan it lent, gone to by
// the navigator's arrows or chosen from the list of loans, shows the lender's name under its new
// code with its details button enabled, also when the arrow passes a loan the other user deleted
// to the next one of that lender; a loan that names a code no client has shows none.
TEST_F(LoanSchedulesScreenTest, ALoanGoneToShowsItsLenderAfterAnotherUserChangedItsCode)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('ACME', 'Acme Finance', 1)");
    const QStringList names = {"Truck", "Van", "Ute", "Car", "Bus", "Tractor"};
    const QStringList lenders = {"BANK01", "ACME", "GONE", "ACME", "ACME", "ACME"};
    for (int i = 0; i < names.size(); ++i)
        Db::exec(db(), "UPDATE CLoanSchedules SET Client = ? WHERE [Number] = ?", {lenders[i], loan(names[i]).loan});
    const auto loans = [this, names](bool byList) {
        return [this, names, byList] {
            ClientCodeGone::MovedTo w = byList ? ClientCodeGone::Listed(open(), names) : ClientCodeGone::Arrows(open());
            w.removeFourth = [this](QSqlDatabase theirs) {
                const qint64 fourth = ClientCodeGone::FourthOf(theirs, LoanStore::ListSql());
                EXPECT_EQ(LoanStore::DeleteLoan(theirs, fourth, "Loan Schedules", env().UserName()), LoanStore::DeleteOutcome::Deleted);
            };
            return w;
        };
    };
    ClientCodeGone::RunMovedTo({{"the arrows", loans(false)}, {"the list of loans", loans(true)}}, "BANK01", "Big Bank", "ACME",
                               "Acme Finance", db(), prompt, "client_recoded_loans");
}

// A lender retyped on a loan is checked again as the loan is written: when another user has given
// that client another code meanwhile, the save is refused with a message and nothing is written;
// the box takes the client's code now, and the next try stores that. A lender the user did not
// retype is written as it is stored, whatever became of it, the principal typed in the loan's
// details written.
TEST_F(LoanSchedulesScreenTest, ALoansRetypedLenderIsCheckedAgainAsTheLoanIsWritten)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Lender) VALUES ('ACME', 'Acme Finance', 1)");
    const LoanWriter::Created none = loan("Truck");
    const LoanWriter::Created lent = loan("Van");
    const auto show = [this, none, lent](const QString& stored) {
        Db::exec(db(), "UPDATE CLoanSchedules SET Client = '' WHERE [Number] = ?", {none.loan});
        Db::exec(db(), "UPDATE CLoanSchedules SET Client = ? WHERE [Number] = ?", {stored, lent.loan});
        frmLoanSchedules* w = open();
        const auto client = [this, lent] { return scalar("SELECT Client FROM CLoanSchedules WHERE [Number] = ?", {lent.loan}).toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, client)};
    };
    ClientCodeGone::RunTable([&] { return show("BANK01"); }, "BANK01", "ACME", "Acme Finance", db(), prompt, "client_gone_loans");
    if (HasFatalFailure()) return;

    int principal = 12000;
    const auto typePrincipal = [&principal](QWidget* window) {
        auto* w = static_cast<frmLoanSchedules*>(window);
        ASSERT_TRUE(UserInput::click(w->cmdLoanDetails));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtPrincipal->isVisible(); }, kPatienceMs));
        ASSERT_TRUE(UserInput::click(w->txtPrincipal));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(QString::number(++principal)));
    };
    const auto principalWritten = [&] {
        return scalar("SELECT Principal FROM CLoanSchedules WHERE [Number] = ?", {lent.loan}).toInt() == principal;
    };
    ClientCodeGone::RunUntouched(show, "ACME", typePrincipal, principalWritten, db(), prompt);
}

TEST_F(LoanSchedulesScreenTest, PrintHandsTheReportTheLoanUnlessTheGridRefusesItsLine)
{
    const LoanWriter::Created a = loan("Truck");
    frmLoanSchedules* w = open();
    emit w->cmdPrint->Click();
    ASSERT_EQ(services.reports.reports.size(), 1);
    EXPECT_EQ(services.reports.reports[0]->name(), "Loan");
    EXPECT_EQ(services.reports.reports[0]->parameter("number").toLongLong(), a.loan);

    w->cmdAddLine->click();
    typeCell(w->dgLines, LoanStore::DateCol, "");
    prompt.answers = {MsgBox::Retry};
    emit w->cmdPrint->Click();
    EXPECT_EQ(services.reports.reports.size(), 1);
    // Closing is refused while the line is refused too.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(w->close());
}

TEST_F(LoanSchedulesScreenTest, TheLoanFieldsAreWrittenOrAFailureIsShown)
{
    loan("Truck");
    frmLoanSchedules* w = open();
    w->txtPrincipal->setText("12000");
    w->txtRate->setText("6.5%");
    w->cboType->setCurrentIndex(w->cboType->findText("Interest Only Loan"));
    ASSERT_TRUE(w->CommitChanges());
    EXPECT_DOUBLE_EQ(scalar("SELECT Principal FROM CLoanSchedules").toDouble(), 12000);
    EXPECT_DOUBLE_EQ(scalar("SELECT Rate FROM CLoanSchedules").toDouble(), 0.065);
    EXPECT_EQ(scalar("SELECT LoanType FROM CLoanSchedules").toString(), "Interest Only Loan");
    EXPECT_EQ(w->txtPrincipal->text(), "$12,000.00");

    // Values typed wrong are the user's to mend: the exclamation, not the critical icon, and
    // nothing stored. An amount beyond what the grid's money cells hold gets the grid's message.
    const struct {
        QLineEdit* box;
        const char* typed;
        QString message;
    } wrong[] = {
        {w->txtNumber, "twelve", "The value you have entered is invalid: twelve"},
        {w->txtPrincipal, "1e308", "\"1e308\" is larger than the amounts the column \"Principal amount of loan\" can hold."},
        {w->txtResidual, "99999999999999999999",
         "\"99999999999999999999\" is larger than the amounts the column \"Residual amount\" can hold."},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.typed);
        const QString before = c.box->text();
        c.box->setText(c.typed);
        EXPECT_FALSE(w->CommitChanges());
        EXPECT_EQ(prompt.messages.last().title, "Loan Schedules");
        EXPECT_EQ(prompt.messages.last().text, c.message);
        EXPECT_EQ(prompt.messages.last().flags & 0x70, int(MsgBox::Exclamation));
        c.box->setText(before);
    }
    EXPECT_EQ(scalar("SELECT NumberOfPayments FROM CLoanSchedules").toInt(), 12);
    EXPECT_DOUBLE_EQ(scalar("SELECT Principal FROM CLoanSchedules").toDouble(), 12000);
    EXPECT_DOUBLE_EQ(scalar("SELECT COALESCE(Residual, 0) FROM CLoanSchedules").toDouble(), 0);
}

// Another user stores a principal while this user types one: the save is refused with the grids'
// message, the box shows their principal, and the next save writes nothing over it.
TEST_F(LoanSchedulesScreenTest, APrincipalAnotherUserStoredMeanwhileIsNotWrittenOver)
{
    loan("Truck");
    frmLoanSchedules* w = open();
    w->txtPrincipal->setText("12000"); // the box of the loan's details panel, as the neighbouring case types it
    {
        OwnConnection other(db().databaseName(), false);
        Db::exec(other.db(), "UPDATE CLoanSchedules SET Principal = 15000");
    }
    EXPECT_FALSE(w->CommitChanges());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
    EXPECT_EQ(w->txtPrincipal->text(), "$15,000.00");
    EXPECT_DOUBLE_EQ(scalar("SELECT Principal FROM CLoanSchedules").toDouble(), 15000);
    // Nothing is pending: the next save is quiet and leaves their principal.
    EXPECT_TRUE(w->CommitChanges());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT Principal FROM CLoanSchedules").toDouble(), 15000);
}

TEST_F(LoanSchedulesScreenTest, AddNewOpensTheWizardAndShowsTheLoanItLaysDown)
{
    loan("Truck");
    frmLoanSchedules* w = open();
    w->cmdAddNew->click();
    QPointer<wizLoan> first = qobject_cast<wizLoan*>(w->Sched.data());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    w->cmdAddNew->click();
    QPointer<wizLoan> second = qobject_cast<wizLoan*>(w->Sched.data());
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The first wizard no longer reports here.
    loan("Van");
    emit first->Confirmed();
    EXPECT_EQ(w->adoSource->Caption(), " loan 1 of 1");
    emit second->Confirmed();
    EXPECT_EQ(w->adoSource->Caption(), " loan 2 of 2");
    EXPECT_EQ(w->cboTemplates->currentText(), "Van");
    delete first.data();
    delete second.data();
}

TEST_F(LoanSchedulesScreenTest, ThePrintedLoanFirstPage)
{
    const LoanWriter::Created a = loan("Truck");
    auto doc = QtReportEngine::instance().OpenReport("Loan");
    doc->SetParameter("number", double(a.loan));
    doc->ShowDocument();
    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_TRUE(window);
    const QString pdf = QDir(testOutputDir()).filePath("loan.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    PdfTools::firstPagePng(pdf, QDir(testOutputDir()).filePath("loan-page1"));
    delete window;
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains("Truck"));
    EXPECT_TRUE(text.contains("$10,327.96")); // the repayments as posted, each in whole cents
    // The total row in the lines' own columns, each figure clear of the next.
    const QRectF interest = PdfTools::wordBox(pdf, "$327.96"), total = PdfTools::wordBox(pdf, "$10,327.96");
    ASSERT_FALSE(interest.isEmpty() || total.isEmpty());
    EXPECT_GT(total.left() - interest.right(), 20);
    EXPECT_NEAR(total.right(), PdfTools::wordBox(pdf, "$860.66").right(), 1.5);
}

// The due payments' run at start-up lists the loan repayments that have fallen due and, confirmed,
// posts each through the loans' own posting: a "LOANPMT" parent for the line, the line settled.
TEST_F(LoanSchedulesScreenTest, TheDuePaymentsRunPostsTheLoanRepaymentsThatFellDue)
{
    const LoanWriter::Created a = loan("Van");
    const QString dueSql = "SELECT COUNT(*) FROM CLoanScheduleLines WHERE [Date] <= '2024-06-03' AND StillDue >= 0.01";
    const int due = Db::scalar(db(), dueSql).toInt();
    ASSERT_GT(due, 0);
    polls.whenShown("frmAutoPayments", [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton); });
    const auto run = services.commands.get(CommandKeys::ProcessDueScheduledPayments);
    ASSERT_TRUE(run);
    run();
    EXPECT_EQ(Db::scalar(db(), dueSql).toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND ReferenceCode = 'LOANPMT' "
                               "AND ReferenceNumber = ?",
                         {a.loan})
                  .toInt(),
              due);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CLoanScheduleLines WHERE StillDue < 0.01").toInt(), due);
}
