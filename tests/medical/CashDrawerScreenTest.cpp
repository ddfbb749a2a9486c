#include "Patience.h"
#include "CashbookMonthGrid.h"
#include "DataFileFixture.h"
#include "PdfTools.h"
#include "ProgramMessages.h"
#include "RefusedCellWays.h"
#include "TestPaths.h"
#include "GridClicks.h"
#include "UserInput.h"
#include "ShownMessage.h"
#include "WindowActivation.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookReports.h"
#include "cashbook/CashbookSaveHandler.h"
#include "cashbook/PopupCells.h"
#include "ledger/TaxFormReports.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/screens/RegisterInvoices.h"
#include "medical/AppointmentReports.h"
#include "medical/Banking.h"
#include "medical/BillPosting.h"
#include "medical/CashDrawerRules.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "medical/screens/BankingPanel.h"
#include "medical/screens/CashDrawerPanel.h"
#include "medical/screens/RegisterMedical.h"
#include "medical/screens/frmTimesheet.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/ReportBuilder.h"
#include "platform/Vb.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {
const QDate kDay(2026, 3, 20);
const QDateTime kCashDrawerScreenNow(kDay, QTime(17, 30));
} // namespace

// The appointment book's cash drawer, banking view and print menu on a fresh data file of the
// medical edition, driven through their controls.
class CashDrawerScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [] { return kCashDrawerScreenNow; };
        services.windows = &windows;
        services.medicalEdition = true;
        RegisterInvoices();
        RegisterMedical();
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
        const Practitioners::Added a = Practitioners::Add(db());
        Practitioners::Rename(db(), a.Practitioner.Number, "Dr Lee");
        form.reset(qobject_cast<frmTimesheet*>(windows.create("frmTimesheet")));
        ASSERT_TRUE(form);
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
        ASSERT_EQ(form->CurrentDate(), kDay);
        drawer = form->CashDrawer;
    }
    void TearDown() override
    {
        if (frmReport* w = QtReportEngine::instance().lastReportWindow()) delete w;
        form.reset();
        windows.unloadAllExcept({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values); }
    // A drawer row written by the drawer's own rules, as its grid writes it.
    qint64 drawerRow(bool payment, const QString& type, double amount, const QDate& day = kDay)
    {
        Recordset rs;
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(payment, day);
        rs.Open(db(), s.sql, s.values);
        rs.AddNew();
        for (const auto& [field, v] : {std::pair<QString, QVariant>{"Details", "Desk"}, {"PaymentType", type}, {"Account", "1004"},
                                       {"Amount", amount}, {"Date", day}, {"CashDraw", 1}})
            rs.setValue(field, v);
        EXPECT_EQ(CashDrawerRules::CheckRow(db(), rs, payment).column, -1);
        CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kCashDrawerScreenNow);
        return rs.Value("Number").toLongLong();
    }
    // The day's "Bank" row ticked as presented on the day (unticked for no day) as the cashbook's Rec
    // cell ticks it: the month's receipts grid stores the row through the cashbook's own save, which
    // passes the tick down to the row's lines.
    void tickBankRow(const QDate& presented)
    {
        CashbookMonthGrid receipts(db(), false, kDay);
        DataFlexGridCore& grid = receipts.grid;
        grid.events().StoreRow = [](Recordset& row, const std::function<void()>& store) { CashbookSave::StoreRow(0, row, store); };
        grid.Populate();
        const bool found = grid.Find(QStringLiteral("ReferenceCode = 'BANK'"));
        EXPECT_TRUE(found);
        const QVariant date = presented.isValid() ? QVariant(vb::FormatDate(presented, "dd/mm/yyyy")) : QVariant();
        for (const PopupCells::Cell& cell : PopupCells::ReconChange(true, presented.isValid(), date))
            grid.setColumnValue(cell.Column, cell.Value);
        EXPECT_TRUE(found && grid.Commit());
    }
    void leave(QWidget* box)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }
    void openDrawer()
    {
        form->toggleTrx->click();
        ASSERT_TRUE(form->Trx->isVisible());
    }
    QStringList reportCalls() const { return services.reports.callNames(); }

    WindowRegistry windows;
    std::unique_ptr<frmTimesheet> form;
    CashDrawerPanel* drawer = nullptr;
};

TEST_F(CashDrawerScreenTest, TheDrawerOpensOnReceiptsAndWritesRowsOfTheKindChosen)
{
    EXPECT_EQ(form->toggleTrx->text(), "Cas&h drawer");
    openDrawer();
    EXPECT_TRUE(drawer->optReceipts->isChecked());
    EXPECT_EQ(drawer->optPayments->toolTip(), "Show payment transactions (expenses) (Alt + P)");
    drawer->optPayments->click();

    // A new row checked with nothing typed: three lines, the cursor in the description.
    drawer->TrxAdd->click();
    prompt.answers = {MsgBox::Retry};
    drawer->TrxOK->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(
        "Please enter a description for this transaction.\nAccount cannot be empty.\nPayment type cannot be empty."))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_EQ(drawer->dgCash->Col(), 0);
    EXPECT_TRUE(form->Trx->isVisible());
    drawer->dgCash->setColumnValue(CashDrawerRules::Col::Details, "Milk");
    prompt.answers = {MsgBox::Retry};
    drawer->TrxOK->click();
    EXPECT_EQ(drawer->dgCash->Col(), 1);

    drawer->dgCash->setColumnValue(CashDrawerRules::Col::PaymentType, "Cash");
    drawer->dgCash->setColumnValue(CashDrawerRules::Col::Account, "1004");
    drawer->dgCash->setColumnValue(CashDrawerRules::Col::Amount, "4.50");
    EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/frmTimesheet_cash_drawer.png"));
    drawer->TrxOK->click();
    EXPECT_FALSE(form->Trx->isVisible());
    EXPECT_FALSE(form->toggleTrx->isChecked());
    EXPECT_EQ(value("SELECT printf('%d|%d|%d|%d|%s|%s|%g', Payment, AmountMultiplier, CashDraw, ParentNumber, [Date], SortDate, "
                    "Amount) FROM BTransactions WHERE Details = 'Milk'")
                  .toString(),
              "1|-1|1|0|2026-03-20|2026-03-20|4.5");

    // Opened again: the receipts, whatever was chosen last.
    openDrawer();
    EXPECT_TRUE(drawer->optReceipts->isChecked());
    EXPECT_EQ(drawer->dgCash->Recordset()->RecordCount(), 0);

    // Petty cash typed as a number shows as money when left, and is the day sheet's.
    drawer->TrxPettyCash->setText("12.5");
    leave(drawer->TrxPettyCash);
    EXPECT_EQ(drawer->TrxPettyCash->text(), "$12.50");
    drawer->TrxPettyCash->setText("abc");
    leave(drawer->TrxPettyCash);
    EXPECT_EQ(drawer->TrxPettyCash->text(), "abc");
    drawer->TrxPettyCash->setText("$12.50");
    ASSERT_TRUE(form->adoSource->SaveBoundFields());
    EXPECT_DOUBLE_EQ(value("SELECT IntroducedCash FROM MTimesheets WHERE [Number] = ?", {form->CurrentSheet()}).toDouble(), 12.5);
}

// A new row's list of payment types opened and closed by its drop button without a choice leaves
// the row without a type (the first list the program shows).
TEST_F(CashDrawerScreenTest, ATypeListClosedWithoutAChoiceLeavesTheRowWithoutAType)
{
    form.reset();
    DropPicker();
    form.reset(qobject_cast<frmTimesheet*>(windows.create("frmTimesheet")));
    ASSERT_TRUE(form);
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    drawer = form->CashDrawer;
    openDrawer();
    ASSERT_TRUE(UserInput::click(drawer->TrxAdd));
    ASSERT_TRUE(GridClicks::dropDownCell(drawer->dgCash, 0, CashDrawerRules::Col::PaymentType));
    frmPicker* picker = GetPicker();
    ASSERT_TRUE(picker->isVisible());
    ASSERT_TRUE(keysGoInto(picker));
    QWidget* button = GridClicks::dropDownButton(drawer->dgCash);
    ASSERT_NE(button, nullptr);
    UserInput::clickPast(picker, button, button->rect().center());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(vb::Text(drawer->dgCash->ColumnValue(CashDrawerRules::Col::PaymentType)), "");
}

TEST_F(CashDrawerScreenTest, TheBankingViewTicksLinesAndBanksTheDay)
{
    drawerRow(false, "Cash", 100);
    drawerRow(false, "Cash", 50);
    const qint64 cheque = drawerRow(false, "Cheque", 45, kDay.addDays(-3));
    openDrawer();
    drawer->TrxOpeningBalance[0]->setText("$20.00");
    drawer->TrxPettyCash->setText("10");

    drawer->TrxBank->click();
    BankingPanel* bank = drawer->Bank;
    ASSERT_EQ(drawer->Pages->currentWidget(), bank);
    ASSERT_EQ(bank->BankLines->topLevelItemCount(), 1);
    QTreeWidgetItem* line = bank->BankLines->topLevelItem(0);
    EXPECT_EQ(line->checkState(0), Qt::Unchecked);
    EXPECT_EQ(line->text(3), "$45.00");
    EXPECT_EQ(bank->TrxTotalCash->text(), "$180.00");
    EXPECT_EQ(bank->TrxBankedCash->text(), "$180.00");
    EXPECT_EQ(bank->TrxBankTotal->text(), "$180.00");
    line->setCheckState(0, Qt::Checked);
    EXPECT_EQ(bank->TrxBankTotal->text(), "$225.00");

    // Cash banked is kept between nothing and the total cash.
    bank->TrxBankedCash->setText("500");
    leave(bank->TrxBankedCash);
    EXPECT_EQ(bank->TrxBankedCash->text(), "$180.00");
    EXPECT_EQ(bank->TrxBankTotal->text(), "$225.00");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(bank->TrxBankedCash, &in);
    bank->TrxBankedCash->setText("-20");
    leave(bank->TrxBankedCash);
    EXPECT_EQ(bank->TrxBankedCash->text(), "$0.00");
    EXPECT_EQ(bank->TrxBankTotal->text(), "$45.00");
    QApplication::sendEvent(bank->TrxBankedCash, &in);
    bank->TrxBankedCash->setText("180");
    leave(bank->TrxBankedCash);
    EXPECT_EQ(bank->TrxBankTotal->text(), "$225.00");
    EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/frmTimesheet_banking.png"));

    prompt.answers = {MsgBox::Yes};
    bank->TrxOKBank->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(Banking::SummaryQuestion));
    EXPECT_EQ(prompt.messages[0].title, "Bank");
    ASSERT_FALSE(services.reports.reports.isEmpty());
    EXPECT_EQ(services.reports.reports.last()->name(), "BankSummary");
    EXPECT_EQ(services.reports.reports.last()->parameter("Date").toString(), "20/03/2026");
    EXPECT_EQ(drawer->Pages->currentIndex(), 0);
    const qint64 bankRow = value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong();
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {bankRow}).toDouble(), 225);
    EXPECT_EQ(value("SELECT ParentNumber FROM BTransactions WHERE [Number] = ?", {cheque}).toLongLong(), bankRow);
    EXPECT_EQ(value("SELECT printf('%g|%g', IntroducedCash, BankedCash) FROM MTimesheets WHERE [Number] = ?", {form->CurrentSheet()})
                  .toString(),
              "10|180");
    EXPECT_EQ(bank->TrxBankedCash->text(), "$180.00");
}

TEST_F(CashDrawerScreenTest, AFailedBankingIsToldAndTheViewStaysOpen)
{
    drawerRow(false, "Cash", 100);
    Db::exec(db(), "CREATE TRIGGER FailBank BEFORE UPDATE OF HasChildren ON BTransactions WHEN NEW.ReferenceCode = 'BANK' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    openDrawer();
    drawer->TrxBank->click();
    drawer->Bank->TrxOKBank->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QString::fromLatin1(Banking::Failed)));
    EXPECT_TRUE(prompt.messages[0].text.contains("disk full"));
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Critical));
    EXPECT_EQ(drawer->Pages->currentWidget(), drawer->Bank);
    EXPECT_FALSE(value("SELECT 1 FROM BTransactions WHERE ReferenceCode = 'BANK'").isValid());
    EXPECT_TRUE(services.reports.reports.isEmpty());
}

TEST_F(CashDrawerScreenTest, ThePrintMenuRunsTheThreeReports)
{
    form->cmdPrint->click();
    EXPECT_TRUE(form->mnuPrint->isVisible());
    QStringList entries;
    for (QAction* a : form->mnuPrint->actions()) entries << a->text();
    EXPECT_EQ(entries, QStringList({"...appointment schedule", "...overdue invoices", "...daybook"}));
    form->mnuPrint->hide();

    // The options dialog cancelled: no schedule.
    form->mnuPrintAppointments->trigger();
    EXPECT_EQ(reportCalls(), QStringList({"ShowOptions"}));
    services.reports.answers = {1};
    services.reports.choose = [](ReportOptions& o) {
        o.StartDate = "16/03/2026";
        o.EndDate = "20/03/2026";
    };
    form->mnuPrintAppointments->trigger();
    ASSERT_EQ(services.reports.reports.size(), 1);
    EXPECT_EQ(services.reports.calls[1].value.toLongLong(), 3);
    EXPECT_EQ(services.reports.reports[0]->name(), "MedicalSchedule");
    EXPECT_EQ(services.reports.reports[0]->parameter("StartDate").toString(), "16/03/2026");
    EXPECT_EQ(services.reports.reports[0]->parameter("EndDate").toString(), "20/03/2026");

    // This user's overdue invoices only.
    Db::exec(db(), "INSERT INTO ZAged (Username, [Number], DaysOverdue) VALUES ('Tester', 31, 40), ('Tester', 7, 3), "
                   "('Tester', 9, 0), ('Other', 12, 50)");
    form->mnuPrintOverdueInvoices->trigger();
    ASSERT_EQ(services.reports.reports.size(), 3);
    EXPECT_EQ(services.reports.reports[1]->name(), "OverdueSummary");
    EXPECT_EQ(services.reports.reports[1]->parameter("spec").toString(), "D");
    const auto& list = services.reports.reports[2];
    EXPECT_EQ(list->name(), "MedicalInvoiceList");
    EXPECT_EQ(list->parameter("spec").toString(), "D");
    EXPECT_EQ(list->parameter("list").toString(), ",7,31");
    EXPECT_EQ(list->parameter("balance"), QVariant(false));

    // The daybook of the calendar's day, without a dialog.
    const int dialogs = int(reportCalls().count("ShowOptions"));
    form->mnuPrintDaybook->trigger();
    ASSERT_EQ(services.reports.reports.size(), 4);
    EXPECT_EQ(services.reports.reports[3]->name(), "Daybook");
    EXPECT_EQ(services.reports.reports[3]->parameter("StartDate").toDate(), kDay);
    EXPECT_EQ(reportCalls().count("ShowOptions"), dialogs);
}

TEST_F(CashDrawerScreenTest, ARefusedAppointmentShowsNoPrintMenu)
{
    DataFlexGrid* grid = form->dgLines;
    grid->setRow(4);
    grid->setCol(1);
    grid->SetFocus();
    grid->EditActive();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Nobody Known");
    prompt.answers = {MsgBox::No};
    form->cmdPrint->click();
    EXPECT_FALSE(form->mnuPrint->isVisible());
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_TRUE(services.reports.calls.isEmpty());
}

// Page one of each of the three reports, as the report window shows them.
TEST_F(CashDrawerScreenTest, TheThreeReportsShowTheirFirstPage)
{
    drawerRow(false, "Cash", 100);
    drawerRow(false, "Cash", 50);
    Banking::Request r;
    r.day = kDay;
    r.sheet = form->CurrentSheet();
    r.openingCash = 20;
    r.pettyCash = 10;
    r.bankedCash = 180;
    ASSERT_TRUE(Banking::Bank(db(), r, env().UserName(), kCashDrawerScreenNow).ok);
    Db::exec(db(), "UPDATE MTimesheetLines SET Client_0 = 'Smith' WHERE SheetNumber = ? AND [Time] = '09:00'", {form->CurrentSheet()});
    env().SaveSetting("BankAccount", "Harbour Medical Practice");
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('SMITH', 'Smith'), ('MEDI', 'Medicare')");
    env().SaveSetting("MedicareClient", "MEDI");
    Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (1, ?, 1, 0, 'SMITH')",
             {form->CurrentSheet()});
    Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Medicare, Gap, Total, Account) "
                   "VALUES (1, 1, '23', 'pp - gap', 45, 30, 15, 45, '1004')");
    ASSERT_TRUE(BillPosting::Post(db(), 1, 0, kDay).Ok);

    const QList<std::pair<QString, QList<std::pair<QString, QVariant>>>> reports = {
        {"MedicalSchedule", {{"StartDate", "20/03/2026"}, {"EndDate", "20/03/2026"}}},
        {"Daybook", {{"StartDate", kDay}}},
        {"BankSummary", {{"Date", "20/03/2026"}}}};
    for (const auto& [name, parameters] : reports) {
        auto doc = QtReportEngine::instance().OpenReport(name);
        for (const auto& [p, v] : parameters) doc->SetParameter(p, v);
        doc->ShowDocument();
        frmReport* window = QtReportEngine::instance().lastReportWindow();
        ASSERT_NE(window, nullptr) << name.toStdString();
        EXPECT_EQ(window->preview()->pageCount(), 1) << name.toStdString();
        window->resize(900, 700);
        window->preview()->fitToWidth();
        EXPECT_TRUE(window->grab().save(QDir(reportOutputDir()).filePath(name + ".png")));
        if (name != QLatin1String("Daybook")) continue;
        // The day sheet's narrow columns take their two-word headings on two lines, each clear of the next.
        const QString pdf = QDir(reportOutputDir()).filePath("Daybook.pdf");
        QFile::remove(pdf);
        ASSERT_TRUE(window->SaveAsPdf(pdf));
        PdfTools::firstPagePng(pdf, QDir(reportOutputDir()).filePath("Daybook-page1"));
        const QRectF medicare = PdfTools::wordBox(pdf, "Medicare"), vet = PdfTools::wordBox(pdf, "Vet"),
                     workers = PdfTools::wordBox(pdf, "Workers"), comp = PdfTools::wordBox(pdf, "Comp"),
                     total = PdfTools::wordBox(pdf, "Total");
        ASSERT_FALSE(medicare.isEmpty() || vet.isEmpty() || workers.isEmpty() || comp.isEmpty() || total.isEmpty());
        EXPECT_GT(comp.top(), workers.bottom() - 1) << "Workers over Comp";
        EXPECT_NEAR(comp.bottom(), medicare.bottom(), 1) << "the second lines stand on the row of the other headings";
        EXPECT_GT(vet.left() - medicare.right(), 6);
        EXPECT_GT(workers.left() - vet.right(), 6);
        EXPECT_GT(total.left() - workers.right(), 6);
    }
}

TEST_F(CashDrawerScreenTest, ADayWithNothingToBankIsToldSoAndWritesNoRows)
{
    drawerRow(true, "Cash", 3.19);
    openDrawer();
    QTest::mouseClick(drawer->TrxBank, Qt::LeftButton);
    BankingPanel* bank = drawer->Bank;
    ASSERT_EQ(drawer->Pages->currentWidget(), bank);
    EXPECT_EQ(bank->TrxTotalCash->text(), "-$3.19");
    EXPECT_EQ(bank->TrxBankedCash->text(), "$0.00");
    const int rows = value("SELECT COUNT(*) FROM BTransactions").toInt();
    QTest::mouseClick(bank->TrxOKBank, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(Banking::NothingToBank));
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Information));
    EXPECT_EQ(drawer->Pages->currentIndex(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions").toInt(), rows);
    EXPECT_TRUE(services.reports.reports.isEmpty());
}

// The opening cash shows "$0.00": a click selects it, so what is typed replaces it and OK stores it
// as typed; a text that is no amount is refused with the box's message, and OK stores nothing.
TEST_F(CashDrawerScreenTest, OpeningCashTypedAfterAClickIsStoredAsTypedAndAFaultyOneIsRefused)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    openDrawer();
    QLineEdit* cash = drawer->TrxOpeningBalance[0];
    ASSERT_EQ(cash->text(), "$0.00");
    auto clickAndType = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    auto opening = [&] { return value("SELECT OpeningCash FROM MTimesheets WHERE [Number] = ?", {form->CurrentSheet()}); };
    clickAndType(cash, "200");
    EXPECT_EQ(cash->text(), "200");
    QTest::mouseClick(drawer->TrxPettyCash, Qt::LeftButton);
    QTest::mouseClick(drawer->TrxOK, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(form->Trx->isVisible());
    EXPECT_DOUBLE_EQ(opening().toDouble(), 200);

    openDrawer();
    for (const QString bad : {"abc", "200$0.00", "1..5", "$"}) {
        SCOPED_TRACE(qPrintable(bad));
        prompt.messages.clear();
        clickAndType(cash, bad);
        QTest::mouseClick(drawer->TrxPettyCash, Qt::LeftButton);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "The opening balance must be a numeric value.");
        EXPECT_TRUE(cash->hasFocus());
        EXPECT_EQ(cash->selectedText(), bad);
        // OK refuses the box too, and nothing is stored.
        drawer->TrxOK->click();
        EXPECT_EQ(prompt.messages.size(), 2);
        EXPECT_TRUE(form->Trx->isVisible());
        EXPECT_DOUBLE_EQ(opening().toDouble(), 200);
        cash->setText("$200.00");
        QTest::mouseClick(drawer->TrxPettyCash, Qt::LeftButton);
    }
}

// Opening cash typed -50 beside 100 of cash takings (and petty cash typed -5 alike): leaving the box
// refuses it with a message naming what to type, the box keeping the focus and what was typed;
// Consolidate and the navigator's arrows refuse it too, and nothing is stored. Esc gives the box back
// the stored figure, after which the user moves on, banks what the banking view shows, and closes
// the window by Esc; with a figure below nil typed again, the close is refused until Esc.
TEST_F(CashDrawerScreenTest, ACashFigureBelowNilIsRefusedAndTheUserCanStillMoveEscAndClose)
{
    using namespace UserInput;
    drawerRow(false, "Cash", 100);
    const qint64 yesterday = Timesheets::CreateTimesheet(db(), kDay.addDays(-1));
    ASSERT_TRUE(form->adoSource->Refresh());
    ASSERT_EQ(form->CurrentDate(), kDay);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    openDrawer();
    const auto stored = [&](const char* field) {
        return value(QStringLiteral("SELECT %1 FROM MTimesheets WHERE [Number] = ?").arg(field), {form->CurrentSheet()}).toDouble();
    };
    const struct {
        QLineEdit* box;
        const char* refusal;
        const char* field;
    } cases[] = {{drawer->TrxOpeningBalance[0], Banking::NegativeOpeningCash, "OpeningCash"},
                 {drawer->TrxPettyCash, Banking::NegativePettyCash, "IntroducedCash"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        prompt.messages.clear();
        ASSERT_TRUE(click(c.box));
        ASSERT_TRUE(type("-50"));
        ASSERT_TRUE(key(Qt::Key_Tab));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(c.refusal));
        EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Exclamation));
        EXPECT_TRUE(c.box->hasFocus());
        EXPECT_EQ(c.box->text(), "-50");
        EXPECT_EQ(c.box->selectedText(), "-50");
        if (c.box == drawer->TrxOpeningBalance[0]) {
            EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/frmTimesheet_opening_cash_refused.png"));
        }
        // Consolidate and the arrow to the day before refuse it as well: no banking, the same day.
        ASSERT_TRUE(click(drawer->TrxBank));
        EXPECT_EQ(drawer->Pages->currentIndex(), 0);
        ASSERT_TRUE(click(form->adoSource->cmdPrevious));
        EXPECT_EQ(form->CurrentDate(), kDay);
        ASSERT_GE(prompt.messages.size(), 3);
        for (const auto& m : prompt.messages) EXPECT_EQ(m.text, QString::fromLatin1(c.refusal));
        EXPECT_DOUBLE_EQ(stored(c.field), 0);
        EXPECT_FALSE(value("SELECT 1 FROM BTransactions WHERE ReferenceCode = 'BANK'").isValid());
        // Esc gives back the stored figure and leaves the window open; the user then moves on.
        c.box->setFocus();
        ASSERT_TRUE(key(Qt::Key_Escape));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(c.box->text(), "$0.00");
        prompt.messages.clear();
        ASSERT_TRUE(key(Qt::Key_Tab));
        EXPECT_FALSE(c.box->hasFocus());
        EXPECT_TRUE(prompt.messages.isEmpty());
    }

    // The banking counts what the panel shows and writes it.
    ASSERT_TRUE(click(drawer->TrxBank));
    ASSERT_EQ(drawer->Pages->currentWidget(), drawer->Bank);
    EXPECT_EQ(drawer->Bank->TrxTotalCash->text(), "$100.00");
    EXPECT_EQ(drawer->Bank->TrxBankTotal->text(), "$100.00");
    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(click(drawer->Bank->TrxOKBank));
    EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE ReferenceCode = 'BANK'").toDouble(), 100);
    EXPECT_EQ(drawer->Pages->currentIndex(), 0);

    // The day before is reached; back on the day, -50 typed again keeps the window open when it is
    // closed, until Esc gives the stored figure back; the next Esc closes it.
    ASSERT_TRUE(click(form->adoSource->cmdPrevious));
    EXPECT_EQ(form->CurrentSheet(), yesterday);
    ASSERT_TRUE(click(form->adoSource->cmdNext));
    ASSERT_EQ(form->CurrentDate(), kDay);
    QLineEdit* cash = drawer->TrxOpeningBalance[0];
    ASSERT_TRUE(click(cash));
    ASSERT_TRUE(type("-50"));
    prompt.messages.clear();
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(Banking::NegativeOpeningCash));
    EXPECT_EQ(cash->text(), "-50");
    ASSERT_TRUE(cash->hasFocus());
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
    EXPECT_DOUBLE_EQ(stored("OpeningCash"), 0);
}

// The drawer's figures are the day sheet's: another user stores an opening cash while this user types
// one. OK refuses it with the grids' message (the appointment book tells the navigator's refusals)
// and the box shows the stored figure; nothing typed is written over it. A figure of another field
// typed meanwhile is stored beside theirs. The user then closes the panel and the window.
TEST_F(CashDrawerScreenTest, AFigureAnotherUserStoredMeanwhileIsNotWrittenOver)
{
    using namespace UserInput;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    const auto stored = [&](const char* field) {
        return value(QStringLiteral("SELECT %1 FROM MTimesheets WHERE [Number] = ?").arg(field), {form->CurrentSheet()}).toDouble();
    };
    const struct {
        const char* name;
        int box; // 0: the opening cash, 1: the petty cash
        bool refused;
        double opening, petty; // stored afterwards
    } cases[] = {{"the opening cash typed", 0, true, 75, 0}, {"the petty cash typed", 1, false, 75, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "UPDATE MTimesheets SET OpeningCash = 0, IntroducedCash = 0");
        ASSERT_TRUE(form->adoSource->Refresh());
        prompt.messages.clear();
        openDrawer();
        QLineEdit* box = c.box == 0 ? drawer->TrxOpeningBalance[0] : drawer->TrxPettyCash;
        ASSERT_TRUE(click(box));
        ASSERT_TRUE(type("12"));
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "UPDATE MTimesheets SET OpeningCash = 75 WHERE [Number] = ?", {form->CurrentSheet()});
        }
        ASSERT_TRUE(click(drawer->TrxOK));
        EXPECT_DOUBLE_EQ(stored("OpeningCash"), c.opening);
        EXPECT_DOUBLE_EQ(stored("IntroducedCash"), c.petty);
        if (c.refused) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
            EXPECT_TRUE(form->Trx->isVisible());
            EXPECT_EQ(drawer->TrxOpeningBalance[0]->text(), "$75.00");
            EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/frmTimesheet_figure_changed.png"));
            // Nothing is pending: OK closes the panel.
            ASSERT_TRUE(click(drawer->TrxOK));
            EXPECT_EQ(prompt.messages.size(), 1);
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        }
        EXPECT_FALSE(form->Trx->isVisible());
        EXPECT_DOUBLE_EQ(stored("OpeningCash"), c.opening);
        EXPECT_DOUBLE_EQ(stored("IntroducedCash"), c.petty);
    }
    form->setFocus();
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
    EXPECT_DOUBLE_EQ(stored("OpeningCash"), 75);
}

// A day sheet an earlier version stored with an opening cash below nil shows it and lets the user
// pass through the box, but Consolidate refuses it until a figure of nil or more is typed.
TEST_F(CashDrawerScreenTest, AnOpeningCashStoredBelowNilIsRefusedWhenTheDayIsBanked)
{
    using namespace UserInput;
    drawerRow(false, "Cash", 100);
    Db::exec(db(), "UPDATE MTimesheets SET OpeningCash = -50 WHERE [Number] = ?", {form->CurrentSheet()});
    ASSERT_TRUE(form->adoSource->Refresh());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    openDrawer();
    QLineEdit* cash = drawer->TrxOpeningBalance[0];
    EXPECT_EQ(cash->text(), "-$50.00");
    ASSERT_TRUE(click(cash));
    ASSERT_TRUE(key(Qt::Key_Tab));
    EXPECT_TRUE(prompt.messages.isEmpty());
    ASSERT_TRUE(click(drawer->TrxBank));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(Banking::NegativeOpeningCash));
    EXPECT_EQ(drawer->Pages->currentIndex(), 0);
    EXPECT_TRUE(cash->hasFocus());
    ASSERT_TRUE(type("0"));
    ASSERT_TRUE(click(drawer->TrxBank));
    ASSERT_EQ(drawer->Pages->currentWidget(), drawer->Bank);
    EXPECT_EQ(drawer->Bank->TrxTotalCash->text(), "$100.00");
}

// A click in the blank row of the day's empty drawer adds a row, as "Add" does, of either kind.
TEST_F(CashDrawerScreenTest, AClickInTheBlankRowOfTheEmptyDrawerAddsARow)
{
    openDrawer();
    for (QRadioButton* kind : {drawer->optReceipts, drawer->optPayments}) {
        SCOPED_TRACE(qPrintable(kind->objectName()));
        ASSERT_TRUE(UserInput::click(kind));
        ASSERT_TRUE(drawer->dgCash->core().HasBlankRow());
        ASSERT_TRUE(UserInput::clickCell(drawer->dgCash->innerGrid(), 0, CashDrawerRules::Col::Details));
        EXPECT_TRUE(drawer->dgCash->core().isNewRow()) << "a click in the blank row adds a row";
        EXPECT_FALSE(drawer->dgCash->core().HasBlankRow());
        ASSERT_TRUE(UserInput::type("Milk"));
        EXPECT_EQ(drawer->dgCash->Text(), "Milk") << "typed into the new row";
        // Delete by its key drops the row never written. (A click takes the focus to the button,
        // which leaving the new row is refused for first: the click is held back.)
        ASSERT_TRUE(UserInput::accessKey(drawer->TrxDelete, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier));
    }
}

// A row typed into the drawer's list and refused as the drawer's other list is chosen, by its radio's
// key or a click on it, with the program's own message window (answered Retry): the refusal is told
// once, both radios stay as they were and the list shown keeps the row being typed. Finished and
// added, the row is stored as the kind of the list shown; the same key or click then shows the other
// list at its first press.
TEST_F(CashDrawerScreenTest, ARowRefusedAsTheOtherListIsChosenKeepsBothRadiosAndIsStoredAsTheListShown)
{
    WindowPolls polls;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    openDrawer();
    DataFlexGrid* grid = drawer->dgCash;
    const struct {
        const char* details;
        bool payment; // the list shown
        bool byKey;   // the other radio's key, else a click on it
    } ways[] = {{"Rec key", false, true}, {"Rec click", false, false}, {"Pay key", true, true}, {"Pay click", true, false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.details);
        QRadioButton* shown = way.payment ? drawer->optPayments : drawer->optReceipts;
        QRadioButton* other = way.payment ? drawer->optReceipts : drawer->optPayments;
        const RefusedCellWays::Way pressOther = way.byKey ? RefusedCellWays::byKey("key", other, way.payment ? Qt::Key_R : Qt::Key_Y)
                                                          : RefusedCellWays::byClick("click", other);
        ASSERT_TRUE(UserInput::click(shown));
        ASSERT_TRUE(shown->isChecked());
        ASSERT_TRUE(UserInput::click(drawer->TrxAdd));
        ASSERT_TRUE(keysGoInto(grid));
        ASSERT_TRUE(UserInput::type(way.details, grid));
        {
            ProgramMessages messages(services, polls, QMessageBox::Retry);
            ASSERT_TRUE(pressOther.leave());
            QApplication::processEvents();
            ASSERT_EQ(messages.messages.size(), 1) << messages.messages.value(1).text.toStdString();
            EXPECT_TRUE(messages.messages[0].text.startsWith("Account cannot be empty.\nPayment type cannot be empty."))
                << messages.messages[0].text.toStdString();
            EXPECT_EQ(messages.messages[0].title, "Validation");
        }
        EXPECT_TRUE(shown->isChecked());
        EXPECT_FALSE(other->isChecked());
        EXPECT_TRUE(grid->core().isNewRow());
        EXPECT_EQ(grid->ColumnValue(CashDrawerRules::Col::Details).toString(), QString(way.details));

        ASSERT_TRUE(ClientFormDrops::toFront(form.get()));
        grid->setColumnValue(CashDrawerRules::Col::PaymentType, "Cash");
        grid->setColumnValue(CashDrawerRules::Col::Account, "2002");
        grid->setColumnValue(CashDrawerRules::Col::Amount, "50");
        ASSERT_TRUE(UserInput::click(drawer->TrxAdd));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(value("SELECT printf('%d|%d|%g', Payment, AmountMultiplier, Amount) FROM BTransactions WHERE Details = ?", {way.details})
                      .toString(),
                  way.payment ? "1|-1|50" : "0|1|50");

        // Add started the next row: Delete by its key drops it. Nothing is left to refuse, and the
        // other list shows at the radio's first press.
        ASSERT_TRUE(grid->core().isNewRow());
        ASSERT_TRUE(UserInput::accessKey(drawer->TrxDelete, Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier));
        ASSERT_TRUE(pressOther.leave());
        EXPECT_TRUE(other->isChecked());
        EXPECT_FALSE(shown->isChecked());
        EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE Details = ?", {way.details}).toInt(), 1);
        EXPECT_EQ(grid->Recordset()->RecordCount(),
                  value("SELECT COUNT(*) FROM BTransactions WHERE CashDraw = 1 AND Payment = ?", {!way.payment}).toInt());
    }
}

// Delete removes the written row the user clicked, whichever of the day's rows it is, and keeps
// the others.
TEST_F(CashDrawerScreenTest, DeleteRemovesTheRowClicked)
{
    const QList<qint64> rows = {drawerRow(false, "Cash", 10), drawerRow(false, "Cheque", 20), drawerRow(false, "Cash", 30)};
    openDrawer();
    // The grid's row clicked, and the row of the three that goes.
    const struct {
        int clicked;
        int gone;
    } cases[] = {{1, 1}, {1, 2}, {0, 0}};
    QList<qint64> left = rows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        ASSERT_TRUE(UserInput::clickCell(drawer->dgCash->innerGrid(), c.clicked, CashDrawerRules::Col::Details));
        ASSERT_TRUE(UserInput::click(drawer->TrxDelete));
        left.removeOne(rows[c.gone]);
        for (qint64 row : rows)
            EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ?", {row}).toInt(), left.contains(row) ? 1 : 0)
                << row;
        EXPECT_EQ(drawer->dgCash->Recordset()->RecordCount(), left.size());
    }
}

// A drawer row the day's banking took keeps the amount it was banked with: a new amount typed in
// the grid is refused when the row is left, with a message naming how to change it (Cancel gives
// the row back its stored amount); its description still changes. The user then moves on, closes
// the panel with OK and the window with Esc, and the bank row is still the sum of its lines.
// A banking the bank has presented is not banked again while it stands ticked. The day's cash (55)
// and a cheque (25) are banked, and the "Bank" row ticked in the cashbook on the day the bank
// presented it. Consolidate lists the cheque ticked; the user unticks it (a click on its line,
// Space) and presses Bank: refused with a message saying to untick the "Bank" row first. Nothing is
// written, the view stays as the user left it, the user moves through it and leaves the window with
// Esc. Once the "Bank" row is unticked, the same banking takes the cheque out, back in the drawer
// unticked; the "Bank" row ticked again, the bank reconciliation closes on the bank's balance and
// the cash model's activity statement counts the cash alone.
TEST_F(CashDrawerScreenTest, ATickedBankingIsBankedAgainOnlyOnceUnticked)
{
    using namespace UserInput;
    drawerRow(false, "Cash", 55);
    const qint64 cheque = drawerRow(false, "Cheque", 25);
    Banking::Request request;
    request.day = kDay;
    request.sheet = form->CurrentSheet();
    request.bankedCash = 55;
    request.lines = {{cheque, true}};
    ASSERT_TRUE(Banking::Bank(db(), request, env().UserName(), kCashDrawerScreenNow).ok);
    ASSERT_TRUE(form->adoSource->Refresh()); // the day sheet as the banking left it
    const qint64 bank = value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong();
    tickBankRow(kDay.addDays(1));
    const auto ticked = [&](int reconciled) {
        return value("SELECT COUNT(*) FROM BTransactions WHERE ([Number] = ? OR ParentNumber = ?) AND Reconciled = ?",
                     {bank, bank, reconciled})
            .toInt();
    };
    ASSERT_EQ(ticked(1), 3);
    const QString stored = "SELECT GROUP_CONCAT(x) FROM (SELECT [Number] || ':' || ParentNumber || ':' || BankedCashDraw || ':' "
                           "|| Reconciled || ':' || Amount AS x FROM BTransactions ORDER BY [Number])";
    const QString before = value(stored).toString();
    const int audits = value("SELECT COUNT(*) FROM UAudit").toInt();
    // The cheque unticked under Consolidate, by a click on its line and Space.
    const auto chequeUnticked = [&]() -> BankingPanel* {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        EXPECT_TRUE(click(form->toggleTrx));
        EXPECT_TRUE(click(drawer->TrxBank));
        BankingPanel* panel = drawer->Bank;
        EXPECT_EQ(drawer->Pages->currentWidget(), panel);
        if (panel->BankLines->topLevelItemCount() != 1) return nullptr;
        EXPECT_EQ(panel->BankLines->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(panel->TrxBankTotal->text(), "$80.00");
        EXPECT_TRUE(clickCell(panel->BankLines, 0, 0));
        EXPECT_TRUE(key(Qt::Key_Space));
        EXPECT_EQ(panel->BankLines->topLevelItem(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(panel->TrxBankTotal->text(), "$55.00");
        return panel;
    };

    BankingPanel* panel = chequeUnticked();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(click(panel->TrxOKBank));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              QString::fromLatin1(Banking::Failed) + "\n\n" + QString::fromLatin1(Banking::TickedBankingNotBanked));
    EXPECT_EQ(prompt.messages[0].title, "Bank");
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Critical));
    EXPECT_TRUE(withMessage(form.get(), prompt.messages[0]).save(testOutputDir() + "/frmTimesheet_ticked_banking_refused.png"));
    EXPECT_EQ(value(stored).toString(), before);
    EXPECT_EQ(value("SELECT COUNT(*) FROM UAudit").toInt(), audits);
    // The view stays as the user left it; the user moves through it and leaves with Esc.
    EXPECT_EQ(drawer->Pages->currentWidget(), panel);
    EXPECT_EQ(panel->BankLines->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(panel->TrxBankTotal->text(), "$55.00");
    ASSERT_TRUE(clickCell(panel->BankLines, 0, 1));
    ASSERT_TRUE(key(Qt::Key_Tab));
    EXPECT_FALSE(panel->BankLines->hasFocus());
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(value(stored).toString(), before);
    form.release(); // deleted as it closed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The "Bank" row unticked in the cashbook, the takings with it: the same banking goes through.
    tickBankRow(QDate());
    ASSERT_EQ(ticked(0), 3);
    form.reset(qobject_cast<frmTimesheet*>(windows.create("frmTimesheet")));
    ASSERT_TRUE(form);
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    drawer = form->CashDrawer;
    panel = chequeUnticked();
    ASSERT_TRUE(panel);
    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(click(panel->TrxOKBank));
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, QString::fromLatin1(Banking::SummaryQuestion));
    EXPECT_EQ(value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {bank}).toDouble(), 55);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ? AND ParentNumber = 0 AND BankedCashDraw = 0 "
                    "AND Reconciled = 0",
                    {cheque})
                  .toInt(),
              1);

    // Ticked again as the bank presented the new deposit: the statement closes on the bank's balance,
    // and the activity statement counts the cash the bank took.
    tickBankRow(kDay.addDays(1));
    EXPECT_EQ(ticked(1), 2);
    ReportParameters p;
    p.set("StartDate", "01/03/2026");
    p.set("EndDate", "31/03/2026");
    const CashbookReports::Reconciliation rec = CashbookReports::Reconcile(db(), QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_DOUBLE_EQ(rec.presentedClosing, 55);
    EXPECT_DOUBLE_EQ(rec.cashbook + rec.unpresentedPayments - rec.unpresentedReceipts, 55);
    QStringList closing;
    for (const Report::Row& row : CashbookReports::BankReconciliation(p, db()).sections.value(0).rows)
        if (row.cells.value(2).toString().endsWith("balance"))
            closing << QStringLiteral("%1 %2").arg(row.cells.value(2).toString()).arg(row.cells.value(5).toDouble(), 0, 'f', 2);
    EXPECT_EQ(closing, QStringList({"Presented balance 55.00", "Cashbook balance 55.00", "Bank statement balance 55.00"}));
    TaxFormReports::FormReport("BAS").Build(p, db());
    EXPECT_DOUBLE_EQ(TaxFormReports::StoredFigures(db(), env().UserName()).value("G1"), 55);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    form->setFocus();
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CashDrawerScreenTest, ABankedRowsAmountIsRefusedWithHowToChangeIt)
{
    using namespace UserInput;
    const qint64 banked = drawerRow(false, "Cash", 100);
    drawerRow(false, "Cash", 50);
    Banking::Request r;
    r.day = kDay;
    r.sheet = form->CurrentSheet();
    r.bankedCash = 150;
    ASSERT_TRUE(Banking::Bank(db(), r, env().UserName(), kCashDrawerScreenNow).ok);
    const auto amount = [&](qint64 number) {
        return value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {number}).toDouble();
    };
    const qint64 bank = value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    openDrawer();
    DataFlexGrid* grid = drawer->dgCash;
    ASSERT_EQ(grid->Recordset()->RecordCount(), 2);

    ASSERT_TRUE(clickCell(grid->innerGrid(), 0, CashDrawerRules::Col::Amount));
    ASSERT_EQ(grid->ColumnValue(CashDrawerRules::Col::Amount).toDouble(), 100);
    ASSERT_TRUE(type("125"));
    prompt.answers = {MsgBox::Retry};
    ASSERT_TRUE(key(Qt::Key_Down));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QString::fromLatin1(CashDrawerRules::BankedChangeRefusal) + '\n'))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->Col(), CashDrawerRules::Col::Amount);
    EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/frmTimesheet_banked_amount.png"));
    // Cancel gives the row back what is stored; the user moves on.
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(grid->core().cellText(1, CashDrawerRules::Col::Amount + 1), "$100.00");
    EXPECT_DOUBLE_EQ(amount(banked), 100);

    // The description of a banked row still changes.
    ASSERT_TRUE(clickCell(grid->innerGrid(), 0, CashDrawerRules::Col::Details));
    ASSERT_TRUE(type("Desk takings"));
    ASSERT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(value("SELECT Details FROM BTransactions WHERE [Number] = ?", {banked}).toString(), "Desk takings");

    ASSERT_TRUE(click(drawer->TrxOK));
    EXPECT_FALSE(form->Trx->isVisible());
    form->setFocus();
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_DOUBLE_EQ(amount(bank), 150);
    EXPECT_DOUBLE_EQ(value("SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE ParentNumber = ?", {bank}).toDouble(), 150);
}

// A second sheet of the day made by "Add new": the takings banked from it, then from the first
// sheet reached by the arrow, stand under one "Bank" row, and the cashbook, its reconciliation and
// the day's bank summary slip count them once. The slip's question is answered No in the program's
// own message window each time.
TEST_F(CashDrawerScreenTest, ADayBankedFromEachOfItsSheetsIsBankedOnce)
{
    using namespace UserInput;
    const qint64 receipt = drawerRow(false, "Cash", 50);
    const qint64 payout = drawerRow(true, "Cash", 30);
    const qint64 first = form->CurrentSheet();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    ASSERT_TRUE(click(form->cmdAddNew));
    const qint64 second = form->CurrentSheet();
    ASSERT_NE(second, first);
    ASSERT_EQ(form->CurrentDate(), kDay);
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 2 of 2");

    WindowPolls polls;
    const auto bankTheShownSheet = [&](const char* picture) {
        if (!form->Trx->isVisible()) {
            ASSERT_TRUE(click(form->toggleTrx));
        }
        ASSERT_TRUE(click(drawer->TrxBank));
        ASSERT_EQ(drawer->Pages->currentWidget(), drawer->Bank);
        EXPECT_EQ(drawer->Bank->TrxTotalCash->text(), "$20.00");
        EXPECT_EQ(drawer->Bank->TrxBankTotal->text(), "$20.00");
        EXPECT_TRUE(form->Trx->grab().save(testOutputDir() + "/" + picture));
        ProgramMessages messages(services, polls, QMessageBox::No);
        ASSERT_TRUE(click(drawer->Bank->TrxOKBank));
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text, QString::fromLatin1(Banking::SummaryQuestion));
        EXPECT_EQ(messages.messages[0].title, "Bank");
        EXPECT_EQ(drawer->Pages->currentIndex(), 0);
        EXPECT_TRUE(services.reports.reports.isEmpty());
    };
    const auto bankedOnce = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'").toInt(), 1);
        const qint64 bank = value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong();
        EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {bank}).toDouble(), 20);
        for (const qint64 row : {receipt, payout})
            EXPECT_EQ(value("SELECT ParentNumber FROM BTransactions WHERE [Number] = ?", {row}).toLongLong(), bank);
        // The cashbook's receipts of the month list one "Bank" row of the takings.
        const CashbookRecord::Statement month = CashbookRecord::MonthQuery(false, kDay);
        QSqlQuery q = Db::exec(db(), month.sql, month.values);
        QStringList banks;
        while (q.next())
            if (q.value("Details").toString() == "Bank") banks << QString::number(q.value("Amount").toDouble(), 'f', 2);
        EXPECT_EQ(banks, QStringList{"20.00"});
        const CashbookReports::Reconciliation rec = CashbookReports::Reconcile(db(), QDate(2026, 3, 1), QDate(2026, 3, 31));
        EXPECT_DOUBLE_EQ(rec.cashbook, 20);
        EXPECT_DOUBLE_EQ(rec.unpresentedReceipts, 20);
        ReportBuilderRegistry registry;
        AppointmentReports::Register(registry);
        ReportParameters p;
        p.set("Date", "20/03/2026");
        const Report::Section* slip = registry.find("BankSummary")->Build(p, db()).section("Detail");
        ASSERT_TRUE(slip);
        ASSERT_FALSE(slip->rows.isEmpty());
        EXPECT_DOUBLE_EQ(slip->rows.last().cells.value(5).toDouble(), 20);
    };

    bankTheShownSheet("frmTimesheet_second_sheet_banking.png");
    bankedOnce("banked from the second sheet");
    const QString stored = "SELECT GROUP_CONCAT(x) FROM (SELECT [Number] || ':' || ParentNumber || ':' || BankedCashDraw || ':' "
                           "|| Amount AS x FROM BTransactions ORDER BY [Number])";
    const QString banked = value(stored).toString();

    // The arrow back to the first sheet of the day, whose banking view proposes the same cash.
    ASSERT_TRUE(click(form->adoSource->cmdPrevious));
    ASSERT_EQ(form->CurrentSheet(), first);
    EXPECT_EQ(form->adoSource->Caption(), " timesheet 1 of 2");
    bankTheShownSheet("frmTimesheet_first_sheet_banking.png");
    bankedOnce("banked again from the first sheet");
    EXPECT_EQ(value(stored).toString(), banked);

    // The user leaves the window with Esc.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    form->setFocus();
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
}
