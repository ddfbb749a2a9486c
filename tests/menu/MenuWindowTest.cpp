/*
 * Tests the main menu window: its templates list, the entries each edition and setting shows,
 * report entries that depend on registered builders, screens that hide the menu until they close,
 * maintenance rights, handing over to the login, and the menu paths the help pages name. The
 * fixture points the data file at a temporary "Test" file, swaps in a recording report engine, and
 * registers stub screens under real screen names. It also runs polls that answer dialogs and
 * popups while a blocking call waits. Register stubs or commands before opening the menu, or call
 * RefreshEntryStates afterwards, because entry states already computed do not follow later
 * registrations. Teardown undoes the stubs and deletes every registered window.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "accounts/screens/RegisterAccounts.h"
#include "controls/widgets/WindowProtocol.h"
#include "platform/ILog.h"
#include "menu/MenuCommands.h"
#include "menu/screens/frmMenu.h"
#include "platform/ChartBuilder.h"
#include "platform/Db.h"
#include "RecordingReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/DataFileCommands.h"
#include "RecordingStartupWindows.h"
#include "startup/modMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

namespace {

// A screen as the menu meets it: it remembers the letter of the ledger it had when it was shown.
class StubScreen : public QWidget, public ILedgerScreen, public ITemplateEditor {
public:
    // The ledger prefix as it stood when the screen was last shown; the purchase orders test
    // expects "C", which proves the menu sets the ledger before show().
    QString tableAtShow;
    QString key;
    int shows = 0;
    void setLedger(InvoiceLedger::Ledger ledger) override { m_ledger = ledger; }
    void setKey(const QString& text) override { key = text; }

protected:
    std::optional<InvoiceLedger::Ledger> m_ledger;
    void showEvent(QShowEvent* event) override
    {
        // Reads the optional ledger at show time, so a ledger set after show() would not be seen
        // here.
        tableAtShow = InvoiceLedger::PrefixOrEmpty(m_ledger);
        ++shows;
        QWidget::showEvent(event);
    }
};


// Each test gets its own data file, with the recording engine taking every report call.
class MenuWindowTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The data path and file name pick the fixture's temporary folder, so the menu's load and
        // commands work on this test's file.
        env().setDataPath(dir.path());
        env().setDataFile("Test");
        // Reports then record their calls in engine instead of showing anything; the report tests
        // read engine.calls and engine.callNames().
        services.reportEngine = &engine;
    }
    void TearDown() override
    {
        // Polls end first, so none of them answers a window while the windows below are being
        // deleted.
        polls.endWithTest();
        // Registering an empty factory under each stubbed name keeps these stubs from reaching the
        // next test.
        for (const QString& name : registered) WindowRegistry::instance().registerScreen(name, {});
        // Deletes every window the registry still holds, the menu included, so each test opens a
        // fresh menu.
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        flush();
        DataFileFixture::TearDown();
    }

    // Delivers pending deleteLater calls, so a window closed with delete-on-close is gone and its
    // QPointer reads null right after.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void exec(const QString& sql, const QVariantList& values = {}) { Db::exec(db(), sql, values); }
    int count(const QString& sql) { return Db::scalar(db(), sql).toInt(); }

    // Registers a stub screen under a real screen's name; created tracks the ones made.
    void registerStub(const QString& name)
    {
        // The names are kept so TearDown can undo them.
        registered << name;
        WindowRegistry::instance().registerScreen(name, [this] {
            auto* s = new StubScreen;
            // Every stub made through the registry lands in created, whether the menu or the test
            // asked for it.
            created << s;
            return s;
        });
    }

    // The menu as the login window makes it: registered under its name and shown.
    frmMenu* openMenu()
    {
        // The registry hands back its single frmMenu, making it with the factory when none exists.
        frmMenu* menu = WindowRegistry::instance().single<frmMenu>("frmMenu", [] { return new frmMenu; });
        menu->show();
        return menu;
    }

    RecordingReportEngine engine;
    QStringList registered;
    // QPointer, so a stub deleted on closing reads as null instead of dangling.
    QList<QPointer<StubScreen>> created;
    // The dialogs and pop-ups a test answers once they are up; the polls end with the test.
    WindowPolls polls;
};

TEST_F(MenuWindowTest, LoadListsTemplatesByNameAndRemovesOrphans)
{
    // Empties the templates table so the list shows only the two rows below.
    exec("DELETE FROM UTemplates");
    exec("INSERT INTO UTemplates ([Name], [Type], [Template]) VALUES ('B', 'X', ''), ('A & Co', 'Y', '')");
    // Row 2's parent is row 1; row 3's parent 99 does not exist, which makes it the orphan.
    exec("INSERT INTO BTransactions ([Number], [ParentNumber], [Amount]) VALUES (1, 0, 5), (2, 1, 5), (3, 99, 7)");
    registerStub("frmEditTemplate");

    frmMenu* menu = openMenu();
    // Loading the menu deletes transactions whose parent is missing, so row 3 is gone and rows 1
    // and 2 remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE Number = 3"), 0); // its parent is missing
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), 2);

    const QList<QAction*> entries = menu->findChild<QMenu*>("mnuUTemplates")->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->objectName(), "mnuUTemplate_0");
    // Sorted by name, "A & Co" comes first. Its ampersand is doubled in the entry's text so it
    // shows as a literal "&" and is not read as an access key.
    EXPECT_EQ(entries[0]->text(), "A && Co");
    // Each entry carries its template's Type as data; that value, not the name, is the key the
    // editor receives.
    EXPECT_EQ(entries[0]->data().toString(), "Y");
    EXPECT_EQ(entries[1]->text(), "B");
    EXPECT_EQ(entries[1]->data().toString(), "X");
    EXPECT_TRUE(entries[0]->isEnabled());

    // A template opens its editor by key; the menu stays and is not bound to the editor.
    entries[0]->trigger();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0]->key, "Y");
    EXPECT_TRUE(created[0]->isVisible());
    EXPECT_TRUE(menu->isVisible());
    // No screen is recorded as the menu's other form, since a template editor does not hide the
    // menu.
    EXPECT_EQ(menu->OtherForm(), nullptr);
}

TEST_F(MenuWindowTest, WithoutTemplatesOneDisabledEntryAndEditionEntriesFollowTheSwitch)
{
    exec("DELETE FROM UTemplates");
    registerStub("frmEditTemplate");
    frmMenu* menu = openMenu();
    const QList<QAction*> entries = menu->findChild<QMenu*>("mnuUTemplates")->actions();
    ASSERT_EQ(entries.size(), 1);
    // With no templates the list holds a single disabled placeholder instead of being empty.
    EXPECT_EQ(entries[0]->text(), "(no templates found)");
    EXPECT_FALSE(entries[0]->isEnabled());

    // These medical-only entries, button 8 and its label follow the edition, whichever way the
    // switch is set.
    const bool medical = modMain::IsMedicalEdition();
    for (const char* name : {"mnuBTimesheet", "mnuBPrices", "mnuBMedicalIncomeReport", "mnuBMedicalScheduleReport"})
        EXPECT_EQ(menu->entry(name)->isVisible(), medical) << name;
    EXPECT_EQ(!menu->findChild<QPushButton*>("optButton_8")->isHidden(), medical);
    EXPECT_EQ(!menu->findChild<QLabel*>("lblDescription_8")->isHidden(), medical);
    // Entries nothing shows.
    for (const char* name : {"mnuBProfitLoss", "mnuBBalanceSheet", "mnuUTaxRates", "mnuUClearDatabase", "mnuUSynchMD",
                             "mnuUGenerateTransactions", "mnuUGenerateInvoices"})
        EXPECT_FALSE(menu->entry(name)->isVisible()) << name;
    EXPECT_TRUE(menu->entry("mnuBProfitLossBalanceSheet")->isVisible());
    EXPECT_EQ(menu->findChild<QLabel*>("lblInfo_0")->text(), MenuCommands::VersionText());
    // VersionText builds the caption from major, minor and build, adding the edition's suffix only
    // when the flag is true.
    EXPECT_EQ(MenuCommands::VersionText(1, 0, 650, false), "Quorvel v1.0 (build 650)");
    EXPECT_EQ(MenuCommands::VersionText(2, 3, 7, true), "Quorvel v2.3 (build 7) Medical Practitioners Edition");
    EXPECT_EQ(menu->Tabs->currentIndex(), 0);
    EXPECT_EQ(menu->windowTitle(), "Quorvel Menu");
}

TEST_F(MenuWindowTest, TaxReportEntriesFollowTheReportingSettings)
{
    frmMenu* menu = openMenu();
    struct Case {
        QString bas, ias;
        bool basShown, iasShown;
    };
    // "none" hides the report; "None" and an empty value both show it, so only the exact
    // lower-case "none" counts as turned off.
    for (const Case& c : QList<Case>{{"none", "none", false, false},
                                     {"None", "", true, true},
                                     {"quarterly", "none", true, false}}) {
        env().SaveSetting("BASReporting", c.bas);
        env().SaveSetting("IASReporting", c.ias);
        // PreparePopup rereads the settings for popup 10, which is why each case calls it before
        // checking visibility.
        menu->PreparePopup(10);
        EXPECT_EQ(menu->entry("mnuTBASReport")->isVisible(), c.basShown) << c.bas.toStdString();
        EXPECT_EQ(menu->entry("mnuTIASReport")->isVisible(), c.iasShown) << c.ias.toStdString();
        EXPECT_TRUE(menu->entry("mnuTCalculations")->isVisible());
    }
}

// The report menus reached from the keyboard: no access key twice among the entries shown.
TEST_F(MenuWindowTest, ReportMenusHaveUniqueAccessKeys)
{
    frmMenu* menu = openMenu();
    env().SaveSetting("BASReporting", "quarterly");
    env().SaveSetting("IASReporting", "quarterly");
    // Both report popups are checked once the BAS and IAS entries are both visible.
    for (int index : {1, 10}) {
        menu->PreparePopup(index);
        QStringList keys;
        for (QAction* a : menu->popup(index)->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            // Removing "&&" first drops literal ampersands; the next "&" then marks the access
            // key. For example, "Save &As" yields "a".
            const QString text = QString(a->text()).replace("&&", "");
            const qsizetype at = text.indexOf('&');
            // Every visible entry must have an access key.
            ASSERT_GE(at, 0) << a->text().toStdString();
            const QString key = text.mid(at + 1, 1).toLower();
            EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
            keys << key;
        }
    }
}

TEST_F(MenuWindowTest, AScreenHidesTheMenuUntilItCloses)
{
    frmMenu* menu = openMenu();
    // An entry whose screen is not registered starts disabled.
    EXPECT_FALSE(menu->entry("mnuTTaxCodes")->isEnabled()); // not registered in this test
    EXPECT_FALSE(menu->entry("mnuCPurchaseOrders")->isEnabled());
    registerStub("frmTaxCodes");
    registerStub("frmPurchaseOrders");
    // Registration alone does not enable the entries; RefreshEntryStates recomputes them.
    menu->RefreshEntryStates();
    ASSERT_TRUE(menu->entry("mnuTTaxCodes")->isEnabled());

    menu->entry("mnuTTaxCodes")->trigger();
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created[0]->isVisible());
    // The screen hides the menu and is recorded as the menu's other form until it closes.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->OtherForm(), created[0].data());
    created[0]->close();
    flush();
    // The stub is deleted once deferred deletes run, and closing it brings the menu back.
    EXPECT_TRUE(created[0].isNull());
    EXPECT_TRUE(menu->isVisible());

    // A ledger screen has its letter before it shows; a screen it opens does not bring the menu
    // back when it closes, the ledger screen does.
    menu->entry("mnuCPurchaseOrders")->trigger();
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1]->tableAtShow, "C");
    EXPECT_FALSE(menu->isVisible());
    // Made straight from the registry, not through a menu entry, so its closing leaves the menu
    // hidden.
    QWidget* fromScreen = WindowRegistry::instance().create("frmTaxCodes");
    fromScreen->show();
    fromScreen->close();
    flush();
    EXPECT_FALSE(menu->isVisible());
    created[1]->close();
    flush();
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MenuWindowTest, SingleScreensAreReusedAndTheTaxFormRulesWarningCanStopTheOpening)
{
    frmMenu* menu = openMenu();
    registerStub("frmTransactions");
    registerStub("frmTaxformRules");
    menu->RefreshEntryStates();

    // The cashbook already open (from a search, say): it comes to the front, nothing new loads.
    QWidget* cashbook = WindowRegistry::instance().create("frmTransactions");
    cashbook->show();
    menu->entry("mnuBTransactions")->trigger();
    // Still one created, so the entry brought the open cashbook forward instead of making another.
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(menu->OtherForm(), cashbook);
    EXPECT_FALSE(menu->isVisible());
    cashbook->close();
    flush();
    EXPECT_TRUE(menu->isVisible());

    // One answer per trigger: No stops the first opening, Yes lets the second go ahead.
    prompt.answers = {MsgBox::No, MsgBox::Yes};
    menu->entry("mnuTTaxFormRules")->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    // Yes/No buttons, an exclamation icon, and No (the second button) as the default.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | MsgBox::Exclamation | MsgBox::DefaultButton2);
    EXPECT_TRUE(prompt.messages[0].text.endsWith("first.\r\n\r\nContinue?"));
    // The No answer left nothing created and the menu still visible.
    EXPECT_EQ(created.size(), 1);
    EXPECT_TRUE(menu->isVisible());
    menu->entry("mnuTTaxFormRules")->trigger();
    EXPECT_EQ(created.size(), 2);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MenuWindowTest, ClosingTheMenuClosesEveryWindow)
{
    frmMenu* menu = openMenu();
    registerStub("frmTaxCodes");
    menu->RefreshEntryStates();
    menu->entry("mnuTTaxCodes")->trigger();
    QPointer<QWidget> other = WindowRegistry::instance().create("frmTaxCodes");
    other->show();
    // Nobody registered this window, yet closing the menu hides it too; it lives on the stack, so
    // only its visibility is checked.
    QWidget loose; // a window nobody registered
    loose.show();
    QPointer<frmMenu> alive(menu);

    menu->close();
    flush();
    EXPECT_TRUE(created[0].isNull());
    EXPECT_TRUE(other.isNull());
    EXPECT_FALSE(loose.isVisible());
    // The menu deletes itself on closing.
    EXPECT_TRUE(alive.isNull());
}

TEST_F(MenuWindowTest, ReportEntriesReachTheReportEngine)
{
    // An empty model is enough; these tests only check that the builder exists and which engine
    // calls happen.
    const auto nothing = [](const ReportParameters&, QSqlDatabase) { return ReportModel(); };
    services.reportBuilders.add("Cashbook", nothing);
    services.reportBuilders.add("AccountList", nothing);
    frmMenu* menu = openMenu();
    // Confirmed answers the options step of the cashbook report, so it goes on to open and show
    // the report.
    engine.answers = {ReportEngine::Confirmed};
    engine.choose = [](ReportOptions& o) {
        o.StartDate = "01/07/2024";
        o.EndDate = "30/09/2024";
    };
    menu->entry("mnuBCashbookReport")->trigger();
    // The account list makes no ShowOptions call, as the second half of this test shows.
    EXPECT_EQ(engine.callNames(), (QStringList{"ShowOptions", "OpenReport Cashbook", "ShowDocument Cashbook"}));
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 15);
    EXPECT_TRUE(menu->isVisible()); // a report leaves the menu where it is

    engine.calls.clear();
    menu->entry("mnuBAccountList")->trigger();
    EXPECT_EQ(engine.callNames(), (QStringList{"OpenReport AccountList", "ShowDocument AccountList"}));
}

// A report entry is enabled only when every report it opens has a builder.
TEST_F(MenuWindowTest, ReportEntriesFollowTheReportBuilders)
{
    // Only the cashbook has a builder, so every other report entry listed below stays disabled.
    const auto nothing = [](const ReportParameters&, QSqlDatabase) { return ReportModel(); };
    services.reportBuilders.add("Cashbook", nothing);
    frmMenu* menu = openMenu();
    EXPECT_TRUE(menu->entry("mnuBCashbookReport")->isEnabled());
    for (const char* name : {"mnuBProfitLoss", "mnuBProfitLossBalanceSheet", "mnuTBASReport", "mnuDDueInvoices",
                             "mnuBAccountList"})
        EXPECT_FALSE(menu->entry(name)->isEnabled()) << name;
    // A chart entry is gated by the chart builders in the same way.
    EXPECT_FALSE(menu->entry("mnuBChartIncome")->isEnabled()); // nor a chart without its builder

    services.reportBuilders.add("ProfitLoss", nothing);
    menu->RefreshEntryStates();
    // The profit and loss entry opens two reports, so one builder is not enough.
    EXPECT_FALSE(menu->entry("mnuBProfitLossBalanceSheet")->isEnabled()); // the balance sheet is still missing
    services.reportBuilders.add("BalanceSheet", nothing);
    services.reportBuilders.add("TrialBalanceSummary", nothing);
    menu->RefreshEntryStates();
    EXPECT_TRUE(menu->entry("mnuBProfitLossBalanceSheet")->isEnabled());
    ASSERT_TRUE(menu->entry("mnuBTrialBalanceSummary")->isEnabled());
    // Chart builders are a separate registry from report builders.
    services.chartBuilders.add("ChartProfitLoss", [](const ReportParameters&, QSqlDatabase) { return ChartModel(); });
    menu->RefreshEntryStates();
    EXPECT_TRUE(menu->entry("mnuBChartIncome")->isEnabled());

    engine.answers = {ReportEngine::Confirmed};
    menu->entry("mnuBTrialBalanceSummary")->trigger();
    EXPECT_EQ(engine.callNames(),
              (QStringList{"ShowOptions", "OpenReport TrialBalanceSummary", "ShowDocument TrialBalanceSummary"}));
}

TEST_F(MenuWindowTest, TestDataCommandsRoundTheCountHalfToEven)
{
    frmMenu* menu = openMenu();
    // The typed count goes through round-half-to-even: 2.5 gives 2 invoices across both ledgers.
    prompt.texts = {"2.5"};
    menu->entry("mnuUGenerateInvoices")->trigger();
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM DInvoices) + (SELECT COUNT(*) FROM CInvoices)"), 2);
    EXPECT_EQ(prompt.questions[0].title, "Generate Records");
    EXPECT_TRUE(menu->isEnabled());
    flush();
    // The progress window is unloaded at the end, so once deferred deletes run the registry no
    // longer finds it.
    EXPECT_FALSE(WindowRegistry::instance().find("frmProgress")); // unloaded at the end

    // 3.5 rounds to 4 top-level transactions, those with ParentNumber 0.
    prompt.texts = {"3.5"};
    menu->entry("mnuUGenerateTransactions")->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0"), 4);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(MenuWindowTest, MaintenanceCommandsNeedTheMaintenanceRight)
{
    frmMenu* menu = openMenu();
    // The current user, Tester, without the maintenance right.
    exec("INSERT INTO UUsers (Username, AllowMaintenance) VALUES ('Tester', 0)");
    for (const char* name : {"mnuUBackup", "mnuUNewDatabase", "mnuULoadDatabase", "mnuURestore", "mnuUCompactDatabase"}) {
        prompt.messages.clear();
        prompt.questions.clear();
        menu->entry(name)->trigger();
        // Each command stops at one access-denied message and asks nothing.
        ASSERT_EQ(prompt.messages.size(), 1) << name;
        EXPECT_EQ(prompt.messages[0].text, DataFileCommands::AccessDeniedText);
        EXPECT_TRUE(prompt.questions.isEmpty()) << name;
        EXPECT_TRUE(menu->isVisible());
    }

    // With the right, the backup asks for its folder (cancelled here).
    exec("UPDATE UUsers SET AllowMaintenance = 1 WHERE Username = 'Tester'");
    prompt.messages.clear();
    // An empty answer to the folder question cancels the backup; no message follows.
    prompt.texts = {QVariant()};
    menu->entry("mnuUBackup")->trigger();
    EXPECT_TRUE(prompt.messages.isEmpty());
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, "Select the folder where you want to place the backup file");
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MenuWindowTest, LoadingAnotherFileHandsOverToTheLogin)
{
    // Records the login windows it is asked to show, counting them in logins.
    RecordingStartupWindows host{services};
    // Loading a file unloads the program's windows through this command, keeping only the names it
    // passes.
    services.commands.add(CommandKeys::UnloadWindows,
                                             [](QStringList keep) { WindowRegistry::instance().unloadAllExcept(keep); });
    // The upgrade of the chosen file always succeeds here.
    services.commands.add(CommandKeys::UpgradeDataFile, [](IProgress*, bool) { return true; });
    // A second data file, "Other", for the chooser to offer, while the menu starts on "Test".
    env().CreateDatabase(dir.path(), "Other", false);
    env().setDataFile("Test");
    exec("INSERT INTO UUsers (Username, AllowMaintenance) VALUES ('Tester', 1)");
    QPointer<frmMenu> menu = openMenu();

    // Choose "Other" in the data file chooser.
    polls.whenFound([] { return QApplication::activeModalWidget(); }, [](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("FileList");
        const QList<QListWidgetItem*> items = list->findItems("Other", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items[0]);
        dialog->findChild<QPushButton*>("cmdOK")->click();
    });
    menu->entry("mnuULoadDatabase")->trigger();
    flush();
    // After the deferred deletes, "Other" is the current file and the login has been shown once.
    EXPECT_EQ(env().DataFile(), "Other");
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().text, DataFileCommands::LoadedText);
    EXPECT_EQ(host.logins, 1);
    // The handover deleted the menu.
    EXPECT_TRUE(menu.isNull());
}

TEST_F(MenuWindowTest, LoggedLinesAndMissingHelpAreShown)
{
    frmMenu* menu = openMenu();
    // The menu is also a log; each logged line comes up as an information message.
    ILog* log = menu;
    log->Log("Successfully imported 3/4 patient records");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Successfully imported 3/4 patient records");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::Information));

    // The temporary folder has no help in it, so the help button reports the missing index instead
    // of opening it.
    env().setAppPath(dir.path());
    menu->findChild<QPushButton*>("optButton_13")->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, MenuCommands::HelpMissingText(MenuCommands::HelpIndexPath()));
    // The button does not stay pressed after the message.
    EXPECT_FALSE(menu->findChild<QPushButton*>("optButton_13")->isChecked());
}

TEST_F(MenuWindowTest, EntriesWithoutTheirProcedureAreDisabled)
{
    frmMenu* menu = openMenu();
    // Entries whose command is not registered start disabled; the cashbook CSV export has its own
    // and stays enabled.
    for (const char* name : {"mnuUNewPeriod", "mnuXBasCalcXL", "mnuXImportPatientsMD", "mnuBImportNew"})
        EXPECT_FALSE(menu->entry(name)->isEnabled()) << name;
    EXPECT_TRUE(menu->entry("mnuXCashbookCSV")->isEnabled());

    // The new period runs its procedure and opens the opening balances whatever the answer.
    int periods = 0;
    // Registering the procedure, plus the opening balances screen, and refreshing enables the
    // entry.
    services.commands.add(CommandKeys::StartNewPeriod, [&] { ++periods; });
    registerStub("frmOpeningBalances");
    menu->RefreshEntryStates();
    ASSERT_TRUE(menu->entry("mnuUNewPeriod")->isEnabled());
    menu->entry("mnuUNewPeriod")->trigger();
    // The procedure ran once, and the opening balances screen opened and hid the menu.
    EXPECT_EQ(periods, 1);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(menu->OtherForm(), created[0].data());
}

// Another part of the program plugs a menu command in with one registration of its own: the
// accounts' "RequeryAccountRules" runs in the menu's load, and "StartNewPeriod" enables its entry.
TEST_F(MenuWindowTest, CommandsRegisteredByTheAccountsReachTheMenu)
{
    exec("INSERT INTO BAccounts (Account, ParentAccount, [Level]) VALUES ('8000', '0', 0)");
    // Registers the accounts' own commands before the menu loads.
    RegisterAccounts();
    frmMenu* menu = openMenu();
    // The rule row for account 8000 exists after the menu's load, with 8000 as its debit account.
    EXPECT_EQ(Db::scalar(db(), "SELECT DebitAccount FROM BAccountRules WHERE Account = '8000'").toString(), "8000");
    EXPECT_TRUE(menu->entry("mnuUNewPeriod")->isEnabled());
}

TEST_F(MenuWindowTest, BasWorkbookExportsUnlessTheDialogIsCancelled)
{
    frmMenu* menu = openMenu();
    QStringList exported;
    int refreshed = 0;
    // The account lists are refreshed on every trigger, cancelled or not, as refreshed reaching 3
    // shows.
    services.commands.add(CommandKeys::UpdateTaxformAccountLists, [&] { ++refreshed; });
    services.commands.add(
        CommandKeys::ExportToExcel, [&](const QString& name, std::shared_ptr<ReportOptions>& options) {
            // Records the workbook's name with the start date chosen in the options, or an empty
            // date when no options arrive.
            exported << name + " " + (options ? options->StartDate : QString());
        });
    menu->RefreshEntryStates();
    engine.choose = [](ReportOptions& o) { o.StartDate = "01/07/2024"; };
    // One answer per trigger; two of the three lead to an export.
    engine.answers = {2, 3, 0};
    for (int i = 0; i < 3; ++i) menu->entry("mnuXBasCalcXL")->trigger();
    EXPECT_EQ(exported, (QStringList{"BAS 01/07/2024", "BAS 01/07/2024"}));
    EXPECT_EQ(refreshed, 3);
    ASSERT_EQ(engine.calls.size(), 3);
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 67);
    // The options step carries two presets for the export.
    EXPECT_EQ(engine.calls[0].presets, (QStringList{"-1:Export", "-2:Export Options"}));
}

// Every menu path the help names ("Chart > Data Entry > Schedule of fees", "Export > Export BAS
// calculations to Excel") leads to a section of the menu and a button on it with an entry of its
// menu, or to an entry of the section's menus straight away, as the medical practitioners' edition
// shows them; the pages of the schedule of fees and of the patient import name theirs.
TEST_F(MenuWindowTest, EveryMenuPathTheHelpNamesLeadsToAnEntry)
{
    // The paths are checked against the entries the medical edition shows.
    services.medicalEdition = true;
    services.commands.add(CommandKeys::ImportMDPatients, [](const QString&, IProgress*, ILog*) {}); // the practice's import
    frmMenu* menu = openMenu();
    // A caption as the user reads it, whitespace collapsed, so it can be compared with the help's
    // text.
    const auto shown = [](const QString& caption) { return UserInput::shownText(caption).simplified(); };
    // The entries a menu shows, its submenus' with them.
    std::function<QStringList(QMenu*)> entries = [&](QMenu* m) {
        QStringList names;
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            names << shown(a->text());
            // Submenus are walked depth first, so an entry inside one counts as an entry of the
            // top menu.
            if (a->menu()) names << entries(a->menu());
        }
        return names;
    };
    struct Section {
        QString name;
        QMap<QString, QStringList> buttons; // each button's menu
    };
    QList<Section> sections;
    for (int i = 0; i < menu->Tabs->count(); ++i) {
        Section section{shown(menu->Tabs->tabText(i)), {}};
        // Only buttons named optButton_N with a number; the number after the underscore is the
        // popup index, so "optButton_10" gives popup(10).
        for (QPushButton* b : menu->Tabs->widget(i)->findChildren<QPushButton*>(QRegularExpression("^optButton_\\d+$"))) {
            if (b->isHidden()) continue;
            QMenu* m = menu->popup(b->objectName().section('_', 1).toInt());
            // A button without a popup still counts as a step, with no entries.
            section.buttons.insert(shown(b->text()), m ? entries(m) : QStringList());
        }
        sections << section;
    }
    // "Section &gt; <b>Entry</b>" or "Section &gt; <b>Button</b> &gt; <b>Entry</b>", the section in bold or not.
    const QRegularExpression steps("^\\s*&gt;\\s*<b>([^<]+)</b>(?:\\s*&gt;\\s*<b>([^<]+)</b>)?");
    QMap<QString, int> named;
    // Every help page in the source tree, each searched for every section name.
    for (const QFileInfo& page : QDir(sourceDir() + "/help").entryInfoList({"*.html"})) {
        QFile file(page.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const Section& section : sections) {
            // Help pages hold HTML, so the section name is escaped before searching for it.
            const QString name = section.name.toHtmlEscaped();
            for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
                // A letter just before the match means the name sits inside a longer word, which
                // is skipped.
                if (at > 0 && text.at(at - 1).isLetter()) continue;
                qsizetype after = at + name.size();
                // Steps past a closing bold tag when the section itself is in bold.
                if (text.mid(after, 4) == "</b>") after += 4;
                const QRegularExpressionMatch m = steps.match(text.mid(after));
                // An occurrence not followed by a "&gt;" step is ordinary text, not a menu path.
                if (!m.hasMatch()) continue;
                // Turns "&amp;" back into "&" so the steps compare with the captions.
                const auto plain = [](QString t) { return t.replace("&amp;", "&").simplified(); };
                const QString first = plain(m.captured(1)), second = plain(m.captured(2));
                const QString path = section.name + " > " + first + (second.isEmpty() ? "" : " > " + second);
                bool leads = false;
                // A button step needs no entry, or an entry of that button's menu; a single step
                // that is no button must be an entry of one of the section's button menus.
                if (section.buttons.contains(first))
                    leads = second.isEmpty() || section.buttons.value(first).contains(second);
                else if (second.isEmpty())
                    for (const QStringList& list : section.buttons) leads = leads || list.contains(first);
                EXPECT_TRUE(leads) << page.fileName().toStdString() << ": " << path.toStdString();
                // Counts the paths each page names, including those that fail.
                ++named[page.fileName()];
            }
        }
    }
    // These two pages must name at least one path each, so the check cannot pass by finding no
    // paths there.
    EXPECT_GE(named.value("fees.html"), 1);
    EXPECT_GE(named.value("patient-import.html"), 1);
}

TEST_F(MenuWindowTest, ScreenshotOfEverySection)
{
    frmMenu* menu = openMenu();
    // Short waits let the window lay itself out before each grab.
    QTest::qWait(20);
    for (int i = 0; i < menu->Tabs->count(); ++i) {
        menu->Tabs->setCurrentIndex(i);
        QTest::qWait(10);
        EXPECT_TRUE(menu->grab().save(testOutputDir() + QStringLiteral("/menu-tab-%1.png").arg(i)));
    }
    // Popups are grabbed without being shown, so adjustSize sets their size first.
    for (int popup : {1, 12}) {
        QMenu* m = menu->popup(popup);
        m->adjustSize();
        EXPECT_TRUE(m->grab().save(testOutputDir() + QStringLiteral("/menu-popup-%1.png").arg(popup)));
    }
    // The sections sit inside the window, below the header and above the info strip.
    const QRect tabs = menu->Tabs->geometry();
    // The tabs start no higher than the header's bottom and end no lower than the info strip's
    // top.
    EXPECT_GE(tabs.top(), menu->findChild<QWidget*>("Header")->geometry().bottom());
    EXPECT_LE(tabs.bottom(), menu->findChild<QWidget*>("Info")->geometry().top());
}

} // namespace

namespace {

// Pressing a section button pops up its menu beside the button, with the button's description
// hidden meanwhile; the BAS entry follows the setting of the moment.
TEST_F(MenuWindowTest, ASectionButtonPopsUpItsMenu)
{
    frmMenu* menu = openMenu();
    // Button 10 is on the fourth tab; with BAS reporting "none", its entry is expected to be
    // hidden when the popup appears.
    menu->Tabs->setCurrentIndex(3);
    env().SaveSetting("BASReporting", "none");
    auto* button = menu->findChild<QPushButton*>("optButton_10");
    auto* label = menu->findChild<QLabel*>("lblDescription_10");
    bool sawPopup = false;
    bool labelHidden = false;
    bool basShown = true;
    // The popup blocks inside click(), so the poll reads the state while it is up and then closes
    // it.
    polls.whenFound([] { return QApplication::activePopupWidget(); }, [&](QWidget* shown) {
        auto* popup = qobject_cast<QMenu*>(shown);
        sawPopup = popup && popup->objectName() == "mnuPopup_10";
        labelHidden = label->isHidden();
        basShown = menu->entry("mnuTBASReport")->isVisible();
        if (popup) popup->close();
    });
    button->click();
    EXPECT_TRUE(sawPopup);
    EXPECT_TRUE(labelHidden);
    EXPECT_FALSE(basShown);
    // After the popup closes, the description shows again and the button is left unpressed.
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(button->isChecked());
}

} // namespace
