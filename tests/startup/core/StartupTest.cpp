/*
 * Tests start-up decisions: the short-date and locale check, where RegistryReader finds those
 * values, parsing of the -open and -resetdb switches, the table that picks the first window, and
 * whole runs of modMain::Main. FakeRegistry answers only two value names and fails any read from
 * another hive or key. MainTest installs it in the shared services with a valid day-first format
 * and points the data path at the temporary folder's Test file. A RecordingStartupWindows host
 * records which window Main shows and with which path.
 */
#include "DataFileFixture.h"
#include "platform/RegistryReader.h"
#include "startup/CommandLine.h"
#include "RecordingStartupWindows.h"
#include "startup/modMain.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The regional values a test gives.
class FakeRegistry : public RegistryReader {
public:
    QString shortDate, locale;
    // Every read is expected to use the current-user hive and the International key. Any other
    // value name reads as empty.
    QString ReadValue(qint64 hive, const QString& key, const QString& name) override
    {
        EXPECT_EQ(hive, RegistryReader::CurrentUser);
        EXPECT_EQ(key, "Control Panel\\International");
        return name == "sShortDate" ? shortDate : name == "Locale" ? locale : QString();
    }
};

// Records what the start-up shows.

} // namespace

// Day-first formats with '/' pass, whether written with d/dd, M/MM or mm, and yy or yyyy.
// Month-first, ISO and dotted formats fail. An empty format falls back to the locale number:
// "00000C09" passes, but lower-case "00000c09" does not. A non-empty format decides alone,
// whatever the locale.
TEST(DateCheck, ShortDateFormatsAndLocale)
{
    struct Case {
        const char* format;
        const char* locale;
        bool ok;
    };
    const Case cases[] = {
        {"d/MM/yyyy", "", true},         {"dd/MM/yy", "", true},       {"dd/mm/yyyy", "", true},
        {"d/M/yy", "", true},            {"MM/dd/yyyy", "00000C09", false}, {"M/d/yyyy", "", false},
        {"yyyy-MM-dd", "", false},       {"dd.MM.yyyy", "", false},    {"", "00000C09", true},
        {"", "00000c09", false},         {"", "00000409", false},      {"", "", false},
    };
    FakeRegistry reg;
    for (const Case& c : cases) {
        reg.shortDate = c.format;
        reg.locale = c.locale;
        EXPECT_EQ(modMain::CheckShortDateFormat(reg), c.ok) << c.format << " / " << c.locale;
    }
}

TEST(DateCheck, RegistryReaderTakesSettingsThenEnvironment)
{
    QTemporaryDir dir;
    // The settings file lives in a temporary folder, so the settings saved below never touch the
    // user's own.
    env().setLocalSettingsFile(dir.filePath("settings.ini"));
    RegistryReader reader;
    const QString key = "Control Panel\\International";
    // Without a setting: the program's locale, Australian English whatever the desktop's.
    qunsetenv("QUORVEL_SHORTDATE");
    qunsetenv("QUORVEL_LOCALE");
    const QLocale before;
    // A US default makes the first check fail, proving the pass after SetProgramLocale comes from
    // that call.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(modMain::CheckShortDateFormat(reader));
    modMain::SetProgramLocale();
    EXPECT_EQ(QLocale().name(), "en_AU");
    // With no saved setting and no environment variable, the reader answers from QLocale's short
    // format and from the number LocaleNumber gives for en_AU.
    EXPECT_EQ(reader.ReadValue(RegistryReader::CurrentUser, key, "sShortDate"), QLocale().dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(reader.ReadValue(RegistryReader::CurrentUser, key, "Locale"), "00000C09");
    EXPECT_TRUE(modMain::CheckShortDateFormat(reader));
    // Restores the locale captured before this test changed it, so later tests are unaffected.
    QLocale::setDefault(before);
    EXPECT_EQ(RegistryReader::LocaleNumber("en_AU"), "00000C09");
    EXPECT_EQ(RegistryReader::LocaleNumber("xx_YY"), "");

    // A saved empty short date is taken as it stands, not replaced by QLocale's format. The check
    // then passes on the saved locale.
    env().SaveLocalSetting("sShortDate", "");
    env().SaveLocalSetting("Locale", "00000C09");
    EXPECT_EQ(reader.ReadValue(RegistryReader::CurrentUser, key, "sShortDate"), "");
    EXPECT_TRUE(modMain::CheckShortDateFormat(reader));

    // The environment variable wins over the saved empty setting.
    qputenv("QUORVEL_SHORTDATE", "MM/dd/yyyy");
    EXPECT_EQ(reader.ReadValue(RegistryReader::CurrentUser, key, "sShortDate"), "MM/dd/yyyy");
    EXPECT_FALSE(modMain::CheckShortDateFormat(reader));
    qunsetenv("QUORVEL_SHORTDATE");
    // Another key or another hive value reads as empty.
    EXPECT_EQ(reader.ReadValue(RegistryReader::CurrentUser, "Control Panel\\Desktop", "sShortDate"), "");
    EXPECT_EQ(reader.ReadValue(0x80000002LL, key, "sShortDate"), "");
}

// The folder keeps its trailing separator. The name drops only the final ".qvdata", so "My
// Shop.2004" keeps its inner dot. A path without the extension gives its last part as the name.
// The switch is matched case-sensitively and may appear before or after -resetdb. A bare switch, a
// lone quote or a folder with no name all leave it not given.
TEST(CommandLineSwitches, OpenPathCases)
{
    struct Case {
        const char* line;
        bool given;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {R"(-open "C:\Books\Shop.qvdata")", true, "C:\\Books\\", "Shop"},
        {R"(-open C:\Books\My Shop.2004.qvdata)", true, "C:\\Books\\", "My Shop.2004"},
        {"-open Shop.qvdata", true, "", "Shop"},
        {R"(-open C:\A\B.qvdata -resetdb)", true, "C:\\A\\", "B"},
        {R"(-resetdb -open C:\A\B.qvdata)", true, "C:\\A\\", "B"},
        {R"(-open "/home/jo/My Books/Shop.qvdata")", true, "/home/jo/My Books/", "Shop"},
        {"-open   /srv/data/Shop  ", true, "/srv/data/", "Shop"},
        {"-open", false, "", ""},
        {"-open \"", false, "", ""},
        {"-open /srv/data/", false, "", ""},
        {"-OPEN /srv/Shop.qvdata", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const CommandLine::OpenSwitch s = CommandLine::ParseOpen(c.line);
        EXPECT_EQ(s.given, c.given) << c.line;
        EXPECT_EQ(s.folder, QString(c.folder)) << c.line;
        EXPECT_EQ(s.name, QString(c.name)) << c.line;
    }
    // -resetdb is matched case-sensitively. FromArguments drops the program name and joins the
    // rest with spaces, without adding quotes.
    EXPECT_TRUE(CommandLine::HasResetDb(R"(-open C:\A\B.qvdata -resetdb)"));
    EXPECT_FALSE(CommandLine::HasResetDb("-RESETDB"));
    EXPECT_EQ(CommandLine::FromArguments({"quorvel", "-open", "/a/My Shop.qvdata"}), "-open /a/My Shop.qvdata");
}

TEST(FirstWindowChoice, Table)
{
    using modMain::FirstWindow;
    // Any first argument other than "1" gives the opening page. With "1", only true then false
    // gives the login; every other pair gives the data file page.
    EXPECT_EQ(modMain::ChooseFirstWindow("", true, false), FirstWindow::WizardOpeningPage);
    EXPECT_EQ(modMain::ChooseFirstWindow("abc", true, true), FirstWindow::WizardOpeningPage);
    EXPECT_EQ(modMain::ChooseFirstWindow("0", false, false), FirstWindow::WizardOpeningPage);
    EXPECT_EQ(modMain::ChooseFirstWindow("1", false, false), FirstWindow::WizardDataFilePage);
    EXPECT_EQ(modMain::ChooseFirstWindow("1", true, true), FirstWindow::WizardDataFilePage);
    EXPECT_EQ(modMain::ChooseFirstWindow("1", true, false), FirstWindow::Login);
}

// Main with a recording host, a scripted prompt and given regional values.
class MainTest : public DataFileFixture {
protected:
    // Installing the fake registry makes Main's date check read the test's values. The valid
    // default format leaves the date question to the one test that changes it.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.registry = &registry;
        registry.shortDate = "d/MM/yyyy";
        env().setDataPath(dir.path());
        env().setDataFile("Test");
    }
    void setCommandLine(const QString& text) { services.commandLine = text; }
    RecordingStartupWindows host{services};
    FakeRegistry registry;
};

// A day-first format shows no message and goes to the login. A month-first format asks a question:
// answering No stops Main with nothing shown, and a scripted Yes continues to the login.
TEST_F(MainTest, DateQuestionAndItsAnswers)
{
    env().SaveLocalSetting("SetupDone", "1");
    EXPECT_TRUE(modMain::Main());
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(host.shown, QStringList{"login"});

    registry.shortDate = "MM/dd/yyyy";
    host.shown.clear();
    EXPECT_FALSE(modMain::Main()); // the default answer is No
    ASSERT_EQ(prompt.messages.size(), 1);
    const auto& m = prompt.messages[0];
    EXPECT_EQ(m.title, "Invalid date format");
    EXPECT_EQ(m.flags, 308);
    EXPECT_EQ(m.answer, int(MsgBox::No));
    // The text is pinned word for word, including its CR LF pairs.
    EXPECT_EQ(m.text,
              "Quorvel is designed to work with Australian dates. You system is configured to display dates in a "
              "different format, and thus Quorvel may not perform correctly on this system. You can change the "
              "date format to the Australian standard 'dd/mm/yyyy' via Control Panel > Regional Settings.\r\n\r\n"
              "Do you want to continue running Quorvel?");
    EXPECT_TRUE(host.shown.isEmpty());

    prompt.answers = {MsgBox::Yes};
    EXPECT_TRUE(modMain::Main());
    EXPECT_EQ(host.shown, QStringList{"login"});
}

TEST_F(MainTest, CommandLineOnFirstPassOnly)
{
    env().SaveLocalSetting("SetupDone", "1");
    const QString other = dir.filePath("sub");
    env().CreateDatabase(other, "Shop", false);
    env().setDataPath(dir.path());
    env().setDataFile("Test");

    // The path is quoted because the temporary folder may contain spaces. -resetdb leads to the
    // data file page and setup mode instead of the login.
    setCommandLine("-open \"" + other + "/Shop.qvdata\" -resetdb");
    EXPECT_TRUE(modMain::Main());
    // DataPath ends with "/", taken from the folder part of the -open path.
    EXPECT_EQ(env().DataPath(), other + "/");
    EXPECT_EQ(env().DataFile(), "Shop");
    EXPECT_EQ(host.shown, QStringList{"wizard:datafile"});
    EXPECT_EQ(host.path, other + "/Shop.qvdata");
    EXPECT_TRUE(modMain::SetupMode());

    // The second pass (after the wizard) reads the command line no more.
    env().setDataPath(dir.path());
    env().setDataFile("Test");
    host.shown.clear();
    EXPECT_TRUE(modMain::Main());
    EXPECT_EQ(env().DataFile(), "Test");
    EXPECT_EQ(host.shown, QStringList{"login"});
}

// Without SetupDone, the opening page is shown. The file named by -open still becomes current.
TEST_F(MainTest, FirstRunAndMissingFile)
{
    // Not set up: the opening page, although "-open" named an existing file, which is now current.
    const QString other = dir.filePath("sub");
    env().CreateDatabase(other, "Shop", false);
    env().setDataFile("Test");
    setCommandLine("-open " + other + "/Shop.qvdata");
    EXPECT_TRUE(modMain::Main());
    EXPECT_EQ(host.shown, QStringList{"wizard:opening"});
    EXPECT_EQ(env().DataFile(), "Shop");

    // Set up, but the file is gone: the data file page, on every pass.
    env().SaveLocalSetting("SetupDone", "1");
    env().setDataFile("Missing");
    host.shown.clear();
    EXPECT_TRUE(modMain::Main());
    EXPECT_TRUE(modMain::Main());
    EXPECT_EQ(host.shown, (QStringList{"wizard:datafile", "wizard:datafile"}));
    // The folder is the one -open moved DataPath to, because only the file name was reset to
    // Missing.
    EXPECT_EQ(host.path, other + "/Missing.qvdata");
}

TEST_F(MainTest, RelativeOpenPathIsTakenFromTheWorkingFolder)
{
    env().SaveLocalSetting("SetupDone", "1");
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    setCommandLine("-open Test.qvdata");
    EXPECT_TRUE(modMain::Main());
    // The working folder is restored right after Main, so later tests start from the original one.
    QDir::setCurrent(old);
    // canonicalFilePath resolves links and drops any trailing separator, so the two forms of the
    // folder compare equal.
    EXPECT_EQ(QFileInfo(env().DataPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(host.shown, QStringList{"login"});
}

TEST_F(MainTest, CloseDatabaseKeepsTheThreeStartWindows)
{
    ASSERT_TRUE(env().IsConnected() || env().Connection().isOpen());
    // Closing disconnects, keeps the three start windows named in that order, and saves FirstTime
    // as "1".
    modMain::CloseDatabase();
    EXPECT_FALSE(env().IsConnected());
    EXPECT_EQ(host.kept, (QStringList{"wizConfiguration", "frmLogin", "frmMenu"}));
    // The next use opens the file named then.
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
}
