/*
 * GoogleTest cases for the bank import's worksheets screen (frmWorksheets). Each test builds a
 * fresh data file through the fixture and imports bank statement CSVs with ImportBankStatement. It
 * then opens the screen through the WindowRegistry and checks grids, captions, dialogs, stored
 * rows and printed PDFs. setDay pins the services clock, so import dates and "today" completions
 * are fixed. prompt records messages and questions and supplies queued answers, while polls act on
 * modal dialogs as they appear. TearDown ends the polls before deleting every registered window,
 * so no poll outlives the windows it watches.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "GridClicks.h"
#include "RefusedCellWays.h"
#include "StatementsSent.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/BankUpload.h"
#include "bankimport/WorksheetLineRules.h"
#include "bankimport/StatementImport.h"
#include "bankimport/screens/RegisterBankimport.h"
#include "cashbook/screens/RegisterCashbook.h"
#include "cashbook/screens/frmSimilar.h"
#include "bankimport/screens/frmImportBank.h"
#include "bankimport/screens/frmImportNewType.h"
#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookRecord.h"
#include "bankimport/screens/frmWorksheets.h"
#include "PdfTools.h"
#include "cktButton.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "invoices/screens/RegisterInvoices.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/aFormHeader.h"
#include "menu/CashbookExport.h"
#include "menu/screens/frmMenu.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

class WorksheetsScreenTest : public DataFileFixture {
protected:
    // Registers the cashbook and bank import screens so tests can open them by name. It then fixes
    // the day to 4 March 2025, so captions and stored dates never follow the real clock.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().setDataPath(dir.path());
        env().setDataFile("Test");
        RegisterCashbook();
        RegisterBankimport();
        setDay(QDate(2025, 3, 4));
    }
    void TearDown() override
    {
        // The polls end first, so no pending poll acts on a window that the next step deletes.
        polls.endWithTest();
        // Deletes every window the registry still holds, hidden ones included, such as a screen a
        // test only loaded.
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        // Flushes deleteLater requests, so deferred deletions happen before the base TearDown
        // removes the data file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    void setDay(const QDate& day)
    {
        // The clock reads 09:30 of the given day. This is why the print test expects a StartDate
        // of "2025-01-20 09:30:00" for a worksheet imported on 20 January.
        services.clock = [day] { return QDateTime(day, QTime(9, 30)); };
    }
    QString statement(const QString& name, const QStringList& lines)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Each line ends in CRLF, the last included, written as UTF-8. For example, {"a","b"} is
        // written as "a\r\nb\r\n".
        f.write((lines.join("\r\n") + "\r\n").toUtf8());
        return path(name);
    }
    frmWorksheets* open()
    {
        // The cast yields null if the registry returns another kind of window. EXPECT_NE reports
        // that without stopping the test, so callers still receive the null.
        auto* w = qobject_cast<frmWorksheets*>(WindowRegistry::instance().open("frmWorksheets"));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The screen shown at a size, the active window as a user's would be; null when it is not.
    frmWorksheets* openActive()
    {
        frmWorksheets* w = open();
        w->resize(1000, 600);
        w->show();
        w->activateWindow();
        // Waits up to kPatienceMs for activation, because key and click helpers need the screen to
        // hold focus.
        return QTest::qWaitForWindowActive(w, kPatienceMs) ? w : nullptr;
    }
    // Runs act on the modal dialog of type T once it is shown; the poll ends with the test.
    template <class T> void whenShown(std::function<void(T*)> act, WindowPolls::Acts acts = WindowPolls::Acts::ByClicks)
    {
        polls.whenModal<T>(std::move(act), acts);
    }
    static void screenshot(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(testOutputDir()).filePath(name + ".png")));
    }
    // Types into a cell of the current line and leaves the cell, as the user does; false when the
    // cell was refused (it stays in editing).
    static bool typeCell(DataFlexGrid* grid, int col, const QString& text)
    {
        DataFlexGridCore& c = grid->core();
        c.setCol(col);
        c.BeginCellEdit();
        // A cell that refuses to open, as on an uploaded line, returns false before any text is
        // typed. The line is left untouched.
        if (!c.isEditing()) return false;
        c.setText(text);
        // The answer is CommitCell's own result; a refused value leaves the cell editing with the
        // typed text.
        return c.CommitCell();
    }
    QVariant stored(const char* field, const char* description)
    {
        // The field name goes into brackets, while the description is bound as a parameter.
        // Descriptions with quotes, such as O'BRIEN'S, therefore need no escaping.
        return Db::scalar(db(), QStringLiteral("SELECT [%1] FROM XBankStatementLines WHERE Description = ?").arg(field),
                          {description});
    }
    // The cba statement as a worksheet, imported on 20 January 2025, with its first payment uploaded.
    qint64 worksheetWithAnUploadedLine()
    {
        // The import day of 20 January 2025 becomes the worksheet's date, shown in its caption and
        // used as the printed StartDate.
        setDay(QDate(2025, 1, 20));
        ImportCallbacks quiet;
        // Every unknown word is answered by creating a type of that name, so the import shows no
        // new-type dialog.
        quiet.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
        const ImportResult r = ImportBankStatement(db(), "cba", sourceDir() + "/tests/bankimport/statements/cba.csv", false, quiet);
        EXPECT_TRUE(r.ok());
        // Only the Woolworths payment is ticked and given an account, so only it can be uploaded.
        Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 1, Account = '6-1000' "
                       "WHERE Description = 'EFTPOS WOOLWORTHS 1234 BRISBANE'");
        // The day moves back to the fixture's 4 March before the upload, so the upload runs on the
        // tests' usual day.
        setDay(QDate(2025, 3, 4));
        // Exactly one line must go to the cashbook; the later tests rely on a single uploaded
        // line.
        EXPECT_EQ(BankUpload::Upload(db(), r.Statement, env().UserName(), {}).Uploaded, 1);
        return r.Statement;
    }
    // The bank reconciliation of the days from to to with the worksheet's lines, printed through the
    // program's engine to name.pdf (its first page also as a picture); empty when nothing printed.
    QString printStatement(const QDate& from, const QDate& to, qint64 worksheet, const QString& name)
    {
        auto doc = QtReportEngine::instance().OpenReport("BankStatement");
        doc->SetParameter("StartDate", from);
        doc->SetParameter("EndDate", to);
        doc->SetParameter("ImportStatement", worksheet);
        doc->ShowDocument();
        // The unique_ptr takes the last report window and deletes it when the helper returns. With
        // no window, the result is an empty string.
        const std::unique_ptr<frmReport> window(QtReportEngine::instance().lastReportWindow());
        return window ? PdfTools::saved(*window, testOutputDir(), name) : QString();
    }
    static QStringList column(DataFlexGrid* grid, const QString& field)
    {
        QStringList values;
        std::unique_ptr<Recordset> rs = grid->RecordsetClone();
        // A grid without a RecordsetClone yields an empty list rather than failing.
        if (!rs) return values;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) values << rs->Value(field).toString();
        return values;
    }

    // Modal-dialog polls registered through whenShown, ended in TearDown.
    WindowPolls polls;
};

TEST_F(WorksheetsScreenTest, OpensOnTheLatestWorksheetWithItsPaymentsByDateAndReceiptsInImportOrder)
{
    ImportCallbacks quiet;
    quiet.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    // Three imports on 10 January, 10 February and 10 March make three worksheets, the March one
    // being the latest.
    setDay(QDate(2025, 1, 10));
    ASSERT_TRUE(ImportBankStatement(db(), "cba", sourceDir() + "/tests/bankimport/statements/cba.csv", false, quiet).ok());
    setDay(QDate(2025, 2, 10));
    ASSERT_TRUE(ImportBankStatement(db(), "nab", sourceDir() + "/tests/bankimport/statements/nab.csv", false, quiet).ok());
    setDay(QDate(2025, 3, 10));
    // The generated file has two payments listed out of date order. It also has three receipts,
    // one payee holding a quoted comma and one amount a quoted thousands separator.
    ASSERT_TRUE(ImportBankStatement(db(), "stg",
                                    statement("latest.csv", {"Date,Description,Debit,Credit,Balance",
                                                             "09/03/2025,EFTPOS LATER SHOP,10.00,,0",
                                                             "02/03/2025,CHEQUE 000124,25.00,,0",
                                                             "08/03/2025,DEPOSIT FIRST,,100.00,0",
                                                             "01/03/2025,DEPOSIT SECOND,,50.00,0",
                                                             "05/03/2025,\"SMITH, J\",,\"1,250.00\",0"}),
                                    false, quiet)
                    .ok());

    frmWorksheets* w = open();
    w->show();
    // The screen opens on the latest worksheet, the third of three, dated by its import day.
    EXPECT_EQ(w->adoSource->Caption(), " worksheet 3 of 3");
    EXPECT_EQ(w->windowTitle(), "Import Transactions (payments)");
    EXPECT_EQ(w->Header->Caption(), "Transactions");
    EXPECT_EQ(w->txtRefNumber->text(), "10 March 2025");
    EXPECT_TRUE(w->optPayments->isChecked());
    EXPECT_TRUE(w->dgPayments->isVisible());
    EXPECT_FALSE(w->dgReceipts->isVisible());
    // Payments are ordered by date, so the cheque of 02/03 comes before the shop of 09/03.
    // Receipts keep the file's order (08/03, 01/03, 05/03) whatever their dates.
    EXPECT_EQ(column(w->dgPayments, "Description"), QStringList({"CHEQUE 000124", "EFTPOS LATER SHOP"}));
    EXPECT_EQ(column(w->dgReceipts, "Description"), QStringList({"DEPOSIT FIRST", "DEPOSIT SECOND", "SMITH, J"}));
    // The payments grid shows eight columns and the receipts grid six.
    EXPECT_EQ(w->dgPayments->Cols(), 8);
    EXPECT_EQ(w->dgReceipts->Cols(), 6);
    EXPECT_TRUE(w->cmdImport->isEnabled());
    screenshot(w, "frmWorksheets");

    // The receipts radio swaps the visible grid, the window title and ActiveGrid together.
    QTest::mouseClick(w->optReceipts, Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), "Import Transactions (receipts)");
    EXPECT_TRUE(w->dgReceipts->isVisible());
    EXPECT_FALSE(w->dgPayments->isVisible());
    EXPECT_EQ(w->ActiveGrid, w->dgReceipts);
    screenshot(w, "frmWorksheets_receipts");

    // From a cell, Alt and a letter go to the window's control with that key and type nothing.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    ASSERT_TRUE(UserInput::clickCell(w->dgReceipts->innerGrid(), 0, 1));
    QWidget* cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && w->dgReceipts->isAncestorOf(cell));
    // The cell's text is kept so the checks below can show that Alt keys typed nothing into it.
    const QString before = w->dgReceipts->Text();
    ASSERT_TRUE(UserInput::key(Qt::Key_R, Qt::AltModifier));
    EXPECT_EQ(QApplication::focusWidget(), w->optReceipts);
    ASSERT_TRUE(UserInput::clickCell(w->dgReceipts->innerGrid(), 0, 1));
    // Alt+Q matches no control, yet still leaves the cell's text as it was.
    ASSERT_TRUE(UserInput::key(Qt::Key_Q, Qt::AltModifier)); // no control's key
    EXPECT_EQ(w->dgReceipts->Text(), before);
    // The owner-drawn Print answers Alt+P (its printing is left out here).
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    // Cutting the screen's own handlers off Click keeps the report from running; the spy still
    // counts each emission.
    QObject::disconnect(w->cmdPrint, &cktButton::Click, w, nullptr);
    QSignalSpy printed(w->cmdPrint, &cktButton::Click);
    ASSERT_TRUE(UserInput::clickCell(w->dgReceipts->innerGrid(), 0, 1));
    ASSERT_TRUE(UserInput::key(Qt::Key_P, Qt::AltModifier));
    // One Alt+P press gives exactly one Click.
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(w->dgReceipts->Text(), before);

    // The arrows step back to the first worksheet; its lines replace the latest's.
    w->adoSource->MoveFirst();
    EXPECT_EQ(w->adoSource->Caption(), " worksheet 1 of 3");
    EXPECT_EQ(w->txtRefNumber->text(), "10 January 2025");
    EXPECT_EQ(column(w->dgReceipts, "Description"), QStringList({"Direct Credit 301500 SMITH, J PAYROLL"}));
    // The cba statement holds four payments.
    EXPECT_EQ(column(w->dgPayments, "Amount").size(), 4);
}

TEST_F(WorksheetsScreenTest, WithoutWorksheetsTheGridsAreEmpty)
{
    frmWorksheets* w = open();
    w->show();
    EXPECT_EQ(w->adoSource->Caption(), " no worksheets");
    // With no worksheet, CurrentStatement reads 0.
    EXPECT_EQ(w->CurrentStatement(), 0);
    EXPECT_TRUE(column(w->dgPayments, "Description").isEmpty());
    EXPECT_EQ(w->txtRefNumber->text(), "");
    // The empty screen closes without refusing.
    EXPECT_TRUE(w->close());
}

TEST_F(WorksheetsScreenTest, BankDialogPreselectsTheLastBankAndImportsThroughTheScreen)
{
    // The saved BankVersion "nab" is what the bank dialog preselects.
    env().SaveSetting("BankVersion", "nab");
    frmWorksheets* w = open();
    // prompt.texts supplies the path the file dialog returns.
    prompt.texts = {sourceDir() + "/tests/bankimport/statements/nab.csv"};
    QStringList words;
    bool dialogChecked = false;
    // The poll is registered before cmdAddNew is clicked, because that click does not return until
    // the bank dialog closes.
    whenShown<frmImportBank>([&](frmImportBank* bank) {
        EXPECT_EQ(bank->windowTitle(), "Import bank statement");
        EXPECT_EQ(bank->cboBank->currentText(), "National Australian Bank");
        EXPECT_TRUE(bank->checkAutoClassify->isChecked());
        EXPECT_TRUE(bank->cmdConfirm->isEnabled());
        screenshot(bank, "frmImportBank");
        // Index -1 leaves no bank chosen and disables Confirm; index 2 chooses one again.
        bank->cboBank->setCurrentIndex(-1);
        EXPECT_FALSE(bank->cmdConfirm->isEnabled()); // a bank must be chosen
        bank->cboBank->setCurrentIndex(2);
        dialogChecked = true;
        // The new type dialog follows for each word the business does not know.
        std::function<void()> answer;
        // Registered while the bank dialog is open and before its Confirm, so the import's
        // new-type dialogs are caught as they show. This poll acts WithKeys.
        whenShown<frmImportNewType>([&](frmImportNewType* type) {
            words << type->txtCreate->text();
            EXPECT_EQ(type->windowTitle(), "New payment type: CHEQUE WITHDRAWAL");
            EXPECT_TRUE(type->optionIgnore->isChecked());
            screenshot(type, "frmImportNewType");
            // An empty name is refused and the dialog stays.
            type->txtCreate->clear();
            EXPECT_TRUE(UserInput::click(type->txtCreate));
            EXPECT_TRUE(UserInput::key(Qt::Key_Backspace, Qt::NoModifier, type->txtCreate));
            EXPECT_TRUE(UserInput::type(" ", type->txtCreate));
            EXPECT_TRUE(type->optionCreate->isChecked());
            QTest::mouseClick(type->cmdConfirm, Qt::LeftButton);
            EXPECT_TRUE(type->isVisible());
            ASSERT_FALSE(prompt.messages.isEmpty());
            EXPECT_EQ(prompt.messages.last().text, "Please enter the name of the new payment type.");
            // Mapped to an existing type through the list.
            QTest::mouseClick(type->cboMap, Qt::LeftButton);
            type->cboMap->hidePopup();
            EXPECT_TRUE(type->optionMap->isChecked());
            // With no type chosen, Confirm is refused with its own message.
            type->cboMap->setCurrentIndex(-1);
            QTest::mouseClick(type->cmdConfirm, Qt::LeftButton);
            EXPECT_EQ(prompt.messages.last().text, "Please choose an existing payment type.");
            // Mapping CHEQUE WITHDRAWAL to Cheque stores an XPaymentTypeMaps row instead of a new
            // type.
            type->cboMap->setCurrentText("Cheque");
            QTest::mouseClick(type->cmdConfirm, Qt::LeftButton);
            // "BPAY": created, then cancelled: nothing is created.
            whenShown<frmImportNewType>([&](frmImportNewType* next) {
                words << next->txtCreate->text();
                // Cancel wins over a checked create option: BPAY gets no type, yet the word stays
                // on its line.
                next->optionCreate->setChecked(true);
                QTest::mouseClick(next->cmdCancel, Qt::LeftButton);
            });
        }, WindowPolls::Acts::WithKeys);
        QTest::mouseClick(bank->cmdConfirm, Qt::LeftButton);
    });
    // The count of types is taken before the import, so the check after it can show that neither
    // answer created a type.
    const int types = Db::scalar(db(), "SELECT COUNT(*) FROM BPaymentTypes").toInt();
    QTest::mouseClick(w->cmdAddNew, Qt::LeftButton);
    EXPECT_TRUE(dialogChecked);
    EXPECT_EQ(words, QStringList({"CHEQUE WITHDRAWAL", "BPAY"}));
    EXPECT_EQ(env().GetSetting("BankVersion"), "nab");
    // The map and the cancel leave the number of payment types unchanged.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BPaymentTypes").toInt(), types);
    EXPECT_EQ(Db::scalar(db(), "SELECT [To] FROM XPaymentTypeMaps WHERE [From] = 'CHEQUE WITHDRAWAL'").toString(), "Cheque");
    EXPECT_EQ(w->adoSource->Caption(), " worksheet 1 of 1");
    // The mapped line reads Cheque, while the cancelled word BPAY stays as imported.
    EXPECT_EQ(column(w->dgPayments, "PaymentType"), QStringList({"EFTPOS", "Cheque", "BPAY", "EFTPOS"}));
    // The file dialog is the only question asked, with its title and CSV filter.
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].kind, "open");
    EXPECT_EQ(prompt.questions[0].title, "Select a file to import");
    EXPECT_EQ(prompt.questions[0].extra, "Comma separated values|*.csv");
}

TEST_F(WorksheetsScreenTest, TheCashbookExportIsRefused)
{
    // One cashbook row gives the March export some content.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [ParentNumber], [Date], [SortDate], [Details], [Amount], [Payment]) "
                   "VALUES (1, 0, '2025-03-01', '2025-03-01', 'Rent', 100, 1)");
    const QString exported = path("cashbook.csv");
    WriteCashbookCSV(false, QDate(2025, 3, 1), QDate(2025, 3, 31), exported);
    frmWorksheets* w = open();
    for (const char* bank : {"anz", "wpa"}) {
        prompt.messages.clear();
        // Each bank refuses the program's own export with the OwnExport message, and nothing is
        // stored.
        EXPECT_FALSE(w->ImportBankStatement(bank, exported, true));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, ImportMessages::OwnExport);
        EXPECT_EQ(prompt.messages[0].title, "Import");
    }
    EXPECT_EQ(BankStatementStore::StatementCount(db()), 0);
    EXPECT_EQ(BankStatementStore::LineCount(db()), 0);
}

TEST_F(WorksheetsScreenTest, ACancelledImportFromTheMenuKeepsTheScreenLoadedAndHidden)
{
    frmMenu* menu = WindowRegistry::instance().single<frmMenu>("frmMenu", [] { return new frmMenu; });
    menu->show();
    env().SaveSetting("BankVersion", "cba");
    // Confirm closes the bank dialog; prompt supplies no file, so the file dialog ends cancelled.
    whenShown<frmImportBank>([](frmImportBank* bank) { QTest::mouseClick(bank->cmdConfirm, Qt::LeftButton); });
    menu->entry("mnuBImportNew")->trigger(); // the file dialog is cancelled
    // A QPointer turns null if the screen is deleted, so this check shows that the cancelled
    // import left the window alive.
    QPointer<QWidget> screen = WindowRegistry::instance().find("frmWorksheets");
    ASSERT_FALSE(screen.isNull());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(prompt.questions.size(), 1);

    // The statement entry reuses the same hidden instance, shows it and hides the menu.
    menu->entry("mnuBImportStatement")->trigger();
    EXPECT_EQ(WindowRegistry::instance().find("frmWorksheets"), screen.data());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(qobject_cast<frmWorksheets*>(screen.data())->adoSource->Caption(), " no worksheets");
}

TEST_F(WorksheetsScreenTest, DeletingAWorksheetAsksAndNeedsTheRight)
{
    // Makes sure a user row exists, then denies deletes to every user.
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    // A cashbook row that must survive both worksheet deletions.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [ParentNumber], [Date], [SortDate], [Details], [Amount], [Payment]) "
                   "VALUES (1, 0, '2025-02-03', '2025-02-03', 'Uploaded before', 45.5, 1)");
    setDay(QDate(2025, 1, 10));
    ASSERT_TRUE(ImportBankStatement(db(), "stg", sourceDir() + "/tests/bankimport/statements/stg.csv", false).ok());
    setDay(QDate(2025, 2, 10));
    ASSERT_TRUE(ImportBankStatement(db(), "cba", sourceDir() + "/tests/bankimport/statements/cba.csv", false).ok());
    frmWorksheets* w = open();
    w->show();
    const qint64 latest = w->CurrentStatement();

    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You do not have permission to delete records.");
    EXPECT_EQ(prompt.messages[0].title, "Access denied");
    EXPECT_EQ(BankStatementStore::StatementCount(db()), 2);

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    prompt.messages.clear();
    // Queued answers: No to the first confirmation, then Yes to each of the next two deletes.
    prompt.answers = {MsgBox::No, MsgBox::Yes, MsgBox::Yes};
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Are you sure you want to permanently delete this worksheet? Note that this action will "
                                       "not delete any transactions which have already been imported.");
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    // DefaultButton2 makes No the default answer of the question.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(BankStatementStore::StatementCount(db()), 2);

    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(BankStatementStore::StatementCount(db()), 1);
    // Deleting the latest worksheet also removes its lines; the screen falls back to the January
    // one.
    EXPECT_EQ(BankStatementStore::LineCount(db(), latest), 0);
    EXPECT_EQ(w->adoSource->Caption(), " worksheet 1 of 1");
    EXPECT_EQ(w->txtRefNumber->text(), "10 January 2025");
    EXPECT_EQ(column(w->dgPayments, "Description").size(), 4);

    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(BankStatementStore::StatementCount(db()), 0);
    EXPECT_EQ(BankStatementStore::LineCount(db()), 0);
    EXPECT_EQ(w->adoSource->Caption(), " no worksheets");
    EXPECT_TRUE(column(w->dgPayments, "Description").isEmpty());
    // The last worksheet gone, the screen stands empty: its question was the last message.
    ASSERT_EQ(prompt.messages.size(), 3);
    EXPECT_EQ(prompt.messages.back().title, "Confirmation");
    // Each grid is left with a single row.
    EXPECT_EQ(w->dgPayments->core().rowCount(), 1);
    EXPECT_EQ(w->dgReceipts->core().rowCount(), 1);
    EXPECT_FALSE(w->cmdDelete->isEnabled());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 1); // uploaded rows stay
}

TEST_F(WorksheetsScreenTest, AssociationsAreListedCorrectedAndDeleted)
{
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    // TELSTRA appears twice with different accounts, all under an empty BankVersion.
    Db::exec(db(), "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', 'TELSTRA', '6-1000'), "
                   "('', 'ACME', '4-1000'), ('', 'TELSTRA', '6-2000')");
    frmWorksheets* w = open();
    w->resize(820, 540);
    w->show();
    EXPECT_FALSE(w->AssociationsBox->isVisible());
    QTest::mouseClick(w->cmdEditAssociations, Qt::LeftButton);
    ASSERT_TRUE(w->AssociationsBox->isVisible());
    // The list is ordered by From: ACME first, then both TELSTRA rows.
    EXPECT_EQ(column(w->dgAssociations, "From"), QStringList({"ACME", "TELSTRA", "TELSTRA"}));
    screenshot(w, "frmWorksheets_associations");

    // The first TELSTRA row takes another account, which the next classification uses.
    w->dgAssociations->setRow(1);
    w->dgAssociations->setColumnValue(1, "6-3000");
    QTest::mouseClick(w->cmdAssociationsOK, Qt::LeftButton);
    EXPECT_FALSE(w->AssociationsBox->isVisible());
    EXPECT_EQ(column(w->dgAssociations, "To"), QStringList({"4-1000", "6-3000", "6-2000"}));
    BankStatementStore store(db());
    // The lower-case "telstra" finds the edited row's 6-3000 rather than the other row's 6-2000.
    EXPECT_EQ(store.AccountFor("telstra"), "6-3000");

    QTest::mouseClick(w->cmdEditAssociations, Qt::LeftButton);
    w->dgAssociations->setRow(0);
    QTest::mouseClick(w->cmdAssociationsDelete, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XAccountMaps WHERE [From] = 'ACME'").toInt(), 0);
    // Only the ACME row is gone; both TELSTRA rows remain.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XAccountMaps").toInt(), 2);
}

TEST_F(WorksheetsScreenTest, TheTickedLinesAreUploadedAfterTheDuplicateQuestion)
{
    ImportCallbacks quiet;
    quiet.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    ASSERT_TRUE(ImportBankStatement(db(), "cba", sourceDir() + "/tests/bankimport/statements/cba.csv", false, quiet).ok());
    // Two payments and the receipt are ticked for upload.
    Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 1, Account = '6-1000' "
                   "WHERE Description IN ('EFTPOS WOOLWORTHS 1234 BRISBANE', 'Cheque 000123', 'Direct Credit 301500 SMITH, J PAYROLL')");
    // The cheque is in the cashbook already.
    CashbookRecord::Insert(db(), {{"Number", 900}, {"ParentNumber", 0}, {"Date", QDate(2025, 2, 5)}, {"Details", "Cheque 123"},
                                  {"Amount", 1234.56}, {"Payment", 1}, {"AmountMultiplier", -1}, {"Account", "6-1000"}});
    frmWorksheets* w = open();
    w->show();
    ASSERT_TRUE(w->cmdImport->isEnabled());

    // Answering No to the warning uploads nothing; the cashbook still holds only the cheque row.
    prompt.answers = {MsgBox::No};
    QTest::mouseClick(w->cmdImport, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 1);

    prompt.messages.clear();
    // Yes goes on to the upload, where frmSimilar stops at the cheque and the test skips it.
    prompt.answers = {MsgBox::Yes};
    int shown = 0;
    whenShown<frmSimilar>([&](frmSimilar* similar) {
        ++shown;
        EXPECT_EQ(similar->Details->text(), "Cheque 000123");
        EXPECT_EQ(similar->PaymentDate->text(), "04/02/2025");
        EXPECT_EQ(similar->Lines->topLevelItemCount(), 1);
        EXPECT_EQ(similar->cmdConfirm->text(), "&Skip");
        screenshot(similar, "frmSimilar_upload");
        QTest::mouseClick(similar->cmdConfirm, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdImport, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, "Successfully imported 2 transactions, skipped 1.");
    EXPECT_EQ(prompt.messages[1].title, "Import");
    // Both uploaded rows are marked Automatic and Reconciled.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Automatic <> 0 AND Reconciled <> 0").toInt(), 2);
    // Only the first payment and the receipt are marked imported; the skipped cheque is not.
    EXPECT_EQ(column(w->dgPayments, "Imported"), QStringList({"true", "false", "false", "false"}));
    EXPECT_EQ(column(w->dgReceipts, "Imported"), QStringList({"true"}));
    // Every tick is cleared after the upload, the skipped cheque's included.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XBankStatementLines WHERE WillImport <> 0").toInt(), 0);
}

TEST_F(WorksheetsScreenTest, LinesAreCheckedAsTheyAreEditedAndAnUploadedLineIsNotEditedAtAll)
{
    using namespace WorksheetLineRules;
    worksheetWithAnUploadedLine();
    // The telephone bill was ticked before; the user takes the tick off.
    Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 1 WHERE Description = 'BPAY 123456 TELSTRA'");
    frmWorksheets* w = open();
    w->resize(900, 540);
    w->show();
    DataFlexGrid* grid = w->dgPayments;
    DataFlexGridCore& c = grid->core();
    ASSERT_EQ(column(grid, "Description"), QStringList({"EFTPOS WOOLWORTHS 1234 BRISBANE", "Cheque 000123",
                                                        "BPAY 123456 TELSTRA", "Visa Purchase O'BRIEN'S CAFE"}));

    // The uploaded line: its own colour, and no cell opens, its tick included.
    grid->setRow(0);
    EXPECT_EQ(c.cellBackColour(1, 1), ImportedColour);
    EXPECT_EQ(c.cellBackColour(2, 1), 0u);
    // None of these columns opens on the uploaded line, its tick included, and the line is never
    // modified.
    for (int col : {PayCol::WillImport, PayCol::Date, PayCol::Account, PayCol::Amount})
        EXPECT_FALSE(typeCell(grid, col, "1")) << col;
    EXPECT_FALSE(c.isModified());
    screenshot(w, "frmWorksheets_uploaded_line");

    // The cheque: a date that is no date stays in its cell; eight digits become a date.
    grid->setRow(1);
    // A value that is no date brings the Date message and keeps the cell editing.
    EXPECT_FALSE(typeCell(grid, PayCol::Date, "abc"));
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().text, "The date you have entered is invalid. Please check the value and try again.");
    EXPECT_EQ(prompt.messages.last().title, "Date");
    EXPECT_TRUE(c.isEditing());
    // Eight digits read as day, month and year: "01022025" becomes 1 February 2025.
    c.setText("01022025");
    EXPECT_TRUE(c.CommitCell());
    EXPECT_EQ(grid->ColumnValue(PayCol::Date).toDate(), QDate(2025, 2, 1));

    // Without a payment type and an account the line is refused, the cursor on the type.
    typeCell(grid, PayCol::PaymentType, "");
    typeCell(grid, PayCol::Account, "");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    // Committing a line with neither type nor account lists both problems in one message. The
    // Retry answer puts the cursor on the payment type, the first problem.
    EXPECT_FALSE(grid->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Payment type cannot be empty.\r\nAccount cannot be empty.\r\n"));
    EXPECT_EQ(grid->Col(), PayCol::PaymentType);
    // The same invalid line keeps the view and stops the print.
    prompt.answers = {MsgBox::Retry};
    QTest::mouseClick(w->optReceipts, Qt::LeftButton);
    EXPECT_TRUE(w->optPayments->isChecked());
    prompt.answers = {MsgBox::Retry};
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(services.reports.calls.isEmpty());

    // A cheque needs its number, whatever the capitals.
    typeCell(grid, PayCol::PaymentType, "CHEQUE");
    typeCell(grid, PayCol::Account, "6-1000");
    typeCell(grid, PayCol::PaymentNumber, "");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(grid->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("You must specify a cheque number.\r\n"));
    EXPECT_EQ(grid->Col(), PayCol::PaymentNumber);
    typeCell(grid, PayCol::PaymentNumber, "123");
    EXPECT_TRUE(grid->Commit());
    // Edited and saved: ticked for the upload.
    EXPECT_EQ(stored("WillImport", "Cheque 000123").toInt(), 1);
    EXPECT_EQ(stored("Date", "Cheque 000123").toString().left(10), "2025-02-01");
    EXPECT_EQ(stored("Account", "Cheque 000123").toString(), "6-1000");

    // Ticked on entry and unticked by the user: it stays unticked.
    grid->setRow(2);
    // Unticked by the user, the line stays unticked through the commit.
    grid->setColumnValue(PayCol::WillImport, false);
    typeCell(grid, PayCol::Account, "6-2000");
    EXPECT_TRUE(grid->Commit());
    EXPECT_EQ(stored("WillImport", "BPAY 123456 TELSTRA").toInt(), 0);
    EXPECT_EQ(stored("Account", "BPAY 123456 TELSTRA").toString(), "6-2000");
    // The uploaded line was never touched.
    EXPECT_EQ(stored("Imported", "EFTPOS WOOLWORTHS 1234 BRISBANE").toInt(), 1);
    // The uploaded line stays imported and unticked.
    EXPECT_EQ(stored("WillImport", "EFTPOS WOOLWORTHS 1234 BRISBANE").toInt(), 0);
}

TEST_F(WorksheetsScreenTest, CellsCompleteWhatIsTypedAndTheirDropDownsOpenThePicker)
{
    using namespace WorksheetLineRules;
    worksheetWithAnUploadedLine();
    // Today becomes 17 March 2026, the month and year the date completion offers.
    setDay(QDate(2026, 3, 17));
    frmWorksheets* w = open();
    w->show();
    DataFlexGrid* grid = w->dgPayments;
    DataFlexGridCore& c = grid->core();
    grid->setRow(1);

    // "15/" offers the month and year of today, selected; Backspace is not completed again. (The
    // open cell's editor reports each change of its text.)
    c.setCol(PayCol::Date);
    c.BeginCellEdit();
    ASSERT_TRUE(c.isEditing());
    // "15/" completes to "15/03/2026", with the added "03/2026" selected (start 3, length 7), so
    // the next key replaces it.
    c.setText("15/");
    EXPECT_EQ(c.Text(), "15/03/2026");
    EXPECT_EQ(c.SelStart(), 3);
    EXPECT_EQ(c.SelLength(), 7);
    // Key code 8 is Backspace; after it the same "15/" is left as typed.
    int key = 8, shift = 0;
    grid->events().KeyDown(key, shift);
    c.setText("15/");
    EXPECT_EQ(c.Text(), "15/");
    // A typed day and month complete only the year.
    c.setText("15/03/");
    EXPECT_EQ(c.Text(), "15/03/2026");
    c.EndCellEdit();
    c.Refresh();

    // The account's drop-down: the payments' accounts, and opening it changes nothing.
    frmPicker* picker = GetPicker();
    c.setCol(PayCol::Account);
    c.BeginCellEdit();
    // The account's drop-down opens the picker for the payments' accounts: tag "grid", action 2,
    // extra "P". It leaves the cell unmodified.
    c.dropDownButtonPressed();
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->ExtraData().toString(), "P");
    EXPECT_FALSE(c.isModified());
    picker->setValue("6-3000");
    // setValue and Dismiss deliver the pick into the cell; the commit then stores it.
    picker->Dismiss();
    c.CommitCell();
    EXPECT_EQ(grid->ColumnValue(PayCol::Account).toString(), "6-3000");
    EXPECT_TRUE(grid->Commit());
    EXPECT_EQ(stored("Account", "Cheque 000123").toString(), "6-3000");

    // A pick another screen asked for leaves the line alone.
    picker->setTag("grid");
    picker->setAction(2);
    picker->setValue("9-9999");
    picker->Dismiss();
    EXPECT_EQ(grid->ColumnValue(PayCol::Account).toString(), "6-3000");

    // Columns without a list open nothing; the receipts' accounts are those of receipts.
    c.setCol(PayCol::Amount);
    c.BeginCellEdit();
    c.dropDownButtonPressed();
    // The Amount column has no list, so its drop-down leaves the picker's action at 0.
    EXPECT_EQ(picker->Action(), 0);
    c.EndCellEdit();
    QTest::mouseClick(w->optReceipts, Qt::LeftButton);
    ASSERT_EQ(w->ActiveGrid, w->dgReceipts);
    w->dgReceipts->setRow(0);
    w->dgReceipts->core().setCol(RecCol::Account);
    w->dgReceipts->core().BeginCellEdit();
    w->dgReceipts->core().dropDownButtonPressed();
    EXPECT_EQ(picker->Action(), 2);
    // The receipts grid asks for the receipts' accounts with "R".
    EXPECT_EQ(picker->ExtraData().toString(), "R");
    picker->Dismiss();
    w->dgReceipts->core().EndCellEdit();

    // The tool tip over the headings.
    float x = 10, y = 2;
    int button = 0;
    w->dgReceipts->events().MouseMove(button, shift, x, y);
    // Near the top the pointer is over the headings and gets the sort tip; three rows down the tip
    // clears.
    EXPECT_EQ(w->dgReceipts->toolTip(), " Click on a column heading to sort the view by that field ");
    y = float(w->dgReceipts->RowHeight() * 3);
    w->dgReceipts->events().MouseMove(button, shift, x, y);
    EXPECT_EQ(w->dgReceipts->toolTip(), "");
}

// A line's Description is completed from the cashbook's payees as the cashbook's Details cell is,
// the keys typed into one cell reading them once.
TEST_F(WorksheetsScreenTest, TheDescriptionTypedIsCompletedFromOneReadingOfThePayeesPerEdit)
{
    using namespace UserInput;
    using namespace WorksheetLineRules;
    worksheetWithAnUploadedLine();
    frmWorksheets* w = openActive();
    ASSERT_NE(w, nullptr);
    DataFlexGrid* grid = w->dgPayments;
    // The cheque line's row is found by its description rather than a fixed number.
    const int line = int(column(grid, "Description").indexOf("Cheque 000123"));
    ASSERT_GE(line, 0);
    ASSERT_TRUE(takesKeys(w));
    ASSERT_TRUE(clickCell(grid->innerGrid(), line, PayCol::Description));
    QWidget* cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && grid->isAncestorOf(cell));
    // Ctrl+A selects the cell's text, so the first typed key replaces it.
    ASSERT_TRUE(key(Qt::Key_A, Qt::ControlModifier, cell));
    QStringList sent;
    // StatementsSent records the SQL sent while each key is typed, eight keys in all.
    for (const QChar k : QStringLiteral("eftpos w")) sent += StatementsSent(db(), [&] { ASSERT_TRUE(type(k, cell)); });
    // The payee comes from the uploaded Woolworths line, now in the cashbook. The caret stays
    // after the eight typed characters.
    EXPECT_EQ(grid->Text(), "EFTPOS WOOLWORTHS 1234 BRISBANE");
    EXPECT_EQ(grid->SelStart(), 8);
    // Across all eight keys, the payee list is read only once.
    EXPECT_EQ(sent.count(CashbookLookups::DetailsSource(true)), 1) << sent.join("\n").toStdString();
    // Escape abandons the edit and restores the line's description.
    ASSERT_TRUE(key(Qt::Key_Escape, Qt::NoModifier, cell));
    EXPECT_EQ(grid->Text(), "Cheque 000123");
}

TEST_F(WorksheetsScreenTest, APayeeDoubleClickedOpensItsClientWhoseNameComesBack)
{
    using namespace WorksheetLineRules;
    // Registers the invoice screens so the client window can open.
    RegisterInvoices();
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('OBRIEN', 'O''Brien''s Cafe Pty Ltd')");
    worksheetWithAnUploadedLine();
    frmWorksheets* w = open();
    w->show();
    ASSERT_FALSE(w->Client.isNull());
    DataFlexGrid* grid = w->dgPayments;
    grid->setRow(3);
    // Row 3 is the café line; it is given an account first so that it can be saved.
    ASSERT_TRUE(typeCell(grid, PayCol::Account, "6-1000"));
    ASSERT_TRUE(typeCell(grid, PayCol::Description, "o'brien's"));
    grid->core().EndCellEdit();
    // A double click on the payee opens the client whose name matches the typed text. Closing the
    // client form writes that client's full name back into the cell.
    grid->core().doubleClick();
    EXPECT_TRUE(w->Client->isVisible());
    QMetaObject::invokeMethod(w->Client, "CloseClientForm", Qt::DirectConnection);
    EXPECT_EQ(grid->ColumnValue(PayCol::Description).toString(), "O'Brien's Cafe Pty Ltd");
    ASSERT_TRUE(grid->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XBankStatementLines WHERE Description = 'O''Brien''s Cafe Pty Ltd'").toInt(), 1);

    // A payee no client holds becomes a new client.
    grid->setRow(2);
    grid->core().setCol(PayCol::Description);
    // No client holds the Telstra payee, so the double click creates one under that name.
    grid->core().doubleClick();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients WHERE Name = 'BPAY 123456 TELSTRA'").toInt(), 1);
    QMetaObject::invokeMethod(w->Client, "CloseClientForm", Qt::DirectConnection);
    // The uploaded line opens nothing.
    const int clients = Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt();
    // On the uploaded line a double click adds no client.
    grid->setRow(0);
    grid->core().doubleClick();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), clients);
}

// A date no calendar has, typed into a payment line and refused as the user goes to the view's
// radios or Print, by the key or a click, with the program's own message window: the refusal is told
// once and the way goes no further (the payments stay shown with their radio alone checked, nothing
// prints), and the cell still holds what was typed. Given back its date, the receipts show at the
// first press of their key.
TEST_F(WorksheetsScreenTest, ARefusedDateHoldsBackTheViewsRadiosAndPrintEachWayOnce)
{
    using namespace WorksheetLineRules;
    worksheetWithAnUploadedLine();
    frmWorksheets* w = openActive();
    ASSERT_NE(w, nullptr);
    DataFlexGrid* grid = w->dgPayments;
    ASSERT_TRUE(w->optPayments->isChecked());
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    using namespace RefusedCellWays;
    // Each of the four ways of leaving the cell is tried in turn on the same refused date.
    const Way ways[] = {
        byKey("Receipts by Alt+R", w->optReceipts, Qt::Key_R),
        byClick("Receipts clicked", w->optReceipts),
        byKey("Print by Alt+P", w->cmdPrint, Qt::Key_P),
        byClick("Print clicked", w->cmdPrint),
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Types 31/02/2025 into the second line's Date and leaves by the given way, expecting a
        // "Date" refusal.
        typeAndLeave(services, polls, grid, 1, PayCol::Date, "31/02/2025", way, "Date");
        // A fatal failure inside a helper ends only that helper, so the test returns here itself.
        if (HasFatalFailure()) return;
        EXPECT_TRUE(w->optPayments->isChecked());
        EXPECT_FALSE(w->optReceipts->isChecked());
        EXPECT_TRUE(grid->isVisible());
        EXPECT_TRUE(services.reports.calls.isEmpty()) << "printed";
        // The cell is still open and still holds the typed text.
        backAtCell(grid, PayCol::Date, "31/02/2025");
        if (HasFatalFailure()) return;
    }
    // The refusals went through the program's message window, none through prompt.
    EXPECT_TRUE(prompt.messages.isEmpty()) << "told late: " << prompt.messages.value(0).text.toStdString();
    // One Alt+R press now switches the view to the receipts.
    ASSERT_TRUE(UserInput::accessKey(w->optReceipts, Qt::Key_R));
    EXPECT_TRUE(w->optReceipts->isChecked());
    EXPECT_FALSE(w->optPayments->isChecked());
    EXPECT_TRUE(w->dgReceipts->isVisible());
}

TEST_F(WorksheetsScreenTest, PrintShowsTheBankStatementWithTheWorksheetsLines)
{
    const qint64 statement = worksheetWithAnUploadedLine();
    // A business name for the printed heading.
    env().SaveSetting("BusinessName", "Harbour Street Bakery");
    frmWorksheets* w = open();
    w->show();
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    // services.reports records the report opened and shown, with its parameters.
    EXPECT_EQ(services.reports.callNames(), QStringList({"OpenReport BankStatement", "ShowDocument BankStatement"}));
    ASSERT_EQ(services.reports.reports.size(), 1);
    const ReportParameters& p = services.reports.reports[0]->parameters();
    EXPECT_EQ(p.names(), QStringList({"StartDate", "EndDate", "ImportStatement"}));
    // StartDate is the worksheet's import moment, and EndDate is today.
    EXPECT_EQ(vb::SqlDateTime(p.value("StartDate").toDateTime()), "2025-01-20 09:30:00");
    EXPECT_EQ(p.value("EndDate").toDate(), QDate(2025, 3, 4));
    EXPECT_EQ(p.value("ImportStatement").toLongLong(), statement);

    // The report itself, through the program's engine.
    auto doc = QtReportEngine::instance().OpenReport("BankStatement");
    // The recorded parameters are replayed through the real engine to produce the actual report.
    for (const auto& [name, value] : p.items()) doc->SetParameter(name, value);
    doc->ShowDocument();
    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_NE(window, nullptr);
    window->resize(900, 800);
    window->preview()->fitToWidth();
    screenshot(window, "BankStatement_worksheet");
    const QString pdf = QDir(testOutputDir()).filePath("worksheet.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    PdfTools::firstPagePng(pdf, QDir(testOutputDir()).filePath("worksheet-page1"));
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains("Worksheet cba.csv, imported 20 January 2025")) << text.toStdString();
    // The statement's headings once, over the statement, each clear of the next.
    EXPECT_EQ(text.count("Date Presented"), 1);
    // Three pairs of neighbouring headings must sit more than 6 units apart in the PDF.
    for (const auto& [left, right] : {std::pair{"Presented", "Account"}, {"Receipts", "Balance"}, {"Type", "Reference"}}) {
        const QRectF a = PdfTools::wordBox(pdf, left), b = PdfTools::wordBox(pdf, right);
        ASSERT_FALSE(a.isEmpty() || b.isEmpty()) << left << right;
        EXPECT_GT(b.left() - a.right(), 6) << left << " and " << right << " run together";
    }
    EXPECT_TRUE(text.contains("Uploaded"));
    EXPECT_TRUE(text.contains("Total payments"));
    // The window from lastReportWindow is deleted by the test itself.
    delete window;

    // With no worksheet left there is nothing to print.
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    // One Yes deletes the only worksheet. Print and Import disable, while associations stay
    // editable.
    prompt.answers = {MsgBox::Yes};
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdImport->isEnabled());
    EXPECT_TRUE(w->cmdEditAssociations->isEnabled());
}

} // namespace

// A double click on an account of the scrolled account list puts that account into the line,
// near the top, the middle and the bottom of the list.
TEST_F(WorksheetsScreenTest, ADoubleClickInTheScrolledAccountListStoresTheAccountDoubleClicked)
{
    worksheetWithAnUploadedLine();
    frmWorksheets* w = openActive();
    ASSERT_TRUE(w);
    DataFlexGrid* grid = w->dgPayments;
    const QStringList descriptions = column(grid, "Description");
    // Each pair gives relative across and down positions within the account list: near the top,
    // middle and bottom.
    const double places[][2] = {{0.5, 0.05}, {0.3, 0.45}, {0.7, 0.85}};
    int done = 0;
    for (int row = 0; row < descriptions.size() && done < 3; ++row) {
        // The uploaded line is passed over; the three remaining payments take one place each.
        if (descriptions[row] == "EFTPOS WOOLWORTHS 1234 BRISBANE") continue; // uploaded: not edited
        SCOPED_TRACE(row);
        ASSERT_TRUE(GridClicks::dropDownCell(grid, row, WorksheetLineRules::PayCol::Account));
        const QString account = GridClicks::doubleClickAccount(places[done][0], places[done][1]);
        ASSERT_FALSE(account.isEmpty());
        // The double click closes the picker and puts the account into the cell.
        EXPECT_FALSE(GetPicker()->isVisible());
        EXPECT_EQ(grid->ColumnValue(WorksheetLineRules::PayCol::Account).toString(), account);
        ASSERT_TRUE(grid->Commit());
        EXPECT_EQ(stored("Account", descriptions[row].toUtf8().constData()).toString(), account);
        ++done;
    }
    EXPECT_EQ(done, 3);
}

// The Import check box toggles on one click anywhere in its cell: on the cell before its editor is
// open, on the caption beside the box, and on the margin at the cell's right.
TEST_F(WorksheetsScreenTest, TheImportCheckBoxTogglesOnOneClickAnywhereInItsCell)
{
    worksheetWithAnUploadedLine();
    // The cheque gets an account so its line can be committed.
    Db::exec(db(), "UPDATE XBankStatementLines SET Account = '6-1000' WHERE Description = 'Cheque 000123'");
    frmWorksheets* w = openActive();
    ASSERT_TRUE(w);
    DataFlexGrid* grid = w->dgPayments;
    const char* description = "Cheque 000123";
    const int row = int(column(grid, "Description").indexOf(description));
    ASSERT_GE(row, 0);
    const bool before = stored("WillImport", description).toBool();
    const QRect cell = GridClicks::cellRect(grid, row, WorksheetLineRules::PayCol::WillImport);
    // The first click lands on the cell's centre before any editor is open.
    GridClicks::clickAt(grid, cell.center());
    EXPECT_EQ(grid->ColumnValue(WorksheetLineRules::PayCol::WillImport).toBool(), !before) << "the first click";
    // About 30 pixels in from the cell's left is the caption beside the box.
    GridClicks::clickAt(grid, QPoint(cell.left() + 30, cell.center().y())); // the caption "Yes" or "No"
    EXPECT_EQ(grid->ColumnValue(WorksheetLineRules::PayCol::WillImport).toBool(), before) << "a click on the caption";
    // Two pixels in from the right edge is the margin beyond the box.
    GridClicks::clickAt(grid, QPoint(cell.right() - 2, cell.center().y())); // right of the check box
    EXPECT_EQ(grid->ColumnValue(WorksheetLineRules::PayCol::WillImport).toBool(), !before) << "a click at the cell's edge";
    ASSERT_TRUE(grid->Commit());
    // Three toggles leave the opposite of the starting value, and that is what is stored.
    EXPECT_EQ(stored("WillImport", description).toBool(), !before);
    screenshot(w, "frmWorksheets_import_ticked");
}
namespace {

// A worksheet of a period without cashbook rows prints without the statement's column headings
// standing alone over it; long enough to be laid out page by page, each page starts with the
// worksheet's own headings.
TEST_F(WorksheetsScreenTest, AWorksheetPrintsUnderItsOwnHeadingsOnly)
{
    const QString csv = QDir(testOutputDir()).filePath("long.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Date,Amount,Description,Balance\n");
        // Days cycle from 1 to 28 and are zero-padded: i=0 gives "01", i=27 gives "28", i=28 gives
        // "01" again. Amounts run from -10.00 to -459.00.
        for (int i = 0; i < 450; ++i)
            f.write(QStringLiteral("%1/02/2025,\"-%2.00\",\"EFTPOS SHOP %3\",\"+100.00\"\n")
                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                        .arg(10 + i)
                        .arg(i)
                        .toUtf8());
    }
    // Imported on 1 March, the day printed in the worksheet's heading.
    setDay(QDate(2025, 3, 1));
    ImportCallbacks quiet;
    quiet.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    const ImportResult r = ImportBankStatement(db(), "cba", csv, false, quiet);
    ASSERT_TRUE(r.ok());

    // February has no cashbook rows here, so only the worksheet's lines fill the report.
    const QString pdf = printStatement(QDate(2025, 2, 1), QDate(2025, 2, 28), r.Statement, "long-worksheet");
    ASSERT_FALSE(pdf.isEmpty());
    const QString all = PdfTools::text(pdf);
    EXPECT_EQ(all.count("Date Presented"), 0) << "no statement rows: no statement headings";
    EXPECT_TRUE(PdfTools::text(pdf, 1).contains("Worksheet long.csv, imported 1 March 2025"));
    // More than two pages, so later pages can be checked for repeated headings.
    EXPECT_GT(PdfTools::pages(pdf), 2);
    // Every page from the second on must repeat the worksheet's column headings.
    for (int page = 2; page <= PdfTools::pages(pdf); ++page) {
        SCOPED_TRACE(page);
        const QString text = PdfTools::text(pdf, page);
        EXPECT_TRUE(text.contains("Payment Type")) << "each page of the worksheet starts with its own headings";
    }
}

} // namespace
namespace {

// A worksheet that kept no lines prints its name and day under the statement, without column
// headings over nothing.
TEST_F(WorksheetsScreenTest, AWorksheetWithoutLinesPrintsItsNameWithoutColumnHeadings)
{
    worksheetWithAnUploadedLine();
    setDay(QDate(2025, 3, 1));
    // A worksheet with no lines, dated by the clock's 1 March 09:30.
    const qint64 empty = BankStatementStore(db()).AddStatement("empty.csv", services.now());

    const QString pdf = printStatement(QDate(2025, 2, 1), QDate(2025, 3, 4), empty, "empty-worksheet");
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfTools::text(pdf);
    // The statement part prints its headings once, over the cashbook row uploaded earlier.
    EXPECT_EQ(text.count("Date Presented"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("Bank statement balance"));
    EXPECT_TRUE(text.contains("Worksheet empty.csv, imported 1 March 2025")) << text.toStdString();
    // None of the worksheet's column headings print over its empty set of lines.
    for (const char* heading : {"Payment Type", "Reference", "Amount"})
        EXPECT_FALSE(text.contains(heading)) << heading << "\n" << text.toStdString();
}

} // namespace
