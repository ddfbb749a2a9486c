/*
 * Tests the configuration wizard at three levels: WizardRules' pure functions for the default
 * period, page orders and font sizes; the wizConfiguration screen driven by clicks on its buttons,
 * with its messages caught by the fixture's scripted prompt; and WizardFinish::Finish called
 * directly with a WizardChoices to check what it writes into the data file and the settings.
 * Screen tests follow the walk through CurrentPage and Sequence, and Next rebuilds Sequence on
 * leaving the data file page. The fixture starts without a data file, in setup mode, with a fixed
 * short date format, and records the start-up windows in host instead of opening them.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/PasswordDigest.h"
#include "RecordingStartupWindows.h"
#include "startup/WizardFinish.h"
#include "startup/WizardRules.h"
#include "startup/modMain.h"
#include "startup/screens/wizConfiguration.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace WizardRules;

// A day before the first of July gives the period from the previous first of July to this June 30;
// the first of July itself starts the next period, so mid-June gives the year ending that June
// while the last day of December gives the year ending the following June.
TEST(WizardRulesTest, DefaultPeriodTurnsOnTheFirstOfJuly)
{
    struct Case {
        QDate today, start, end;
    };
    const Case cases[] = {
        {QDate(2024, 6, 15), QDate(2023, 7, 1), QDate(2024, 6, 30)},
        {QDate(2024, 6, 30), QDate(2023, 7, 1), QDate(2024, 6, 30)},
        {QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30)},
        {QDate(2024, 1, 1), QDate(2023, 7, 1), QDate(2024, 6, 30)},
        {QDate(2024, 12, 31), QDate(2024, 7, 1), QDate(2025, 6, 30)},
    };
    for (const Case& c : cases) {
        const Period p = DefaultPeriod(c.today);
        EXPECT_EQ(p.start, c.start) << c.today.toString().toStdString();
        EXPECT_EQ(p.end, c.end) << c.today.toString().toStdString();
    }
}

TEST(WizardRulesTest, PageOrdersAndFontSizes)
{
    // Pages are numbers; before a data file is chosen the order is 0, 10, 6.
    EXPECT_EQ(InitialSequence(), (QList<int>{0, 10, 6}));
    // A true first flag puts 2, 3, 5, 1 after page 10; a false second flag puts 8 before the last
    // page 6.
    EXPECT_EQ(SequenceAfterDataFile(true, true), (QList<int>{0, 10, 2, 3, 5, 1, 6}));
    EXPECT_EQ(SequenceAfterDataFile(true, false), (QList<int>{0, 10, 2, 3, 5, 1, 8, 6}));
    EXPECT_EQ(SequenceAfterDataFile(false, true), (QList<int>{0, 10, 6}));
    EXPECT_EQ(SequenceAfterDataFile(false, false), (QList<int>{0, 10, 8, 6}));
    // Index by index, the five font choices give grid sizes 7, 8, 9, 10, 12 and button sizes 8, 8,
    // 9, 9, 9.
    const int grid[] = {7, 8, 9, 10, 12}, button[] = {8, 8, 9, 9, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GridFontSize(FontChoices()[i].setting), grid[i]) << i;
        EXPECT_EQ(DefaultFontSize(FontChoices()[i].setting), button[i]) << i;
    }
    // Whole sizes lose their decimals and at most four places are kept, rounded: 7.123456 gives
    // "7.1235".
    EXPECT_EQ(WizardFinish::FontSizeText(8), "8");
    EXPECT_EQ(WizardFinish::FontSizeText(8.25), "8.25");
    EXPECT_EQ(WizardFinish::FontSizeText(7.123456), "7.1235");
}

// The wizard's screen with private settings, a scripted prompt and no start-up windows.
class WizardTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so the fixture sees it.
        createFile = false;
        DataFileFixture::SetUp();
        services.setupMode = true;
        // Fixes the short date format to dd/MM/yyyy, which the expected date texts assume;
        // TearDown removes it again.
        qputenv("QUORVEL_SHORTDATE", "dd/MM/yyyy");
    }
    void TearDown() override
    {
        qunsetenv("QUORVEL_SHORTDATE");
        DataFileFixture::TearDown();
    }

    // Uses EXPECT rather than ASSERT, so a missing control is reported with its name and the test
    // goes on.
    template <class T> T* get(wizConfiguration& w, const QString& name)
    {
        T* c = w.findChild<T*>(name);
        EXPECT_TRUE(c) << name.toStdString();
        return c;
    }
    void next(wizConfiguration& w) { get<QPushButton>(w, "cmdNext")->click(); }
    void back(wizConfiguration& w) { get<QPushButton>(w, "cmdBack")->click(); }
    QString closeCaption(wizConfiguration& w) { return get<QPushButton>(w, "cmdClose")->text(); }
    void shot(wizConfiguration& w, const QString& name)
    {
        // The short wait lets pending paint events run before the grab.
        QTest::qWait(10);
        w.grab().save(testOutputDir() + "/startup_wizard_" + name + ".png");
    }

    // Replaces the upgrade command so Finish's upgrade step can be watched or made to fail.
    void setUpgradeDataFile(std::function<bool(IProgress*, bool)> upgrade)
    {
        services.commands.add(CommandKeys::UpgradeDataFile, std::move(upgrade));
    }

    // host records the names of the start-up windows that would be shown, read back as host.shown.
    RecordingStartupWindows host{services};
};

TEST_F(WizardTest, OpensOnTheWelcomePageWithTheProposedValues)
{
    // The two local names are read into the business boxes when the wizard opens.
    env().SaveLocalSetting("CompanyName", "Acme Pty Ltd");
    env().SaveLocalSetting("BusinessName", "Acme Tools");
    // The date passed in acts as today for the proposed period.
    wizConfiguration june(nullptr, QDate(2024, 6, 20));
    EXPECT_EQ(june.windowTitle(), " Quorvel - Configuration Wizard");
    EXPECT_EQ(june.CurrentPage(), 0);
    EXPECT_FALSE(get<QPushButton>(june, "cmdBack")->isEnabled());
    EXPECT_EQ(closeCaption(june), "&Cancel");
    EXPECT_EQ(get<QLineEdit>(june, "txtStart")->text(), "01/07/2023");
    EXPECT_EQ(get<QLineEdit>(june, "txtEnd")->text(), "30/06/2024");
    EXPECT_EQ(get<QLineEdit>(june, "txtOpeningBalance")->text(), "0");
    EXPECT_EQ(get<QLineEdit>(june, "txtField_3")->text(), "Acme Pty Ltd");
    EXPECT_EQ(get<QLineEdit>(june, "txtField_0")->text(), "Acme Tools");
    EXPECT_EQ(get<QLineEdit>(june, "txtUsername")->text(), "Administrator");
    EXPECT_EQ(get<QComboBox>(june, "cboFont")->currentText(), "Small");
    // The proposed new file sits under the Documents folder, written with native separators.
    EXPECT_EQ(get<QLineEdit>(june, "txtDatafile_0")->text(),
              QDir::toNativeSeparators(wizConfiguration::DocumentsFolder() + "/Quorvel Data/Default.qvdata"));
    // Option 0, a new file, is chosen, so the existing-file box is disabled.
    EXPECT_TRUE(get<QRadioButton>(june, "optDatafile_0")->isChecked());
    EXPECT_FALSE(get<QLineEdit>(june, "txtDatafile_1")->isEnabled());
    june.show();
    shot(june, "page0");

    // The first of July starts the next year's period.
    wizConfiguration july(nullptr, QDate(2024, 7, 1));
    EXPECT_EQ(get<QLineEdit>(july, "txtStart")->text(), "01/07/2024");
    EXPECT_EQ(get<QLineEdit>(july, "txtEnd")->text(), "30/06/2025");
}

// The boxes the wizard fills in ("0", "Administrator") take a click as selecting their text, so
// what is typed replaces it; the opening balance shows as money once left, and Next takes it so.
TEST_F(WizardTest, ABoxFilledInIsReplacedByWhatIsTypedAfterAClick)
{
    wizConfiguration w(nullptr, QDate(2024, 7, 1));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kPatienceMs));
    // A new file path gives the long page order.
    get<QLineEdit>(w, "txtDatafile_0")->setText(path("Books/New.qvdata"));
    // Three Nexts go 0, 10, 2, 3; with a company name set, the fourth passes page 3 to page 5.
    for (int i = 0; i < 3; ++i) next(w);
    get<QLineEdit>(w, "txtField_3")->setText("Acme Pty Ltd");
    next(w);
    ASSERT_EQ(w.CurrentPage(), 5);
    const struct {
        const char* box;
        const char* typed;
        const char* shown; // once left by Tab
        int page;
    } cases[] = {{"txtOpeningBalance", "5000", "$5,000.00", 5}, {"txtUsername", "Jane", "Jane", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_EQ(w.CurrentPage(), c.page);
        QLineEdit* box = get<QLineEdit>(w, c.box);
        // A click left of the text, where the caret would otherwise go before it.
        ASSERT_TRUE(UserInput::click(box, QPoint(3, box->height() / 2)));
        ASSERT_TRUE(UserInput::type(QLatin1String(c.typed)));
        EXPECT_EQ(box->text(), QLatin1String(c.typed));
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
        // Tab leaves the box: the balance is reshown as money, and the name is unchanged.
        EXPECT_EQ(box->text(), QLatin1String(c.shown));
        next(w);
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << "the balance shown as money is taken by Next";
}

TEST_F(WizardTest, WalksANewFileThroughEveryPageWithItsChecks)
{
    wizConfiguration w(nullptr, QDate(2024, 7, 1));
    w.show();
    // A path that doesn't exist yet makes a new file, so every page is walked.
    get<QLineEdit>(w, "txtDatafile_0")->setText(path("Books/New.qvdata"));
    next(w);
    EXPECT_EQ(w.CurrentPage(), 10);
    shot(w, "page10");
    next(w);
    // Sequence is rebuilt on leaving page 10.
    EXPECT_EQ(w.Sequence, (QList<int>{0, 10, 2, 3, 5, 1, 8, 6}));
    EXPECT_EQ(w.CurrentPage(), 2);
    shot(w, "page2");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 3);

    // Business names: both blank refused; either one accepted.
    get<QLineEdit>(w, "txtField_1")->setText("12 345 678 901");
    get<QLineEdit>(w, "txtField_2")->setText("123 456 789");
    // Spaces only count as blank, and txtField_0 is empty here, so both names are blank.
    get<QLineEdit>(w, "txtField_3")->setText("   ");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 3);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You must specify the name of your company or business.");
    EXPECT_EQ(prompt.messages[0].title, "Business Details");
    // Surrounding spaces are accepted.
    get<QLineEdit>(w, "txtField_3")->setText("  Acme Pty Ltd ");
    shot(w, "page3");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 5);
    shot(w, "page5");

    // Period: same day; a wrong date and a wrong balance give two messages.
    prompt.messages.clear();
    // An end equal to the start is refused.
    get<QLineEdit>(w, "txtEnd")->setText("01/07/2024");
    next(w);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Start of the accounting period must be before the end.");
    EXPECT_EQ(prompt.messages[0].title, "Error");
    // 31/02 isn't a date; one Next reports the date first and then the balance.
    get<QLineEdit>(w, "txtStart")->setText("31/02/2024");
    get<QLineEdit>(w, "txtOpeningBalance")->setText("abc");
    next(w);
    ASSERT_EQ(prompt.messages.size(), 3);
    EXPECT_EQ(prompt.messages[1].text, "You have entered an invalid date, please re-enter.");
    EXPECT_EQ(prompt.messages[2].text, "You have entered an invalid opening balance, please re-enter.");
    EXPECT_EQ(w.CurrentPage(), 5);
    get<QLineEdit>(w, "txtStart")->setText("01/07/2024");
    get<QLineEdit>(w, "txtEnd")->setText("30/06/2025");
    // A negative opening balance is accepted.
    get<QLineEdit>(w, "txtOpeningBalance")->setText("-250");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 1);

    // Passwords differ: refused, both emptied; then Previous goes to the page before.
    get<QLineEdit>(w, "txtPassword")->setText("secret");
    get<QLineEdit>(w, "txtConfirmPassword")->setText("Secret");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_EQ(prompt.messages.last().text, "The passwords do not match, please re-type.");
    EXPECT_EQ(prompt.messages.last().title, "Password");
    // A mismatch empties both boxes.
    EXPECT_TRUE(get<QLineEdit>(w, "txtPassword")->text().isEmpty());
    EXPECT_TRUE(get<QLineEdit>(w, "txtConfirmPassword")->text().isEmpty());
    // Previous goes to the position before in Sequence, page 5, not to page number 0.
    back(w);
    EXPECT_EQ(w.CurrentPage(), 5);
    // Close reads Cancel on every page before the last one.
    EXPECT_EQ(closeCaption(w), "&Cancel");
    next(w);
    EXPECT_EQ(closeCaption(w), "&Cancel");
    get<QLineEdit>(w, "txtPassword")->setText("secret");
    get<QLineEdit>(w, "txtConfirmPassword")->setText("secret");
    shot(w, "page1");
    next(w);
    EXPECT_EQ(w.CurrentPage(), 8);

    // Fonts: "Huge" shows the text sample at 12 and the button at 9 points.
    auto* font = get<QComboBox>(w, "cboFont");
    font->setCurrentIndex(4);
    // setCurrentIndex alone doesn't emit activated, the user signal the wizard reacts to, so the
    // test emits it.
    emit font->activated(4);
    EXPECT_EQ(get<QLineEdit>(w, "txtSample")->font().pointSizeF(), 12);
    EXPECT_EQ(get<QPushButton>(w, "cmdSample")->font().pointSizeF(), 9);
    shot(w, "page8");
    // Index 1 is chosen before going on.
    font->setCurrentIndex(1);
    emit font->activated(1);
    next(w);
    EXPECT_EQ(w.CurrentPage(), 6);
    EXPECT_EQ(closeCaption(w), "&Finish");
    // On the last page Next is disabled and Close becomes Finish.
    EXPECT_FALSE(get<QPushButton>(w, "cmdNext")->isEnabled());
    shot(w, "page6");
    EXPECT_FALSE(QFileInfo::exists(path("Books/New.qvdata"))); // nothing before Finish

    QPointer<wizConfiguration> alive(&w);
    // The stack object must not be deleted by its own close, or it would be deleted twice.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    get<QPushButton>(w, "cmdClose")->click();
    EXPECT_EQ(host.shown, QStringList{"login"}); // the start-up ran again
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(env().DataFile(), "New");
    EXPECT_EQ(env().GetSetting("CompanyName"), "Acme Pty Ltd");
    // The stored password is a digest that VerifyPassword accepts for "secret".
    EXPECT_TRUE(VerifyPassword("secret", Db::scalar(db(), "SELECT [Password] FROM UUsers").toString()).accepted);
}

TEST_F(WizardTest, DataFilePageChoices)
{
    // An existing file that has been set up, on a computer that has been set up: 0, 10, 6.
    env().CreateDatabase(path("data"), "Old", false);
    // The file is marked set up by FirstTime "0" and the computer by SetupDone "1", while the
    // current data file names another file.
    env().SaveSetting("FirstTime", "0");
    env().SaveLocalSetting("SetupDone", "1");
    env().setDataFile("Other");
    {
        wizConfiguration w;
        next(w);
        // Choosing option 1 enables its box and disables the new-file box.
        get<QRadioButton>(w, "optDatafile_1")->click();
        EXPECT_TRUE(get<QLineEdit>(w, "txtDatafile_1")->isEnabled());
        EXPECT_FALSE(get<QLineEdit>(w, "txtDatafile_0")->isEnabled());
        get<QLineEdit>(w, "txtDatafile_1")->setText(path("data/Missing.qvdata"));
        next(w);
        ASSERT_EQ(prompt.messages.size(), 1);
        // A missing file is refused with a message, and the wizard stays on page 10.
        EXPECT_EQ(prompt.messages[0].text, "Database file '" + path("data/Missing.qvdata") + "' does not exist.");
        EXPECT_EQ(prompt.messages[0].title, "File not found");
        EXPECT_EQ(w.CurrentPage(), 10);
        get<QLineEdit>(w, "txtDatafile_1")->setText(path("data/Old.qvdata"));
        next(w);
        // A file and a computer both set up give the short order.
        EXPECT_EQ(w.Sequence, (QList<int>{0, 10, 6}));
        EXPECT_EQ(w.CurrentPage(), 6);
        // The choice holds at once, and "LastLogin" is proposed, even when the wizard is cancelled.
        EXPECT_EQ(env().DataFile(), "Old");
        EXPECT_EQ(env().GetLocalSetting("LastLogin"), "Administrator");
        // Previous walks back one position at a time; Next again rebuilds the order.
        back(w);
        EXPECT_EQ(w.CurrentPage(), 10);
        back(w);
        EXPECT_EQ(w.CurrentPage(), 0);
        EXPECT_FALSE(get<QPushButton>(w, "cmdBack")->isEnabled());
    }

    // A new file over an existing one: No keeps the page, Yes goes on.
    env().SaveLocalSetting("SetupDone", "");
    prompt.messages.clear();
    wizConfiguration w;
    next(w);
    get<QLineEdit>(w, "txtDatafile_0")->setText(path("data/Old.qvdata"));
    // The prompt's answers are used in order: No on this Next, Yes on the one after.
    prompt.answers = {MsgBox::No, MsgBox::Yes};
    next(w);
    EXPECT_EQ(w.CurrentPage(), 10);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "File '" + path("data/Old.qvdata") + "' already exists.\r\n\r\nDo you wish to overwrite it ?");
    EXPECT_EQ(prompt.messages[0].title, "Overwrite ?");
    EXPECT_EQ(prompt.messages[0].flags, 4 + 48);
    next(w);
    EXPECT_EQ(w.Sequence, (QList<int>{0, 10, 2, 3, 5, 1, 8, 6}));
    // Choices records that overwriting was agreed.
    EXPECT_TRUE(w.Choices().overwriteAgreed);
}

TEST_F(WizardTest, EnteredOnTheDataFilePage)
{
    wizConfiguration w;
    // The page is entered as the first one shown, so Previous is disabled, and option 1 holds the
    // given path.
    w.EnterOnDataFilePage("/somewhere/Shop.qvdata");
    EXPECT_EQ(w.CurrentPage(), 10);
    EXPECT_FALSE(get<QPushButton>(w, "cmdBack")->isEnabled());
    EXPECT_TRUE(get<QRadioButton>(w, "optDatafile_1")->isChecked());
    EXPECT_EQ(get<QLineEdit>(w, "txtDatafile_1")->text(), "/somewhere/Shop.qvdata");
    EXPECT_EQ(w.Choices().dataFilePath, "/somewhere/Shop.qvdata");
}

// The finish with the values a user leaves: Company, start 01/07/2024, opening balance -250.
TEST_F(WizardTest, FinishSetsUpANewFile)
{
    WizardChoices c;
    c.dataFilePath = path("Quorvel Data/Sub/Shop.qvdata");
    // The user name keeps its spaces in the users table and in LastLogin, while fields[0] is
    // stored trimmed.
    c.userName = " Boss ";
    c.password = "pw";
    c.fields[0] = "  Acme Tools ";
    c.fields[3] = "Acme Pty Ltd";
    c.start = "01/07/2024";
    c.end = "30/06/2025";
    c.openingBalance = "-250";
    bool quietUpgrade = false;
    // The upgrade must be called quietly with no progress object; the lambda records that.
    setUpgradeDataFile([&](IProgress* p, bool quiet) {
        quietUpgrade = quiet && !p;
        return true;
    });
    ASSERT_EQ(WizardFinish::Finish(c), WizardFinish::Outcome::Finished);
    EXPECT_TRUE(quietUpgrade);
    EXPECT_EQ(env().DataFile(), "Shop");
    QSqlDatabase d = db();

    QSqlQuery u = Db::exec(d, "SELECT Username, [Password], AccessLevel, AllowUsers, AllowDeletes, AllowMaintenance, "
                              "NotifySchedules FROM UUsers");
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value(0).toString(), " Boss ");
    EXPECT_TRUE(u.value(1).toString().startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(VerifyPassword("pw", u.value(1).toString()).accepted);
    // The administrator gets access level 128 and every allowance but schedule notifications.
    EXPECT_EQ(u.value(2).toInt(), 128);
    EXPECT_EQ(u.value(3).toInt(), 1);
    EXPECT_EQ(u.value(4).toInt(), 1);
    EXPECT_EQ(u.value(5).toInt(), 1);
    EXPECT_EQ(u.value(6).toInt(), 0);
    EXPECT_FALSE(u.next());

    // Boxes left empty are stored as empty strings, the business type comes out as Company, and
    // FirstTime becomes "0".
    const QList<QPair<QString, QString>> settings = {
        {"BusinessName", "Acme Tools"}, {"ABN", ""}, {"ACN", ""}, {"CompanyName", "Acme Pty Ltd"},
        {"BusinessType", "Company"}, {"AccountingModel", "Cash Accounting"}, {"BASReporting", "none"},
        {"IASReporting", "none"}, {"FirstTime", "0"}};
    for (const auto& s : settings) EXPECT_EQ(env().GetSetting(s.first), s.second) << s.first.toStdString();

    // For a company the retained earnings account has this description, and no Drawings account is
    // visible.
    EXPECT_EQ(Db::scalar(d, "SELECT Description FROM BAccounts WHERE SpecialRole = 'RetainedEarnings'").toString(),
              "Retained Earnings");
    EXPECT_EQ(Db::scalar(d, "SELECT COUNT(*) FROM BAccounts WHERE SpecialRole = 'Drawings' AND Visible <> 0").toInt(), 0);

    // Exactly one active period is written, with its dates as ISO text.
    QSqlQuery p = Db::exec(d, "SELECT [Number], PeriodStart, PeriodEnd, Active FROM UPeriods");
    ASSERT_TRUE(p.next());
    const int period = p.value(0).toInt();
    EXPECT_EQ(p.value(1).toString(), "2024-07-01");
    EXPECT_EQ(p.value(2).toString(), "2025-06-30");
    EXPECT_NE(p.value(3).toInt(), 0);
    EXPECT_FALSE(p.next());

    const int accounts = Db::scalar(d, "SELECT COUNT(*) FROM BAccounts").toInt();
    EXPECT_GT(accounts, 10);
    // Every account gets an opening row for the new period on its start date; only the bank row is
    // nonzero, at -250.
    EXPECT_EQ(Db::scalar(d, "SELECT COUNT(*) FROM BOpeningBalances WHERE Period = ? AND OpeningDate = '2024-07-01'",
                         {period}).toInt(), accounts);
    const QString bank = env().GetSystemAccount("CashAtBank");
    EXPECT_EQ(Db::scalar(d, "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ?", {bank}).toDouble(), -250);
    EXPECT_EQ(Db::scalar(d, "SELECT COUNT(*) FROM BOpeningBalances WHERE OpeningAmount <> 0").toInt(), 1);

    // The local settings include the fonts and SetupDone, which marks this computer as set up.
    const QList<QPair<QString, QString>> local = {
        {"LastLogin", " Boss "}, {"FontSetting", "808"}, {"GridFontName", "Verdana"}, {"GridFontSize", "8"},
        {"GridFontBold", "False"}, {"GridFontItalic", "False"}, {"DefaultFontName", "Verdana"},
        {"DefaultFontSize", "8"}, {"DefaultFontBold", "False"}, {"DefaultFontItalic", "False"}, {"SetupDone", "1"}};
    for (const auto& s : local) EXPECT_EQ(env().GetLocalSetting(s.first), s.second) << s.first.toStdString();
    EXPECT_TRUE(prompt.messages.isEmpty());

    // A later finish with the same, now set-up file writes nothing into it.
    WizardChoices again = c;
    // The second run opens the now set-up file as existing, so its different user and business
    // type are not written: counts stay at 1 and the type stays Company.
    again.dataFileOption = 1;
    again.userName = "Second";
    again.businessType = "Sole Trader";
    ASSERT_EQ(WizardFinish::Finish(again), WizardFinish::Outcome::Finished);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UUsers").toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods").toInt(), 1);
    EXPECT_EQ(env().GetSetting("BusinessType"), "Company");
}

TEST_F(WizardTest, FinishOnAnOldPeriodKeepsItsBalancesAndSoleTraderShowsDrawings)
{
    // A file not yet set up that already holds a period: only the new period's bank row changes.
    env().CreateDatabase(path("x"), "Held", false);
    Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (77, '2023-07-01', '2024-06-30', 1)");
    const QString bank = env().GetSystemAccount("CashAtBank");
    Db::exec(db(), "INSERT INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) VALUES (?, 77, '2023-07-01', 1000)",
             {bank});
    WizardChoices c;
    c.dataFileOption = 1;
    c.dataFilePath = path("x/Held.qvdata");
    c.businessType = "Sole Trader";
    // The apostrophe in the name must reach the settings intact.
    c.fields[0] = "Jo's Shop";
    c.start = "01/07/2024";
    c.end = "30/06/2025";
    // Thousands separators are accepted, so this reads as 1234.5.
    c.openingBalance = "1,234.50";
    ASSERT_EQ(WizardFinish::Finish(c), WizardFinish::Outcome::Finished);
    // The old period's bank balance of 1000 is untouched, the old period is made inactive, and
    // only one period stays active.
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Period = 77").toDouble(), 1000);
    EXPECT_EQ(Db::scalar(db(), "SELECT Active FROM UPeriods WHERE [Number] = 77").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods WHERE Active <> 0").toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = ? AND Period <> 77", {bank})
                  .toDouble(), 1234.5);
    // For a sole trader the retained earnings account gets another description, and no Drawings
    // account is left hidden.
    EXPECT_EQ(Db::scalar(db(), "SELECT Description FROM BAccounts WHERE SpecialRole = 'RetainedEarnings'").toString(),
              "Share of Profit or Loss for Distribution");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts WHERE SpecialRole = 'Drawings' AND Visible = 0").toInt(), 0);
    EXPECT_EQ(env().GetSetting("BusinessName"), "Jo's Shop");
}

TEST_F(WizardTest, FailingFinishWritesNothingAndStays)
{
    // A failing write (the administrator's name is taken) rolls every row back.
    env().CreateDatabase(path("y"), "Taken", false);
    // The row holds the administrator name in capitals, which makes Finish's own user insert fail.
    Db::exec(db(), "INSERT INTO UUsers (Username) VALUES ('ADMINISTRATOR')");
    WizardChoices c;
    c.dataFileOption = 1;
    c.dataFilePath = path("y/Taken.qvdata");
    c.fields[3] = "Acme";
    c.start = "01/07/2024";
    c.end = "30/06/2025";
    // LastPage means the wizard stays on its last page; one critical message is shown and no
    // setting, period or balance is written.
    EXPECT_EQ(WizardFinish::Finish(c), WizardFinish::Outcome::LastPage);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::Critical));
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
    EXPECT_EQ(env().GetSetting("CompanyName"), "");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UPeriods").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BOpeningBalances").toInt(), 0);
    EXPECT_EQ(env().GetLocalSetting("SetupDone"), "");

    // The quiet upgrade fails: stop on the last page, nothing set up.
    setUpgradeDataFile([](IProgress*, bool) { return false; });
    WizardChoices n = c;
    n.dataFileOption = 0;
    n.dataFilePath = path("z/Fresh.qvdata");
    // Option 0 with a new path reaches the upgrade, which fails here.
    EXPECT_EQ(WizardFinish::Finish(n), WizardFinish::Outcome::LastPage);
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UUsers").toInt(), 0);
    EXPECT_EQ(env().GetLocalSetting("SetupDone"), "");
}

TEST_F(WizardTest, UnwritableLocationOffersRetryAndCancel)
{
    // A plain file named blocker stops a folder of that name from being made.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WizardChoices c;
    c.dataFilePath = path("blocker/Shop.qvdata"); // a folder that cannot be made
    c.fields[3] = "Acme";
    c.start = "01/07/2024";
    c.end = "30/06/2025";
    // Retry repeats the attempt and shows the message again, and Cancel then ends it with
    // DataFilePage, hence two messages.
    prompt.answers = {MsgBox::Retry, MsgBox::Cancel};
    EXPECT_EQ(WizardFinish::Finish(c), WizardFinish::Outcome::DataFilePage);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].title, "Permission Denied");
    EXPECT_EQ(prompt.messages[0].text, "Unable to create database file.\r\n\r\nThe location you selected might be "
                                       "read-only, or the file might be locked by another process.");
    EXPECT_EQ(prompt.messages[0].flags, 5 + 48);

    // On the screen, Cancel goes back to the data file page with Previous disabled.
    wizConfiguration w;
    next(w);
    get<QLineEdit>(w, "txtDatafile_0")->setText(c.dataFilePath);
    // Seven Nexts reach the last page; the company name is set before each because page 3 needs
    // it, and findChild finds the box even while its page is hidden.
    for (int i = 0; i < 7; ++i) {
        get<QLineEdit>(w, "txtField_3")->setText("Acme");
        next(w);
    }
    ASSERT_EQ(closeCaption(w), "&Finish");
    prompt.answers = {MsgBox::Cancel};
    get<QPushButton>(w, "cmdClose")->click();
    // Cancel returns to page 10 with Previous disabled and leaves the page order as it was.
    EXPECT_EQ(w.CurrentPage(), 10);
    EXPECT_FALSE(get<QPushButton>(w, "cmdBack")->isEnabled());
    EXPECT_EQ(w.Sequence, (QList<int>{0, 10, 2, 3, 5, 1, 8, 6}));
}
